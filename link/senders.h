// Every command the program sends to the controller, with its fixed pauses.
#pragma once

#include <cstdint>

namespace drv {

// Builds the frame, pauses `before_ms`, waits for earlier output to leave,
// writes the frame and pauses `after_ms`.
void send_frame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                unsigned before_ms, unsigned after_ms);

void send_identify();
void send_readings_request();

// Reads a 128-byte block at `address` into `destination` (stored in memory
// order). True when the reply was accepted; a rejected reply leaves the
// destination as it was.
[[nodiscard]] bool read_block(std::uint16_t address, std::uint8_t* destination);
// Reads both halves of the 256-byte error memory; each half is judged by
// itself. True when both were accepted.
[[nodiscard]] bool read_error_block(std::uint8_t* destination);

void send_obd_read_all();
void send_obd_erase_dtcs();
void send_obd_read_dtcs();
void send_clear_petrol_table();
void send_clear_gas_table();
void send_clear_petrol_grid();
void send_clear_gas_grid();

// Parameter writes send what param_image now holds at the given place; the
// caller stores the new value first. While online each is kept as
// unconfirmed until read back (write_confirm.h).
void write_param_byte(std::uint16_t offset);
void write_param_sbyte(std::uint16_t offset);
void write_param_word(std::uint16_t word_index);
void write_param_sword(std::uint16_t word_index);
void write_param_dword(std::uint16_t word_index);
// How many parameter writes the ones above made so far, sent or not (offline
// only the image changes): the window compares it to show the new image on
// every page after a write.
std::uint32_t param_write_count();

void send_cylinder_mask(std::uint16_t mask);
void send_gas_off_mask(std::uint16_t mask);
void send_to_petrol();
void send_to_auto();
void send_to_gas();
void send_erase_errors();
void send_store(std::uint16_t value);

}  // namespace drv
