// Curve and map accessors: index handling, limits, thresholds, searches,
// switches, the cells of the live readings and the cell colours.
#include "link/curve_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "link/conversions.h"
#include "tests/link/param_wire.h"

namespace {

using CurveMaps = ParamWire;

// The stored byte is percent + 100 and cell 1 is at 0x127, so cell 5 is 0x12B and 80 is stored as
// 180. The setter limits to -40 and 80 and returns the limited value. For a cell outside 1 to 16
// it returns the number asked and writes nothing, and asking for what is already stored sends
// nothing either.
TEST_F(CurveMaps, MainMapClampsAndRefuses) {
  EXPECT_EQ(drv::set_map_correction(5, 100), 80);
  EXPECT_EQ(drv::param_image[0x12B], 180);
  EXPECT_EQ(drv::set_map_correction(5, -45), -40);
  EXPECT_EQ(drv::param_image[0x12B], 60);
  // sent() hands over the writes recorded since the last call and clears them, so each check
  // covers what came after the one before.
  EXPECT_EQ(sent(), joined({byte_write(0x12B, 180), byte_write(0x12B, 60)}));
  EXPECT_EQ(drv::set_map_correction(0, 10), 10);
  EXPECT_EQ(drv::set_map_correction(17, 10), 10);
  EXPECT_EQ(drv::set_map_correction(5, -40), -40);
  EXPECT_TRUE(sent().empty());

  drv::param_image[0x127] = 101;
  drv::param_image[0x136] = 116;
  // The getter pulls an index into 1 to 16, where the setter refuses it.
  EXPECT_EQ(drv::get_map_correction(0), 1);
  EXPECT_EQ(drv::get_map_correction(20), 16);
  EXPECT_EQ(drv::add_map_correction(1, 10), 11);
  EXPECT_EQ(drv::add_map_correction(0, 10), 21);  // reads cell 1, writes nothing
  EXPECT_EQ(sent(), byte_write(0x127, 111));
}

// Cells lie eight to a row from 0xA7, the first index being the row: (2, 3) is 0xA7 + 8 * 1 + 2,
// and (16, 8) is 0xA7 + 127 = 0x126.
TEST_F(CurveMaps, AdvancedMapCells) {
  const double ms = elapsed_ms([] { EXPECT_EQ(drv::set_adv_map_correction(16, 8, 90), 80); });
  EXPECT_EQ(sent(), byte_write(0x126, 180));
  // The setter holds its caller for about 11 ms; the 0.5 is slack for the measurement.
  EXPECT_GE(ms, 11 - 0.5);
  EXPECT_EQ(drv::set_adv_map_correction(2, 3, -5), -5);
  EXPECT_EQ(sent(), byte_write(0xA7 + 8 + 2, 95));
  drv::param_image[0xAE] = 130;
  EXPECT_EQ(drv::get_adv_map_correction(0, 9), 30);
  EXPECT_EQ(drv::get_adv_map_correction(99, 0), drv::get_adv_map_correction(16, 1));
  EXPECT_EQ(drv::set_adv_map_correction(0, 1, 5), 5);
  EXPECT_EQ(drv::set_adv_map_correction(1, 9, 5), 5);
  EXPECT_EQ(drv::add_adv_map_correction(1, 8, 60), 80);
  EXPECT_EQ(sent(), byte_write(0xAE, 180));
}

// A step never moves a cell the other way: a cell the controller holds
// beyond the range on the side of the step stays and nothing is sent; from
// beyond the other side it comes into the range.
TEST_F(CurveMaps, AStepLeavesACellBeyondTheRangeOnItsSide) {
  // Byte 179 is 79 percent, and 79 + 5 is cut to 80 and written; 180 is at 80 already, so a
  // further step up sends nothing. From 200, which is 100 percent, a step of -1 gives 99 and lands
  // on 80.
  const struct {
    std::uint8_t held;  // the stored byte (percent + 100)
    std::int32_t delta, want;
    bool written;
  } rows[] = {
      {200, +1, 100, false}, {200, +5, 100, false}, {180, +1, 80, false},  {179, +5, 80, true},
      {200, -1, 80, true},   {40, -1, -60, false},  {60, -5, -40, false},  {40, +1, -40, true},
      {61, -5, -40, true},   {150, +1, 51, true},   {150, -1, 49, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.held) << " " << r.delta);
    drv::param_image[0x127] = r.held;
    drv::param_image[0xAE] = r.held;
    sent();
    EXPECT_EQ(drv::add_map_correction(1, r.delta), r.want);
    EXPECT_EQ(drv::add_adv_map_correction(1, 8, r.delta), r.want);
    EXPECT_EQ(drv::get_map_correction(1), r.want);
    EXPECT_EQ(drv::get_adv_map_correction(1, 8), r.want);
    EXPECT_EQ(!sent().empty(), r.written);
  }
}

