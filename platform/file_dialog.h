// Open and save dialogs behind one replaceable seam: the window installs the
// real one, tests answer with a file name of their choosing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct file_filter_t {
  std::string name;                   // "Parameter files", without its patterns
  std::vector<std::string> patterns;  // {"*.vtecu"}
};

// The filters as the dialog lists them: each name followed by its patterns
// in brackets ("Parameter files (*.vtecu)"), the filters apart by ";;".
std::string filter_text(const std::vector<file_filter_t>& filters);

struct file_dialog_request_t {
  enum class mode_t { open, save };
  mode_t mode = mode_t::open;
  std::string title;
  std::string initial_dir;
  std::string file_name;  // proposed name, without folder
  std::vector<file_filter_t> filters;
  bool confirm_overwrite = true;  // save only
};

class file_dialog_t {
 public:
  virtual ~file_dialog_t() = default;
  // The chosen file's full path; nullopt when the user cancelled.
  virtual std::optional<std::string> run(const file_dialog_request_t& request) = 0;
};

// The dialog in force. Without one installed every dialog is cancelled.
file_dialog_t& file_dialog();
// Installs `d` (nullptr: the cancelling one) and returns the one it replaces.
file_dialog_t* set_file_dialog(file_dialog_t* d);

}  // namespace platform
