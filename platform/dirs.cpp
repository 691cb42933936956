/*
 * Works out where the program is installed and where it can keep its data. Constructing a dir_t
 * only reads the executable's path and the environment; init then builds the installation folders
 * from these, checks them, and tries up to three data roots until one can be written. It throws
 * dir_error when an installation folder is missing or no root works, so the data paths are ready
 * only after init returns.
 */
#include "platform/dirs.h"

#include "platform/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Folder texts never end in '/', so that joining "/name" gives one separator.
std::string without_trailing_slash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// "" stands for the root folder once its trailing '/' is gone.
fs::path as_path(const std::string& folder) { return folder.empty() ? fs::path("/") : fs::path(folder); }

bool is_directory(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(as_path(folder), ec);
}

bool make_folder(const std::string& folder) {
  // Empty text means the root folder here, so a program folder at the root is turned down as a
  // data root.
  if (folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories also returns false for a folder that already exists, so success is judged
  // by the error code and a fresh look at the folder.
  return !ec && is_directory(folder);
}

}  // namespace

std::string executable_path() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

dir_t::dir_t() { read_environment(); }

dir_t::dir_t(std::string_view executable) { read_environment(executable); }

void dir_t::read_environment() { read_environment(executable_path()); }

void dir_t::read_environment(std::string_view executable) {
  const std::string exe(executable);
  const auto slash = exe.rfind('/');
  // "/opt/app/run" gives "/opt/app" and "/run" gives "", the root. Text without a slash, such as
  // the empty result of a failed lookup, gives ".".
  program_ = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);

  std::string user = env_value("APPDATA");
  if (user.empty()) {
    const std::string xdg = env_value("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME would depend on the working directory, so it is passed over for
    // HOME.
    if (!xdg.empty() && xdg.front() == '/') {
      user = xdg;
    } else {
      const std::string home = env_value("HOME");
      if (!home.empty()) user = without_trailing_slash(home) + "/.local/share";
    }
  }
  user_data_ = user.empty() ? program_ : without_trailing_slash(user);

  std::string temp = env_value("TEMP");
  if (temp.empty()) temp = env_value("TMPDIR");
  temp_ = temp.empty() ? std::string("/tmp") : without_trailing_slash(temp);
}

void dir_t::init(std::string_view maker, std::string_view product, std::string_view lang_suffix,
                 std::string_view font_suffix, std::string_view par_suffix,
                 std::string_view sch_suffix, std::string_view parameters_suffix,
                 std::string_view logs_suffix) {
  lang_ = program_ + std::string(lang_suffix);
  font_ = program_ + std::string(font_suffix);
  par_ = program_ + std::string(par_suffix);
  sch_ = program_ + std::string(sch_suffix);
  check_installation();

  std::string sub = "/";
  sub.append(maker).append("/").append(product);
  // The order is the preference: the user's data folder, the program folder as it stands, then the
  // temporary folder. The first and last get maker and product subfolders.
  for (const std::string& candidate : {user_data_ + sub, program_, temp_ + sub}) {
    candidate_ = candidate;
    if (try_data_root(parameters_suffix, logs_suffix)) return;
  }
  throw dir_error(no_data_folder_message);
}

void dir_t::init() {
  init("MERIDAN", "TALVOR", "/lang", "/font", "/par", "/sch", "/parameters", "/logs");
}

void dir_t::check_installation() const {
  for (const std::string* folder : {&program_, &lang_, &font_, &par_, &sch_}) {
    if (!is_directory(*folder)) throw dir_error(installation_damaged_message);
  }
}

bool dir_t::try_data_root(std::string_view parameters_suffix, std::string_view logs_suffix) {
  try {
    if (!make_folder(candidate_) || !write_test(candidate_)) return false;
    const std::string parameters = candidate_ + std::string(parameters_suffix);
    if (!make_folder(parameters) || !write_test(parameters)) return false;
    const std::string logs = candidate_ + std::string(logs_suffix);
    if (!make_folder(logs) || !write_test(logs)) return false;
    // Set only once all three folders have passed, so a rejected candidate leaves these paths as
    // they were.
    data_ = candidate_;
    parameters_ = parameters;
    logs_ = logs;
    return true;
  } catch (const std::exception&) {
    // An exception rejects just this candidate, and init goes on to the next.
    return false;
  }
}

// Tries a real write, because permission bits alone do not show a read-only mount or a full disk.
bool dir_t::write_test(const std::string& folder) {
  static constexpr char probe[] = "Ala ma kota!";
  const std::string path = folder + write_test_file_name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_and_close(fd, std::string_view(probe, sizeof probe - 1));
  ::unlink(path.c_str());
  return ok;
}

dir_t app_dirs;

bool holds_document(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const std::string name = it->path().filename().string();
    // Only entries directly in the folder count; dot names and subfolders are passed over.
    if (!name.empty() && name[0] != '.' && it->is_regular_file(ec)) return true;
  }
  return false;
}

}  // namespace platform
