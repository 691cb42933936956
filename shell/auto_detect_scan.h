// The candidate list and scan step of the auto-detection dialog, apart from
// the dialog so that the order of trials is tested without ports or windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct scan_candidate_t {
  std::uint16_t port = 0;
  bool variant = false;  // false: 57600 baud, true: 38400 baud

  bool operator==(const scan_candidate_t&) const = default;
};

// Found ports twice over (both variants each), then COM1 to COM16.
std::vector<scan_candidate_t> build_candidates(const std::vector<std::uint8_t>& found_ports);

// A candidate's port as the connecting window names it: "COM9".
std::string candidate_port_name(const scan_candidate_t& c);

class auto_detect_scan_t {
 public:
  // Port discovery (the found COM numbers) and one connection attempt.
  struct services_t {
    std::function<std::vector<std::uint8_t>()> discover;
    std::function<bool(unsigned port, std::uint8_t variant)> connect;
  };

  enum class outcome_t { idle, rebuilt, failed, connected };

  struct step_t {
    outcome_t outcome = outcome_t::idle;
    int hide_frame = -1;  // animation frames 0..7; -1 when the step did not run
    int show_frame = -1;
  };

  static constexpr int frame_count = 8;

  // Empties the list so that the next step rebuilds it.
  void reset();

  // One step at poll counter `poll_count`; runs only when it is a multiple of
  // 4, that is on four timer ticks in a row out of every sixteen.
  step_t step(std::uint32_t poll_count, const services_t& services);

  const std::vector<scan_candidate_t>& candidates() const { return candidates_; }
  std::size_t cursor() const { return cursor_; }
  bool exhausted() const { return cursor_ == scan_end_; }
  // The candidate the next step tries; none while the list waits to be built.
  std::optional<scan_candidate_t> next_trial() const {
    if (exhausted()) return std::nullopt;
    return candidates_[cursor_];
  }

 private:
  std::vector<scan_candidate_t> candidates_;
  std::size_t cursor_ = 0;
  std::size_t scan_end_ = 0;
};
