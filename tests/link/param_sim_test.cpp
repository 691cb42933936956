// The parameter image against the controller simulator: the bulk write and
// its pacing, the pauses after setters, and the defaults at variant 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/curve_maps.h"
#include "link/map_axes.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/pause.h"
#include "link/progress.h"
#include "link/senders.h"
#include "link/write_confirm.h"
#include "tests/link/default_set.h"
#include "tests/link/param_wire.h"
#include "tests/link/sim_fixture.h"

namespace {

struct ParamSim : SimFixture {
  progress_probe progress;

  void SetUp() override {
    ParamWire::clear_blocks();
    drv::set_tick_lengths(0);
    drv::set_progress_bar(&progress);
  }
  [[nodiscard]] bool start_sim(int variant) { return launch_connected(variant, false); }
  void TearDown() override {
    drv::set_progress_bar(nullptr);
    SimFixture::TearDown();
    ParamWire::clear_blocks();
  }
  // The frames the simulator took since the last call: it takes every byte
  // sent so far before it tells, however late its own thread runs.
  std::vector<ecu_sim::frame_record> take_frames() {
    auto frames = sim->frames();
    sim->clear_frames();
    return frames;
  }
  static bytes_t bytes_of(const ecu_sim::frame_record& r) {
    return {r.bytes.begin(), r.bytes.end()};
  }
  static double gap_ms(const ecu_sim::frame_record& a, const ecu_sim::frame_record& b) {
    return static_cast<double>(b.t_us - a.t_us) / 1000.0;
  }
  static drv::param_image_t pattern() {
    drv::param_image_t p{};
    for (unsigned i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 29 + 3);
    return p;
  }
};

// The simulator stamps a frame when it reads it, which a busy machine can
// delay: a single gap may shrink by that delay, the median of several does
// not, and the duration of the whole write has an exact lower bound.
TEST_F(ParamSim, BulkWriteSendsChangedWordsInOrderThenMarkerAndStore) {
  ASSERT_TRUE(start_sim(0));
  drv::set_online(true);
  const drv::param_image_t image = pattern();
  sim->set_image(image);
  drv::param_image = image;
  drv::staging_image = image;
  const std::vector<unsigned> changed = {0, 3, 4, 100, 101, 200, 300, 383};
  for (unsigned w : changed) {
    drv::put_le_word(&drv::staging_image[2 * w],
                     static_cast<std::uint16_t>(~drv::le_word(&image[2 * w])));
  }
  take_frames();

  const double ms = elapsed_ms([] { drv::write_all_params(0); });
  const auto frames = take_frames();

  // Each word 2 + 4 + 20; the marker 20 + 2 + 4 + 20; the store 35 + 20.
  EXPECT_GE(ms, 26.0 * changed.size() + 46 + 55 - 0.5);
  ASSERT_EQ(frames.size(), changed.size() + 2);
  std::vector<double> gaps;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const unsigned w = changed[i];
    EXPECT_EQ(bytes_of(frames[i]), word_write(2 * w, drv::le_word(&drv::staging_image[2 * w])))
        << w;
    if (i > 0) gaps.push_back(gap_ms(frames[i - 1], frames[i]));
  }
  std::sort(gaps.begin(), gaps.end());
  EXPECT_GE(gaps[gaps.size() / 2], 26 - 1.0);
  EXPECT_EQ(bytes_of(frames[changed.size()]), word_write(0, drv::bulk_write_marker));
  EXPECT_EQ(bytes_of(frames[changed.size() + 1]), frame(0x45, 0, 0, 0));

  drv::param_image_t expected = drv::staging_image;
  drv::put_le_word(&expected[0], drv::bulk_write_marker);
  EXPECT_EQ(drv::param_image, expected);
  EXPECT_EQ(sim->image(), drv::param_image);
  EXPECT_EQ(sim->stats().stores, 1u);
  EXPECT_EQ(progress.maximum, 386);
  EXPECT_EQ(progress.steps, 386);
}

TEST_F(ParamSim, BulkWriteOfAnUnchangedSetSendsMarkerAndStoreOnly) {
  ASSERT_TRUE(start_sim(0));
  drv::set_online(true);
  drv::param_image = pattern();
  drv::put_le_word(&drv::param_image[0], drv::bulk_write_marker);
  drv::staging_image = drv::param_image;
  take_frames();
  drv::write_all_params(0);
  const auto frames = take_frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(bytes_of(frames[0]), word_write(0, drv::bulk_write_marker));
  EXPECT_EQ(bytes_of(frames[1]), frame(0x45, 0, 0, 0));
}

