// Setters that write more than their own field: the rpm re-encoding, the
// presets and the companion writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

#include "link/map_axes.h"
#include "link/params.h"
#include "tests/link/param_wire.h"

namespace {

// Fixture for setters with side effects. A test puts raw words into the image, calls a setter and
// compares the frames from sent(), which hands out what was written since its last call. A test
// that expects silence therefore has to call sent() first to drop earlier frames.
struct DependentSetters : ParamWire {
  // Rpm values as the defaults give them at rpm type 0: breakpoints
  // 1000..7000, switch 1500, second minimum 1200; min rpm 800 switched on,
  // max rpm switched off.
  void prepare_rpm_values() {
    // Ticks of 4.34e-6 s over two turns: 27649 reads as 120 / (27649 * 4.34e-6) = 1000 rpm.
    const std::uint16_t axis[8] = {27649, 18433, 13824, 9216, 6912, 5529, 4608, 3949};
    for (unsigned i = 0; i < 8; ++i) put_word(0x1EA + 2 * i, axis[i]);
    put_word(0x16A, 18433);
    put_word(0x196, 23041);
    put_word(0x16E, 34562);
    // This bit switches min rpm on. Max rpm gets a value at 0x16C, but its own bit, 0x40 of byte
    // 0x21C, is not set here, so a rewrite of that word would show as a change from 5000.
    drv::param_image[0x21D] |= 0x04;
    put_word(0x16C, 5000);
  }
  struct rpm_values_t {
    std::uint32_t axis[8], switch_rpm, mazda, min_rpm;
  };
  static rpm_values_t rpm_values() {
    rpm_values_t v{};
    for (unsigned i = 0; i < 8; ++i) v.axis[i] = drv::get_rpm_axis(i + 1);
    v.switch_rpm = drv::get_switch_rpm();
    v.mazda = drv::get_mazda_min_rpm();
    v.min_rpm = drv::get_min_rpm();
    return v;
  }
  // Raw words are whole ticks, so a speed that has been encoded again may come back slightly off;
  // 25 rpm is the allowance.
  static void expect_close(const rpm_values_t& a, const rpm_values_t& b) {
    for (unsigned i = 0; i < 8; ++i)
      EXPECT_NEAR(a.axis[i], b.axis[i], 25.0) << "breakpoint " << i + 1;
    EXPECT_NEAR(a.switch_rpm, b.switch_rpm, 25.0);
    EXPECT_NEAR(a.mazda, b.mazda, 25.0);
    EXPECT_NEAR(a.min_rpm, b.min_rpm, 25.0);
  }
  // Word offsets of the word frames in `bytes`.
  static std::set<unsigned> word_offsets(const bytes_t& bytes) {
    std::set<unsigned> words;
    for (std::size_t i = 0; i + 6 <= bytes.size(); i += 6) {
      // A word frame has 0xD in the high nibble of its first byte. The low nibble less one and the
      // second byte form the word index, and twice that is the byte offset: D2 10 gives 2 * (1 *
      // 256 + 16) = 0x220. Frames with another high nibble are passed over.
      if ((bytes[i] & 0xF0) == 0xD0)
        words.insert(2 * (((bytes[i] & 0x0F) - 1) * 256 + bytes[i + 1]));
    }
    return words;
  }
};

TEST_F(DependentSetters, RpmTypeChangeKeepsEveryRpmValue) {
  prepare_rpm_values();
  const rpm_values_t before = rpm_values();
  const drv::param_image_t old_image = drv::param_image;

  EXPECT_EQ(drv::set_rpm_type(9), 6);
  const bytes_t frames = sent();

  EXPECT_EQ(drv::get_rpm_type(), 6);
  drv::param_image[0x7D] = 6;
  expect_close(rpm_values(), before);
  EXPECT_EQ(word_at(0x16C), 5000);  // max rpm is off: left alone
  EXPECT_EQ(progress.minimum, 0);
  EXPECT_EQ(progress.maximum, 13);
  EXPECT_EQ(progress.steps, 13);

  // The type byte goes first; then exactly the words that changed.
  ASSERT_GE(frames.size(), 6u);
  EXPECT_EQ(bytes_t(frames.begin(), frames.begin() + 6), byte_write(0x7D, 6));
  std::set<unsigned> changed;
  // Word 0x7C is left out because the type byte at 0x7D lies in it and went out as a byte frame.
  for (unsigned w = 0; w < 768; w += 2) {
    if (w != 0x7C && drv::le_word(&old_image[w]) != word_at(w)) changed.insert(w);
  }
  EXPECT_EQ(word_offsets(frames), changed);
  // The set hides repeats, so the length is checked too: one byte frame plus one frame for each
  // changed word means that no word was sent twice.
  EXPECT_EQ(frames.size(), 6 * (1 + changed.size()));
}

TEST_F(DependentSetters, RpmTypeUnchangedSendsNothing) {
  prepare_rpm_values();
  EXPECT_EQ(drv::set_rpm_type(0), 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(progress.starts, 0);
  EXPECT_EQ(progress.steps, 0);
}

TEST_F(DependentSetters, BreakpointThatReadsTheSameIsNotRewritten) {
  prepare_rpm_values();
  put_word(0x1F8, 0xFFFF);  // breakpoint 8 reads 0 rpm in every encoding
  drv::set_rpm_type(3);
  EXPECT_EQ(word_offsets(sent()).count(0x1F8), 0u);
  EXPECT_EQ(word_at(0x1F8), 0xFFFF);
}

TEST_F(DependentSetters, RpmSignalForcesWord1daOnce) {
  for (std::uint16_t already : {0, 2}) {
    SCOPED_TRACE(already);
    clear_blocks();
    progress = {};
    prepare_rpm_values();
    put_word(0x1DA, already);
    EXPECT_EQ(drv::set_rpm_signal(1), 1);
    // Modes 0 and 1 share one encoding: only the two own writes remain.
    const bytes_t expected = already == 2
                                 ? word_write(0x220, 0x0100)
                                 : joined({word_write(0x220, 0x0100), word_write(0x1DA, 2)});
    // The mode sits in the low two bits of byte 0x221, which are bits 8 and 9 of word 0x220, so
    // mode 1 makes that word 0x0100. The companion word 0x1DA is skipped when it holds 2 already.
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(progress.maximum, 14);
    EXPECT_EQ(progress.steps, 14);
  }
}

TEST_F(DependentSetters, RpmSignalModeTwoKeepsEveryRpmValue) {
  prepare_rpm_values();
  const rpm_values_t before = rpm_values();
  EXPECT_EQ(drv::set_rpm_signal(7), 2);
  sent();
  expect_close(rpm_values(), before);
  EXPECT_EQ(drv::param_image[0x221] & 0x03, 2);
}

TEST_F(DependentSetters, InjectorTypeLoadsItsPresetsWhereTheyDiffer) {
  put_word(0x15A, 954);  // peak already 4.2 ms
  put_word(0x158, 18);
  EXPECT_EQ(drv::set_injector_type(7), 7);
  // Hold 36 % lies nearest raw 19 (34.5 %), not the 18 (37.9 %) held.
  EXPECT_EQ(sent(), joined({byte_write(0x83, 7), word_write(0x156, 409), word_write(0x158, 19)}));
}

TEST_F(DependentSetters, InjectorTypeZeroOrTooHighLoadsNothing) {
  // A type outside the range turns into 0 here, unlike set_level_sensor(), where 12 is cut to 9.
  // Starting from 5 makes the 0 a change that has to be sent.
  for (int type : {0, 30, -3}) {
    SCOPED_TRACE(type);
    drv::param_image[0x83] = 5;
    EXPECT_EQ(drv::set_injector_type(type), 0);
    EXPECT_EQ(sent(), byte_write(0x83, 0));
    EXPECT_EQ(drv::set_injector_type(type), 0);
    EXPECT_TRUE(sent().empty());
  }
}

TEST_F(DependentSetters, LevelSensorLoadsPointsAndAlwaysSendsItsFlags) {
  EXPECT_EQ(drv::set_level_sensor(4), 4);
  EXPECT_EQ(sent(),
            joined({byte_write(0x82, 4), word_write(0x176, 3523), word_write(0x178, 2458),
                    word_write(0x17A, 2130), word_write(0x17C, 1638), word_write(0x21C, 0x0000)}));
  EXPECT_EQ(drv::set_level_sensor(5), 5);
  EXPECT_EQ(sent(),
            joined({byte_write(0x82, 5), word_write(0x176, 2048), word_write(0x178, 2867),
                    word_write(0x17A, 3277), word_write(0x17C, 3441), word_write(0x21C, 0x0014)}));
  EXPECT_EQ(drv::set_level_sensor(12), 9);
  EXPECT_EQ(drv::get_level_sensor(), 9);
  EXPECT_EQ(drv::set_level_sensor(0), 0);
  sent();
  // The same type again sends nothing, not even the flag word, which goes out with a change of
  // type.
  EXPECT_EQ(drv::set_level_sensor(0), 0);
  EXPECT_TRUE(sent().empty());
}

TEST_F(DependentSetters, ValvetronicOffWritesItsVectorWithoutComparing) {
  put_word(0x170, 1200);
  // Off sets bits rather than clearing them: 0x8000 in word 0x21E and 0x0800 in word 0x21C. The
  // vector is written from 0x241 down to 0x23A, with -2 sent as 0xFE, and its values are the
  // manifold_1 row of default_set::variant_0.
  EXPECT_EQ(drv::set_valvetronic(false), false);
  EXPECT_EQ(sent(),
            joined({word_write(0x21E, 0x8000), word_write(0x21C, 0x0800), word_write(0x170, 500),
                    byte_write(0x81, 6), byte_write(0x241, 34), byte_write(0x240, 31),
                    byte_write(0x23F, 27), byte_write(0x23E, 22), byte_write(0x23D, 18),
                    byte_write(0x23C, 13), byte_write(0x23B, 4), byte_write(0x23A, 0xFE)}));
  EXPECT_EQ(progress.maximum, 12);
  EXPECT_EQ(progress.steps, 12);

  EXPECT_EQ(drv::set_valvetronic(true), true);
  bytes_t zeros;
  for (unsigned at = 0x241; at >= 0x23A; --at) zeros = joined({zeros, byte_write(at, 0)});
  EXPECT_EQ(sent(), joined({word_write(0x21E, 0x0000), word_write(0x21C, 0x0000),
                            word_write(0x170, 1200), byte_write(0x81, 1), zeros}));
  EXPECT_EQ(drv::set_valvetronic(true), true);
  EXPECT_TRUE(sent().empty());
}

TEST_F(DependentSetters, CompanionWrites) {
  // The expected frames carry whole words in sending order, and that order differs between
  // setters: min rpm off sends its flag word before the value, while accel rich on sends the value
  // first.
  struct companion_case_t {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> call;
    bytes_t frames;
  };
  const companion_case_t cases[] = {
      {"brightness 255",
       {},
       [] { drv::set_switch_brightness(255); },
       joined({byte_write(0x92, 255), byte_write(0x93, 5)})},
      {"brightness 120",
       {},
       [] { drv::set_switch_brightness(120); },
       joined({byte_write(0x92, 120), byte_write(0x93, 2)})},
      {"brightness unchanged",
       [] { drv::param_image[0x92] = 50; },
       [] { drv::set_switch_brightness(20); },
       {}},
      {"gas start on sets the off delay",
       {},
       [] { drv::set_gas_start(true); },
       joined({word_write(0x220, 0x0020), word_write(0x172, 10)})},
      {"gas start off", [] { drv::param_image[0x220] = 0x20; }, [] { drv::set_gas_start(false); },
       word_write(0x220, 0x0000)},
      {"accel rich on writes the value before the flag word",
       {},
       [] { drv::set_accel_rich_on(true); },
       joined({word_write(0x2D8, 1000), word_write(0x224, 0x0100)})},
      {"min rpm off zeroes min rpm",
       [] {
         drv::param_image[0x21D] = 0x04;
         ParamWire::put_word(0x16E, 1234);
       },
       [] { drv::set_min_rpm_on(false); },
       joined({word_write(0x21C, 0x0000), word_write(0x16E, 0)})},
      {"max rpm off zeroes max rpm",
       [] {
         drv::param_image[0x21C] = 0x40;
         ParamWire::put_word(0x16C, 1234);
       },
       [] { drv::set_max_rpm_on(false); },
       joined({word_write(0x21C, 0x0000), word_write(0x16C, 0)})},
      {"max rpm on", {}, [] { drv::set_max_rpm_on(true); }, word_write(0x21C, 0x0040)},
      {"return after min rpm raises a short time", [] { ParamWire::put_word(0x1D8, 5); },
       [] { drv::set_return_after_min_rpm(true); },
       joined({word_write(0x224, 0x0020), word_write(0x1D8, 10)})},
      {"return after min rpm keeps a long time", [] { ParamWire::put_word(0x1D8, 20); },
       [] { drv::set_return_after_min_rpm(true); }, word_write(0x224, 0x0020)},
      {"max inj on sets max inj 50",
       {},
       [] { drv::set_max_inj_on(true); },
       joined({word_write(0x228, 0x0080), word_write(0x182, 50), word_write(0x180, 11363)})},
      {"max inj off with 50 already",
       [] {
         drv::param_image[0x228] = 0x80;
         // With 50 held already, just the flag word is sent; word 0x180, the same limit in ticks
         // (50 / 0.0044 = 11363), is not sent either.
         ParamWire::put_word(0x182, 50);
       },
       [] { drv::set_max_inj_on(false); }, word_write(0x228, 0x0000)},
      {"max inj 12",
       {},
       [] { drv::set_max_inj(12); },
       joined({word_write(0x182, 12), word_write(0x180, 2727)})},
      {"cylinder time 2 s",
       {},
       [] { drv::set_cylinder_time(2.0); },
       joined({word_write(0x188, 200), word_write(0x1BA, 50)})},
      {"heat mode 3",
       {},
       [] { drv::set_heat_mode(3); },
       joined({word_write(0x220, 0x0800), word_write(0x2CC, 23041)})},
      {"heat mode 7 stores 3",
       {},
       [] { drv::set_heat_mode(7); },
       joined({word_write(0x220, 0x0800), word_write(0x2CC, 23041)})},
      {"heat mode 1 clears the rpm word",
       [] {
         // Modes 1 and 3 both give 0x0800 in the flag word and differ in word 0x2CC: 0 for mode 1
         // and 23041, which is 1200 rpm, for mode 3. The flag word is expected here although the
         // image holds 0x0800 from the start.
         drv::param_image[0x221] = 0x08;
         ParamWire::put_word(0x2CC, 23041);
       },
       [] { drv::set_heat_mode(1); }, joined({word_write(0x220, 0x0800), word_write(0x2CC, 0)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture; without this, a bit or word left by one case could change which
    // writes the next one makes.
    clear_blocks();
    // An empty std::function throws when called, so cases without a preparation leave it out.
    if (c.prepare) c.prepare();
    c.call();
    EXPECT_EQ(sent(), c.frames);
  }
}

}  // namespace
