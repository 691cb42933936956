// Connecting to a controller, identifying it and the live-data cycle.
#pragma once

#include <cstdint>

namespace drv {

extern bool online;
extern std::uint16_t connected_port;
extern std::uint8_t ident_hw_code;
extern std::uint8_t ident_sw_version;

// True when the controller on COM `port` answered identify at `variant`.
[[nodiscard]] bool connect(unsigned port, std::uint8_t variant);
[[nodiscard]] bool identify();
void disconnect();

bool is_online();
// True while a port is open whose device has vanished (unplugged adapter).
bool is_port_lost();
void set_online(bool value);
std::uint16_t get_connected_port();

void request_readings();
// Collects the answer to the previous request; true when it was accepted
// and stored.
bool poll_readings();
// Reads parameter page 0..5 into param_image; true when the reply was
// accepted (a rejected page keeps its old bytes).
bool read_param_page(unsigned page);

}  // namespace drv