// No write is answered: the pages read back after a bulk write show what the
// controller lost, those words go once more, and the image ends as the
// controller holds it. With every tenth write lost, 60 changed words and the
// marker lose 6 and all 6 arrive when sent again; 63 and the marker lose 6
// and the last one sent again (write 70) is lost too; with every write lost
// the marker never arrives.
TEST_F(ParamSim, ABulkWriteIsReadBackAndWhatWasLostIsSentOnceMore) {
  struct case_t {
    unsigned changed, lose_every;
    unsigned differed, still_differ;
  };
  const case_t cases[] = {{60, 0, 0, 0}, {60, 10, 6, 0}, {63, 10, 6, 1}, {0, 1, 1, 1}};
  ASSERT_TRUE(start_sim(0));
  drv::set_online(true);
  for (const case_t& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.changed << " words, every " << c.lose_every);
    ecu_sim::param_image start = sim->image();
    start[0] = start[1] = 0;  // the marker has to arrive again
    sim->set_image(start);
    drv::param_image = sim->image();
    drv::staging_image = drv::param_image;
    for (unsigned k = 0; k < c.changed; ++k) drv::staging_image[2 * (6 * k + 3)] ^= 0x5A;
    drv::put_le_word(&drv::staging_image[0], drv::le_word(&drv::param_image[0]));
    sim->set_write_loss(c.lose_every);
    drv::write_all_params(0);
    drv::param_image_t sent = drv::staging_image;
    drv::put_le_word(&sent[0], drv::bulk_write_marker);
    take_frames();
    // The pages that hold what the controller lost are the ones read again.
    std::set<unsigned> lost_pages;
    for (unsigned i = 0; i < drv::param_image_size / 2; ++i)
      if (drv::le_word(&sim->image()[2 * i]) != drv::le_word(&sent[2 * i])) lost_pages.insert(i / 64);
    const drv::write_check_t check = drv::confirm_writes(true);
    sim->set_write_loss(0);
    EXPECT_TRUE(check.read);
    EXPECT_EQ(check.differed, c.differed);
    EXPECT_EQ(check.resent, c.differed);
    EXPECT_EQ(check.still_differ.size(), c.still_differ);
    EXPECT_FALSE(drv::writes_unconfirmed());
    EXPECT_EQ(drv::param_image, sim->image());
    unsigned differ = 0;
    for (unsigned i = 0; i < drv::param_image_size / 2; ++i)
      differ += drv::le_word(&sim->image()[2 * i]) != drv::le_word(&sent[2 * i]);
    EXPECT_EQ(differ, c.still_differ);
    // Six page reads; when something differed, the words sent again, the
    // store command and the pages that held them read again.
    const auto frames = take_frames();
    const unsigned arrived_again = c.differed - c.still_differ;
    const unsigned reads_again = static_cast<unsigned>(lost_pages.size());
    ASSERT_EQ(frames.size(), 6 + (c.differed ? arrived_again + 1 + reads_again : 0));
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(frames[i].bytes[0], drv::cmd_request) << i;
    if (c.differed) {
      for (unsigned i = 6; i < 6 + arrived_again; ++i) EXPECT_EQ(frames[i].bytes[0] & 0xF0, 0xD0) << i;
      EXPECT_EQ(frames[6 + arrived_again].bytes[0], drv::cmd_store);
      std::set<unsigned> read_again;
      for (unsigned i = 7 + arrived_again; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].bytes[0], drv::cmd_request) << i;
        read_again.insert((frames[i].bytes[2] << 8 | frames[i].bytes[3]) / 128);
      }
      EXPECT_EQ(read_again, lost_pages);
    }
  }
}

// A controller that answers no read: the first page is asked for three
// times, an unanswered page ends the check, nothing is written and every
// word stays unconfirmed, as sent.
TEST_F(ParamSim, ABulkWriteCheckWithoutAnswersSaysSoAndWritesNothing) {
  ASSERT_TRUE(start_sim(0));
  drv::set_online(true);
  drv::param_image = sim->image();
  drv::param_image[0x100] ^= 0x5A;
  const drv::param_image_t sent = drv::param_image;
  drv::note_whole_image_meant();
  take_frames();
  sim->set_fault(ecu_sim::fault::silence);
  const drv::write_check_t check = drv::confirm_writes(true);
  sim->set_fault(ecu_sim::fault::none);
  EXPECT_FALSE(check.read);
  EXPECT_EQ(check.resent, 0u);
  EXPECT_TRUE(drv::writes_unconfirmed());
  EXPECT_EQ(drv::param_image, sent);
  const auto frames = take_frames();
  ASSERT_EQ(frames.size(), drv::confirm_page_attempts);
  for (const auto& f : frames) EXPECT_EQ(bytes_of(f), frame(drv::cmd_request, drv::req_param_page, 0, 0));
}

