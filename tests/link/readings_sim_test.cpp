// Live readings, requests, error memory, OBD data and drive recordings
// against the controller simulator over a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/drive_record.h"
#include "link/error_memory.h"
#include "link/learned.h"
#include "link/log_values.h"
#include "link/obd.h"
#include "link/pause.h"
#include "link/readings.h"
#include "link/requests.h"
#include "link/work_time.h"
#include "tests/link/sim_fixture.h"

namespace {

// Each test starts the simulator itself, as the variant differs between tests. The program's link
// state is global, so whatever a test leaves in it has to be cleared here.
struct ReadingsSim : SimFixture {
  // Returns false when the launch or the connection fails, for the caller to assert on; the
  // program is put online only once connected.
  [[nodiscard]] bool start_sim(int variant) {
    if (!launch_connected(variant)) return false;
    drv::set_online(true);
    return true;
  }
  void TearDown() override {
    // The override hides the base version, so it has to be called by name for the simulator and
    // link to be taken down.
    SimFixture::TearDown();
    drv::drv_exp::clear();
    // An emulation edit that was never sent must not carry over into the next test.
    drv::emulation_request_dirty = false;
  }
  // One live cycle: request, give the simulator time, collect.
  static bool poll() {
    // The request and the collection are separate steps; without the pause between them the reply
    // might not have arrived when it is collected.
    drv::request_readings();
    drv::pause_ms(25);
    return drv::poll_readings();
  }
};

// One value in the live block: where its raw bytes go, and what the getter must make of them after
// sign and scaling.
struct field_case_t {
  const char* name;
  unsigned offset;
  unsigned width;  // bytes
  std::uint32_t raw;
  std::function<long double()> getter;
  long double expected;
};

// All cases share one block, so a single poll checks every getter. Cases at the same offset must
// carry the same raw value, because the later one overwrites the earlier: cylinder 1 on gas and
// the gas reference both put 740 at 0x16.
TEST_F(ReadingsSim, EveryReadingDecodesFromTheBlockTheControllerSends) {
  ASSERT_TRUE(start_sim(1));
  // Injection times are counted in ticks of this length, so a raw 1000 reads as 4.0553. The length
  // belongs to the variant launched above.
  constexpr long double tick = 0.0040553L;  // variant 1
  // The rpm case depends on this setting: with type 0 a raw 20000 reads as 1500.
  drv::param_image[0x7D] = 0;               // rpm type 0
  // Turns flags into 1 or 0 so they pass through the same numeric comparison as the other values.
  auto b = [](bool v) -> long double { return v ? 1 : 0; };
  // Signed words are two's complement: 0xFF67 is -153 and reads as -15.3 in tenths. The total
  // correction is unsigned, so 0xFFFF is 6553.5 and not -0.1. The trims are bytes centred on 128,
  // where 0 means -100. Work hours are whole hours: 0x12345678 seconds divided by 3600 gives
  // 84838, the remainder dropped.
  const field_case_t cases[] = {
      {"reducer temp", 0x00, 2, 0xFFF4, [] { return drv::get_reducer_temp(); }, -12},
      {"gas temp", 0x02, 2, 45, [] { return drv::get_gas_temp(); }, 45},
      {"OBD correction", 0x04, 2, 0xFF67, drv::get_obd_cor, -15.3L},
      {"petrol cyl 3", 0x0A, 2, 1000, [] { return drv::get_inj_time(3, true); }, 1000 * tick},
      {"gas cyl 1", 0x16, 2, 740, [] { return drv::get_inj_time(1, false); }, 740 * tick},
      {"gas cyl 8", 0x24, 2, 500, [] { return drv::get_inj_time(8, false); }, 500 * tick},
      {"ref petrol", 0x26, 2, 1234, [] { return drv::get_ref_inj_time(true); }, 1234 * tick},
      {"ref gas", 0x16, 2, 740, [] { return drv::get_ref_inj_time(false); }, 740 * tick},
      {"rpm", 0x2A, 2, 20000, [] { return drv::get_rpm(); }, 1500},
      {"diff pressure", 0x30, 2, 1234, drv::get_diff_pressure, 1.234L},
      {"level voltage", 0x34, 2, 2000, drv::get_gas_level_voltage, 2.44L},
      {"supply voltage", 0x36, 2, 2125, drv::get_supply_voltage, 2125 * 0.00122L * 5.4L},
      {"lambda voltage", 0x3C, 2, 369, drv::get_lambda_voltage, 0.45018L},
      {"gas injector 2 on", 0x42, 2, 0x0403, [&] { return b(drv::get_gas_injector_on(2)); }, 1},
      {"gas injector 3 off", 0x42, 2, 0x0403, [&] { return b(drv::get_gas_injector_on(3)); }, 0},
      {"emulated 3", 0x48, 1, 0x05, [&] { return b(drv::get_cylinder_emulated(3)); }, 1},
      {"emulated mask", 0x48, 1, 0x05, [] { return drv::get_emulated_mask(); }, 5},
      {"rpm signal present", 0x49, 1, 0x0C, [&] { return b(drv::get_rpm_signal_present()); }, 1},
      {"rpm signal fault", 0x49, 1, 0x0C, [&] { return b(drv::get_rpm_signal_fault_free()); }, 0},
      {"short trim", 0x4A, 1, 0, drv::get_cor_short, -100},
      {"long trim", 0x4B, 1, 128, drv::get_cor_long, 0},
      {"emission correction", 0x4C, 2, 0xFFE7, drv::get_emission_cor, -2.5L},
      {"gas mode", 0x4E, 2, 0x0100, [&] { return b(drv::is_gas_mode()); }, 1},
      {"pressure correction", 0x54, 2, 123, drv::get_cor_p, 12.3L},
      {"reducer correction", 0x56, 2, 45, drv::get_cor_tr, 4.5L},
      {"gas temp correction", 0x58, 2, 67, drv::get_cor_tg, 6.7L},
      {"total correction", 0x5A, 2, 0xFFFF, drv::get_cor_all, 6553.5L},
      {"emulation request 2", 0x5C, 2, 0x0002, [&] { return b(drv::get_emulation_request(2)); }, 1},
      {"cut 8", 0x5E, 1, 0x80, [&] { return b(drv::get_cylinder_cut(8)); }, 1},
      {"cut mask", 0x5E, 1, 0x80, [] { return drv::get_cylinder_cut_mask(); }, 0x80},
      {"pressure error", 0x61, 1, 0x03, [&] { return b(drv::get_pressure_error()); }, 1},
      {"tank level", 0x62, 1, 3, [] { return drv::get_gas_level(); }, 3},
      {"live errors", 0x64, 2, 7, [] { return drv::get_live_error_count(); }, 7},
      {"manifold vec 2", 0x68, 2, 0xFF9C, [] { return drv::get_manifold_vec_output(2); }, -100 * tick},
      {"difp vec 3", 0x70, 2, 50, [] { return drv::get_difp_vec_output(3); }, 50 * tick},
      {"inj time vec 1", 0x72, 2, 0xFFCE, [] { return drv::get_inj_time_vec_output(1); }, -5},
      {"inj time vec 2", 0x74, 2, 80, [] { return drv::get_inj_time_vec_output(2); }, 80 * tick},
      {"gas pres vec 1", 0x78, 2, 33, [] { return drv::get_gas_pres_vec_output(1); }, 33 * tick},
      {"valve delay", 0x86, 1, 25, drv::get_valve_delay_now, 2.5L},
      {"sequence key 4", 0x8E, 2, 0xBEEF, [] { return drv::get_sequence_key(4); }, 0xBEEF},
      {"gas pressure", 0x9C, 2, 2300, drv::get_gas_pressure, 2.3L},
      {"manifold pressure", 0x9E, 2, 450, drv::get_manifold_pressure, 0.45L},
      {"OBD complete", 0xA0, 2, 80, [&] { return b(drv::is_obd_block_complete()); }, 1},
      {"difp enrichment", 0xA2, 2, 0xFFB3, drv::get_cor_diff_p, -7.7L},
      {"difp offset", 0xA4, 2, 0xFF1D, drv::get_difp_offset_output, -227 * tick},
      {"difp min inj", 0xA8, 2, 100, drv::get_difp_min_inj_output, 100 * tick},
      {"return timer", 0xAE, 2, 123, drv::get_return_after_min_rpm_timer, 12.3L},
      {"petrol work time", 0xB0, 4, 7199, [] { return drv::get_work_time(true); }, 7199},
      {"gas work time", 0xB4, 4, 0x12345678, [] { return drv::get_work_time(false); }, 0x12345678},
      {"gas work hours", 0xB4, 4, 0x12345678, [] { return drv::get_work_hours(false); }, 0x12345678 / 3600},
  };
  ecu_sim::readings_block block{};
  // Writes each raw value low byte first: 0x12345678 at 0xB4 becomes 78 56 34 12. Bytes no case
  // names stay zero.
  for (const field_case_t& c : cases)
    for (unsigned k = 0; k < c.width; ++k)
      block[c.offset + k] = static_cast<std::uint8_t>(c.raw >> (8 * k));
  // Animation goes off first, so the block that arrives is the one set here; the equality check
  // below relies on it.
  sim->set_animate(false);
  sim->set_readings(block);
  ASSERT_TRUE(poll());
  // Fatal, since wrong bytes would make every getter failure below meaningless.
  ASSERT_EQ(drv::readings, block);
  // The getters read the program's current block, so they run only after the poll. The tolerance
  // absorbs the rounding of the scale factors.
  for (const field_case_t& c : cases)
    EXPECT_NEAR(double(c.getter()), double(c.expected), 1e-5) << c.name;
  // Zero tolerance: the logged value must be the very number the getter gives.
  EXPECT_NEAR(double(drv::get_log_value(2)), double(drv::get_inj_time(1, true)), 0);
}

// Follows requests in both directions: the simulator's counters show which frames were really
// sent, and the next live block shows the state coming back.
TEST_F(ReadingsSim, RequestsReachTheControllerAndComeBackInLiveBlocks) {
  ASSERT_TRUE(start_sim(0));
  ASSERT_TRUE(poll());
  ASSERT_TRUE(drv::is_auto_mode());

  EXPECT_TRUE(drv::request_gas(true));
  ASSERT_TRUE(poll());
  EXPECT_TRUE(drv::is_gas_mode());
  drv::request_gas(true);  // already on gas: nothing sent
  drv::request_petrol(false);
  ASSERT_TRUE(poll());
  // The counters span all the requests above: two calls for gas gave one frame, and the petrol
  // call gave none that switches to petrol.
  EXPECT_EQ(sim->stats().to_gas, 1u);
  EXPECT_EQ(sim->stats().to_petrol, 0u);

  // Setting only edits the program's copy; sending transmits it. The second send finds nothing
  // new, so the mask counter below reads 1.
  drv::set_emulation_request(2, true);
  drv::send_emulation_request();
  drv::send_emulation_request();
  drv::toggle_gas_injector_off(4);
  drv::pause_ms(20);  // let the simulator take the frames
  // Cylinder 2 is bit 1, hence 0x0002.
  EXPECT_EQ(sim->emulation_request(), 0x0002);
  // Injectors switched off sit in the high byte, so number 4 is bit 3 there, 0x0800. The low byte
  // is masked out of the comparison.
  EXPECT_EQ(sim->gas_off_word() & 0xFF00, 0x0800);
  // The program learns the outcome from this block; before it, only the simulator has been asked.
  ASSERT_TRUE(poll());
  EXPECT_EQ(sim->stats().cylinder_masks, 1u);
  EXPECT_TRUE(drv::get_emulation_request(2));
  EXPECT_TRUE(drv::get_cylinder_emulated(2));
  EXPECT_FALSE(drv::get_gas_injector_on(4));
  EXPECT_TRUE(drv::get_gas_injector_on(1));

  // An edit not sent before the next poll is replaced by the controller's word.
  drv::set_emulation_request(3, true);
  ASSERT_TRUE(poll());
  EXPECT_FALSE(drv::get_emulation_request(3));
}

// Codes are 16-bit words, low byte first, from the start of the block, and byte 64 holds how many
// there are.
TEST_F(ReadingsSim, ErrorMemoryReadTextsAndErase) {
  ASSERT_TRUE(start_sim(0));
  ecu_sim::error_block errors{};
  const std::uint16_t codes[] = {21, 3, 29};
  for (unsigned k = 0; k < 3; ++k) {
    errors[2 * k] = static_cast<std::uint8_t>(codes[k]);
    errors[2 * k + 1] = 0;
  }
  errors[64] = 3;
  sim->set_error_memory(errors);
  drv::apply_error_texts([](std::uint32_t id) { return "T" + std::to_string(id); });

  drv::read_error_memory();
  EXPECT_EQ(drv::error_memory, errors);
  EXPECT_EQ(drv::get_error_count(), 3);
  EXPECT_EQ(drv::get_error_code(2), 3);
  EXPECT_EQ(drv::get_error_text(1), "T100722");
  EXPECT_EQ(drv::get_error_text(3), "T100730");
  // Positions count from 1, and one past the end gives the last error's text.
  EXPECT_EQ(drv::get_error_text(9), "T100730");
  // The live block carries its own error count, apart from the memory read above.
  ASSERT_TRUE(poll());
  EXPECT_EQ(drv::get_live_error_count(), 3);

  // Erasing acts on the controller and leaves the program's copy alone, so the count stays at 3
  // until the memory is read again.
  drv::erase_errors();
  EXPECT_EQ(drv::get_error_count(), 3);  // only the next read shows it
  drv::read_error_memory();
  EXPECT_EQ(drv::get_error_count(), 0);
  // The texts are program-wide, so they are emptied for the tests that follow.
  drv::error_texts = {};
  drv::no_errors_text.clear();
}

// A read of the error memory is taken whole or not at all: half of a new
// memory beside half of the old one would list errors never held together.
TEST_F(ReadingsSim, ErrorMemoryIsReadWholeOrKept) {
  ASSERT_TRUE(start_sim(0));
  ecu_sim::error_block old_errors{}, new_errors{};
  old_errors[0] = 7, old_errors[64] = 1;
  // The two memories differ at the front and again at byte 200, so early bytes of one with late
  // bytes of the other equal neither.
  new_errors[0] = 21, new_errors[2] = 3, new_errors[64] = 2, new_errors[200] = 9;
  struct case_t {
    ecu_sim::fault fault;
    int count;  // replies spoilt
    bool read;
  };
  // One attempt makes two requests. Two spoilt replies can ruin only the first attempt and the
  // second succeeds; a third spoilt reply reaches into the second attempt, and the read fails.
  const case_t cases[] = {
      {ecu_sim::fault::none, 0, true},          {ecu_sim::fault::silence, 1, true},
      {ecu_sim::fault::bad_checksum, 2, true},  {ecu_sim::fault::silence, 3, false},
      {ecu_sim::fault::bad_checksum, -1, false}, {ecu_sim::fault::truncated, 4, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(::testing::Message() << ecu_sim::fault_name(c.fault) << " x" << c.count);
    // Put back for each case, as a successful read in an earlier one has replaced it.
    drv::error_memory = old_errors;
    sim->set_error_memory(new_errors);
    sim->set_fault(c.fault, c.count);
    // The simulator's counter runs on across the cases, so each one compares against its own
    // starting value.
    const unsigned reads = sim->stats().error_reads;
    EXPECT_EQ(drv::read_error_memory(), c.read);
    // Cleared so that spoilt replies left over do not reach the next case.
    sim->set_fault(ecu_sim::fault::none);
    EXPECT_EQ(drv::error_memory, c.read ? new_errors : old_errors);
    // Asked once more only after a failed read.
    EXPECT_EQ(sim->stats().error_reads - reads, c.count == 0 ? 2u : 2 * drv::error_read_attempts);
  }
}

// Checks that the OBD block, which arrives in pieces over many live cycles, is put together and
// decoded, and that an erase request empties it again.
TEST_F(ReadingsSim, TroubleCodesStreamInAndAreErased) {
  ASSERT_TRUE(start_sim(0));
  drv::param_image[0x21D] = 0x01;  // OBD reading on
  ecu_sim::obd_block obd{};
  obd[0x00] = 0x0F;
  obd[0x04] = 0x03;
  obd[0x08] = 0x0B;  // CAN 500 kbit/s 11-bit, OK flag
  // Two bytes make a code. The top two bits choose the letter and the rest are its digits: 01 71
  // is P0171, while C1 00 starts with bits 11 and is U0100. The zero pairs that follow are not
  // counted, which leaves three.
  const std::uint8_t pairs[] = {0x01, 0x71, 0xC1, 0x00, 0x0A, 0x80};
  std::memcpy(&obd[0x2C], pairs, sizeof pairs);
  sim->set_obd_data(obd);

  // Remembered across the loop, because the complete mark need not be set in the last block
  // polled.
  bool complete_seen = false;
  for (int i = 0; i < 22; ++i) {
    ASSERT_TRUE(poll()) << i;
    complete_seen = complete_seen || drv::is_obd_block_complete();
  }
  EXPECT_TRUE(complete_seen);
  EXPECT_EQ(drv::get_obd_state(), 3);
  EXPECT_TRUE(drv::get_obd_ok_flag());
  EXPECT_EQ(drv::get_obd_supported_mask(), 0x0Fu);
  EXPECT_TRUE(drv::get_obd_item_active(1));
  ASSERT_EQ(drv::get_obd_error_count(), 3);
  EXPECT_EQ(drv::get_obd_error_text(0), "P0171");
  EXPECT_EQ(drv::get_obd_error_text(1), "U0100");
  EXPECT_EQ(drv::get_obd_error_text(2), "P0A80");
  // The numeric form puts the letter in front as digits: U0100 becomes 90100.
  EXPECT_EQ(drv::get_obd_error_number(1), 90100u);
  // The simulator's engine fills the rpm item as it runs.
  EXPECT_GT(drv::get_obd_item_value(16), 500);

  drv::erase_obd_errors();
  // A full round of polls again, as the emptied block also has to stream in before the count can
  // drop.
  for (int i = 0; i < 22; ++i) ASSERT_TRUE(poll()) << i;
  EXPECT_EQ(sim->stats().obd_erase_dtcs, 1u);
  EXPECT_EQ(drv::get_obd_error_count(), 0);
}

// A clear acts on the program's table and the controller's alike, and on nothing but the part
// asked for.
TEST_F(ReadingsSim, LearnedClearsReachTheController) {
  ASSERT_TRUE(start_sim(0));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(poll());
  // A non-zero mark in every word, so cleared words can be told from untouched ones.
  drv::mapping_table.fill(0x0101);
  drv::clear_mapping_table_gas();
  drv::clear_mapping_grid_petrol();
  drv::pause_ms(20);
  const ecu_sim::counters st = sim->stats();
  EXPECT_EQ(st.clear_gas_table, 1u);
  EXPECT_EQ(st.clear_petrol_grid, 1u);
  EXPECT_EQ(st.clear_petrol_table, 0u);
  // The gas half starts at word 64; word 63, the last before it, must keep its mark.
  EXPECT_EQ(drv::mapping_table[63], 0x0101);
  EXPECT_EQ(drv::mapping_table[64], 0);
  for (unsigned w = 64; w < 128; ++w) EXPECT_EQ(sim->learned_table()[w], 0) << w;
}

// Returns an empty vector when the file cannot be opened, which the size check in the caller then
// catches.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Follows a recording through its whole life: captured live, saved, loaded with no connection,
// saved again and restored into the program's state.
TEST_F(ReadingsSim, ADriveOfTenLiveFramesSurvivesItsFile) {
  ASSERT_TRUE(start_sim(0));
  ecu_sim::param_image image{};
  // Steps by 5 modulo 256, so neighbouring bytes differ and shifted or swapped ones would show.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 5 + 1);
  sim->set_image(image);
  // Brings the simulator's whole image into the program before recording, since the samples carry
  // it and the restore at the end is compared with it.
  for (unsigned page = 0; page < 6; ++page) ASSERT_TRUE(drv::read_param_page(page));
  drv::read_error_memory();

  drv::drv_exp::clear();
  std::vector<ecu_sim::readings_block> sent;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(poll()) << i;
    // Taken before the next request goes out, so it is the block the poll has just delivered.
    sent.push_back(sim->readings());
    drv::drv_exp::capture();
  }
  ASSERT_EQ(drv::drv_exp::count(), 10u);
  for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(drv::drive_samples[i].readings, sent[i]) << i;
  // Equal times are allowed, as two samples may fall within one step of the clock.
  for (unsigned i = 1; i < 10; ++i) EXPECT_GE(drv::drv_exp::time_of(i), drv::drv_exp::time_of(i - 1));

  // The process id keeps test runs side by side out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("readings_sim_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto first = dir / "drive.vtdr";
  const auto second = dir / "again.vtdr";
  // The second save below passes the same number, without which the two files could not be
  // compared byte for byte.
  ASSERT_TRUE(drv::drv_exp::save(first.string(), 0x01020304).ok());
  const std::vector<drv::drv_exp::priv_drive_exp_data_t> recorded = drv::drive_samples;
  const std::vector<std::uint8_t> file = read_file(first);
  // A header of 20 bytes and ten samples of 1952 give 19540 bytes. The header carries the hardware
  // code at byte 4, the software version at 8 and the sample count at 12.
  ASSERT_EQ(file.size(), 20u + 10 * 1952);
  EXPECT_EQ(file[4], 0x27);
  EXPECT_EQ(file[8], 4);
  EXPECT_EQ(file[12], 10);
  // Samples lie in the file exactly as in memory, so a change to the struct's layout changes the
  // file format.
  EXPECT_EQ(std::memcmp(file.data() + 20, recorded.data(), 10 * 1952), 0);

  // Replay offline: disconnect, load, and save again byte for byte.
  drv::disconnect();
  // Zeroed so that the values checked after loading can only have come from the file.
  drv::ident_hw_code = 0;
  drv::ident_sw_version = 0;
  drv::drv_exp::clear();
  ASSERT_TRUE(drv::drv_exp::load(first.string()).ok());
  EXPECT_EQ(drv::ident_hw_code, 0x27);
  EXPECT_EQ(drv::ident_sw_version, 4);
  ASSERT_TRUE(drv::drv_exp::save(second.string(), 0x01020304).ok());
  // Equal files show that loading lost nothing that saving writes.
  EXPECT_EQ(read_file(second), file);

  // Wiped first, so the image found afterwards must come from the sample. Samples count from 0, so
  // 9 is the last of the ten.
  drv::param_image.fill(0);
  ASSERT_TRUE(drv::drv_exp::restore(9, false));
  EXPECT_EQ(drv::readings, sent[9]);
  EXPECT_EQ(drv::param_image, image);
  std::filesystem::remove_all(dir);
}

}  // namespace
