// Languages: the registry of the program's languages, their text files and
// the text lookup that falls back to the built-in English texts.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lang/builtin_texts.h"

// One language. Its main file and its OBD trouble-code file fill one map.
struct lang_data_t {
  text_map_t texts;
  std::int32_t charset = 0;   // Windows font character set, 0..255
  std::string folder;         // the registry's folder when it was registered
  std::string file_name;      // main file, also the language's key
  std::string obd_file_name;
  std::string font_name;
  std::uint8_t loaded = 0;    // 1 once both files have been read

  // The language's own text unless it lacks the id or holds exactly " " for
  // it; else the built-in text; else " ". An empty own text is an answer.
  // Never inserts. The reference lives until the next load of this language.
  const std::string& text(text_id_t id) const;

  // The same text in UTF-8: an own text converted from the language's code
  // page, a built-in one from Windows-1252 (a Thai language must still show
  // the built-in degree sign as such). A composed text the language lacks
  // is made of its own word and the unit, where it has the word.
  std::string text_utf8(text_id_t id) const;

  // The Windows code page of the language's character set.
  unsigned code_page() const;
};

// The language registry.
class localization_t {
 public:
  std::map<std::string, lang_data_t> languages;
  std::string folder;     // the lang folder; files are always opened from here
  std::string selected;   // key of the selected language; empty before the first

  // Languages added from now on record this folder.
  void set_lang_folder(const std::string& lang_folder);

  // Finds or adds the key's record (an existing text map is kept) and sets
  // its folder, file names, font and character set; marks it not loaded.
  // Reads no file.
  void add_language(const std::string& key, const std::string& obd_file_name, const std::string& font_name,
                    std::uint8_t charset);

  // Reads the main file, then the OBD file, from `folder` into the language's
  // map over what it already holds (a later line wins, the OBD file wins over
  // the main file). A file that does not open (missing, or not a regular
  // file) reads as empty: the other file is still read and the language is
  // loaded, and the answer names it ("Lang file : <name>\n<reason>" or
  // "OBD lang file : <name>\n<reason>", one line pair per file) so that the
  // user learns why texts are English. A file that opened but could not be
  // read ends the load with its message; the texts read before stay and
  // `loaded` stays 0. nullopt when both were read. An unregistered key is
  // added with no OBD file.
  std::optional<std::string> load_language(const std::string& key);

  std::string& current_language() { return selected; }
  const std::string& current_language() const { return selected; }

  // The record of a key. An unregistered key (the empty key before the first
  // selection among them) answers an empty record, whose lookups give the
  // built-in texts; nothing is added.
  const lang_data_t& find_language(const std::string& key) const;

  // find_language(selected).
  const lang_data_t& selected_language() const { return find_language(selected); }

  // The text-mode content of one language file: a byte 0x1A ends it, CR LF
  // reads as LF, lines go to read_lang_line.
  static void read_lang_file(std::string_view content, text_map_t& texts);

  // One line: "#" in the first column or an empty line is skipped; else an
  // unsigned decimal id after blanks and tabs, then blanks and tabs, then one
  // separator character of any kind, and the rest of the line is the text,
  // with every "\n" made a line feed and then every "\t" a tab. A line whose
  // id is not a number in 32 bits is skipped. True when a text was stored.
  static bool read_lang_line(std::string_view line, text_map_t& texts);
};

// Writes `texts` as a language file ("<id>=<text>" lines, line feeds as "\n")
// after the comment lines of `header` (each line gets a leading "# "). False,
// writing nothing, when a text could not be read back the same: one holding a
// backslash, a carriage return or a byte 0x1A.
bool write_lang_file(std::ostream& out, const text_map_t& texts, std::string_view header = {});

// Key of the default language; empty until the shell registers the languages.
extern std::string default_language;

// The program-wide registry: empty until the shell registers the languages.
extern localization_t localization;
