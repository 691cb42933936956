// Live readings, fuel-mode and per-cylinder requests, work time, service
// counter and log values, on blocks set by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/error_memory.h"
#include "link/log_values.h"
#include "link/readings.h"
#include "link/requests.h"
#include "link/work_time.h"
#include "tests/link/wire_fixture.h"

namespace {

// Checks the accessors that decode the live-readings block and the requests that act on it. Each
// test writes raw words into the block at fixed offsets, calls the accessors and compares the
// scaled results; the request tests also compare the frames that reach the far end of the
// pseudo-terminal. The fixture zeroes the blocks around each test and sets the tick length of
// variant 0, on which the expected times rest. Reading the sent frames drains them, so a
// comparison covers only what went out since the one before, and the order of calls and checks
// matters.
constexpr long double tick_ms = 0.0044L;  // variant 0
// Takes up rounding between the product computed here and the accessor's own arithmetic, yet is
// far below one tick of 0.0044 ms, so a reading off by a single tick still fails.
constexpr double ms_tolerance = 1e-5;

using Readings = WireTest;

TEST_F(Readings, CylinderArgumentsAreClampedIntoOneToEight) {
  // Each cylinder gets a distinct value in all three tables, so a result tells which word was
  // read: cylinder 3 has 300 petrol ticks, 3000 gas ticks and sequence key 42.
  for (unsigned k = 0; k < 8; ++k) {
    put_word(0x06 + 2 * k, static_cast<std::uint16_t>(100 * (k + 1)));  // petrol
    put_word(0x16 + 2 * k, static_cast<std::uint16_t>(1000 * (k + 1)));  // gas
    put_word(0x88 + 2 * k, static_cast<std::uint16_t>(40 + k));
  }
  struct case_t {
    unsigned cylinder;
    unsigned reads;
  };
  // Cylinder 0 reads the word of cylinder 1, and everything above 8 reads that of 8. The largest
  // unsigned value, which is what -1 converts to, must land on 8 and not on 1.
  const case_t cases[] = {{0, 1}, {1, 1}, {3, 3}, {8, 8}, {9, 8}, {12, 8}, {0xFFFFFFFFu, 8}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.cylinder);
    EXPECT_NEAR(double(drv::get_inj_time(c.cylinder, true)), double(100 * c.reads * tick_ms), ms_tolerance);
    EXPECT_NEAR(double(drv::get_inj_time(c.cylinder, false)), double(1000 * c.reads * tick_ms), ms_tolerance);
    EXPECT_EQ(drv::get_sequence_key(c.cylinder), 40 + c.reads - 1);
  }
  put_word(0x26, 227);
  // 227 ticks of 0.0044 ms make 0.9988 ms. Only the petrol reference has its word set here; the
  // gas one is expected to give the 1000 ticks that the loop above stored for cylinder 1.
  EXPECT_NEAR(double(drv::get_ref_inj_time(true)), 0.9988, 1e-6);
  EXPECT_NEAR(double(drv::get_ref_inj_time(false)), double(1000 * tick_ms), ms_tolerance);
}

TEST_F(Readings, VectorOutputsPickTheirWordByType) {
  // Start of each group of three words, 6 bytes apart, so the groups follow one another without a
  // gap.
  const unsigned firsts[] = {0x66, 0x6C, 0x72, 0x78};
  for (unsigned f : firsts) {
    put_word(f, 100);
    put_word(f + 2, static_cast<std::uint16_t>(-200));
    put_word(f + 4, 300);
  }
  const std::function<long double(unsigned)> outputs[] = {
      drv::get_manifold_vec_output, drv::get_difp_vec_output, drv::get_gas_pres_vec_output,
      drv::get_inj_time_vec_output};
  for (const auto& out : outputs) {
    EXPECT_NEAR(double(out(2)), double(-200 * tick_ms), ms_tolerance);
    // Any type but 1 and 2 takes the third word, 0 and 255 included, so an odd type still gives a
    // defined reading: 300 ticks, or 1.32 ms.
    for (unsigned other : {0u, 3u, 4u, 255u}) EXPECT_NEAR(double(out(other)), double(300 * tick_ms), ms_tolerance);
  }
  EXPECT_NEAR(double(drv::get_manifold_vec_output(1)), double(100 * tick_ms), ms_tolerance);
  // Type 1 of the injection-time vectors is an enrichment in percent.
  EXPECT_NEAR(double(drv::get_inj_time_vec_output(1)), 10.0, 1e-12);
  // The percentage is held in signed tenths, so -55 reads as -5.5 and not as a large positive
  // number.
  put_word(0x72, static_cast<std::uint16_t>(-55));
  EXPECT_NEAR(double(drv::get_inj_time_vec_output(1)), -5.5, 1e-12);
}