TEST_F(CurveMaps, MainEnrichment) {
  // The word is (percent + 100) * 10. Reading divides as integers: 995 / 10 = 99, less 100 is -1.
  // The limits of -100 and 155 are stored as 0 and 2550.
  put_word(0x154, 995);
  EXPECT_EQ(drv::get_main_enrichment(), -1);
  EXPECT_EQ(drv::set_main_enrichment(200), 155);
  EXPECT_EQ(word_at(0x154), 2550);
  EXPECT_EQ(drv::add_main_enrichment(-300), -100);
  EXPECT_EQ(word_at(0x154), 0);
  EXPECT_EQ(sent(), joined({word_write(0x154, 2550), word_write(0x154, 0)}));
}

// Both curves store signed bytes, the axis at 0x27 to 0x2C and the correction at 0x21 to 0x26, so
// -127 is 0x81 and -25 is 0xE7. The axis is limited to -127 and 127, the correction to -25 and
// 100.
TEST_F(CurveMaps, TemperatureCurves) {
  EXPECT_EQ(drv::set_gas_temp_axis(1, -200), -127);
  EXPECT_EQ(drv::set_gas_temp_axis(6, 200), 127);
  EXPECT_EQ(drv::set_gas_temp_axis(0, 5), 5);
  EXPECT_EQ(drv::set_gas_temp_axis(7, 5), 5);
  EXPECT_EQ(sent(), joined({byte_write(0x27, 0x81), byte_write(0x2C, 127)}));
  // Index 0 reads -128, one below the lowest point the setter stores; an index past 6 reads the
  // last point.
  EXPECT_EQ(drv::get_gas_temp_axis(0), -128);
  EXPECT_EQ(drv::get_gas_temp_axis(1), -127);
  EXPECT_EQ(drv::get_gas_temp_axis(7), 127);

  EXPECT_EQ(drv::set_reducer_temp_correction(1, 150), 100);
  EXPECT_EQ(drv::set_reducer_temp_correction(6, -30), -25);
  EXPECT_EQ(drv::add_reducer_temp_correction(6, 5), -20);
  EXPECT_EQ(drv::set_reducer_temp_correction(7, 3), 3);
  EXPECT_EQ(sent(),
            joined({byte_write(0x21, 100), byte_write(0x26, 0xE7), byte_write(0x26, 0xEC)}));
  EXPECT_EQ(drv::get_reducer_temp_correction(0), 100);
  EXPECT_EQ(drv::get_reducer_temp_correction(9), -20);
}

