// The program-wide localisation objects, in one unit so that they are built
// in this order and destroyed in the reverse one. The shell's folder object
// sits between the default language and the registry in that order, but
// nothing here depends on it.
#include "lang/builtin_texts.h"
#include "lang/localization.h"

const lang_strorer_t builtin_texts = make_builtin_texts();
std::string default_language;
localization_t localization;
