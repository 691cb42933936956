// Plain parameter setters: value in, frame bytes out, the pause after it,
// nothing for an unchanged value, and values limited instead of wrapped.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "link/params.h"
#include "link/senders.h"
#include "tests/link/param_wire.h"

namespace {

// Checks parameter setters and getters through the in-memory image and the bytes that reach the
// other end of a pseudo-terminal. Setters run from one table: a row prepares the image, calls its
// setter, and the test compares the returned value, the drained frames, the write counter and the
// time taken. Getters work the other way, with raw bytes put straight into the image or the
// identification and readings blocks, then read back through the getter. The blocks are globals
// shared by the whole process, so the ParamWire fixture clears them before and after a test.
// Draining consumes the frames, so a test reads them once.
struct setter_case_t {
  const char* name;
  std::function<void()> prepare;  // image state before the call; may be empty
  // The result is converted to long double whatever the setter returns, so one column serves them
  // all and a flag that is on compares as 1.
  std::function<long double()> call;
  // What the setter hands back, which is not always what it stored: hold 150 comes back as 150
  // although 0 goes out, while switch temp 200 comes back as the limited 127. The comparison is
  // exact, so fractions here are double literals like the arguments; 1.8L would differ from 1.8
  // where long double is wider.
  long double returns;
  // Empty means that nothing may be sent. Otherwise the length has to be a multiple of 6, because
  // the test divides by 6 to get the number of writes and the least duration.
  bytes_t frames;
  unsigned pause_ms;  // after each frame, beyond the frame's own 2 + 4 ms
};

const setter_case_t setter_cases[] = {
    {"min inj 1.8 ms", {}, [] { return drv::set_min_inj(1.8); }, 1.8, word_write(0x156, 409), 5},
    {"min inj within 0.05 ms",
     [] { ParamWire::put_word(0x156, 409); },
     [] { return drv::set_min_inj(1.84); },
     1.84,
     {},
     0},
    {"min inj 0.05 ms away", [] { ParamWire::put_word(0x156, 409); },
     [] { return drv::set_min_inj(1.85); }, 1.85, word_write(0x156, 420), 5},
    {"peak 4.2 ms", {}, [] { return drv::set_peak(4.2); }, 4.2, word_write(0x15A, 955), 5},  // 954.5 ticks
    // 35 % lies nearest 19 units of 1/29 (34.5 %), not 18 (37.9 %).
    {"hold 35 %", {}, [] { return drv::set_hold(35); }, 35, word_write(0x158, 19), 5},
    {"hold above 100 % stores 0", [] { ParamWire::put_word(0x158, 18); },
     [] { return drv::set_hold(150); }, 150, word_write(0x158, 0), 5},
    {"switch rpm 1500",
     {},
     [] { return drv::set_switch_rpm(1500); },
     1500,
     word_write(0x16A, 18433),
     5},
    {"min rpm 0 beyond 16 bits stores the largest count",
     {},
     [] { return drv::set_min_rpm(0); },
     0,
     word_write(0x16E, 0xFFFF),
     5},
    // At rpm type 3 a count is 30 / (rpm * 4.34 us): four times fewer than at
    // type 0, where the factor is 120. The type is the byte at 0x7D alone.
    {"switch rpm 2000 at rpm type 3", [] { drv::param_image[0x7D] = 3; },
     [] { return drv::set_switch_rpm(2000); }, 2000, word_write(0x16A, 3456), 5},
    {"min rpm 800 at rpm type 3", [] { drv::param_image[0x7D] = 3; },
     [] { return drv::set_min_rpm(800); }, 800, word_write(0x16E, 8640), 5},
    {"max rpm 5000 at rpm type 3", [] { drv::param_image[0x7D] = 3; },
     [] { return drv::set_max_rpm(5000); }, 5000, word_write(0x16C, 1382), 5},
    {"second min rpm 1000 at rpm type 3", [] { drv::param_image[0x7D] = 3; },
     [] { return drv::set_mazda_min_rpm(1000); }, 1000, word_write(0x196, 6912), 5},
    {"switch temp -10",
     {},
     [] { return drv::set_switch_temp(-10); },
     -10,
     byte_write(0x17, 0xF6),
     5},
    {"switch temp 200 stores 127",
     {},
     [] { return drv::set_switch_temp(200); },
     127,
     byte_write(0x17, 127),
     5},
    {"fill delay -5 stores 0", [] { ParamWire::put_word(0x152, 100); },
     [] { return drv::set_fill_delay(-5); }, 0, word_write(0x152, 0), 5},
    {"fill delay 70000 stores 65535",
     {},
     [] { return drv::set_fill_delay(70000); },
     65535,
     word_write(0x152, 65535),
     5},
    {"fill delay unchanged",
     [] { ParamWire::put_word(0x152, 50); },
     [] { return drv::set_fill_delay(50); },
     50,
     {},
     0},
    {"off delay 0.129 stores the nearest hundredth",
     {},
     [] { return drv::set_off_delay(0.129); },
     0.129,
     word_write(0x172, 13),
     5},
    // 0.3 x 1000 is 299.99999 in binary: the nearest unit is 300, not 299.
    {"work pressure 0.3 bar", {}, [] { return drv::set_work_pressure(0.3); }, 0.3, word_write(0x164, 300), 5},
    // 3.0 s stored as 30 reads 2.99997: a step of 0.1 down asks 2.89997,
    // which is 29 units, not the 28 of truncating 28.99999.
    {"on delay a step below 30 units", [] { ParamWire::put_word(0x150, 30); },
     [] { return drv::set_on_delay(static_cast<double>(drv::get_on_delay()) - 0.1); },
     static_cast<double>(30 / 10.0001L) - 0.1, word_write(0x150, 29), 5},
    {"accel rich 0.125 rounds half up",
     {},
     [] { return drv::set_accel_rich(0.125); },
     0.125,
     word_write(0x2D8, 13),
     5},
    {"accel rich within its strict threshold",
     [] { ParamWire::put_word(0x2D8, 13); },
     [] { return drv::set_accel_rich(0.135); },
     0.135,
     {},
     0},
    {"extra inj 0.5", {}, [] { return drv::set_extra_inj(0.5); }, 0.5, word_write(0x15E, 50), 5},
    {"level point 2 at 6 V stores 4095",
     {},
     [] { return drv::set_level_point(2, 6.0); },
     6.0,
     word_write(0x178, 4095),
     5},
    {"level point 7 acts on point 4",
     {},
     [] { return drv::set_level_point(7, 1.0); },
     1.0,
     word_write(0x17C, 819),
     5},
    {"level point 0 acts on point 1",
     {},
     [] { return drv::set_level_point(0, 1.0); },
     1.0,
     word_write(0x176, 819),
     5},
    {"emis lambda l 6 V has no 4095 limit",
     {},
     [] { return drv::set_emis_lambda_l(6.0); },
     6.0,
     word_write(0x1D2, 4915),
     0},
    {"lambda type 200 stores 4",
     {},
     [] { return drv::set_lambda_type(200); },
     4,
     byte_write(0x8B, 4),
     5},
    {"lambda type -1 stores 0", [] { drv::param_image[0x8B] = 3; },
     [] { return drv::set_lambda_type(-1); }, 0, byte_write(0x8B, 0), 5},
    {"beep time 2 stores 3", {}, [] { return drv::set_beep_time(2); }, 3, byte_write(0x91, 3), 5},
    {"beep time 31 stores 30",
     {},
     [] { return drv::set_beep_time(31); },
     30,
     byte_write(0x91, 30),
     5},
    {"ext relay 20 stores 14",
     {},
     [] { return drv::set_ext_relay(20); },
     14,
     byte_write(0x96, 14),
     5},
    {"injector count 4", {}, [] { return drv::set_injector_count(4); }, 4, byte_write(0x85, 4), 5},
    {"emission 5 stores mode 2",
     {},
     [] { return drv::set_emission(5); },
     2,
     word_write(0x21E, 0x0180),
     0},
    {"turbo sends the byte beside it", [] { drv::param_image[0x21E] = 0x11; },
     [] { return drv::set_turbo(true); }, 1, word_write(0x21E, 0x2011), 5},
    {"turbo unchanged",
     [] { drv::param_image[0x21F] = 0x20; },
     [] { return drv::set_turbo(true); },
     1,
     {},
     0},
    {"fuel type", {}, [] { return drv::set_fuel_type(true); }, 1, word_write(0x21E, 0x4000), 0},
    {"level sensor negative off sets the bit",
     {},
     [] { return drv::set_level_sensor_negative(false); },
     0,
     word_write(0x21C, 0x0010),
     5},
    {"gas auto on", {}, [] { return drv::set_gas_auto_on(true); }, 1, word_write(0x21C, 0x1000), 0},
    {"heat power 16 stores 15",
     {},
     [] { return drv::set_heat_power(16); },
     15,
     word_write(0x224, 0x7800),
     5},
    {"inj time switch",
     {},
     [] { return drv::set_inj_time_switch(true); },
     1,
     word_write(0x220, 0x0400),
     0},
    {"inj offset 0 acts on injector 1",
     {},
     [] { return drv::set_inj_offset(0, 1.0); },
     1.0,
     word_write(0x1BC, 227),
     0},
    {"inj offset -1 ms on injector 3",
     {},
     [] { return drv::set_inj_offset(3, -1.0); },
     -1.0,
     word_write(0x1C0, 0xFF1D),
     0},
    {"injector order of injector 1 is refused",
     {},
     [] { return drv::set_injector_order(1, 5); },
     0,
     {},
     0},
    {"injector order of injector 2",
     {},
     [] { return drv::set_injector_order(2, 5); },
     5,
     byte_write(0x97, 5),
     0},
    {"main offset -0.5 ms",
     {},
     [] { return drv::set_main_offset(-0.5); },
     -0.5,
     word_write(0x13A, 0xFF8E),  // -113.6 ticks: -114
     5},
    {"emis cor l -2.5 %",
     {},
     [] { return drv::set_emis_cor_l(-2.5); },
     -2.5,
     word_write(0x14C, 0xFFE7),
     0},
    {"work pressure 1.25 bar",
     {},
     [] { return drv::set_work_pressure(1.25); },
     1.25,
     word_write(0x164, 1250),
     5},
    {"max psys corr 2.8 bar",
     {},
     [] { return drv::set_max_psys_corr(2.8); },
     2.8,
     word_write(0x162, 2800),
     0},
    {"rpm signal voltage 4 V",
     {},
     [] { return drv::set_rpm_signal_voltage(4.0); },
     4.0,
     word_write(0x2D6, 1024),
     5},
    {"emu switch on -1 stores 0", [] { ParamWire::put_word(0x188, 300); },
     [] { return drv::set_emu_switch_on(-1); }, 0, word_write(0x188, 0), 5},
    {"emu switch off",
     {},
     [] { return drv::set_emu_switch_off(25); },
     25,
     word_write(0x1BA, 25),
     5},
    {"sw inj time 1 ms",
     {},
     [] { return drv::set_sw_inj_time(1.0); },
     1.0,
     word_write(0x1B8, 227),
     0},
    {"adv temp heat",
     {},
     [] { return drv::set_adv_temp_heat(-40); },
     -40,
     byte_write(0x19, 0xD8),
     5},
};

// ParamWire already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct Setters : ParamWire, ::testing::WithParamInterface<setter_case_t> {};

TEST_P(Setters, SendTheirFrameAndPause) {
  const setter_case_t& c = GetParam();
  if (c.prepare) c.prepare();
  // Taken after the prepare step, so that only changes made by the setter can show up as a
  // difference.
  const drv::param_image_t before = drv::param_image;
  // The counter is not reset between tests, so only its growth during the call is compared.
  const std::uint32_t writes = drv::param_write_count();
  long double result = 0;
  // elapsed_ms drops what the callable returns, so the result leaves through the captured
  // variable. Draining stays outside the timed part.
  const double ms = elapsed_ms([&] { result = c.call(); });
  EXPECT_EQ(result, c.returns);
  EXPECT_EQ(sent(), c.frames);
  // Each write counts, so the window shows the image again; nothing sent, nothing counted.
  EXPECT_EQ(drv::param_write_count() - writes, c.frames.size() / 6);
  if (c.frames.empty()) {
    // A refused or unchanged value must leave the whole image alone, not just its own word.
    EXPECT_EQ(drv::param_image, before);
  } else {
    const double frames = static_cast<double>(c.frames.size() / 6);
    // Only a lower bound is checked, since a busy machine can lengthen a pause but not shorten it.
    // One frame with a 5 ms pause has to take 11 ms, accepted from 10.5.
    EXPECT_GE(ms, frames * (6 + c.pause_ms) - 0.5);
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique.
// "min inj 1.8 ms" becomes "min_inj_1_8_ms", so two rows must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Table, Setters, ::testing::ValuesIn(setter_cases), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) {
    // The cast matters because isalnum is undefined for a negative char.
    n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return n;
});

using Getters = ParamWire;

// A count is 1/29 of the way down from 100 %, and the result rounds down, not toward zero: 18
// gives 37.9 and reads 37, 30 gives -3.4 and reads -4. Counts above 29 therefore read negative
// instead of stopping at 0.
TEST_F(Getters, HoldReadsThroughItsFormula) {
  const std::pair<std::uint16_t, long double> cases[] = {{0, 100}, {18, 37}, {29, 0}, {30, -4}};
  for (const auto& [raw, percent] : cases) {
    put_word(0x158, raw);
    EXPECT_EQ(drv::get_hold(), percent) << raw;
  }
}

// 30 / (3456 * 4.34 us) is 2000.1 rpm at type 3; at type 0 the same count
// would read four times as much.
TEST_F(Getters, RpmValuesReadAtTheTypeInByte0x7D) {
  drv::param_image[0x7D] = 3;
  put_word(0x16A, 3456);
  put_word(0x16C, 1382);
  put_word(0x16E, 8640);
  put_word(0x196, 6912);
  EXPECT_EQ(drv::get_switch_rpm(), 2000u);
  // 30 / (1382 * 4.34 us) is 5001.8 rpm, yet 5000 is expected: the getter rounds more coarsely
  // than to a whole rpm, which hides the error of the stored count.
  EXPECT_EQ(drv::get_max_rpm(), 5000u);
  EXPECT_EQ(drv::get_min_rpm(), 800u);
  EXPECT_EQ(drv::get_mazda_min_rpm(), 1000u);
}

// The two words are added and the sum moves up 16 bits within 32 bits: 1 + 2 gives 3 * 65536 =
// 196608. A carry out of the sum is lost, so 0xFFFF + 1 reads as 0.
TEST_F(Getters, SerialNumberIsTheSumShifted) {
  const struct {
    std::uint16_t w1, w2;
    std::uint32_t serial;
  } cases[] = {{1, 2, 196608}, {0xFFFF, 0x0001, 0}, {0, 0, 0}, {0x1234, 0, 0x12340000}};
  for (const auto& c : cases) {
    put_word(0x86, c.w1);
    put_word(0x88, c.w2);
    EXPECT_EQ(drv::get_serial_number(), c.serial) << c.w1 << " " << c.w2;
  }
}

TEST_F(Getters, LambdaScaleFollowsTheType) {
  const struct {
    std::uint8_t type;
    // Written with the L suffix because the getters are compared exactly and 0.8 as a double is a
    // different number where long double is wider.
    long double lo, hi;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 5}, {3, 0.8L, 1.6L}, {4, 1.5L, 4.0L}, {9, 0, 5}};
  for (const auto& c : cases) {
    // Stored directly, because set_lambda_type would limit 9 to 4 and the fallback to 0 to 5 V for
    // an unknown type would never be reached.
    drv::param_image[0x8B] = c.type;
    EXPECT_EQ(drv::lambda_min_voltage(), c.lo) << int{c.type};
    EXPECT_EQ(drv::lambda_max_voltage(), c.hi) << int{c.type};
  }
}

