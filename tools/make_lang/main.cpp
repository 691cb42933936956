// Writes the English main language file from the built-in texts, so the file
// the translators start from never differs from what the program shows.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "lang/localization.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_lang <output file>\n";
    return 2;
  }
  const std::filesystem::path path = argv[1];
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

  std::ostringstream text;
  const char* header =
      "English texts of TALVOR, Windows-1252.\n"
      "<id>=<text>: everything after the first character following the id is the text,\n"
      "blanks included; \\n is a line break, \\t a tab. A text of one blank counts as missing.";
  if (!write_lang_file(text, builtin_texts.texts, header)) {
    std::cerr << "make_lang: a built-in text cannot be written to a language file\n";
    return 1;
  }
  // Written whole to a temporary and renamed, so an interrupted build leaves no half file.
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out.flush()) {
      std::cerr << "make_lang: cannot write " << temporary << "\n";
      return 1;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::cerr << "make_lang: cannot write " << path << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