// The two bits, masked by 0x0180, make four states: neither is petrol, bit 7 automatic, bit 8 gas,
// both error. All four predicates are checked for each word, so exactly one may hold at a time.
TEST_F(Readings, FuelModeComesFromBitsSevenAndEight) {
  struct case_t {
    std::uint16_t word;
    bool petrol, automatic, gas, error;
  };
  const case_t cases[] = {
      {0x0000, true, false, false, false}, {0x0080, false, true, false, false},
      {0x0100, false, false, true, false}, {0x0180, false, false, false, true},
      {0xFE7F, true, false, false, false},  // the other bits mean nothing here
      {0x01FF, false, false, false, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.word);
    put_word(0x4E, c.word);
    EXPECT_EQ(drv::is_petrol_mode(), c.petrol);
    EXPECT_EQ(drv::is_auto_mode(), c.automatic);
    EXPECT_EQ(drv::is_gas_mode(), c.gas);
    EXPECT_EQ(drv::is_error_mode(), c.error);
  }
}

// A request returns what it was asked, whether or not a frame went out. It sends only if asked and
// if the mode in the readings differs from the one wanted.
TEST_F(Readings, FuelRequestsSendOnlyWhenAskedAndNeeded) {
  struct case_t {
    const char* name;
    std::uint16_t state;
    std::function<bool(bool)> request;
    bool ask;
    std::vector<std::uint8_t> expected;
  };
  const case_t cases[] = {
      {"petrol from error", 0x0180, drv::request_petrol, true, frame(0x53, 0, 0, 0)},
      {"petrol not asked", 0x0180, drv::request_petrol, false, {}},
      {"petrol already", 0x0000, drv::request_petrol, true, {}},
      {"gas from petrol", 0x0000, drv::request_gas, true, frame(0x51, 0, 0, 0)},
      {"gas already", 0x0100, drv::request_gas, true, {}},
      {"auto from gas", 0x0100, drv::request_auto, true, frame(0x52, 0, 0, 0)},
      {"auto already", 0x0080, drv::request_auto, true, {}},
  };
  for (const case_t& c : cases) {
    put_word(0x4E, c.state);
    EXPECT_EQ(c.request(c.ask), c.ask) << c.name;
    EXPECT_EQ(sent(), c.expected) << c.name;
    // The request must leave the mode word alone: the mode shown stays what the readings say, not
    // what was just asked for.
    EXPECT_EQ(drv::readings[0x4E] | (drv::readings[0x4F] << 8), c.state) << c.name;
  }
}

TEST_F(Readings, EmulationRequestIsSentOncePerEdit) {
  // Starts the flag from a known value, since the checks below depend on which edit raises it.
  drv::emulation_request_dirty = false;
  // Cylinder n uses bit n - 1, so 0x0004 is a standing request for cylinder 3 alone.
  put_word(0x5C, 0x0004);
  // Outside 1..8, or the bit already as asked: nothing changes.
  EXPECT_TRUE(drv::set_emulation_request(0, true));
  EXPECT_TRUE(drv::set_emulation_request(9, true));
  EXPECT_TRUE(drv::set_emulation_request(3, true));
  EXPECT_FALSE(drv::set_emulation_request(1, false));
  EXPECT_FALSE(drv::emulation_request_dirty);
  drv::send_emulation_request();
  EXPECT_TRUE(sent().empty());

  EXPECT_TRUE(drv::set_emulation_request(8, true));
  EXPECT_TRUE(drv::emulation_request_dirty);
  EXPECT_TRUE(drv::get_emulation_request(8));
  drv::send_emulation_request();
  // The second call must add nothing, because the first one cleared the dirty flag. The single
  // frame carries 0x0084: bit 2 from the start and bit 7 for cylinder 8.
  drv::send_emulation_request();
  EXPECT_EQ(sent(), frame(0x75, 0, 0x00, 0x84));
  EXPECT_FALSE(drv::emulation_request_dirty);

  // Toggling clamps the cylinder: 0 flips cylinder 1, 20 flips cylinder 8.
  drv::toggle_emulation_request(0);
  // From 0x0084, flipping bit 0 gives 0x0085 and flipping bit 7 gives 0x0005, the word sent below.
  // The setter, by contrast, ignores a cylinder out of range instead of clamping it.
  drv::toggle_emulation_request(20);
  EXPECT_TRUE(drv::emulation_request_dirty);
  EXPECT_TRUE(drv::get_emulation_request(1));
  EXPECT_FALSE(drv::get_emulation_request(8));
  drv::send_emulation_request();
  EXPECT_EQ(sent(), frame(0x75, 0, 0x00, 0x05));
}