TEST_F(Getters, FeatureTestsFollowTheIdentification) {
  const struct {
    std::uint8_t hw, sw;
    // Software 3 brings the blow pressure option, and 4 adds heat power and OBD invert. The relay
    // column is no threshold: hardware 3 lacks it while 2 and 255 have it.
    bool blow, heat, invert, obd, relay;
  } cases[] = {{0, 0, false, false, false, false, true},
               {2, 3, true, false, false, true, true},
               {3, 4, true, true, true, true, false},
               {255, 255, true, true, true, true, true}};
  for (const auto& c : cases) {
    drv::ident_hw_code = c.hw;
    drv::ident_sw_version = c.sw;
    EXPECT_EQ(drv::get_hw_code(), c.hw);
    EXPECT_EQ(drv::get_sw_version(), c.sw);
    EXPECT_EQ(drv::has_blow_pressure_option(), c.blow) << int{c.sw};
    EXPECT_EQ(drv::has_heat_power_option(), c.heat) << int{c.sw};
    EXPECT_EQ(drv::has_obd_invert_option(), c.invert) << int{c.sw};
    EXPECT_EQ(drv::has_obd(), c.obd) << int{c.hw};
    EXPECT_EQ(drv::has_ext_relay(), c.relay) << int{c.hw};
  }
  // Still 4 although the identification now says 255: the limit does not follow the connected
  // controller, and newer software keeps its options in the last row.
  EXPECT_EQ(drv::max_supported_sw_version(), 4);
}

