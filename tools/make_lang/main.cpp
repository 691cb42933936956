// Writes the language files of the lang folder. The English main file comes
// from the built-in texts, so the file the translators start from never
// differs from what the program shows; every other file comes from its UTF-8
// source, converted to the code page of its language's character set.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/file_write.h"
#include "lang/lang_source.h"
#include "lang/localization.h"

namespace {

// Written whole to a temporary and renamed, so an interrupted build leaves no half file.
bool write_whole(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!platform::replace_file(path.string(), {bytes})) {
    std::cerr << "make_lang: cannot write " << path << "\n";
    return false;
  }
  return true;
}

int write_english(const std::filesystem::path& path) {
  std::ostringstream text;
  const char* header =
      "English texts of TALVOR, Windows-1252.\n"
      "<id>=<text>: everything after the first character following the id is the text,\n"
      "blanks included; \\n is a line break, \\t a tab. A text of one blank counts as missing.";
  if (!write_lang_file(text, builtin_texts.texts, header)) {
    std::cerr << "make_lang: a built-in text cannot be written to a language file\n";
    return 1;
  }
  return write_whole(path, text.str()) ? 0 : 1;
}

int write_translation(const std::filesystem::path& path, const std::filesystem::path& source) {
  const std::string name = path.filename().string();
  const auto target = lang_file_target(name);
  if (!target) {
    std::cerr << "make_lang: " << name << " is no language file with a code page of its own\n";
    return 1;
  }
  std::ifstream in(source, std::ios::binary);
  const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) {
    std::cerr << "make_lang: cannot read " << source << "\n";
    return 1;
  }
  std::string error;
  const auto bytes = convert_lang_source(utf8, target->code_page, lang_file_header(*target), source.string(), error);
  if (!bytes) {
    std::cerr << "make_lang: " << error << "\n";
    return 1;
  }
  return write_whole(path, *bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return write_english(argv[1]);
  if (argc == 3) return write_translation(argv[1], argv[2]);
  std::cerr << "usage: make_lang <ang.txt>\n"
               "       make_lang <language file> <its UTF-8 source>\n";
  return 2;
}
