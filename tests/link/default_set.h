// The default parameter set written out once, byte for byte, so that the
// defaults are checked against numbers and not against the code that
// builds them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace default_set {

using image_t = std::array<std::uint8_t, 768>;

// Values that depend on the tick lengths of the controller variant.
struct tick_values_t {
  // The two sets below fill these fields by position, so a field added or moved here must be added
  // or moved in both of them. Times are cut down to whole ticks: a peak of 4.2 ms gives 4.2 /
  // 0.0044 = 954 in variant_0 and 4.2 / 0.0040553 = 1035 in variant_1.
  unsigned peak, disturb, gas_delay, max_inj_time, heat_low, heat_normal;
  // Rpm values are held as the time of two turns, 120 / (rpm * tick): 1500 rpm gives 120 / (1500 *
  // 4.34e-6) = 18433 and 1200 rpm gives 23041. The rpm axis therefore falls as the speed rises.
  unsigned mazda_max, mazda_min, filter_step, switch_rpm, mazda_min_rpm;
  std::array<unsigned, 8> rpm_axis;
  std::array<unsigned, 16> inj_time_axis;
  std::array<unsigned, 8> inj_time_vec_axis;
  // Signed, since some entries lie below zero; expected() stores the low byte, so -2 ends up as
  // 0xFE.
  std::array<int, 8> manifold_1, manifold_2, manifold_3, difp_1, difp_2, difp_3;
  std::array<int, 8> inj_time_2, gas_pres_1, gas_pres_3;
  std::array<int, 24> difp_offset, difp_min_inj;
};

// Ticks of 0.0044 ms, rpm ticks of 4.34e-6 s (start-up and variant 0).
inline const tick_values_t variant_0{
    954,
    79,
    181,
    11363,
    318,
    409,
    2727,
    681,
    454,
    18433,
    23041,
    {27649, 18433, 13824, 9216, 6912, 5529, 4608, 3949},
    {227, 454, 681, 909, 1136, 1363, 1590, 1818, 2045, 2272, 2500, 2727, 2954, 3181, 3409, 3636},
    {227, 1136, 2272, 2727, 2954, 3181, 3409, 3636},
    {-2, 4, 13, 18, 22, 27, 31, 34},
    {0, 0, 0, 2, 4, 2, 0, 0},
    {9, 6, 4, 2, 0, 0, 0, 0},
    {3, 3, 3, 3, 3, 2, 0, 0},
    {0, 0, 0, 0, 34, 40, 54, 65},
    {0, 1, 2, 4, 9, 11, 9, 4},
    {0, 0, 0, -1, -2, -3, -4, -6},
    {0, 4, 6, 9, 11, 13, 15, 18},
    {0, -2, -6, -11, -15, -20, -22, -27},
    {-4, -4, -3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 6, 9, 13, 18, 22, 27, 31, 40, 50, 54, 68},
    {-11, -9, -6, -6, -4, -4, -2, -2, 0, 0, 2, 4, 6, 9, 11, 13, 15, 18, 20, 22, 25, 27, 29, 31}};

// Ticks of 0.0040553 ms, rpm ticks of 4.0e-6 s (variant 1).
inline const tick_values_t variant_1{
    1035,
    86,
    197,
    12329,
    345,
    443,
    2959,
    739,
    493,
    20000,
    25000,
    {30000, 20000, 15000, 10000, 7500, 6000, 5000, 4285},
    {246, 493, 739, 986, 1232, 1479, 1726, 1972, 2219, 2465, 2712, 2959, 3205, 3452, 3698, 3945},
    {246, 1232, 2465, 2959, 3205, 3452, 3698, 3945},
    {-2, 4, 14, 19, 24, 29, 34, 36},
    {0, 0, 0, 2, 4, 2, 0, 0},
    {9, 7, 4, 2, 0, 0, 0, 0},
    {3, 3, 3, 3, 3, 2, 0, 0},
    {0, 0, 0, 0, 36, 44, 59, 71},
    {0, 1, 2, 4, 9, 12, 9, 4},
    {0, 0, 0, -1, -2, -3, -4, -7},
    {0, 4, 7, 9, 12, 14, 17, 19},
    {0, -2, -7, -12, -17, -22, -24, -29},
    {-4, -4, -3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 7, 9, 14, 19, 24, 29, 34, 44, 54, 59, 73},
    {-12, -9, -7, -7, -4, -4, -2, -2, 0, 0, 2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34}};

