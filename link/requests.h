// Fuel mode and per-cylinder flags of the live block, and the commands that
// ask the controller to change them. A request never edits what it asks for:
// the controller's answer shows in a later live block.
#pragma once

#include <cstdint>

namespace drv {

// Petrol-emulation request word edited and not yet sent. Every live block
// replaces the word, so callers edit and send in one handler.
extern bool emulation_request_dirty;

// Injectors cut off, cylinders running on petrol in place of gas.
bool get_cylinder_cut(unsigned cylinder);
std::uint8_t get_cylinder_cut_mask();
bool get_cylinder_emulated(unsigned cylinder);
std::uint8_t get_emulated_mask();

// Petrol-emulation requests.
bool get_emulation_request(unsigned cylinder);
// Cylinders outside 1..8 change nothing; returns `on`.
bool set_emulation_request(unsigned cylinder, bool on);
void toggle_emulation_request(unsigned cylinder);
// Sends the request word once per edit.
void send_emulation_request();

// Gas injectors: bit k active, bit 8 + k switched off.
bool get_gas_injector_on(unsigned cylinder);
std::uint16_t get_gas_injector_flags();
// Flips the off bit and sends the whole word at once.
void toggle_gas_injector_off(unsigned cylinder);

// Fuel mode (bits 7-8 of the fuel-state word).
bool is_petrol_mode();
bool is_auto_mode();
bool is_gas_mode();
bool is_error_mode();
// Send the command only when asked and not already in that mode; return `ask`.
bool request_petrol(bool ask);
bool request_auto(bool ask);
bool request_gas(bool ask);

}  // namespace drv
