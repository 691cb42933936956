// Writes lang/text_ids.h: one constant txt::<name> per built-in text, so the
// code names a text instead of writing its id. The file is rewritten only
// when its bytes change, so editing a text rebuilds nothing that uses names.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/file_write.h"
#include "lang/builtin_texts.h"

namespace {

// The lower-case words C++20 keeps for itself; a name is none of them.
constexpr std::string_view keywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq"};

// snake_case: a lower-case letter first, then lower-case letters, digits and '_'.
bool valid_name(std::string_view name) {
  if (name.empty() || name.front() < 'a' || name.front() > 'z') return false;
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  return plain && std::find(std::begin(keywords), std::end(keywords), name) == std::end(keywords);
}

// The English text as a one-line comment: escapes as in the table, and never a
// trailing backslash that would splice the next line.
std::string comment_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == '\\') out += ' ';
  return out;
}

bool write_if_changed(const std::filesystem::path& path, const std::string& bytes) {
  {
    std::ifstream old(path, std::ios::binary);
    if (old && std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()) == bytes) return true;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!platform::replace_file(path.string(), {bytes})) {
    std::cerr << "make_text_ids: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_text_ids <text_ids.h>\n";
    return 2;
  }
  std::ostringstream header;
  header << "// Names of the built-in texts' ids, written by make_text_ids from\n"
            "// lang/builtin_texts.cpp: give a text its name there, not here.\n"
            "#pragma once\n\n"
            "#include \"lang/text_id.h\"\n\n"
            "namespace txt {\n\n";
  std::set<std::string_view> names;
  bool ok = true;
  for (const builtin_text_t& e : builtin_text_entries()) {
    if (!valid_name(e.name)) {
      std::cerr << "make_text_ids: text " << e.id << " has no snake_case name (\"" << e.name << "\")\n";
      ok = false;
    } else if (!names.insert(e.name).second) {
      std::cerr << "make_text_ids: the name " << e.name << " is given twice (again at text " << e.id << ")\n";
      ok = false;
    }
    header << "inline constexpr text_id_t " << e.name << " = " << e.id << ";  // " << comment_text(e.text) << "\n";
  }
  header << "\n}  // namespace txt\n";
  if (!ok) return 1;
  return write_if_changed(argv[1], header.str()) ? 0 : 1;
}
