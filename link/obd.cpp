#include "link/obd.h"

#include <array>

#include "link/blocks.h"
#include "link/curve_store.h"
#include "link/pause.h"
#include "link/readings_fields.h"
#include "link/senders.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

// Parameter image.
constexpr unsigned obd_on_offset = 0x21D;        // bit 0, sent as word 0x21C
constexpr unsigned obd_options_offset = 0x225;   // bits 1-2 mode, bit 7 invert; word 0x224
constexpr unsigned obd_hold_offset = 0x1B0;
constexpr unsigned setter_pause_ms = 5;

// OBD block.
constexpr unsigned supported_offset = 0x00;
constexpr unsigned active_offset = 0x04;
constexpr unsigned status_offset = 0x08;
constexpr unsigned codes_offset = 0x2C;
constexpr unsigned last_chunk_position = 80;

std::uint32_t obd_dword(unsigned offset) { return le_dword(&obd_data[offset]); }

bool status_bit(unsigned bit) { return ((obd_data[status_offset] >> bit) & 1u) != 0; }

// Sets or clears `mask` in an image byte and sends the word holding it.
void store_bits(unsigned offset, std::uint8_t mask, std::uint8_t value) {
  param_image[offset] = static_cast<std::uint8_t>((param_image[offset] & ~mask) | (value & mask));
  write_param_word(static_cast<std::uint16_t>(offset / 2));
  pause_ms(setter_pause_ms);
}

// value = raw * mul / div + add, raw a byte or the block's word at `offset`.
struct obd_item_t {
  bool present;
  bool word;
  std::uint8_t offset;
  long double mul, div, add;
};

constexpr obd_item_t trim_item(std::uint8_t offset) { return {true, false, offset, 0.78125L, 1, -100}; }
// The sensor's voltage is the high byte of its word.
constexpr obd_item_t o2_item(unsigned sensor) {
  return {true, false, static_cast<std::uint8_t>(0x0A + 2 * sensor + 1), 0.005L, 1, 0};
}

constexpr std::array<obd_item_t, obd_item_count> obd_items = {{
    trim_item(0x20),                 // 0  short-term trim bank 1 (0x06)
    trim_item(0x21),                 // 1  long-term trim bank 1 (0x07)
    trim_item(0x22),                 // 2  short-term trim bank 2 (0x08)
    trim_item(0x23),                 // 3  long-term trim bank 2 (0x09)
    o2_item(0), o2_item(1), o2_item(2), o2_item(3),  // 4..7 oxygen sensors (0x14..0x17)
    o2_item(4), o2_item(5), o2_item(6), o2_item(7),  // 8..11 (0x18..0x1B)
    {false, false, 0, 0, 1, 0},      // 12 no item
    {true, false, 0x24, 100, 255, 0},   // 13 engine load % (0x04)
    {true, false, 0x25, 1, 1, -40},     // 14 coolant C (0x05)
    {true, false, 0x26, 1, 1, 0},       // 15 intake manifold kPa (0x0B)
    {true, true, 0x1C, 0.25L, 1, 0},    // 16 rpm (0x0C)
    {true, false, 0x27, 1, 1, 0},       // 17 speed km/h (0x0D)
    {true, false, 0x28, 0.5L, 1, -64},  // 18 timing advance deg (0x0E)
    {true, false, 0x29, 1, 1, -40},     // 19 intake air C (0x0F)
    {true, true, 0x1A, 0.01L, 1, 0},    // 20 air mass g/s (0x10)
    {true, false, 0x2A, 100, 255, 0},   // 21 throttle % (0x11)
}};

constexpr bool is_o2_item(std::uint16_t item) { return item >= 4 && item <= 11; }

// The pair of trouble code `index`, or nothing for an empty pair or an index
// past the table.
bool code_pair(std::uint16_t index, std::uint8_t& b0, std::uint8_t& b1) {
  if (index >= obd_trouble_code_slots) return false;
  b0 = obd_data[codes_offset + 2 * index];
  b1 = obd_data[codes_offset + 2 * index + 1];
  return b0 != 0;
}

}  // namespace

bool get_obd_on() { return (param_image[obd_on_offset] & 0x01) != 0; }

