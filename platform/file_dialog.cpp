/*
 * Keeps the dialog in force as a plain pointer that set_file_dialog swaps and file_dialog reads,
 * falling back to one that cancels at once while it is null.
 */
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

std::string filter_text(const std::vector<file_filter_t>& filters) {
  std::string out;
  for (const file_filter_t& f : filters) {
    if (!out.empty()) out += ";;";
    out += f.name + " (";
    for (std::size_t i = 0; i < f.patterns.size(); ++i) out += (i ? " " : "") + f.patterns[i];
    out += ")";
  }
  return out;
}

file_dialog_t& file_dialog() { return current_dialog ? *current_dialog : fallback_dialog; }

// The pointer is borrowed: whoever installs a dialog keeps it alive until it is replaced.
file_dialog_t* set_file_dialog(file_dialog_t* d) {
  file_dialog_t* old = current_dialog;
  current_dialog = d;
  return old;
}

}  // namespace platform