// The cell is the first whose point is not below the temperature: 20 is cell 3, 21 is cell 4. Past
// the last point the narrow search stays at 6 and the wide one gives 7.
TEST_F(CurveMaps, TemperatureSearchPutsATieInItsOwnCell) {
  const std::int8_t axis[6] = {0, 10, 20, 30, 40, 50};
  for (unsigned i = 0; i < 6; ++i) drv::param_image[0x27 + i] = static_cast<std::uint8_t>(axis[i]);
  const struct {
    std::int32_t celsius;
    std::uint32_t narrow, wide;
  } cases[] = {{-300, 1, 1}, {0, 1, 1}, {20, 3, 3}, {21, 4, 4}, {45, 6, 6}, {50, 6, 6}, {51, 6, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(drv::find_gas_temp_cell(c.celsius, false), c.narrow) << c.celsius;
    EXPECT_EQ(drv::find_gas_temp_cell(c.celsius, true), c.wide) << c.celsius;
  }
}

TEST_F(CurveMaps, SwitchesSendTheirWord) {
  double ms = elapsed_ms([] { EXPECT_TRUE(drv::set_gas_temp_correction_on(true)); });
  EXPECT_EQ(sent(), word_write(0x21E, 0x0400));
  EXPECT_GE(ms, 11 - 0.5);
  EXPECT_TRUE(drv::get_gas_temp_correction_on());
  EXPECT_TRUE(drv::set_reducer_temp_correction_on(true));
  // The whole word is sent, so the bit set before goes out again: 0x0400 | 0x0200 = 0x0600.
  EXPECT_EQ(sent(), word_write(0x21E, 0x0600));

  // These bits must come through unchanged: 0x33 is the low byte of both words sent. The offset
  // switch is off already, so its call sends nothing.
  drv::param_image[0x21C] = 0x33;
  EXPECT_TRUE(drv::set_difp_enrich_on(true));
  EXPECT_TRUE(drv::set_difp_min_inj_on(true));
  EXPECT_FALSE(drv::set_difp_offset_on(false));
  EXPECT_EQ(sent(), joined({word_write(0x21C, 0x2033), word_write(0x21C, 0xA033)}));
  EXPECT_TRUE(drv::get_difp_min_inj_on());
  EXPECT_FALSE(drv::get_difp_offset_on());

  const struct {
    bool (*set)(unsigned, bool);
    bool (*get)(unsigned);
    unsigned type;
    // The one bit expected in the word at 0x222, which starts from 0 in each round. A type past
    // the last falls to the last: manifold 7 sets 0x0004.
    std::uint16_t word;
  } vectors[] = {{drv::set_manifold_vec_on, drv::get_manifold_vec_on, 1, 0x0002},
                 {drv::set_manifold_vec_on, drv::get_manifold_vec_on, 7, 0x0004},
                 {drv::set_difp_vec_on, drv::get_difp_vec_on, 2, 0x0040},
                 {drv::set_difp_vec_on, drv::get_difp_vec_on, 9, 0x0080},
                 {drv::set_inj_time_vec_on, drv::get_inj_time_vec_on, 2, 0x0400},
                 {drv::set_gas_pres_vec_on, drv::get_gas_pres_vec_on, 1, 0x2000},
                 {drv::set_gas_pres_vec_on, drv::get_gas_pres_vec_on, 3, 0x8000}};
  for (const auto& v : vectors) {
    put_word(0x222, 0);
    EXPECT_TRUE(v.set(v.type, true));
    EXPECT_TRUE(v.get(v.type));
    EXPECT_EQ(sent(), word_write(0x222, v.word)) << std::hex << v.word;
    EXPECT_TRUE(v.set(v.type, true));
    EXPECT_TRUE(sent().empty());
  }
}

TEST_F(CurveMaps, DifferentialPressureCurves) {
  // The cell holds 0, and a difference below 0.04 ms counts as no change: the asked value is
  // returned and nothing is sent.
  EXPECT_EQ(drv::set_difp_offset(3, 0.02), 0.02);
  EXPECT_TRUE(sent().empty());
  const double ms = elapsed_ms([] { EXPECT_EQ(drv::set_difp_offset(3, 7.5), 5.0L); });
  // A unit is ten ticks, 0.044 ms. 5 / 0.044 = 113.6, but 114 units would be 5.016 ms, past the
  // limit, so 113 is stored while the call returns 5.
  EXPECT_EQ(sent(), byte_write(0x4E, 113));
  EXPECT_GE(ms, 26 - 0.5);
  EXPECT_EQ(drv::get_difp_offset(3), drv::byte_ticks_to_ms(113, 0) * 10.0L);
  EXPECT_EQ(drv::set_difp_min_inj(24, -9), -5.0L);
  EXPECT_EQ(drv::set_difp_min_inj(25, 1), 1.0L);
  EXPECT_EQ(sent(), byte_write(0x7B, static_cast<std::uint8_t>(-113)));
  EXPECT_EQ(drv::get_difp_min_inj(30), drv::get_difp_min_inj(24));

  EXPECT_EQ(drv::set_difp_enrich(25, 200), 120);
  EXPECT_EQ(drv::set_difp_enrich(26, 7), 7);
  EXPECT_EQ(drv::add_difp_enrich(1, -60), -50);
  // Enrichment is a signed byte limited to -50 and 120, in 25 cells from 0x33: 0xCE is -50, and
  // cell 26 is refused.
  EXPECT_EQ(sent(), joined({byte_write(0x4B, 120), byte_write(0x33, 0xCE)}));
  EXPECT_EQ(drv::get_difp_enrich(99), 120);
}

TEST_F(CurveMaps, DifferentialPressureAxesAndSearches) {
  EXPECT_EQ(drv::get_difp_enrich_axis(0), 0.0L);
  EXPECT_EQ(drv::get_difp_enrich_axis(25), 2.5L);
  // Past the last point the axis goes on a tenth further: 2.5 * 1.1 = 2.75, as 3.9 * 1.1 = 4.29
  // below.
  EXPECT_EQ(drv::get_difp_enrich_axis(40), 2.75L);
  EXPECT_EQ(drv::get_difp_offset_axis(0), 0.2);
  EXPECT_EQ(drv::get_difp_offset_axis(40), 5.76);
  EXPECT_EQ(drv::get_difp_min_inj_axis(24), 3.9);
  EXPECT_EQ(drv::get_difp_min_inj_axis(40), 4.29);
  EXPECT_FALSE(drv::difp_enrich_axis_flag());
  EXPECT_TRUE(drv::difp_offset_axis_flag());
  EXPECT_FALSE(drv::difp_min_inj_axis_flag());

  EXPECT_EQ(drv::find_difp_offset_cell(0.1, false), 1u);
  EXPECT_EQ(drv::find_difp_offset_cell(0.1, true), 0u);
  EXPECT_EQ(drv::find_difp_offset_cell(0.4, true), 1u);
  EXPECT_EQ(drv::find_difp_offset_cell(9.0, false), 24u);
  // Beyond the last point this wide search stays at 24, while the enrichment and injection ones
  // below go one cell past the end, to 26 and 25.
  EXPECT_EQ(drv::find_difp_offset_cell(9.0, true), 24u);
  EXPECT_EQ(drv::find_difp_enrich_cell(2.45, false), 25u);
  EXPECT_EQ(drv::find_difp_enrich_cell(2.6, true), 26u);
  EXPECT_EQ(drv::find_difp_enrich_cell(0.1, false), 1u);
  EXPECT_EQ(drv::find_difp_min_inj_cell(3.85, false), 24u);
  EXPECT_EQ(drv::find_difp_min_inj_cell(3.85, true), 24u);
  EXPECT_EQ(drv::find_difp_min_inj_cell(9.0, true), 25u);
}

TEST_F(CurveMaps, VectorValues) {
  double ms = elapsed_ms([] { EXPECT_EQ(drv::set_manifold_vec(1, 1, 1.0), 1.0L); });
  EXPECT_EQ(sent(), byte_write(0x23A, 23));  // 1.012 ms, the nearest unit (22 is 0.968)
  EXPECT_GE(ms, 16 - 0.5);
  EXPECT_EQ(drv::get_manifold_vec(0, 1), drv::ticks_to_ms(230, 1));
  EXPECT_EQ(drv::set_manifold_vec(1, 1, 0.99), 0.99);  // within 0.04 ms
  EXPECT_EQ(drv::set_manifold_vec(9, 1, 1.0), 1.0L);
  EXPECT_EQ(drv::set_manifold_vec(1, 9, -8.0), -5.0L);  // any type but 1 is type 2
  EXPECT_EQ(drv::set_difp_vec(8, 5, 0.5), 0.5L);        // any type but 1, 2 is type 3
  EXPECT_EQ(drv::set_gas_pres_vec(2, 2, -0.5), -0.5L);
  // Type 1 of this row holds whole numbers up to 120, not milliseconds; type 2, written below, is
  // in units of ten ticks.
  EXPECT_EQ(drv::set_inj_time_vec(2, 1, 150), 120.0L);
  // The call returns 120 - 0.5 = 119.5, but the byte can hold just 119, which is what the getter
  // reads back below.
  EXPECT_EQ(drv::add_inj_time_vec(2, 1, -0.5), 119.5L);
  EXPECT_EQ(drv::set_inj_time_vec(3, 2, 0.5), 0.5L);
  EXPECT_EQ(sent(),
            joined({byte_write(0x242, static_cast<std::uint8_t>(-113)), byte_write(0x279, 11),
                    byte_write(0x2BB, static_cast<std::uint8_t>(-11)), byte_write(0x28B, 120),
                    byte_write(0x28B, 119), byte_write(0x294, 11)}));
  EXPECT_EQ(drv::get_inj_time_vec(2, 1), 119.0L);
}

// A step on a millisecond row stores the nearest unit of ten ticks: from
// -15 units (-0.660 ms) a step of +0.132 ms stores -12, not the -11 that
// truncating the tick count gave. Every value asked is stored within half a
// unit (at the limits, the last unit inside them), and the clamp keeps the
// stored value within 5 ms.
TEST_F(CurveMaps, MillisecondValuesStoreTheNearestUnit) {
  drv::param_image[0x292] = static_cast<std::uint8_t>(-15);
  drv::add_inj_time_vec(1, 2, 0.132);
  EXPECT_EQ(sent(), byte_write(0x292, static_cast<std::uint8_t>(-12)));
  drv::param_image[0x4C] = 10;
  drv::add_difp_offset(1, -0.528);
  EXPECT_EQ(sent(), byte_write(0x4C, static_cast<std::uint8_t>(-2)));

  const long double unit = drv::ticks_to_ms(10, 1);
  // The rows below mix the two tick lengths, so a single unit fits them all just while the two are
  // equal.
  ASSERT_EQ(unit, drv::ticks_to_ms(10, 0));  // both tick lengths alike after set_tick_lengths(0)
  const struct {
    const char* name;
    long double (*set)(double);
    long double (*get)();
  } rows[] = {
      {"manifold", [](double x) { return drv::set_manifold_vec(2, 2, x); }, [] { return drv::get_manifold_vec(2, 2); }},
      {"inj time", [](double x) { return drv::set_inj_time_vec(3, 2, x); }, [] { return drv::get_inj_time_vec(3, 2); }},
      {"gas pressure", [](double x) { return drv::set_gas_pres_vec(4, 3, x); }, [] { return drv::get_gas_pres_vec(4, 3); }},
      {"offset", [](double x) { return drv::set_difp_offset(5, x); }, [] { return drv::get_difp_offset(5); }},
  };
  for (const auto& r : rows) {
    // Each value 0.1637 ms past the last: always beyond the 0.04 ms that is
    // taken for no change.
    for (double asked = -5.3; asked < 5.3; asked += 0.1637) {
      const long double held = std::clamp(asked, -5.0, 5.0);
      r.set(asked);
      const long double stored = r.get();
      // Within half a unit, or at the last unit inside the limit.
      const long double within = std::fabs(held) <= 5 - unit / 2 ? unit / 2 : unit;
      // Near 5 ms the nearest unit can be the 114th, at 5.016 ms, which the limit rules out. The
      // 113th is then up to 0.028 ms off, more than half a unit of 0.022 but less than a whole
      // one.
      EXPECT_LE(std::fabs(static_cast<double>(stored - held)), static_cast<double>(within) + 1e-6)
          << r.name << " asked " << asked << " stored " << static_cast<double>(stored);
      EXPECT_LE(std::fabs(static_cast<double>(stored)), 5.0) << r.name << " asked " << asked;
    }
  }
  sent();
}

TEST_F(CurveMaps, VectorAxes) {
  double ms = elapsed_ms([] { EXPECT_EQ(drv::set_manifold_vec_axis(3, 0.45), 0.45); });
  // Axis points are counted from 0, unlike the value cells, and stored in thousandths: point 3 is
  // at 0x22A + 6 = 0x230, and 0.45 becomes 450.
  EXPECT_EQ(sent(), word_write(0x230, 450));
  EXPECT_GE(ms, 16 - 0.5);
  EXPECT_EQ(drv::set_manifold_vec_axis(3, 0.455), 0.455);
  EXPECT_EQ(drv::set_manifold_vec_axis(8, 1.0), 1.0L);
  EXPECT_EQ(drv::set_difp_vec_axis(0, -1.0), -1.0L);  // stores 0, not a wrapped word
  // 70000 does not fit the word and is cut to 65535, yet the call returns the value asked.
  EXPECT_EQ(drv::set_difp_vec_axis(1, 70.0), 70.0L);
  EXPECT_EQ(drv::set_inj_time_vec_axis(7, 1.0), 1.0L);
  EXPECT_EQ(sent(),
            joined({word_write(0x252, 0), word_write(0x254, 65535), word_write(0x288, 227)}));
  put_word(0x238, 1400);
  EXPECT_EQ(drv::get_manifold_vec_axis(9), 1.1 * drv::get_manifold_vec_axis(7));
  EXPECT_EQ(drv::get_inj_time_vec_axis(7), drv::ticks_to_ms(227, 1));
}

// The cell equals the number of points not above the value: 0.5 passes 280, 289, 450 and 500,
// giving 4. Below the first point the wide search gives 0 and the narrow one 1.
TEST_F(CurveMaps, VectorSearchPutsATieInTheNextCell) {
  const std::uint16_t axis[8] = {280, 289, 450, 500, 599, 800, 1000, 1399};
  for (unsigned i = 0; i < 8; ++i) put_word(0x22A + 2 * i, axis[i]);
  const double point_3 = static_cast<double>(drv::get_manifold_vec_axis(3));
  EXPECT_EQ(drv::find_manifold_vec_cell(point_3, false), 4u);
  EXPECT_EQ(drv::find_manifold_vec_cell(0.1, true), 0u);
  EXPECT_EQ(drv::find_manifold_vec_cell(0.1, false), 1u);
  EXPECT_EQ(drv::find_manifold_vec_cell(2.0, false), 8u);
  EXPECT_EQ(drv::find_manifold_vec_cell(2.0, true), 8u);
}

TEST_F(CurveMaps, ObdViewAxes) {
  EXPECT_EQ(drv::find_obd_map_pressure_cell(0.0, false), 1u);
  EXPECT_EQ(drv::find_obd_map_pressure_cell(2.0, false), 16u);
  EXPECT_EQ(drv::find_obd_map_pressure_cell(2.0, true), 17u);
  // A step is 2 * 0.034 = 0.068 bar, and 0.5 / 0.068 = 7.35 is cell 7. With the turbo bit set
  // below, a step is 0.156, and 0.5 / 0.156 = 3.2 is cell 3.
  EXPECT_EQ(drv::find_obd_map_pressure_cell(0.5, false), 7u);
  EXPECT_EQ(drv::get_obd_map_pressure_axis(40), 2.0L * 16 * 0.034);
  drv::param_image[0x21F] = 0x20;  // turbo
  EXPECT_EQ(drv::find_obd_map_pressure_cell(0.5, false), 3u);
  EXPECT_EQ(drv::get_obd_map_pressure_axis(1), 2.0L * 0.078);
  put_word(0x1EC, 18433);
  EXPECT_EQ(drv::get_obd_map_rpm_axis(2), 1500u);
}

// The span the OBD view marks holds the pressure: its points bound it, below
// the axis the first span, past it the last.
TEST_F(CurveMaps, ObdPressureSpanHoldsThePressure) {
  // Spans are numbered from 0: 0.35 / 0.068 = 5.1 is span 5, and 1.08 / 0.068 = 15.9 is span 15,
  // the last.
  const struct {
    bool turbo;
    double bar;
    std::uint32_t span;
  } cases[] = {
      {false, 0.35, 5},  {false, 0.0, 0},   {false, 0.05, 0},  {false, 0.1, 1},   {false, 1.0, 14},
      {false, 1.08, 15}, {false, 2.0, 15},  {false, -0.3, 0},  {false, std::nan(""), 0},
      {true, 0.5, 3},    {true, 2.45, 15},  {true, 0.1, 0},
  };
  for (const auto& c : cases) {
    drv::param_image[0x21F] = c.turbo ? 0x20 : 0;
    const std::uint32_t i = drv::obd_map_pressure_span(c.bar);
    EXPECT_EQ(i, c.span) << c.bar;
    // The bounds can hold just for pressures on the axis. A negative one, one past point 16 and
    // NaN, which fails both comparisons, are checked against the table alone.
    if (c.bar >= 0 && c.bar < static_cast<double>(drv::get_obd_map_pressure_axis(16))) {
      EXPECT_LE(static_cast<double>(drv::get_obd_map_pressure_axis(i)), c.bar) << c.bar;
      EXPECT_GT(static_cast<double>(drv::get_obd_map_pressure_axis(i + 1)), c.bar) << c.bar;
    }
  }
}

TEST_F(CurveMaps, CellsOfTheLiveReadings) {
  const std::int8_t axis[6] = {0, 10, 20, 30, 40, 50};
  for (unsigned i = 0; i < 6; ++i) drv::param_image[0x27 + i] = static_cast<std::uint8_t>(axis[i]);
  drv::put_le_word(&drv::readings[0x02], 25);    // gas temperature
  // Pressure readings are in thousandths: 1500 is 1.5, which is cell 15 on the enrichment axis
  // with its steps of 0.1.
  drv::put_le_word(&drv::readings[0x30], 1500);  // differential pressure
  drv::put_le_word(&drv::readings[0x9E], 500);   // manifold pressure
  const std::uint16_t vec[8] = {280, 289, 450, 500, 599, 800, 1000, 1399};
  for (unsigned i = 0; i < 8; ++i) put_word(0x22A + 2 * i, vec[i]);
  EXPECT_EQ(drv::gas_temp_cell_now(false), 4u);
  EXPECT_EQ(drv::difp_enrich_cell_now(false), 15u);
  EXPECT_EQ(drv::difp_offset_cell_now(false), 7u);
  EXPECT_EQ(drv::manifold_vec_cell_now(false), 4u);
  EXPECT_EQ(drv::obd_map_pressure_cell_now(false), 7u);
}

TEST(CellColor, ShadesAndSaturates) {
  // Each step above zero takes 2 off the two upper bytes, 255 - 2 * 40 = 175 = 0xAF; each step
  // below takes 4 off the two lower ones, 255 - 4 * 40 = 95 = 0x5F. They stop at 0, from 128 up
  // and from -64 down, and the two ends of the integer range must not wrap round.
  const struct {
    std::int32_t value;
    std::uint32_t color;
  } cases[] = {{0, 0xFFFFFF},         {40, 0xAFAFFF},  {-40, 0xFF5F5F},
               {127, 0x0101FF},       {-63, 0xFF0303}, {128, 0x0000FF},
               {500, 0x0000FF},       {-64, 0xFF0000}, {-2147483647 - 1, 0xFF0000},
               {2147483647, 0x0000FF}};
  for (const auto& c : cases) {
    EXPECT_EQ(drv::cell_color(c.value), c.color) << c.value;
    EXPECT_EQ(drv::map_cell_color(c.value), c.color) << c.value;
  }
}

}  // namespace
