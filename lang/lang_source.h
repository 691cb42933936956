// Translation sources: a language's texts kept in UTF-8 as "<id>=<text>"
// lines, from which the build writes the language file in the code page of
// the language's character set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the build needs to know to write one language file.
struct lang_file_target_t {
  unsigned code_page = 0;
  std::string language;   // English name of the language, "Polish"
  bool obd = false;       // a trouble-code file rather than a main file
};

// The target of a file name in the lang folder: a registered language's key,
// or an OBD file that languages of one character set share. nullopt for any
// other name, for the English main file (written from the built-in texts),
// and for an OBD file shared across character sets.
std::optional<lang_file_target_t> lang_file_target(std::string_view file_name);

// The comment block a converted file starts with (no "# " marks, lines
// separated by line feeds).
std::string lang_file_header(const lang_file_target_t& target);

// Converts a UTF-8 source to the bytes of a language file in `code_page`:
// the header as "# " lines, then every "<id>=<text>" line of the source in
// its order; empty lines and "#" lines of the source are left out. Escapes
// ("\n", "\t") are kept as written. On failure answers nullopt and says in
// `error` which line, id and character are at fault: a line that is not
// "<id>=<text>", an id given twice, a carriage return or byte 0x1A inside a
// text, malformed UTF-8, or a character the code page cannot hold. Nothing is
// ever replaced.
std::optional<std::string> convert_lang_source(std::string_view utf8, unsigned code_page,
                                               std::string_view header, std::string_view source_name,
                                               std::string& error);
