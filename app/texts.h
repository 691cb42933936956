// Texts of the selected language (built-in English where it has none), in
// UTF-8 for the windows.
#pragma once

#include <QString>

#include <string>

#include "lang/builtin_texts.h"

std::string text_utf8(text_id_t id);
QString qtext(text_id_t id);
