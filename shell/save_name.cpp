/*
 * Splits off the folder, then swaps the name's last suffix for date and extension.
 */
#include "shell/save_name.h"

std::string parameter_save_name(const std::string& chosen, const std::string& date_text) {
  static const std::string ext = ".vtecu";
  const std::size_t slash = chosen.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string folder = chosen.substr(0, name_start);
  std::string name = chosen.substr(name_start);
  if (name.find(ext) == std::string::npos) name += ext;
  // The name holds ".vtecu" by now, so rfind finds a dot.
  name.erase(name.rfind('.'));
  return folder + name + "." + date_text + ext;
}
