// The folders the program uses: the program folder with the install folders
// that ship with it, and the data folder where it may write (settings,
// parameter files, logs).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A damaged installation or no writable data folder. The message is meant
// for the user; the program cannot go on.
class dir_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* installation_damaged_message =
    "Program installation was damaged! Reinstall program!";
inline constexpr const char* no_data_folder_message =
    "Temp folder is locked! You have serious problem with your OS!";

// Name of the file the write test creates and deletes in a folder.
inline constexpr const char* write_test_file_name = "/tmp.tmp.tmp.tmp.temp";

// Absolute path of the running program's executable, symbolic links
// resolved; empty when the system does not tell.
std::string executable_path();

class dir_t {
 public:
  // Reads the environment; the program folder is that of the running executable.
  dir_t();
  // As above, but the program is taken to be `executable` (tests, tools).
  explicit dir_t(std::string_view executable);
  dir_t(const dir_t&) = delete;
  dir_t& operator=(const dir_t&) = delete;

  // Fills the user data folder, the temporary folder and the program folder.
  // User data folder: APPDATA when set, else XDG_DATA_HOME when absolute,
  // else $HOME/.local/share, else the program folder. Temporary folder: TEMP
  // when set, else TMPDIR, else /tmp.
  void read_environment();
  void read_environment(std::string_view executable);

  // Checks the installation and chooses the data folder: the first of
  // <user data>/<maker>/<product>, the program folder and
  // <temp>/<maker>/<product> that can be created and written, with its
  // parameters and logs folders. Suffixes begin with '/'.
  // Throws dir_error with installation_damaged_message or
  // no_data_folder_message.
  void init(std::string_view maker, std::string_view product, std::string_view lang_suffix,
            std::string_view font_suffix, std::string_view par_suffix,
            std::string_view sch_suffix, std::string_view parameters_suffix,
            std::string_view logs_suffix);
  // The program's own names: MERIDAN/TALVOR, lang, font, par, sch, parameters, logs.
  void init();

  // Throws dir_error when the program folder or an install folder is not a
  // directory. Creates nothing.
  void check_installation() const;

  // Tries the candidate folder set by init. On success the data, parameters
  // and logs folders are taken over together; on failure none of them changes.
  bool try_data_root(std::string_view parameters_suffix, std::string_view logs_suffix);

  // True when a file can be created (or a leftover one overwritten), written
  // completely and closed in `folder`; the file is removed again.
  static bool write_test(const std::string& folder);

  const std::string& data_dir() const { return data_; }
  const std::string& lang_dir() const { return lang_; }
  const std::string& font_dir() const { return font_; }
  const std::string& par_dir() const { return par_; }
  const std::string& sch_dir() const { return sch_; }
  const std::string& parameters_dir() const { return parameters_; }
  const std::string& logs_dir() const { return logs_; }
  const std::string& program_dir() const { return program_; }

 private:
  std::string user_data_;
  std::string temp_;
  std::string program_;
  std::string candidate_;
  std::string data_;
  std::string lang_;
  std::string font_;
  std::string par_;
  std::string sch_;
  std::string parameters_;
  std::string logs_;
};

// The program's one instance, constructed before main runs.
extern dir_t app_dirs;

// True when `folder` can be read and holds a document: a regular file (or a
// link to one) whose name does not start with '.', as a placeholder such as
// ".keep" does.
bool holds_document(const std::string& folder);

}  // namespace platform
