/*
 * Walks a list of port and speed candidates, one connection attempt per running step. Reaching the
 * end, or starting empty, spends a whole step on discovery and rebuilding, so that step connects
 * to nothing.
 */
#include "shell/auto_detect_scan.h"

std::vector<scan_candidate_t> build_candidates(const std::vector<std::uint8_t>& found_ports) {
  std::vector<scan_candidate_t> list;
  // Three found ports need 12 + 32 = 44 entries.
  list.reserve(4 * found_ports.size() + 32);
  if (!found_ports.empty()) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::uint8_t n : found_ports) {
        list.push_back({n, false});
        list.push_back({n, true});
      }
    }
  }
  for (std::uint16_t n = 1; n <= 16; ++n) {
    list.push_back({n, false});
    list.push_back({n, true});
  }
  return list;
}

std::string candidate_port_name(const scan_candidate_t& c) { return "COM" + std::to_string(c.port); }

void auto_detect_scan_t::reset() {
  candidates_.clear();
  cursor_ = 0;
  scan_end_ = 0;
}

auto_detect_scan_t::step_t auto_detect_scan_t::step(std::uint32_t poll_count,
                                                    const services_t& services) {
  step_t s;
  if (poll_count & 3u) return s;
  const std::uint32_t frame = poll_count >> 2;
  // At frame 0 the unsigned subtraction wraps to 2^32 - 1, which modulo 8 gives 7, the last frame.
  s.hide_frame = static_cast<int>((frame - 1u) % frame_count);
  s.show_frame = static_cast<int>(frame % frame_count);

  if (cursor_ == scan_end_) {
    candidates_ = build_candidates(services.discover());
    cursor_ = 0;
    scan_end_ = candidates_.size();
    s.outcome = outcome_t::rebuilt;
    return s;
  }
  const scan_candidate_t c = candidates_[cursor_];
  if (services.connect(c.port, c.variant ? 1 : 0)) {
    // The cursor stays put, so stepping again without reset() tries this same candidate.
    s.outcome = outcome_t::connected;
  } else {
    ++cursor_;
    s.outcome = outcome_t::failed;
  }
  return s;
}
