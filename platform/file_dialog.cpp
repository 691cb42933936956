#include "platform/file_dialog.h"

namespace platform {
namespace {

class cancelling_dialog_t final : public file_dialog_t {
 public:
  std::optional<std::string> run(const file_dialog_request_t&) override { return std::nullopt; }
};

cancelling_dialog_t fallback_dialog;
file_dialog_t* current_dialog = nullptr;

}  // namespace

file_dialog_t& file_dialog() { return current_dialog ? *current_dialog : fallback_dialog; }

file_dialog_t* set_file_dialog(file_dialog_t* d) {
  file_dialog_t* old = current_dialog;
  current_dialog = d;
  return old;
}

}  // namespace platform
