// Qt's own texts (the file dialogs, the message boxes' buttons) in the
// program's language, from the translations Qt ships.
#pragma once

#include <string>

namespace platform {

// Replaces the Qt translation loaded before with Qt's one for `locale`
// ("ru", "pt_BR"); without one for it Qt speaks English. Open windows are
// told of the change as Qt tells them. True when a translation is in.
bool select_qt_translation(const std::string& locale);

}  // namespace platform
