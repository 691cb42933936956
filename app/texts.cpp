/*
 * Looks the text up at every call, so a newly selected language shows from the next one.
 */
#include "app/texts.h"

#include "lang/localization.h"

std::string text_utf8(text_id_t id) { return localization.selected_language().text_utf8(id); }

QString qtext(text_id_t id) { return QString::fromStdString(text_utf8(id)); }