// Byte ranges of the upper half that the defaults leave as they were
// (besides bits 2 and 4-7 of byte 0x229).
inline const std::vector<std::pair<unsigned, unsigned>> kept_ranges{
    {0x184, 0x185}, {0x190, 0x191}, {0x1AC, 0x1AF}, {0x1B1, 0x1B5}, {0x1B8, 0x1B9},
    {0x1BC, 0x1D3}, {0x1D8, 0x1DB}, {0x1DE, 0x1E9}, {0x2CC, 0x2CD}, {0x2D8, 0x2FF}};

// Looks at whole bytes with both range ends included: 0x1AF is kept, and 0x1B0, which expected()
// sets to 0x80, is not. Byte 0x229 is kept in part and gives false here, so its bits need a mask
// of their own.
inline bool kept(unsigned offset) {
  for (const auto& [first, last] : kept_ranges) {
    if (offset >= first && offset <= last) return true;
  }
  return false;
}

// The staging image the defaults give for an image that was all zero before
// (identity 0, lambda type 0, work-time counters 0).
inline image_t expected(const tick_values_t& t) {
  // Starts from zeros, so a byte that no call below writes is expected to be zero. For the kept
  // ranges that holds just because the image before was all zero.
  image_t im{};
  auto byte = [&](unsigned at, int v) { im[at] = static_cast<std::uint8_t>(v); };
  auto bytes = [&](unsigned at, std::initializer_list<int> vs) {
    for (int v : vs) byte(at++, v);
  };
  auto row = [&](unsigned at, const auto& vs) {
    for (int v : vs) byte(at++, v);
  };
  // Low byte first: 27649 is 0x6C01 and is stored as 01 6C.
  auto word = [&](unsigned at, unsigned v) {
    im[at] = static_cast<std::uint8_t>(v);
    im[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // A bare braced list has no type to deduce for this parameter, which is why the calls below name
  // the initializer_list type.
  auto words = [&](unsigned at, const auto& vs) {
    for (unsigned v : vs) word(at, v), at += 2;
  };

  bytes(0x15, {-10, -20, 40, 25, 39});
  bytes(0x1B, {0, 10, 20, 30, 40, 50});
  bytes(0x27, {0, 10, 20, 30, 40, 50});
  row(0x4C, t.difp_offset);
  row(0x64, t.difp_min_inj);
  bytes(0x7E, {4, 4, 3, 6, 0, 0, 20});
  bytes(0x8E, {1, 1, 7, 15, 255, 5, 1});
  bytes(0x97, {1, 2, 3, 4, 5, 6, 7, 15});
  const int advanced[16][8] = {{15, 14, 13, 12, 12, 12, 13, 14}, {15, 14, 14, 14, 13, 12, 14, 14},
                               {15, 15, 15, 16, 14, 13, 13, 13}, {15, 14, 15, 17, 15, 14, 13, 12},
                               {14, 14, 16, 18, 16, 15, 13, 12}, {13, 15, 17, 19, 17, 16, 13, 12},
                               {12, 16, 18, 20, 18, 16, 13, 12}, {10, 13, 17, 18, 17, 17, 14, 11},
                               {7, 10, 14, 16, 15, 15, 13, 9},   {5, 8, 12, 14, 13, 12, 10, 7},
                               {3, 7, 10, 11, 10, 9, 8, 5},      {2, 5, 8, 9, 8, 7, 5, 3},
                               {1, 3, 5, 6, 5, 4, 3, 2},         {-1, 2, 2, 3, 2, 2, 1, 1},
                               {-2, 1, 1, 1, 1, 1, 1, 2},        {-3, 0, 0, 0, 0, 0, 1, 2}};
  // Row by row, eight bytes to a row, with 100 added so that negative entries fit an unsigned
  // byte: row 6, column 3 holds 20 and becomes 120 at 0xA7 + 51 = 0xDA. The lowest entry, -3,
  // becomes 97.
  for (unsigned r = 0; r < 16; ++r) {
    for (unsigned c = 0; c < 8; ++c) byte(0xA7 + 8 * r + c, 100 + advanced[r][c]);
  }
  for (unsigned i = 0; i < 16; ++i) byte(0x127 + i, 100);
  word(0x13A, 68);
  words(0x142, std::initializer_list<unsigned>{130, 0xFFD8});
  // Twenty-four words, 0x150 to 0x17F, ending where the next call for words begins. The entries
  // taken from t change with the variant; the literals, such as 227 at 0x156, are the same for
  // both sets.
  words(0x150, std::initializer_list<unsigned>{30,          50,           1000, 227,  19,   t.peak,
                                               20,          t.disturb,    600,  2800, 1024, 1024,
                                               t.gas_delay, t.switch_rpm, 0,    0,    500,  30,
                                               1010,        100,          300,  400,  750,  25});
  // 50 ms is 50 / 0.0044 = 11363 ticks. This word is a literal and so the same for both sets,
  // while 0x186 below follows t.
  words(0x180, std::initializer_list<unsigned>{11363, 50});
  words(0x186, std::initializer_list<unsigned>{t.max_inj_time, 50, 5000, t.heat_low, 0});
  words(0x192,
        std::initializer_list<unsigned>{t.mazda_max, t.filter_step, t.mazda_min_rpm, t.mazda_min,
                                        50, 250, 40, 5, 4000, 5, 4090, 400, 3500});
  byte(0x1B0, 0x80);
  word(0x1B6, 40);
  word(0x1BA, 20);
  words(0x1D4, std::initializer_list<unsigned>{400, 2800});
  word(0x1DC, 10);
  words(0x1EA, t.rpm_axis);
  words(0x1FA, t.inj_time_axis);
  // The last byte, 0x229, is kept in bits 2 and 4-7, so 0x03 is the full byte just for an image
  // that was zero before.
  bytes(0x21C, {0x30, 0x18, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0x7B, 0x03});
  words(0x22A, std::initializer_list<unsigned>{280, 289, 450, 500, 599, 800, 1000, 1399});
  row(0x23A, t.manifold_1);
  row(0x242, t.manifold_2);
  row(0x24A, t.manifold_3);
  words(0x252, std::initializer_list<unsigned>{700, 1000, 1400, 1800, 2200, 2600, 3000, 3400});
  row(0x262, t.difp_1);
  row(0x26A, t.difp_2);
  row(0x272, t.difp_3);
  words(0x27A, t.inj_time_vec_axis);
  bytes(0x28A, {5, 4, 3, 2, 1, 0, -1, -2});
  // The eight bytes after this row, 0x29A to 0x2A1, are written by no call and are not in
  // kept_ranges, so zero is their expected default. The same holds for 0x2BA to 0x2C1.
  row(0x292, t.inj_time_2);
  words(0x2A2, std::initializer_list<unsigned>{1000, 1800, 2200, 2600, 2799, 3000, 3200, 3399});
  row(0x2B2, t.gas_pres_1);
  row(0x2C2, t.gas_pres_3);
  word(0x2CA, 3);
  words(0x2CE, std::initializer_list<unsigned>{t.heat_normal, 100, 40, 2500, 1024});
  return im;
}

}  // namespace default_set