// Valvetronic is stored inverted, so the all-zero row reads true. Emission needs 0x80 at 0x21E
// before the byte at 0x21F counts: 0x81 there reads 2 with that bit set and 0 in the last row
// without it.
TEST_F(Getters, CompositeFlagsReadBothBits) {
  const struct {
    std::uint8_t b21d, b21e, b21f;
    bool valvetronic;
    std::uint8_t emission;
  } cases[] = {{0x00, 0x00, 0x00, true, 0},
               {0x08, 0x80, 0x00, false, 1},
               {0x00, 0x80, 0x81, false, 2},
               {0x08, 0x00, 0x81, false, 0}};
  for (const auto& c : cases) {
    drv::param_image[0x21D] = c.b21d;
    drv::param_image[0x21E] = c.b21e;
    drv::param_image[0x21F] = c.b21f;
    EXPECT_EQ(drv::get_valvetronic(), c.valvetronic);
    EXPECT_EQ(drv::get_emission(), c.emission);
  }
}

// The bit 0x08 at 0x221 adds 1 and the word at 0x2CC adds 2. Clearing the bit at the end leaves 2,
// so neither part depends on the other.
TEST_F(Getters, HeatModeIsTheBitPlusTheRpmWord) {
  EXPECT_EQ(drv::get_heat_mode(), 0);
  drv::param_image[0x221] = 0x08;
  EXPECT_EQ(drv::get_heat_mode(), 1);
  put_word(0x2CC, 23041);
  EXPECT_EQ(drv::get_heat_mode(), 3);
  drv::param_image[0x221] = 0;
  EXPECT_EQ(drv::get_heat_mode(), 2);
}

