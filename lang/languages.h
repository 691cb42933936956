// The fourteen languages the program knows, in menu order, and their
// registration with the registry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lang/builtin_texts.h"
#include "lang/text_ids.h"

class localization_t;

struct known_language_t {
  const char* key;             // main file in the lang folder
  const char* obd_file_name;
  const char* font_name;
  std::uint8_t charset;        // Windows font character set
  const char* menu_item;       // object name of its item in the language menu
  text_id_t caption_id;        // text of that item
  bool shown;                  // hidden items stay registered and clickable from code
  const char* qt_locale;       // Qt's own translation (file dialogs, buttons); English where Qt has none
};

inline constexpr const char* english_language_key = "ang.txt";

inline constexpr std::array<known_language_t, 14> known_languages{{
    {"czech.txt", "obd.ang.txt", "Arial", 238, "MenuCzech", txt::lang_czech, true, "cs"},
    {"chorw.txt", "obd.ang.txt", "Arial", 238, "MenuCroatia", txt::lang_croatian, false, "hr"},
    {"ang.txt", "obd.ang.txt", "Arial", 1, "MenuEnglish", txt::lang_english, true, "en"},
    {"greece.txt", "obd.ang.txt", "Arial", 161, "MenuGreece", txt::lang_greek, true, "el"},
    {"ital.txt", "obd.ang.txt", "Arial", 1, "MenuItalian", txt::lang_italian, false, "it"},
    {"spain.txt", "obd.ang.txt", "Arial", 1, "MenuSpain", txt::lang_spanish, true, "es"},
    {"ger.txt", "obd.ang.txt", "Arial", 1, "MenuGerman", txt::lang_german, true, "de"},
    {"lit.txt", "obd.ang.txt", "Arial", 186, "MenuLithuanian", txt::lang_lithuanian, true, "lt"},
    {"pol.txt", "obd.ang.txt", "Arial", 238, "MenuPolish", txt::lang_polish, true, "pl"},
    // Qt holds Brazilian Portuguese only: closer to the fitter than English.
    {"port.txt", "obd.ang.txt", "Arial", 1, "MenuPortuguese", txt::lang_portuguese, false, "pt_BR"},
    {"rus.txt", "obd.russ.txt", "Arial", 204, "MenuRussian", txt::lang_russian, true, "ru"},
    {"svk.txt", "obd.ang.txt", "Arial", 238, "MenuSlovakia", txt::lang_slovak, true, "sk"},
    // Ukrainian: the East European set, not the Russian one.
    {"ukr.txt", "obd.ang.txt", "Arial", 238, "MenuUkrainian", txt::lang_ukrainian, false, "uk"},
    {"thai.txt", "obd.ang.txt", "Calibri", 222, "MenuThai", txt::lang_thai, true, "th"},
}};

// The known language of a main file's key; null for an unknown key.
const known_language_t* find_known_language(const std::string& key);

// Sets the registry's folder first (each record copies the folder of the
// moment it is added), then adds every known language in table order.
void register_known_languages(localization_t& registry, const std::string& lang_folder);
