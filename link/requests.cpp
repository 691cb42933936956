/*
 * Decodes fuel mode and per-cylinder flags from the live block and turns requests into commands.
 * Fuel mode commands leave the block alone. Emulation and injector toggles first edit their word
 * in the block, so getters show the edit before the controller has answered. The emulation word
 * then waits behind a dirty flag for send_emulation_request(), while the injector word goes out at
 * once.
 */
#include "link/requests.h"

#include "link/readings_fields.h"
#include "link/senders.h"

namespace drv {

bool emulation_request_dirty = false;

namespace {

// The values are those of the two-bit field in the block and cover all four patterns, so the cast
// in fuel_mode() always yields a named mode; they cannot be renumbered.
enum class fuel_mode_t : unsigned { petrol = 0, automatic = 1, gas = 2, error = 3 };

fuel_mode_t fuel_mode() {
  // For example, 0x0080 gives 1 (automatic) and 0x0100 gives 2 (gas).
  return static_cast<fuel_mode_t>((rf::word(rf::fuel_state) >> 7) & 0x03);
}

bool bit_of(std::uint16_t value, unsigned k) { return ((value >> k) & 1u) != 0; }

void put_request_word(std::uint16_t value) { put_le_word(&readings[rf::emulation_request], value); }

// Sends `send` when asked and the controller is not in `mode` already.
bool request_mode(bool ask, fuel_mode_t mode, void (*send)()) {
  // The mode is the one in the last block, so asking again before a newer block shows the change
  // sends the command again.
  if (ask && fuel_mode() != mode) send();
  return ask;
}

}  // namespace

bool get_cylinder_cut(unsigned cylinder) {
  return bit_of(rf::byte(rf::cut_mask), rf::cylinder_bit(cylinder));
}
std::uint8_t get_cylinder_cut_mask() { return rf::byte(rf::cut_mask); }

bool get_cylinder_emulated(unsigned cylinder) {
  return bit_of(rf::byte(rf::emulated_mask), rf::cylinder_bit(cylinder));
}
std::uint8_t get_emulated_mask() { return rf::byte(rf::emulated_mask); }

bool get_emulation_request(unsigned cylinder) {
  return bit_of(rf::word(rf::emulation_request), rf::cylinder_bit(cylinder));
}

bool set_emulation_request(unsigned cylinder, bool on) {
  // Rejected rather than clamped, since cylinder_bit() would turn 9 into cylinder 8 and edit the
  // wrong bit.
  if (cylinder < 1 || cylinder > 8) return on;
  const unsigned k = cylinder - 1;
  const std::uint16_t word = rf::word(rf::emulation_request);
  // Setting a bit to its present value causes no new send, but an earlier unsent edit stays
  // pending.
  if (bit_of(word, k) == on) return on;
  const auto bit = static_cast<std::uint16_t>(1u << k);
  put_request_word(static_cast<std::uint16_t>(on ? (word | bit) : (word & ~bit)));
  emulation_request_dirty = true;
  return on;
}

void toggle_emulation_request(unsigned cylinder) {
  // Unlike set_emulation_request(), this clamps the number: 9 flips the bit of cylinder 8.
  const auto bit = static_cast<std::uint16_t>(1u << rf::cylinder_bit(cylinder));
  put_request_word(static_cast<std::uint16_t>(rf::word(rf::emulation_request) ^ bit));
  emulation_request_dirty = true;
}

void send_emulation_request() {
  if (!emulation_request_dirty) return;
  // Cleared before sending, because the send pauses and the wait hook may run handlers meanwhile;
  // an edit made then sets the flag again and is not lost.
  emulation_request_dirty = false;
  send_cylinder_mask(rf::word(rf::emulation_request));
}

bool get_gas_injector_on(unsigned cylinder) {
  const std::uint16_t flags = rf::word(rf::gas_injector_flags);
  const unsigned k = rf::cylinder_bit(cylinder);
  // Both conditions are needed: 0x0001 means cylinder 1 is on, while 0x0101 means it is active but
  // switched off.
  return bit_of(flags, k) && !bit_of(flags, 8 + k);
}

std::uint16_t get_gas_injector_flags() { return rf::word(rf::gas_injector_flags); }

void toggle_gas_injector_off(unsigned cylinder) {
  // Cylinder 2 flips bit 9, mask 0x0200; the other bits are sent along as they stand in the block.
  const auto bit = static_cast<std::uint16_t>(1u << (8 + rf::cylinder_bit(cylinder)));
  const auto flags = static_cast<std::uint16_t>(rf::word(rf::gas_injector_flags) ^ bit);
  put_le_word(&readings[rf::gas_injector_flags], flags);
  send_gas_off_mask(flags);
}

bool is_petrol_mode() { return fuel_mode() == fuel_mode_t::petrol; }
bool is_auto_mode() { return fuel_mode() == fuel_mode_t::automatic; }
bool is_gas_mode() { return fuel_mode() == fuel_mode_t::gas; }
bool is_error_mode() { return fuel_mode() == fuel_mode_t::error; }

bool request_petrol(bool ask) { return request_mode(ask, fuel_mode_t::petrol, send_to_petrol); }
bool request_auto(bool ask) { return request_mode(ask, fuel_mode_t::automatic, send_to_auto); }
bool request_gas(bool ask) { return request_mode(ask, fuel_mode_t::gas, send_to_gas); }

}  // namespace drv