// Two settings share one word, so writing one changes the other. Extra inj 0.50 stores 50
// hundredths, and disturb inj reads the same 50 as ticks. Emu switch on and cylinder time share
// their word likewise.
TEST_F(Getters, SharedWordsReadInBothUnits) {
  drv::set_extra_inj(0.50);
  EXPECT_EQ(drv::get_disturb_inj(), drv::ticks_to_ms(50, 1));
  drv::set_emu_switch_on(250);
  EXPECT_NEAR(static_cast<double>(drv::get_cylinder_time()), 2.49997, 1e-5);
  // Takes the setters' frames off the peer; their content is checked in the table above.
  sent();
}

// Injector n has its byte at 0x95 + n, so 2 to 8 use 0x97 to 0x9D. The 9 and 11 on either side
// would show up if the range check failed. For injector 1 the formula lands on 0x96, the byte
// set_ext_relay writes, so it must not be treated as an order.
TEST_F(Getters, InjectorOrderOutsideTwoToEightReadsZero) {
  drv::param_image[0x96] = 9;
  drv::param_image[0x97] = 3;
  drv::param_image[0x9D] = 7;
  drv::param_image[0x9E] = 11;
  EXPECT_EQ(drv::get_injector_order(1), 0);
  EXPECT_EQ(drv::get_injector_order(2), 3);
  EXPECT_EQ(drv::get_injector_order(8), 7);
  EXPECT_EQ(drv::get_injector_order(9), 0);
}

