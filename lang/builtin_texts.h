// The program's own English texts, addressed by text id. Every other language
// falls back to them (see localization.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "lang/text_id.h"

// Ordered by id as an unsigned number; at most one text per id.
using text_map_t = std::map<text_id_t, std::string>;

// A text table and the answer for an id it lacks.
struct lang_strorer_t {
  text_map_t texts;
  std::string default_text = " ";
};

// The name is the code's only: the build turns it into txt::<name> (lang/text_ids.h);
// the language files know the id alone.
struct builtin_text_t {
  text_id_t id;
  std::string_view name;
  std::string_view text;
};

inline constexpr text_id_t first_builtin_text_id = 100003;
inline constexpr text_id_t last_builtin_text_id = 160000;

// Byte texts in Windows-1252: 0x0A is a line break and 0xB0 the degree sign;
// blanks at either end belong to the text. Ascending by id.
std::span<const builtin_text_t> builtin_text_entries();

// A text a language may lack while it holds its word: then shown as its own
// word and the (built-in) unit in brackets, "<word> [<unit>]".
struct composed_text_t {
  text_id_t whole;
  text_id_t word;
  text_id_t unit;
};
std::span<const composed_text_t> composed_texts();

// A table holding the entries above, default text " ".
lang_strorer_t make_builtin_texts();

// The program-wide table, filled before main runs and never changed after.
// Read it only through lang_data_t::text.
extern const lang_strorer_t builtin_texts;
