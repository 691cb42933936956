// Error memory, OBD block, trouble codes and OBD settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/error_memory.h"
#include "link/obd.h"
#include "tests/link/wire_fixture.h"

namespace {

using ErrorMemory = WireTest;
using Obd = WireTest;

// The error memory is a run of little-endian words: words 0 to 31 hold the codes and word 32, at
// byte 64, holds the count.
void put_error_word(unsigned word, std::uint16_t value) {
  drv::put_le_word(&drv::error_memory[2 * word], value);
}

// Entries count from 1 and are limited to the stored count and to 32. With a count of 3, entry 7
// reads entry 3, which is word 2 and so code 102; entry 0 reads entry 1. The count itself is
// returned as stored, even when it is 40 or 0xFFFF.
TEST_F(ErrorMemory, EntriesAreClampedIntoTheStoredErrors) {
  for (unsigned k = 0; k < 32; ++k) put_error_word(k, static_cast<std::uint16_t>(100 + k));
  struct case_t {
    std::uint16_t count, entry, code;
  };
  const case_t cases[] = {
      {0, 0, 100}, {0, 1, 100}, {0, 5, 100},  // empty memory: entry 1
      {3, 7, 102}, {3, 2, 101}, {3, 0, 100},
      {32, 32, 131},
      // A count past the 32 code words never reaches the count word or beyond.
      {40, 33, 131}, {40, 40, 131}, {0xFFFF, 0xFFFF, 131},
  };
  for (const case_t& c : cases) {
    put_error_word(32, c.count);
    EXPECT_EQ(drv::get_error_count(), c.count);
    EXPECT_EQ(drv::get_error_code(c.entry), c.code) << c.count << " " << c.entry;
  }
}

// Codes 0 to 29 map to text id 100701 + code, so code 21 gives 100722. From 30 on the id is 0 and
// the code is shown as a decimal number.
TEST_F(ErrorMemory, TextsComeFromTheirIdsAndUnknownCodesShowTheirNumber) {
  drv::apply_error_texts([](std::uint32_t id) { return "T" + std::to_string(id); });
  EXPECT_EQ(drv::no_errors_text, "T103142");
  EXPECT_EQ(drv::error_text_id(0), 100701u);
  EXPECT_EQ(drv::error_text_id(29), 100730u);
  EXPECT_EQ(drv::error_text_id(30), 0u);

  put_error_word(32, 1);
  struct case_t {
    std::uint16_t code;
    std::string text;
  };
  const case_t cases[] = {{0, "T100701"}, {21, "T100722"}, {29, "T100730"},
                          {30, "30"},     {31, "31"},      {32, "32"},
                          {45, "45"},     {0xFFFF, "65535"}};
  for (const case_t& c : cases) {
    put_error_word(0, c.code);
    EXPECT_EQ(drv::get_error_text(1), c.text) << c.code;
  }
  // The texts are globals that outlive the test, so the made-up ones are removed here.
  drv::error_texts = {};
  drv::no_errors_text.clear();
}

TEST_F(ErrorMemory, LiveCountPressureErrorAndErase) {
  put_word(0x64, 9);
  // 0xFE sets every bit but bit 0 and 0x01 sets that bit alone, which shows that the pressure
  // error is bit 0.
  drv::readings[0x61] = 0xFE;
  EXPECT_EQ(drv::get_live_error_count(), 9);
  EXPECT_FALSE(drv::get_pressure_error());
  drv::readings[0x61] = 0x01;
  EXPECT_TRUE(drv::get_pressure_error());
  drv::erase_errors();
  EXPECT_EQ(sent(), frame(0x61, 0, 0, 0));
}

// The low three bits of status byte 8 are the state, and bits 3, 4 and 5 are the ok, fail and pid
// flags. Status 0x3D gives state 5 with all three flags set. While bit 0 of 0x21D is off, the
// state reads as no link whatever the status byte holds.
TEST_F(Obd, StateIsNoLinkWhileReadingIsOff) {
  for (std::uint8_t status : {0x00, 0x03, 0x3D, 0xFF}) {
    drv::obd_data[8] = status;
    drv::param_image[0x21D] = 0xFE;  // every bit but the OBD switch
    EXPECT_EQ(drv::get_obd_state(), drv::obd_no_link_state) << int(status);
    drv::param_image[0x21D] = 0x01;
    EXPECT_EQ(drv::get_obd_state(), status & 7) << int(status);
    EXPECT_EQ(drv::get_obd_ok_flag(), (status & 0x08) != 0);
    EXPECT_EQ(drv::get_obd_fail_flag(), (status & 0x10) != 0);
    EXPECT_EQ(drv::get_obd_pid_flag(), (status & 0x20) != 0);
  }
}

// The codes start at 0x2C with two bytes each, so sixteen pairs end just before 0x4C.
void put_pair(unsigned index, std::uint8_t b0, std::uint8_t b1) {
  drv::obd_data[0x2C + 2 * index] = b0;
  drv::obd_data[0x2C + 2 * index + 1] = b1;
}

// The top two bits of the first byte pick P, C, B or U; the other 14 bits give a digit from 0 to 3
// and three hexadecimal digits. The number adds those digits at decimal places to 60000, 70000,
// 80000 or 90000. C0A0F becomes 70000 + 10 * 100 + 15 = 71015, so a digit above 9 carries into the
// next place.
TEST_F(Obd, TroubleCodesShowTheirHexadecimalDigits) {
  struct case_t {
    std::uint8_t b0, b1;
    const char* text;
    std::uint32_t id;
  };
  const case_t cases[] = {
      {0x01, 0x71, "P0171", 60171}, {0xC1, 0x00, "U0100", 90100},
      {0x4A, 0x0F, "C0A0F", 71015}, {0x0A, 0x80, "P0A80", 61080},
      {0x80, 0x01, "B0001", 80001}, {0xFF, 0xFF, "U3FFF", 94665},
      {0x3F, 0xFF, "P3FFF", 64665}, {0x00, 0x16, "", 0},
  };
  for (const case_t& c : cases) {
    put_pair(0, c.b0, c.b1);
    EXPECT_EQ(drv::get_obd_error_text(0), c.text);
    EXPECT_EQ(drv::get_obd_error_number(0), c.id) << c.text;
  }
}

// Counting stops at the first empty pair, while reading by index does not look at the pairs before
// it. That is why the count is 1 although index 2 still yields U0100.
TEST_F(Obd, TheListEndsAtTheFirstEmptyPair) {
  put_pair(0, 0x00, 0x16);
  EXPECT_EQ(drv::get_obd_error_count(), 0);
  put_pair(0, 0x01, 0x71);
  put_pair(1, 0x00, 0x00);
  put_pair(2, 0xC1, 0x00);
  EXPECT_EQ(drv::get_obd_error_count(), 1);
  EXPECT_EQ(drv::get_obd_error_text(2), "U0100");  // still readable by index
  for (unsigned i = 0; i < 16; ++i) put_pair(i, 0x01, static_cast<std::uint8_t>(i));
  // The bytes after the sixteenth pair are no seventeenth code.
  for (unsigned b = 0x4C; b < 0x50; ++b) drv::obd_data[b] = 0x41;
  EXPECT_EQ(drv::get_obd_error_count(), 16);
  EXPECT_EQ(drv::get_obd_error_text(15), "P010F");
  // Indices past the sixteenth pair yield an empty text and number 0 instead of reading on.
  for (std::uint16_t i : {16, 17, 1000, 0xFFFF}) {
    EXPECT_EQ(drv::get_obd_error_text(i), "") << i;
    EXPECT_EQ(drv::get_obd_error_number(i), 0u) << i;
  }
}

// Percentages centred on 128 use (b - 128) * 100 / 128, so 160 gives 25. Items 4 to 11 are sensors
// with a trim byte and a voltage byte each, starting at 0x0A; the voltage is b / 200, so 144 gives
// 0.72. The trim flag chooses between these two bytes and does not change item 16. The 0x0BB8 word
// is 3000 quarter turns per minute, hence 750. Item numbers without a value give 0.
TEST_F(Obd, ItemsFollowTheStandardFormulas) {
  drv::put_le_word(&drv::obd_data[0x1C], 0x0BB8);
  drv::put_le_word(&drv::obd_data[0x1A], 1234);
  drv::obd_data[0x20] = 0;
  drv::obd_data[0x21] = 128;
  drv::obd_data[0x22] = 255;
  drv::obd_data[0x23] = 160;
  drv::obd_data[0x0A] = 0x80;  // sensor 1: trim 0 %, 0.72 V
  drv::obd_data[0x0B] = 144;
  drv::obd_data[0x18] = 0x00;  // sensor 8: trim -100 %, 1.275 V
  drv::obd_data[0x19] = 255;
  drv::obd_data[0x24] = 255;
  drv::obd_data[0x25] = 0;
  drv::obd_data[0x26] = 101;
  drv::obd_data[0x27] = 88;
  drv::obd_data[0x28] = 0;
  drv::obd_data[0x29] = 60;
  drv::obd_data[0x2A] = 51;
  struct case_t {
    std::uint16_t item;
    bool trim;
    double value;
  };
  const case_t cases[] = {
      {0, false, -100},   {1, false, 0},     {2, false, 99.21875}, {3, false, 25},
      {4, false, 0.72},   {4, true, 0},      {11, false, 1.275},   {11, true, -100},
      {5, false, 0},      {12, false, 0},    {13, false, 100},     {14, false, -40},
      {15, false, 101},   {16, false, 750},  {17, false, 88},      {18, false, -64},
      {19, false, 20},    {20, false, 12.34}, {21, false, 20},     {22, false, 0},
      {25, false, 0},     {16, true, 750},   {0xFFFF, true, 0},
  };
  for (const case_t& c : cases)
    EXPECT_NEAR(double(drv::get_obd_item_value(c.item, c.trim)), c.value, 1e-9)
        << c.item << (c.trim ? " trim" : "");
}

// Each mask is two little-endian words, low word first, so 0x0005 and 0x8020 make 0x80200005.
// Items 32 and 63 must be refused before shifting: wrapped to 32 bits they would land on bits 0
// and 31, which are both set here.
TEST_F(Obd, MasksBitsAndCompleteness) {
  drv::put_le_word(&drv::obd_data[0], 0x0005);
  drv::put_le_word(&drv::obd_data[2], 0x8020);  // bits 21 and 31
  drv::put_le_word(&drv::obd_data[4], 0x0002);
  EXPECT_EQ(drv::get_obd_supported_mask(), 0x80200005u);
  EXPECT_EQ(drv::get_obd_active_mask(), 0x2u);
  EXPECT_TRUE(drv::get_obd_item_supported(0));
  EXPECT_FALSE(drv::get_obd_item_supported(1));
  EXPECT_TRUE(drv::get_obd_item_supported(21));
  EXPECT_TRUE(drv::get_obd_item_supported(31));
  EXPECT_FALSE(drv::get_obd_item_supported(32));
  EXPECT_FALSE(drv::get_obd_item_supported(63));
  EXPECT_TRUE(drv::get_obd_item_active(1));
  EXPECT_FALSE(drv::get_obd_item_active(0));
  put_word(0xA0, 76);
  // 76 is 0x4C, the end of the sixteenth code pair, and still does not count as complete; 80 does.
  EXPECT_FALSE(drv::is_obd_block_complete());
  put_word(0xA0, 80);
  EXPECT_TRUE(drv::is_obd_block_complete());
}

TEST_F(Obd, ResetLeavesNoLinkNoCodesNoItems) {
  drv::obd_data.fill(0xAB);
  drv::obd_data[8] = 0xF9;
  // The OBD switch is on, so the state below comes from the status byte and not from the switch.
  drv::param_image[0x21D] = 0x01;
  drv::reset_obd_state();
  EXPECT_EQ(drv::obd_data[8], 0xFC);  // only the state bits change
  EXPECT_EQ(drv::get_obd_state(), drv::obd_no_link_state);
  EXPECT_EQ(drv::get_obd_supported_mask(), 0u);
  EXPECT_EQ(drv::get_obd_active_mask(), 0u);
  // Emptying the first pair is enough to end the list; the second pair at 0x2E keeps its old
  // bytes.
  EXPECT_EQ(drv::get_obd_error_count(), 0);
  EXPECT_EQ(drv::obd_data[0x2E], 0xAB);
  EXPECT_EQ(drv::obd_data[0x20], 0xAB);
}

// Each switch or mode write carries a whole word, high byte first, so the neighbouring byte (0x44
// or 0x12) must be sent back unchanged. In 0x225 the mode takes bits 1 and 2 and invert takes bit
// 7: 0x38 with mode 2 becomes 0x3C, with mode 3 0x3E, and then with invert 0xBE. Mode 7 is cut to
// 3 for storage, though the setter returns the 7 it was given.
TEST_F(Obd, SettingsSendOnlyChangedValues) {
  drv::param_image[0x21C] = 0x44;
  drv::param_image[0x224] = 0x12;
  drv::param_image[0x225] = 0x38;  // heat-power bits around the OBD bits
  struct case_t {
    const char* name;
    std::function<void()> set;
    std::vector<std::uint8_t> expected;
  };
  const case_t cases[] = {
      {"on", [] { EXPECT_TRUE(drv::set_obd_on(true)); }, frame(0xD2, 0x0E, 0x01, 0x44)},
      {"on again", [] { drv::set_obd_on(true); }, {}},
      {"mode 2", [] { EXPECT_EQ(drv::set_obd_correction_mode(2), 2); }, frame(0xD2, 0x12, 0x3C, 0x12)},
      {"mode 2 again", [] { drv::set_obd_correction_mode(2); }, {}},
      {"mode 7 stores 3", [] { EXPECT_EQ(drv::set_obd_correction_mode(7), 7); }, frame(0xD2, 0x12, 0x3E, 0x12)},
      {"invert", [] { EXPECT_TRUE(drv::set_obd_invert(true)); }, frame(0xD2, 0x12, 0xBE, 0x12)},
      {"invert again", [] { drv::set_obd_invert(true); }, {}},
      {"hold", [] { EXPECT_EQ(drv::set_obd_hold_value(200), 200); }, frame(0xC2, 0xB0, 0, 200)},
      {"hold again", [] { drv::set_obd_hold_value(200); }, {}},
      {"off", [] { EXPECT_FALSE(drv::set_obd_on(false)); }, frame(0xD2, 0x0E, 0x00, 0x44)},
  };
  // The order of the cases matters: each starts from the image the previous one left, and the
  // repeated ones expect no frame.
  for (const case_t& c : cases) {
    c.set();
    EXPECT_EQ(sent(), c.expected) << c.name;
  }
  EXPECT_FALSE(drv::get_obd_on());
  EXPECT_EQ(drv::get_obd_correction_mode(), 3);
  EXPECT_TRUE(drv::get_obd_invert());
  EXPECT_EQ(drv::get_obd_hold_value(), 200);
}

TEST_F(Obd, CommandsOnlySend) {
  const std::pair<std::function<void()>, std::vector<std::uint8_t>> cases[] = {
      {drv::read_obd_all_data, frame(0xAA, 0x07, 0, 0)},
      {drv::read_obd_errors, frame(0xAA, 0x0A, 0, 0)},
      {drv::erase_obd_errors, frame(0xAA, 0x06, 0, 0)},
  };
  put_pair(0, 0x01, 0x71);
  for (const auto& [command, expected] : cases) {
    command();
    EXPECT_EQ(sent(), expected);
  }
  // Even the erase command leaves the mirrored codes alone; the code put in above is still there.
  EXPECT_EQ(drv::get_obd_error_count(), 1);
}

}  // namespace
