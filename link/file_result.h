// What saving or loading one of the link's files came to. A type of its own,
// so that no caller has to remember which way a bare bool points, and one a
// caller cannot drop unread.
#pragma once

namespace drv {

class [[nodiscard]] file_result_t {
 public:
  static constexpr file_result_t success() { return file_result_t(true); }
  static constexpr file_result_t failure() { return file_result_t(false); }
  static constexpr file_result_t success_if(bool done) { return file_result_t(done); }

  constexpr bool ok() const { return ok_; }
  constexpr bool failed() const { return !ok_; }

 private:
  explicit constexpr file_result_t(bool ok) : ok_(ok) {}
  bool ok_;
};

}  // namespace drv
