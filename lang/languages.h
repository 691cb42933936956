// The fourteen languages the program knows, in menu order, and their
// registration with the registry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lang/builtin_texts.h"

class localization_t;

struct known_language_t {
  const char* key;             // main file in the lang folder
  const char* obd_file_name;
  const char* font_name;
  std::uint8_t charset;        // Windows font character set
  const char* menu_item;       // object name of its item in the language menu
  text_id_t caption_id;        // text of that item
  bool shown;                  // hidden items stay registered and clickable from code
};

inline constexpr const char* english_language_key = "ang.txt";

inline constexpr std::array<known_language_t, 14> known_languages{{
    {"czech.txt", "obd.ang.txt", "Arial", 238, "MenuCzech", 102104, true},
    {"chorw.txt", "obd.ang.txt", "Arial", 238, "MenuCroatia", 102105, false},
    {"ang.txt", "obd.ang.txt", "Arial", 1, "MenuEnglish", 100121, true},
    {"greece.txt", "obd.ang.txt", "Arial", 161, "MenuGreece", 102106, true},
    {"ital.txt", "obd.ang.txt", "Arial", 1, "MenuItalian", 102107, false},
    {"spain.txt", "obd.ang.txt", "Arial", 1, "MenuSpain", 102108, true},
    {"ger.txt", "obd.ang.txt", "Arial", 1, "MenuGerman", 102109, true},
    {"lit.txt", "obd.ang.txt", "Arial", 186, "MenuLithuanian", 100125, true},
    {"pol.txt", "obd.ang.txt", "Arial", 238, "MenuPolish", 100122, true},
    {"port.txt", "obd.ang.txt", "Arial", 1, "MenuPortuguese", 102110, false},
    {"rus.txt", "obd.russ.txt", "Arial", 204, "MenuRussian", 100123, true},
    {"svk.txt", "obd.ang.txt", "Arial", 238, "MenuSlovakia", 102111, true},
    // Ukrainian: the East European set, not the Russian one.
    {"ukr.txt", "obd.ang.txt", "Arial", 238, "MenuUkrainian", 102112, false},
    {"thai.txt", "obd.ang.txt", "Calibri", 222, "MenuThai", 100124, true},
}};

// Sets the registry's folder first (each record copies the folder of the
// moment it is added), then adds every known language in table order.
void register_known_languages(localization_t& registry, const std::string& lang_folder);
