// The parameter image of a controller that has been fitted and driven: the
// program's own default set with a plausible identity, so that every page
// shows sensible values against the simulator.
#pragma once

#include <cstdint>

#include "tools/ecu_sim/simulator.h"

namespace ecu_sim {

// Identity of the fitted controller: four injectors and two serial words.
inline constexpr std::uint8_t engine_injector_count = 4;
inline constexpr std::uint16_t engine_serial_1 = 0x07EA;
inline constexpr std::uint16_t engine_serial_2 = 0x0131;

// The link's default set (built in the link's staging image, whose state is
// put back afterwards: call it while no link is working), with the identity
// above and the work times the live block starts from.
param_image engine_image();

}  // namespace ecu_sim