// Edits the controller never takes: the check tells what was meant in each
// word it gives up on, so that the places it names are the bits the fitter
// changed (a word meant as 0 among them), never bits left as they were.
TEST_F(ParamSim, AWriteCheckTellsWhatWasMeantInTheWordsItGivesUp) {
  ASSERT_TRUE(start_sim(0));
  drv::forget_unconfirmed_writes();
  sim->set_image(pattern());
  drv::set_online(true);
  drv::param_image = sim->image();
  const auto word = [](const drv::param_image_t& image, std::uint16_t i) { return drv::le_word(&image[2 * i]); };
  constexpr std::uint16_t zeroed = 0x90, changed = 0x123, changed_bits = 0x5A5A;
  const std::uint16_t zeroed_was = word(drv::param_image, zeroed);
  ASSERT_NE(zeroed_was, 0);
  sim->set_write_loss(1);
  drv::put_le_word(&drv::param_image[2 * zeroed], 0);
  drv::write_param_word(zeroed);
  drv::put_le_word(&drv::param_image[2 * changed], word(drv::param_image, changed) ^ changed_bits);
  drv::write_param_word(changed);
  const drv::param_image_t meant = drv::param_image;
  const drv::write_check_t check = drv::confirm_writes(false);
  sim->set_write_loss(0);
  EXPECT_TRUE(check.read);
  ASSERT_EQ(check.still_differ, (std::vector<std::uint16_t>{zeroed, changed}));
  EXPECT_EQ(drv::param_image, sim->image());  // shown as the controller holds it
  for (const std::uint16_t i : check.still_differ) EXPECT_EQ(word(check.meant, i), word(meant, i)) << i;
  EXPECT_EQ(word(check.meant, zeroed) ^ word(drv::param_image, zeroed), zeroed_was);
  EXPECT_EQ(word(check.meant, changed) ^ word(drv::param_image, changed), changed_bits);
  drv::forget_unconfirmed_writes();
}

// A change cut by a lost line is offered on the next connect only to the
// controller it was meant for: one that differs in any part of its identity
// (either byte of either serial word, its hardware or software) gets none,
// and the change is forgotten.
TEST_F(ParamSim, ACutChangeIsOfferedOnlyToTheControllerItWasMeantFor) {
  struct case_t {
    const char* name;
    int flipped;  // image byte changed in the next controller; -1 none
    std::uint8_t hw, sw;
    bool same;
  };
  const case_t cases[] = {
      {"the same controller", -1, 0x27, 4, true}, {"serial word 1, low byte", 0x86, 0x27, 4, false},
      {"serial word 1, high byte", 0x87, 0x27, 4, false}, {"serial word 2, low byte", 0x88, 0x27, 4, false},
      {"serial word 2, high byte", 0x89, 0x27, 4, false}, {"hardware", -1, 0x28, 4, false},
      {"software", -1, 0x27, 3, false},
  };
  constexpr std::uint16_t word = 0x123;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    drv::forget_unconfirmed_writes();
    ASSERT_TRUE(start_sim(0));
    sim->set_image(pattern());
    drv::set_online(true);
    drv::param_image = sim->image();
    sim->set_write_loss(1);
    drv::put_le_word(&drv::param_image[2 * word], drv::le_word(&drv::param_image[2 * word]) ^ 0x5A5A);
    drv::write_param_word(word);
    ASSERT_TRUE(drv::writes_unconfirmed());
    drv::disconnect();

    ecu_sim::options o;
    o.hw_code = c.hw;
    o.sw_version = c.sw;
    launch_sim(o, false);
    ecu_sim::param_image next = pattern();
    if (c.flipped >= 0) next[static_cast<unsigned>(c.flipped)] ^= 0x01;
    sim->set_image(next);
    ASSERT_TRUE(drv::connect(sim_com, 0));
    drv::set_online(true);
    drv::param_image = sim->image();
    const drv::unfinished_change_t change = drv::unfinished_change_after_connect();
    EXPECT_EQ(change.words, c.same ? std::vector<std::uint16_t>{word} : std::vector<std::uint16_t>{});
    EXPECT_EQ(drv::writes_unconfirmed(), c.same);
    drv::disconnect();
  }
  drv::forget_unconfirmed_writes();
}

TEST_F(ParamSim, BulkWriteWhileOfflineSendsNothing) {
  ASSERT_TRUE(start_sim(0));
  drv::param_image = pattern();
  drv::staging_image.fill(0x42);
  take_frames();
  drv::write_all_params(0);
  EXPECT_TRUE(take_frames().empty());
  EXPECT_EQ(drv::le_word(&drv::param_image[0]), drv::bulk_write_marker);
  EXPECT_EQ(drv::param_image[0x100], 0x42);
}

