// The key type of the user-visible texts, apart so that the generated names
// (lang/text_ids.h) need nothing else.
#pragma once

#include <cstdint>

// Key of a user-visible text. The ids are shared with the language files, so
// an id keeps its meaning for good.
using text_id_t = std::uint32_t;