// Reading must have no side effect: the odd type stays 30 in the image, and the min inj word keeps
// its 100 instead of taking values that belong to a type.
TEST_F(Getters, InjectorTypeOf24OrMoreReadsAsCustomAndIsNotWritten) {
  drv::param_image[0x83] = 30;
  put_word(0x156, 100);
  EXPECT_EQ(drv::get_injector_type(), 0);
  EXPECT_EQ(drv::param_image[0x83], 30);
  EXPECT_EQ(word_at(0x156), 100);
  EXPECT_TRUE(sent().empty());
}

TEST_F(Getters, ServiceStatusByteComesFromTheReadings) {
  // In the parameter image, offset 0x87 is the high byte of the first serial word, which is clear
  // here, so a getter that used the wrong block would return 0.
  drv::readings[0x87] = 0x5A;
  EXPECT_EQ(drv::get_service_status_byte(), 0x5A);
}

// Comparisons with NaN are false, so it never counts as far enough from the stored value to be
// written. That also keeps it from the conversion to an integer, which is undefined for NaN. The
// result goes through isnan because NaN does not equal itself.
TEST_F(Getters, NotANumberCountsAsUnchanged) {
  put_word(0x172, 30);
  EXPECT_TRUE(std::isnan(drv::set_off_delay(std::nan(""))));
  EXPECT_EQ(word_at(0x172), 30);
  EXPECT_TRUE(sent().empty());
}

}  // namespace
