// The built-in default parameter set, applied in a fixed order: the rpm
// conversions of the list depend on the rpm type and signal set first, and
// the flag words written late overwrite bits set early.
#include <cmath>
#include <initializer_list>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/numeric.h"
#include "link/param_image.h"

namespace drv {

namespace {

constexpr int defaults_tick_flag = 1;
constexpr unsigned lower_half = param_image_size / 2;
constexpr unsigned error_count_offset = 64;  // word 32 of the error memory
constexpr unsigned work_time_petrol = 0xB0, work_time_gas = 0xB4;

// Advanced map in percent: rows are injection-time breakpoints, columns rpm.
constexpr signed char advanced_map[16][8] = {
    {15, 14, 13, 12, 12, 12, 13, 14}, {15, 14, 14, 14, 13, 12, 14, 14},
    {15, 15, 15, 16, 14, 13, 13, 13}, {15, 14, 15, 17, 15, 14, 13, 12},
    {14, 14, 16, 18, 16, 15, 13, 12}, {13, 15, 17, 19, 17, 16, 13, 12},
    {12, 16, 18, 20, 18, 16, 13, 12}, {10, 13, 17, 18, 17, 17, 14, 11},
    {7, 10, 14, 16, 15, 15, 13, 9},   {5, 8, 12, 14, 13, 12, 10, 7},
    {3, 7, 10, 11, 10, 9, 8, 5},      {2, 5, 8, 9, 8, 7, 5, 3},
    {1, 3, 5, 6, 5, 4, 3, 2},         {-1, 2, 2, 3, 2, 2, 1, 1},
    {-2, 1, 1, 1, 1, 1, 1, 2},        {-3, 0, 0, 0, 0, 0, 1, 2}};

// Writes the defaults into the image, with the conversions they need.
class defaults_writer {
 public:
  explicit defaults_writer(param_image_t& image) : im_(image) {}

  // Negative values end up in two's complement: -10 is stored as 0xF6. Only the low 8 bits
  // survive, so v has to lie within -128..255.
  void byte(unsigned at, int v) { im_[at] = static_cast<std::uint8_t>(v); }
  void bytes(unsigned at, std::initializer_list<int> vs) {
    for (int v : vs) byte(at++, v);
  }
  void word(unsigned at, unsigned v) { put_le_word(&im_[at], static_cast<std::uint16_t>(v)); }
  void words(unsigned at, std::initializer_list<unsigned> vs) {
    for (unsigned v : vs) word(at, v), at += 2;
  }
  void bit(unsigned at, unsigned b, bool on) {
    im_[at] = static_cast<std::uint8_t>(on ? im_[at] | (1u << b) : im_[at] & ~(1u << b));
  }
  void dword(unsigned at, std::uint32_t v) {
    word(at, v & 0xFFFF);
    word(at + 2, v >> 16);
  }

  // Ticks for a word, held to 0..65535, so a long time saturates instead of wrapping and a
  // negative one becomes 0.
  static unsigned ms(double v) {
    const std::int32_t t = ms_to_ticks_for_defaults(static_cast<float>(v), defaults_tick_flag);
    return static_cast<unsigned>(std::trunc(clamp(t, 0, 65535)));
  }
  // Byte tables hold a tenth of the tick count. Integer division drops the remainder toward zero,
  // so 57 ticks give 5 and -57 give -5. Nothing is clamped here; byte() takes the negatives.
  static int ms10(double v) {
    return ms_to_ticks_for_defaults(static_cast<float>(v), defaults_tick_flag) / 10;
  }
  // The 0 is the rpm type, the same one build_defaults() stores in byte 0x7D, so the counts match
  // the type they are read back with.
  static unsigned rpm(std::uint32_t v) {
    return static_cast<unsigned>(std::trunc(clamp(rpm_to_count(v, 0), 0, 65535)));
  }
  void ms_words(unsigned at, std::initializer_list<double> vs) {
    for (double v : vs) word(at, ms(v)), at += 2;
  }
  void ms10_bytes(unsigned at, std::initializer_list<double> vs) {
    for (double v : vs) byte(at++, ms10(v));
  }