bool set_obd_on(bool on) {
  const write_cause_t cause("obd_on");
  if (on != get_obd_on()) store_bits(obd_on_offset, 0x01, on ? 0x01 : 0x00);
  return on;
}

std::uint8_t get_obd_correction_mode() { return (param_image[obd_options_offset] >> 1) & 0x03; }

std::uint8_t set_obd_correction_mode(std::uint8_t mode) {
  const write_cause_t cause("obd_correction");
  if (mode != get_obd_correction_mode())
    store_bits(obd_options_offset, 0x06, static_cast<std::uint8_t>((mode & 0x03) << 1));
  return mode;
}

bool get_obd_invert() { return (param_image[obd_options_offset] & 0x80) != 0; }

bool set_obd_invert(bool invert) {
  const write_cause_t cause("obd_invert");
  if (invert != get_obd_invert()) store_bits(obd_options_offset, 0x80, invert ? 0x80 : 0x00);
  return invert;
}

std::uint8_t get_obd_hold_value() { return param_image[obd_hold_offset]; }

std::uint8_t set_obd_hold_value(std::uint8_t value) {
  const write_cause_t cause("obd_hold");
  if (value != get_obd_hold_value()) write_image_byte(obd_hold_offset, value, setter_pause_ms);
  return value;
}

std::uint8_t get_obd_state() {
  if (!get_obd_on()) return obd_no_link_state;
  return obd_data[status_offset] & 0x07;
}

bool get_obd_ok_flag() { return status_bit(3); }
bool get_obd_fail_flag() { return status_bit(4); }
bool get_obd_pid_flag() { return status_bit(5); }

void reset_obd_state() {
  obd_data[status_offset] =
      static_cast<std::uint8_t>((obd_data[status_offset] & ~0x07u) | obd_no_link_state);
  obd_data[codes_offset] = 0;
  obd_data[codes_offset + 1] = 0;
  for (unsigned k = 0; k < 8; ++k) obd_data[supported_offset + k] = 0;
}

bool is_obd_block_complete() { return rf::word(rf::obd_position) == last_chunk_position; }

std::uint32_t get_obd_supported_mask() { return obd_dword(supported_offset); }
std::uint32_t get_obd_active_mask() { return obd_dword(active_offset); }

bool get_obd_item_supported(std::uint16_t item) {
  return item < 32 && ((get_obd_supported_mask() >> item) & 1u) != 0;
}

bool get_obd_item_active(std::uint16_t item) {
  return item < 32 && ((get_obd_active_mask() >> item) & 1u) != 0;
}

long double get_obd_item_value(std::uint16_t item, bool trim) {
  if (item >= obd_items.size()) return 0;
  obd_item_t f = obd_items[item];
  if (!f.present) return 0;
  // The low byte of an oxygen sensor's word is its fuel trim.
  if (trim && is_o2_item(item)) f = trim_item(static_cast<std::uint8_t>(f.offset - 1));
  const long double raw = f.word ? le_word(&obd_data[f.offset]) : obd_data[f.offset];
  return raw * f.mul / f.div + f.add;
}

std::uint16_t get_obd_error_count() {
  std::uint16_t n = 0;
  std::uint8_t b0 = 0, b1 = 0;
  while (code_pair(n, b0, b1)) ++n;
  return n;
}

std::string get_obd_error_text(std::uint16_t index) {
  std::uint8_t b0 = 0, b1 = 0;
  if (!code_pair(index, b0, b1)) return {};
  static constexpr char letters[] = "PCBU";
  static constexpr char hex[] = "0123456789ABCDEF";
  return {letters[b0 >> 6], hex[(b0 >> 4) & 3], hex[b0 & 15], hex[b1 >> 4], hex[b1 & 15]};
}

std::uint32_t get_obd_error_number(std::uint16_t index) {
  std::uint8_t b0 = 0, b1 = 0;
  if (!code_pair(index, b0, b1)) return 0;
  return 60000u + 10000u * (b0 >> 6) + 1000u * ((b0 >> 4) & 3) + 100u * (b0 & 15) +
         10u * (b1 >> 4) + (b1 & 15);
}

void read_obd_all_data() { send_obd_read_all(); }
void read_obd_errors() { send_obd_read_dtcs(); }
void erase_obd_errors() { send_obd_erase_dtcs(); }

}  // namespace drv
