// Splits the simulator's standard input into command lines, holding no more
// than one line's worth however long the input runs without a line break.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ecu_sim {

class command_lines {
 public:
  // Longer than any command; a longer line is dropped whole.
  static constexpr std::size_t max_line = 4096;

  void append(const char* bytes, std::size_t n);
  // The next complete line without its line break, if any.
  std::optional<std::string> next();
  // Bytes held now: complete lines not yet taken, plus at most max_line of
  // the line still open.
  std::size_t held() const { return pending_.size(); }
  // Lines dropped for being too long.
  unsigned dropped() const { return dropped_; }

 private:
  std::string pending_;
  bool skipping_ = false;  // inside a line already too long: drop up to its end
  unsigned dropped_ = 0;
};

}  // namespace ecu_sim