// The low byte marks the active injectors and the high byte those switched off. Cylinder 3 flips
// bit 10, so 0x00FF becomes 0x04FF and then goes back. The local word changes at once, which lets
// the second toggle undo the first without a new poll.
TEST_F(Readings, GasInjectorOffFlipsItsBitAndSendsTheWord) {
  put_word(0x42, 0x00FF);
  EXPECT_TRUE(drv::get_gas_injector_on(3));
  drv::toggle_gas_injector_off(3);
  EXPECT_EQ(sent(), frame(0x65, 0, 0x04, 0xFF));
  EXPECT_FALSE(drv::get_gas_injector_on(3));
  EXPECT_EQ(drv::get_gas_injector_flags(), 0x04FF);
  drv::toggle_gas_injector_off(3);
  EXPECT_EQ(sent(), frame(0x65, 0, 0x00, 0xFF));
  // An inactive injector is not on, switched off or not.
  put_word(0x42, 0x00FE);
  EXPECT_FALSE(drv::get_gas_injector_on(1));
  EXPECT_TRUE(drv::get_gas_injector_on(2));
}

TEST_F(Readings, WorkTimeHoursMinutesAndShare) {
  struct case_t {
    std::uint32_t petrol, gas;
    std::uint32_t petrol_hours, petrol_minutes;
    double petrol_share_min, petrol_share_max;
  };
  // No time at all must give a share of 0 despite the zero total. 7199 seconds are 1 h 59 min 59
  // s, so hours and minutes are cut and not rounded; 59 of 60 seconds are about 98.333 percent.
  const case_t cases[] = {
      {0, 0, 0, 0, 0, 0},
      {3600, 0, 1, 0, 99.99999, 99.999999999},  // just under 100
      {7199, 7199, 1, 59, 49.9999, 50.0},
      {59, 1, 0, 0, 98.3331, 98.3334},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.petrol);
    put_dword(0xB0, c.petrol);
    put_dword(0xB4, c.gas);
    EXPECT_EQ(drv::get_work_time(true), c.petrol);
    EXPECT_EQ(drv::get_work_time(false), c.gas);
    EXPECT_EQ(drv::get_work_hours(true), c.petrol_hours);
    EXPECT_EQ(drv::get_work_minutes(true), c.petrol_minutes);
    const double share = static_cast<double>(drv::get_work_share(true));
    EXPECT_GE(share, c.petrol_share_min);
    EXPECT_LE(share, c.petrol_share_max);
  }
}

// The counter holds the gas work time at which service falls due, so the time left is the counter
// minus the gas time, here 500 - 1000. Zero means that service is off.
TEST_F(Readings, ServiceCounterWritesOnlyRealChanges) {
  put_dword(0xB4, 1000);  // gas work time
  drv::put_le_word(&drv::param_image[8], 500);
  EXPECT_TRUE(drv::get_service_on());
  EXPECT_EQ(drv::get_service_left(), -500);  // overdue

  // Asking for the time already left gives the same counter, 500, so no word needs writing.
  EXPECT_EQ(drv::set_service_left(-500), -500);
  EXPECT_TRUE(sent().empty());

  // 71000 = 0x11558: 70000 seconds left plus the 1000 of gas already run.
  EXPECT_EQ(drv::set_service_left(70000), 70000);
  EXPECT_EQ(drv::get_service_counter(), 71000u);
  EXPECT_EQ(drv::get_service_left(), 70000);
  EXPECT_EQ(sent(), frames({frame(0xD1, 4, 0x15, 0x58), frame(0xD1, 5, 0x00, 0x01)}));

  EXPECT_TRUE(drv::set_service_on(true));
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(drv::set_service_on(false));
  EXPECT_FALSE(drv::get_service_on());
  // Switching off clears both halves of the 32-bit counter, words 4 and 5, low half first. A
  // second call finds it zero already and sends nothing.
  EXPECT_EQ(sent(), frames({frame(0xD1, 4, 0, 0), frame(0xD1, 5, 0, 0)}));
  EXPECT_FALSE(drv::set_service_on(false));
  EXPECT_TRUE(sent().empty());
}

