// The two streams of one laid-out thing (h over the parent's width, v over
// its height) with a per-channel flag that makes a channel follow whichever
// axis gives less, and the named pairs a parent holds for values that are no
// control's bounds (drawing metrics, screen templates).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "layout/size_stream.h"

class size_stream_pair_t : public std::pair<size_stream_t, size_stream_t> {
 public:
  explicit size_stream_pair_t(unsigned channels = 0);

  unsigned channels() const { return static_cast<unsigned>(min_flags_.size()); }
  size_stream_t& h() { return first; }
  const size_stream_t& h() const { return first; }
  size_stream_t& v() { return second; }
  const size_stream_t& v() const { return second; }
  std::uint8_t& min_flag(std::int32_t i) { return min_flags_[static_cast<std::size_t>(i)]; }
  std::uint8_t min_flag(std::int32_t i) const { return min_flags_[static_cast<std::size_t>(i)]; }
  size_stream_pair_t& set_min_flag(std::int32_t i, std::uint8_t value);
  // h at the parent's width, v at its height; then each flagged channel
  // takes the smaller of its two results in both streams (h's on a tie or
  // when they do not compare).
  void compute(long double width, long double height);

 private:
  std::vector<std::uint8_t> min_flags_;
};

// A named pair; a disabled one is never computed and serves as a template
// that is copied over a control's stream.
class switch_size_stream_pair_t : public size_stream_pair_t {
 public:
  explicit switch_size_stream_pair_t(unsigned channels = 0, std::uint8_t enabled = 1)
      : size_stream_pair_t(channels), enabled_(enabled) {}
  std::uint8_t enabled() const { return enabled_; }
  void compute(long double width, long double height) {
    if (enabled_) size_stream_pair_t::compute(width, height);
  }

 private:
  std::uint8_t enabled_;
};

// A parent's named pairs by name (exact, case-sensitive). References stay
// valid for the life of the set.
class child_anonymous_resizer_t : public std::map<std::string, switch_size_stream_pair_t> {
 public:
  // The pair under `name`, created with these arguments when there is none;
  // an existing one comes back unchanged.
  switch_size_stream_pair_t& get(const std::string& name, unsigned channels, std::uint8_t enabled);
  // The pair under `name`; throws std::out_of_range when there is none.
  switch_size_stream_pair_t& find(const std::string& name);
  const switch_size_stream_pair_t& find(const std::string& name) const;
};
