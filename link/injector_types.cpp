/*
 * Fills the injector type names from a text lookup, indexed by code and not by list position.
 */
#include "link/injector_types.h"

namespace drv {

std::array<std::string, injector_type_count> injector_type_names{};

void apply_injector_type_names(const std::function<std::string(std::uint32_t)>& text_of) {
  for (const injector_type_t& t : injector_types) injector_type_names[t.code] = text_of(t.text_id);
}

}  // namespace drv
