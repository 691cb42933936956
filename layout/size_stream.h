// Size streams: piecewise-linear maps from one extent of a parent (its width
// or its height) to the numbers that place one child along that axis.
//
// A stream has n channels (position, extent, font height, ...). Rows given
// while a window is built, "at parent extent K the channels are v0 .. vn-1",
// make each channel a polyline through (0, 0) and the rows; the last line
// goes on past the last key. Everything is worked out in long double (64-bit
// mantissa); nothing here rounds to whole pixels.
//
// A window holds a pair of streams for each of its thousands of controls for
// as long as it lives, so a stream keeps only its rows (the keys and the
// integers given) and works out a line from the two rows around it when it
// is computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

class size_stream_t {
 public:
  explicit size_stream_t(unsigned channels = 0);

  unsigned channels() const { return channels_; }
  // Adds the row (key: values...), one value per channel; extra values are
  // ignored. Keys rise strictly from above 0; no row after close(). A broken
  // rule throws std::invalid_argument: the tables are code, and a wrong one
  // should stop the program at start-up rather than misplace controls.
  template <class... V>
  size_stream_t& add(long double key, V... values) {
    if constexpr (sizeof...(V) == 0) {
      return add_row(key, {});
    } else {
      const std::int32_t row[] = {static_cast<std::int32_t>(values)...};
      return add_row(key, row);
    }
  }
  size_stream_t& add_row(long double key, std::span<const std::int32_t> values);
  void close();
  bool closed() const { return closed_; }
  // Evaluates every channel at the parent extent x.
  void compute(long double x);
  const std::vector<long double>& out() const { return outputs_; }
  std::vector<long double>& out() { return outputs_; }

  // The keys: 0, then each row's.
  const std::vector<long double>& breakpoints() const { return breakpoints_; }
  // The values given, row after row, `channels()` to a row.
  const std::vector<std::int32_t>& values() const { return values_; }
  std::size_t rows() const { return breakpoints_.size() - 1; }
  // Each channel's value at the last key (0 without rows).
  std::vector<long double> last_values() const;
  // Segment chosen by the latest compute.
  std::int32_t cur_segment() const { return cur_segment_; }

 private:
  // Channel i of segment `seg` (the line from row seg - 1, or the origin, to
  // row seg) at x.
  long double value(std::size_t seg, unsigned i, long double x) const;

  unsigned channels_;
  std::vector<long double> breakpoints_;
  std::vector<std::int32_t> values_;
  std::vector<long double> outputs_;
  std::int32_t cur_segment_ = 0;
  bool closed_ = false;
};
