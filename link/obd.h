// The car's OBD data as the controller streams it, the OBD settings of the
// parameter image and the OBD commands.
#pragma once

#include <cstdint>
#include <string>

namespace drv {

inline constexpr std::uint8_t obd_no_link_state = 4;
inline constexpr unsigned obd_item_count = 22;        // items 0..21
inline constexpr unsigned obd_trouble_code_slots = 16;

// Settings in the parameter image. Setters send only a changed value and
// return their argument.
bool get_obd_on();
bool set_obd_on(bool on);
// 0 off, 1 long- and short-term trims, 2 short-term, 3 long-term.
std::uint8_t get_obd_correction_mode();
std::uint8_t set_obd_correction_mode(std::uint8_t mode);
bool get_obd_invert();
bool set_obd_invert(bool invert);
std::uint8_t get_obd_hold_value();
std::uint8_t set_obd_hold_value(std::uint8_t value);

// Link state 0..7 (bits 0-2 of block byte 0x08); no link while reading is off.
std::uint8_t get_obd_state();
bool get_obd_ok_flag();
bool get_obd_fail_flag();
bool get_obd_pid_flag();
// No link, no trouble codes, no items.
void reset_obd_state();
// The controller's last chunk of the block arrived with this live block.
bool is_obd_block_complete();

// Items the car supports and items being read; bit n is item n.
std::uint32_t get_obd_supported_mask();
bool get_obd_item_supported(std::uint16_t item);
std::uint32_t get_obd_active_mask();
bool get_obd_item_active(std::uint16_t item);
// Item value in engineering units by the SAE J1979 mode 01 formulas; with
// `trim` the oxygen-sensor items 4..11 give their sensor's fuel trim (%)
// instead of the voltage. Items without a value give 0.
long double get_obd_item_value(std::uint16_t item, bool trim = false);

// Trouble codes: leading non-empty pairs, at most 16.
std::uint16_t get_obd_error_count();
// SAE J2012 form, a letter and four hexadecimal digits ("P0171"); empty for
// an empty pair or an index of 16 or more.
std::string get_obd_error_text(std::uint16_t index);
// Text id of the code's description: 60000 + 10000 letter + 1000 d1 + 100 d2
// + 10 d3 + d4 (P0171 is 60171); 0 for an empty pair or an index of 16 or more.
std::uint32_t get_obd_error_number(std::uint16_t index);

// Commands only; what they bring arrives in later live blocks.
void read_obd_all_data();
void read_obd_errors();
void erase_obd_errors();

}  // namespace drv