TEST_F(Readings, LogValuesFollowTheColumnOrder) {
  drv::param_image[0x7D] = 0;  // rpm type 0
  put_dword(0xB0, 1234);
  put_dword(0xB4, 98765);
  // Consecutive values make each cylinder's column distinct, so a column shifted by one shows as a
  // difference of one tick.
  for (unsigned k = 0; k < 8; ++k) {
    put_word(0x06 + 2 * k, static_cast<std::uint16_t>(1000 + k));
    put_word(0x16 + 2 * k, static_cast<std::uint16_t>(2000 + k));
  }
  put_word(0x2A, 27649);  // 1000 rpm
  put_word(0x02, static_cast<std::uint16_t>(-7));
  put_word(0x00, 85);
  put_word(0x9C, 2100);
  put_word(0x9E, 400);
  put_word(0x30, 1700);
  put_word(0x34, 1000);
  put_word(0x36, 2000);
  put_word(0x3C, 500);
  drv::readings[0x4A] = 0;
  drv::readings[0x4B] = 192;
  put_word(0x04, static_cast<std::uint16_t>(-31));
  // These five values rise in column order, not in address order: 0x58 holds 13 and comes before
  // 0x56 with 14, so swapping two columns would show.
  put_word(0x54, 11);
  put_word(0xA2, static_cast<std::uint16_t>(-12));
  put_word(0x58, 13);
  put_word(0x56, 14);
  put_word(0x5A, 15);
  put_word(0x64, 3);

  struct case_t {
    std::uint32_t id;
    long double expected;
  };
  // Most scales can be read off the pairs: 1000 raw at 0.00122 gives 1.22, and a correction byte b
  // gives (b - 128) * 100 / 128, so 0 is -100 and 192 is 50. Ids from 36 up have no column and
  // must give 0.
  const case_t cases[] = {
      {0, 1234}, {1, 98765},
      {2, 1000 * tick_ms}, {5, 1003 * tick_ms}, {9, 1007 * tick_ms},
      {10, 2000 * tick_ms}, {17, 2007 * tick_ms},
      {18, 1000}, {19, -7}, {20, 85},
      {21, 2.1L}, {22, 0.4L}, {23, 1.7L},
      {24, 1.22L}, {25, 2000 * 0.00122L * 5.4L}, {26, 0.61L},
      {27, -100}, {28, 50}, {29, -3.1L},
      {30, 1.1L}, {31, -1.2L}, {32, 1.3L}, {33, 1.4L}, {34, 1.5L}, {35, 3},
      {36, 0}, {1000, 0}, {0xFFFFFFFFu, 0},
  };
  for (const case_t& c : cases)
    EXPECT_NEAR(double(drv::get_log_value(c.id)), double(c.expected), ms_tolerance) << c.id;
}

TEST_F(Readings, SignedAndUnsignedFieldsKeepTheirSign) {
  put_word(0x00, 0xFFD8);  // -40
  put_word(0x54, 0xFFFF);  // pressure correction is unsigned
  put_word(0xA2, 0xFFFF);  // differential-pressure enrichment is signed
  put_word(0xA4, 0xFF1D);  // -227 ticks
  put_word(0xA8, 0x00E3);  // 227 ticks
  put_word(0x4C, 0x8000);
  drv::readings[0x4A] = 128;
  drv::readings[0x4B] = 255;
  EXPECT_EQ(drv::get_reducer_temp(), -40);
  EXPECT_NEAR(double(drv::get_cor_p()), 6553.5, 1e-9);
  EXPECT_NEAR(double(drv::get_cor_diff_p()), -0.1, 1e-12);
  EXPECT_NEAR(double(drv::get_difp_offset_output()), -0.9988, 1e-6);
  EXPECT_NEAR(double(drv::get_difp_min_inj_output()), 0.9988, 1e-6);
  EXPECT_NEAR(double(drv::get_emission_cor()), -3276.8, 1e-9);
  EXPECT_EQ(drv::get_cor_short(), 0);
  // The byte 255 gives 127 * 100 / 128, which binary floating point holds exactly, so an exact
  // comparison is sound.
  EXPECT_EQ(drv::get_cor_long(), 99.21875L);
}

}  // namespace