 private:
  param_image_t& im_;
};

// Fills param_image in place, so the old image and its identity must be saved first. None of the
// writes touches bytes 0x85..0x89, which is why an identity restored beforehand survives.
void build_defaults() {
  defaults_writer w(param_image);
  w.byte(0x7D, 0);
  param_image[0x221] = static_cast<std::uint8_t>((param_image[0x221] & ~0x03u) | 1u);
  w.word(0x2D6, 1024);
  unsigned at = 0x1EA;
  for (std::uint32_t r : {1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000}) {
    w.word(at, defaults_writer::rpm(r));
    at += 2;
  }
  // i starts at 1, so this axis begins at 0x1FA, right behind the rpm axis, and ends at 0x218;
  // breakpoint i is i ms.
  for (unsigned i = 1; i <= 16; ++i) w.word(0x1F8 + 2 * i, defaults_writer::ms(i));
  w.word(0x154, 1000);
  // One byte per cell, row by row, offset by 100: 15 % is stored as 115 and -3 % as 97. The last
  // cell lands on 0x126, so the 16 bytes of 100 that follow start right behind the map.
  for (unsigned row = 0; row < 16; ++row) {
    for (unsigned col = 0; col < 8; ++col)
      w.byte(0xA7 + row * 8 + col, 100 + advanced_map[row][col]);
  }
  for (unsigned i = 0; i < 16; ++i) w.byte(0x127 + i, 100);
  w.bytes(0x1B, {0, 10, 20, 30, 40, 50});
  w.bytes(0x27, {0, 10, 20, 30, 40, 50});
  w.words(0x22A, {280, 289, 450, 500, 599, 800, 1000, 1399});
  w.ms10_bytes(0x23A, {-0.1, 0.2, 0.6, 0.8, 1.0, 1.2, 1.4, 1.5});
  w.ms10_bytes(0x242, {0, 0, 0, 0.1, 0.2, 0.1, 0, 0});
  w.ms10_bytes(0x24A, {0.4, 0.3, 0.2, 0.1, 0, 0, 0, 0});
  w.words(0x252, {700, 1000, 1400, 1800, 2200, 2600, 3000, 3400});
  w.ms10_bytes(0x262, {0.15, 0.15, 0.15, 0.15, 0.15, 0.1, 0, 0});
  w.ms10_bytes(0x26A, {0, 0, 0, 0, 1.5, 1.8, 2.4, 2.9});
  w.ms10_bytes(0x272, {0, 0.05, 0.1, 0.2, 0.4, 0.5, 0.4, 0.2});
  w.ms_words(0x27A, {1, 5, 10, 12, 13, 14, 15, 16});
  w.bytes(0x28A, {5, 4, 3, 2, 1, 0, -1, -2});
  w.ms10_bytes(0x292, {0, 0, 0, -0.05, -0.1, -0.15, -0.2, -0.3});
  w.bytes(0x29A, {0, 0, 0, 0, 0, 0, 0, 0});
  w.words(0x2A2, {1000, 1800, 2200, 2600, 2799, 3000, 3200, 3399});
  w.ms10_bytes(0x2B2, {0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
  w.bytes(0x2BA, {0, 0, 0, 0, 0, 0, 0, 0});
  w.ms10_bytes(0x2C2, {0, -0.1, -0.3, -0.5, -0.7, -0.9, -1.0, -1.2});
  // Two runs of 24 bytes fill 0x4C..0x63 and 0x64..0x7B without a gap; a value added to the first
  // would be overwritten by the second.
  w.ms10_bytes(0x4C, {-0.2, -0.2, -0.14, 0,   0,   0,   0,   0,   0,   0,   0,   0.1,
                      0.2,  0.3,  0.4,   0.6, 0.8, 1.0, 1.2, 1.4, 1.8, 2.2, 2.4, 3.0});
  w.ms10_bytes(0x64, {-0.5, -0.4, -0.3, -0.3, -0.2, -0.2, -0.1, -0.1, 0,   0,   0.1, 0.2,
                      0.3,  0.4,  0.5,  0.6,  0.7,  0.8,  0.9,  1.0,  1.1, 1.2, 1.3, 1.4});
  w.word(0x00, 0);
  // These words cover 0x21A..0x221 and so also clear the bits set in byte 0x221 at the start. The
  // single-bit writes to 0x21C..0x21F and 0x224 must follow the clears, or they would be lost.
  w.words(0x21A, {0, 0, 0, 0});
  w.word(0x222, 0xFFFF);
  w.words(0x224, {0, 0});
  w.bit(0x21C, 4, true);
  w.bit(0x224, 3, true);
  w.byte(0x1B0, 0x80);
  w.bit(0x224, 7, false);
  w.bit(0x21D, 3, true);
  w.word(0x13C, 0);
  w.bytes(0x15, {-10, -20});
  w.word(0x13A, 68);
  w.word(0x19E, 40);
  w.word(0x19A, 50);
  w.word(0x19C, 250);
  w.bytes(0x17, {40, 25});
  w.word(0x156, 227);
  w.word(0x158, 19);
  w.word(0x15A, defaults_writer::ms(4.2));
  w.word(0x15E, defaults_writer::ms(0.35));
  w.word(0x166, 1024);
  w.word(0x168, defaults_writer::ms(0.8));
  w.word(0x15C, 20);
  w.word(0x1B6, 40);
  w.word(0x16A, defaults_writer::rpm(1500));
  w.word(0x152, 50);
  w.word(0x150, 30);
  w.word(0x164, 1024);
  w.words(0x170, {500, 30});
  w.byte(0x90, 7);
  w.word(0x174, 1010);
  w.words(0x176, {100, 300, 400, 750});
  w.word(0x17E, 25);
  w.bit(0x21C, 2, false);
  // The work times are carried over from `readings` instead of being set to constants. Each is two
  // words, the low one first: 0x2345 and 0x0001 join to 0x12345.
  w.dword(0x0C, static_cast<std::uint32_t>(le_word(&readings[work_time_petrol])) |
                    static_cast<std::uint32_t>(le_word(&readings[work_time_petrol + 2])) << 16);
  w.dword(0x10, static_cast<std::uint32_t>(le_word(&readings[work_time_gas])) |
                    static_cast<std::uint32_t>(le_word(&readings[work_time_gas + 2])) << 16);
  w.words(0x180, {11363, 50});
  w.word(0x186, defaults_writer::ms(50));
  w.word(0x188, 50);
  w.word(0x1BA, 20);
  w.byte(0x19, 39);
  w.word(0x18A, 5000);
  w.word(0x18C, defaults_writer::ms(1.4));
  w.word(0x2CE, defaults_writer::ms(1.8));
  w.bit(0x21C, 5, true);
  w.byte(0x8E, 1);
  w.word(0x16C, 0);
  w.word(0x18E, 0);
  w.byte(0x8F, 1);
  w.word(0x192, defaults_writer::ms(12));
  w.word(0x198, defaults_writer::ms(3));
  w.word(0x196, defaults_writer::rpm(1200));
  w.word(0x194, defaults_writer::ms(2));
  w.bytes(0x82, {0, 0, 20});
  w.bytes(0x8B, {0, 0, 0});
  w.word(0x16E, 0);
  w.word(0x1A4, 5);
  w.word(0x1A6, 4090);
  w.word(0x1A2, 4000);
  w.word(0x1A0, 5);
  w.words(0x142, {130, 0xFFD8});
  w.word(0x1AA, 3500);
  w.word(0x1A8, 400);
  w.byte(0x228, 0x7B);
  // Byte 0x229 is not zeroed beforehand or written whole, so apart from bits 0, 1 and 3 it keeps
  // what the image held.
  w.bit(0x229, 0, true);
  w.bit(0x229, 1, true);
  w.bit(0x229, 3, false);
  w.bytes(0x91, {15, 255, 5, 1});
  w.bit(0x21D, 4, true);
  w.bytes(0x97, {1, 2, 3, 4, 5, 6, 7});
  w.byte(0x9E, 15);
  // With bit 3 set earlier, byte 0x224 ends as 0x0F.
  w.bit(0x224, 0, true);
  w.bit(0x224, 1, true);
  w.bit(0x224, 2, true);
  w.bit(0x21F, 3, false);
  w.bit(0x21F, 5, false);
  w.bit(0x21F, 7, true);
  w.words(0x1D4, {400, 2800});
  w.words(0x160, {600, 2800});
  w.bytes(0x7E, {4, 4, 3, 6});
  w.word(0x1DC, 10);
  w.word(0x2CA, 3);
  w.words(0x2D0, {100, 40});
  w.word(0x2D4, 2500);
}

}  // namespace

void load_defaults(std::uint8_t flag) {
  // The build works on param_image itself, so flag 0 needs this copy to put it back.
  // write_all_params() can then compare the defaults in staging_image with the old image and send
  // only the changed words.
  const param_image_t kept = param_image;
  save_identity(identity_backup, param_image);
  // Clears bytes 0x000..0x17F, identity included, hence the save before and the restore after.
  // Bytes from 0x180 up keep their current values wherever build_defaults() writes nothing.
  for (unsigned i = 0; i < lower_half; ++i) param_image[i] = 0;
  restore_identity(identity_backup, param_image);
  build_defaults();
  // Copied before the identity is cleared below, so staging_image keeps the serial words and the
  // injector count.
  staging_image = param_image;
  if (flag == 0) {
    param_image = kept;
    return;
  }
  param_image[0x85] = 0;
  put_le_word(&param_image[0x86], 0);
  put_le_word(&param_image[0x88], 0);
  param_image[0x8B] = 1;
  mapping_table.fill(0);
  mapping_grid.fill(0);
  put_le_word(&error_memory[error_count_offset], 0);
  online = false;
}

}  // namespace drv
