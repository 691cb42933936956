/*
 * Feeds the constant language table to a registry, without loading any file, and finds a row by
 * exact key as a pointer into that table.
 */
#include "lang/languages.h"

#include "lang/localization.h"

void register_known_languages(localization_t& registry, const std::string& lang_folder) {
  registry.set_lang_folder(lang_folder);
  for (const known_language_t& l : known_languages)
    registry.add_language(l.key, l.obd_file_name, l.font_name, l.charset);
}

const known_language_t* find_known_language(const std::string& key) {
  for (const known_language_t& l : known_languages)
    if (key == l.key) return &l;
  return nullptr;
}