// The pause after a setter's frame. Sleeps never end early, so every call
// lasts at least its frame's 2 + 4 ms and its own pause. The frame comes
// first: the probe
// sent right after it arrives only once the pause is over.
TEST_F(ParamSim, SettersPauseAfterTheirFrame) {
  ASSERT_TRUE(start_sim(0));
  const struct {
    const char* name;
    std::function<void(int)> call;  // k picks a value different from the last
    unsigned pause_ms;
  } cases[] = {
      {"min inj", [](int k) { drv::set_min_inj(1.0 + k); }, 5},
      {"fuel type", [](int k) { drv::set_fuel_type(k % 2 == 0); }, 0},
      {"inj offset", [](int k) { drv::set_inj_offset(2, 0.5 + k); }, 0},
      {"max inj time", [](int k) { drv::set_max_inj_time(20 + k); }, 0},
      {"emu switch off", [](int k) { drv::set_emu_switch_off(30 + k); }, 5},
      {"inj time axis", [](int k) { drv::set_inj_time_axis(3, 4.0 + k); }, 0},
      {"rpm axis", [](int k) { drv::set_rpm_axis(3, 2500 + 500 * k); }, 5},
      {"map correction", [](int k) { drv::set_map_correction(3, 10 + k); }, 5},
      {"vector value", [](int k) { drv::set_gas_pres_vec(3, 1, 1.0 + 0.5 * k); }, 10},
      {"vector axis", [](int k) { drv::set_difp_vec_axis(3, 1.5 + k); }, 10},
      {"difp offset", [](int k) { drv::set_difp_offset(3, 1.0 + 0.5 * k); }, 20},
      {"enrichment curve", [](int k) { drv::set_difp_enrich(3, 10 + k); }, 20},
      {"enrichment switch", [](int k) { drv::set_difp_enrich_on(k % 2 == 0); }, 0},
      {"temperature switch", [](int k) { drv::set_gas_temp_correction_on(k % 2 == 0); }, 5},
  };
  take_frames();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double least = 6 + c.pause_ms;
    double longest_gap = 0;
    for (int k = 0; k < 5; ++k) {
      const double ms = elapsed_ms([&] { c.call(k); });
      EXPECT_GE(ms, least - 0.5);
      drv::send_frame(0x00, 0, 0, 0, 0, 0);
      const auto frames = take_frames();
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_NE(frames[0].bytes[0], 0x00);
      longest_gap = std::max(longest_gap, gap_ms(frames[0], frames[1]));
    }
    EXPECT_GE(longest_gap, 4 + c.pause_ms - 1.0);
  }
}

// A controller at rpm type 3 counts 30 / (rpm * 4.34 us) per period: the
// rpm values reach it in its own type's counts and read back unchanged.
TEST_F(ParamSim, RpmValuesAtRpmTypeThreeReachTheControllerInItsCounts) {
  ASSERT_TRUE(start_sim(0));
  ecu_sim::param_image image{};
  image[0x7C] = 0;
  image[0x7D] = 3;
  sim->set_image(image);
  for (unsigned page = 0; page < 6; ++page) ASSERT_TRUE(drv::read_param_page(page));
  ASSERT_EQ(drv::get_rpm_type(), 3);
  take_frames();
  drv::set_switch_rpm(2000);
  drv::set_max_rpm(5000);
  drv::set_min_rpm(800);
  drv::set_mazda_min_rpm(1000);
  take_frames();
  const struct {
    unsigned offset;
    std::uint16_t count;
    std::uint32_t (*get)();
    std::uint32_t rpm;
  } cases[] = {{0x16A, 3456, drv::get_switch_rpm, 2000},
               {0x16C, 1382, drv::get_max_rpm, 5000},
               {0x16E, 8640, drv::get_min_rpm, 800},
               {0x196, 6912, drv::get_mazda_min_rpm, 1000}};
  for (const auto& c : cases) {
    EXPECT_EQ(drv::le_word(&sim->image()[c.offset]), c.count) << std::hex << c.offset;
    EXPECT_EQ(c.get(), c.rpm) << std::hex << c.offset;
  }
}

TEST_F(ParamSim, DefaultsAfterAVariantOneConnection) {
  ASSERT_TRUE(start_sim(1));
  drv::disconnect();
  drv::load_defaults(1);
  const std::string path =
      ::testing::TempDir() + "talvor_defaults_" + std::to_string(::getpid()) + "_variant1.vtecu";
  ASSERT_TRUE(drv::save_param_file(path).ok());
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  std::remove(path.c_str());

  default_set::image_t image = default_set::expected(default_set::variant_1);
  image[0x8B] = 1;
  ASSERT_EQ(file.size(), 780u);
  EXPECT_EQ(bytes_t(file.begin(), file.begin() + 12),
            (bytes_t{1, 0, 0, 0, 0x27, 0, 0, 0, 4, 0, 0, 0}));
  for (std::size_t i = 0; i < image.size(); ++i) {
    EXPECT_EQ(int{file[12 + i]}, int{image[i]}) << "image byte 0x" << std::hex << i;
  }
}

}  // namespace
