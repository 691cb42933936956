// A change of several frames cut by a pulled adapter: on the next connect to
// the same controller the fitter is told what did not arrive (and that the
// controller was left on petrol) and chooses to send it or to keep the
// controller's values; nothing goes out without that answer, and another
// controller gets no offer.
#include <gtest/gtest.h>

#include <QAction>

#include <fstream>
#include <functional>

#include "link/blocks.h"
#include "link/curve_maps.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/requests.h"
#include "link/write_confirm.h"
#include "tests/app/main_window_fixture.h"

namespace main_window_test {
namespace {

constexpr unsigned rpm_type_byte = 0x7D, map_first_byte = 0x127;
// The low byte of the first serial word and the high byte of the second.
constexpr int serial_1_low = 0x86, serial_2_high = 0x89;

struct cut_t {
  const char* name;
  unsigned writes_taken;   // the adapter goes after these
  const char* named;       // a name the box gives
  bool petrol;             // the box says the controller was left on petrol
};

struct CutChange : MainWindow, ::testing::WithParamInterface<std::tuple<cut_t, int>> {
  TMainForm* w = nullptr;
  drv::param_image_t meant{};

  void start_controller(const ecu_sim::param_image& image) {
    sim.reset();
    start_sim();
    sim->set_image(image);
  }
  ecu_sim::param_image fitted_image() {
    ecu_sim::param_image image = sim->image();
    image[rpm_type_byte] = 2;
    for (unsigned i = 0; i < 16; ++i) image[map_first_byte + i] = 100;
    return image;
  }
  // Makes the change named; `meant` is what the program meant the
  // controller to hold.
  void make_change(const std::string& name) {
    if (name == "rpm type") {
      w->guarded([] { drv::set_rpm_type(4); });
      meant = drv::param_image;
    } else if (name == "+5 on 16 map cells") {
      w->guarded([] {
        for (unsigned cell = 1; cell <= 16; ++cell) drv::add_map_correction(cell, 5);
      });
      meant = drv::param_image;
    } else {
      std::vector<std::uint8_t> bytes(drv::param_file_size);
      drv::put_le_dword(bytes.data(), 1);
      for (std::size_t i = 0; i < drv::param_image_size; ++i)
        bytes[drv::param_file_header_size + i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
      const fs::path file = home / "load.vtecu";
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      std::copy(bytes.begin() + drv::param_file_header_size, bytes.end(), meant.begin());
      // The controller's identity stays; the marker goes in word 0.
      std::copy(drv::param_image.begin() + 0x85, drv::param_image.begin() + 0x8A, meant.begin() + 0x85);
      drv::put_le_word(meant.data(), drv::bulk_write_marker);
      files.answer = file.string();
      w->MenuLoadParameters->trigger();
    }
  }
};

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutChange,
    ::testing::Combine(::testing::Values(cut_t{"rpm type", 8, "rpm", false},
                                         cut_t{"+5 on 16 map cells", 6, "mapping", false},
                                         cut_t{"file load", 20, "", true}),
                       ::testing::Values(platform::id_yes, platform::id_no)),
    [](const auto& info) {
      std::string n = std::string(std::get<0>(info.param).name) +
                      (std::get<1>(info.param) == platform::id_yes ? "_sent" : "_kept");
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_P(CutChange, IsSaidOnReconnectAndSentOnlyWhenTheFitterSaysSo) {
  const auto& [cut, answer] = GetParam();
  start_sim();
  start_controller(fitted_image());
  w = &open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
  sim->unplug_after_writes(cut.writes_taken);
  make_change(cut.name);
  ASSERT_TRUE(QTest::qWaitFor([] { return !drv::is_online(); }, 30000));
  ASSERT_TRUE(sim->unplugged());
  const ecu_sim::param_image taken = sim->image();
  ASSERT_NE(taken, meant);
  if (cut.petrol) {
    EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::petrol);
  }

  // Plugged in again: the same controller, holding what it took.
  start_controller(taken);
  boxes.shown.clear();
  boxes.answers = {answer};
  // The offer comes once the caption names the controller read, with the
  // live poll running.
  const std::string offline_caption = caption();
  std::string caption_at_offer;
  bool polled_at_offer = false;
  boxes.while_open = [&](const shown_box_t&) {
    caption_at_offer = caption();
    const std::uint32_t polls = w->priv->tick_status.poll_count;
    polled_at_offer = QTest::qWaitFor([&] { return w->priv->tick_status.poll_count >= polls + 2; }, 30000);
  };
  connect_with_f10();
  boxes.while_open = nullptr;
  ASSERT_TRUE(drv::is_online());
  EXPECT_NE(caption_at_offer, offline_caption);
  EXPECT_EQ(caption_at_offer, caption());
  EXPECT_TRUE(polled_at_offer);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Change not completed");
  EXPECT_EQ(boxes.shown[0].style, platform::mb_yesno | platform::mb_iconwarning);
  EXPECT_NE(boxes.shown[0].text.find(cut.named), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(boxes.shown[0].text.find("left on petrol") != std::string::npos, cut.petrol)
      << boxes.shown[0].text;

  if (answer == platform::id_yes) {
    EXPECT_TRUE(QTest::qWaitFor([] { return !drv::writes_unconfirmed(); }, 60000));
    wait_poll_ticks(*w, 2);
    EXPECT_EQ(sim->image(), meant);
    EXPECT_EQ(drv::param_image, meant);
    // Only what differed went out.
    unsigned writes = 0, differing = 0;
    for (const frame_t& f : sim->frames()) writes += (f.bytes[0] & 0xF0) == 0xD0;
    for (unsigned i = 0; i < drv::image_words; ++i)
      differing += drv::le_word(&taken[2 * i]) != drv::le_word(&meant[2 * i]);
    EXPECT_EQ(writes, differing);
    EXPECT_EQ(sim->stats().to_auto, cut.petrol ? 1u : 0u);
    // A bulk write ends with its store command, here too.
    EXPECT_EQ(sim->stats().stores, cut.petrol ? 1u : 0u);
  } else {
    wait_poll_ticks(*w, 30);
    EXPECT_EQ(sim->stats().word_writes + sim->stats().byte_writes, 0u);
    EXPECT_EQ(sim->stats().to_auto, 0u);
    EXPECT_EQ(sim->image(), taken);
    EXPECT_EQ(drv::param_image, taken);
    EXPECT_FALSE(drv::writes_unconfirmed());
  }
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// Another controller after the cut, alike in all but one part of its
// identity: no offer, nothing sent, and nothing of the cut change is kept
// for later.
struct other_controller_t {
  const char* name;
  int flipped;  // image byte changed; -1 none
  std::uint8_t sw_version;
};

struct OtherController : MainWindow, ::testing::WithParamInterface<other_controller_t> {};

INSTANTIATE_TEST_SUITE_P(Cuts, OtherController,
                         ::testing::Values(other_controller_t{"serial_word_1", serial_1_low, 4},
                                           other_controller_t{"serial_word_2", serial_2_high, 4},
                                           other_controller_t{"software", -1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OtherController, GetsNoOfferOfACutChange) {
  const other_controller_t& c = GetParam();
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  sim->unplug_after_writes(6);
  w.guarded([] {
    for (unsigned cell = 1; cell <= 16; ++cell) drv::add_map_correction(cell, 5);
  });
  ASSERT_TRUE(QTest::qWaitFor([] { return !drv::is_online(); }, 30000));
  ecu_sim::param_image other = sim->image();
  if (c.flipped >= 0) other[static_cast<unsigned>(c.flipped)] ^= 0x01;
  sim.reset();
  start_sim(c.sw_version);
  sim->set_image(other);
  boxes.shown.clear();
  boxes.answers = {platform::id_yes};
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  wait_poll_ticks(w, 30);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(sim->stats().word_writes + sim->stats().byte_writes, 0u);
  EXPECT_EQ(sim->image(), other);
  EXPECT_FALSE(drv::writes_unconfirmed());
}

}  // namespace
}  // namespace main_window_test
