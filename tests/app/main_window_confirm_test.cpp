// Every write is read back once the writes pause: what the controller lost is
// sent once more, what it still does not hold is said by name and shown as
// it holds it, and a read-back it does not answer is said and tried again.
#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "app/place_names.h"
#include "link/blocks.h"
#include "link/curve_maps.h"
#include "link/image_places.h"
#include "link/params.h"
#include "link/senders.h"
#include "link/write_confirm.h"
#include "params/params_load_rules.h"
#include "params/params_page.h"
#include "tests/app/main_window_fixture.h"

namespace main_window_test {
namespace {

constexpr unsigned switch_temp_byte = 0x17;

struct WriteConfirm : MainWindow {
  TMainForm* w = nullptr;

  // The simulator with the switch-over temperature at 40, connected.
  void connect_controller() {
    start_sim();
    ecu_sim::param_image image = sim->image();
    image[switch_temp_byte] = 40;
    sim->set_image(image);
    w = &open_window();
    connect_with_f10();
    ASSERT_TRUE(drv::is_online());
    ASSERT_EQ(drv::get_switch_temp(), 40);
    boxes.shown.clear();
  }
  // One edit as a page's handler makes it.
  void edit(const std::function<void()>& setter) { w->guarded(setter); }
  void wait_confirmed() {
    EXPECT_TRUE(QTest::qWaitFor([] { return !drv::writes_unconfirmed(); }, 60000));
    wait_poll_ticks(*w, 2);
  }
  // The longest gap between two live requests in the frame log, in ms.
  double longest_poll_gap() const {
    const std::vector<frame_t> polls = frames_of(drv::req_readings);
    double longest = 0;
    for (std::size_t i = 1; i < polls.size(); ++i) longest = std::max(longest, gap_ms(polls[i - 1], polls[i]));
    return longest;
  }
  unsigned page_reads() const { return static_cast<unsigned>(frames_of(drv::req_param_page).size()); }
};

// With one write in ten lost, a hundred single edits over every page, in
// bursts with pauses between them, end with the controller holding what the
// program shows. Each lost edit is sent once more; a resend lost too is said.
TEST_F(WriteConfirm, WritesLostOnTheLineAreSentAgainUntilTheControllerHoldsThem) {
  connect_controller();
  sim->clear_frames();
  sim->set_write_loss(10);
  const unsigned edits = 100, burst = 10;
  for (unsigned k = 0; k < edits; ++k) {
    // Words spread over all six pages, never the identity nor the marker.
    unsigned word = 1 + (k * 37) % (drv::image_words - 1);
    if (word == 0x43 || word == 0x44) ++word;
    edit([word, k] {
      drv::put_le_word(&drv::param_image[2 * word], static_cast<std::uint16_t>(0x1234 + 7 * k));
      drv::write_param_word(static_cast<std::uint16_t>(word));
    });
    if (k % burst == burst - 1) wait_confirmed();
  }
  const unsigned lost = sim->stats().lost_writes;
  sim->set_write_loss(0);
  EXPECT_EQ(drv::param_image, sim->image());
  EXPECT_TRUE(drv::is_online());
  // Every write sent is in the log or was lost; resends are what was sent
  // beyond the edits, and the lost ones among them are said.
  unsigned writes = 0;
  for (const frame_t& f : sim->frames()) writes += (f.bytes[0] & 0xF0) == 0xD0;
  const unsigned resends = writes + lost - edits;
  const unsigned edits_lost = resends, resends_lost = lost - edits_lost;
  EXPECT_GE(edits_lost, edits / 10 - 1);
  EXPECT_LE(boxes.shown.size(), resends_lost);
  EXPECT_EQ(boxes.shown.empty(), resends_lost == 0);
  for (const shown_box_t& b : boxes.shown) EXPECT_EQ(b.caption, "Parameters not confirmed");
  std::printf("100 edits, 1 write in 10 lost: %u lost, %u resent (%u of them lost), %u page reads, "
              "longest live gap %.0f ms\n",
              lost, resends, resends_lost, page_reads(), longest_poll_gap());
}

// Every write lost: the first edit is said by name once its read-back is
// done, and the page shows what the controller holds.
TEST_F(WriteConfirm, AnEditTheControllerNeverTakesIsSaidByNameAndShownAsItHoldsIt) {
  connect_controller();
  sim->clear_frames();
  sim->set_write_loss(1);
  edit([] { drv::set_switch_temp(37); });
  EXPECT_EQ(drv::get_switch_temp(), 37);  // as sent, until read back
  ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown.empty(); }, 60000));
  sim->set_write_loss(0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Parameters not confirmed");
  EXPECT_NE(boxes.shown[0].text.find("switch to gas > temp"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(drv::get_switch_temp(), 40);
  EXPECT_EQ(drv::param_image, sim->image());
  wait_poll_ticks(*w, 2);
  EXPECT_EQ(w->priv->tab_parameters.page->ComboBoxTempSw->currentIndex(), params_load::temp_sw_item(40));
  // The page of the word read, the word sent once more (lost), read again.
  EXPECT_EQ(sim->stats().lost_writes, 2u);
  EXPECT_EQ(page_reads(), 2u);
  std::printf("every write lost: longest live gap %.0f ms\n", longest_poll_gap());
  EXPECT_TRUE(drv::is_online());
}

// A change the controller never takes is named as the fitter finds it, by
// page, group and caption, and nothing else is: not the word cylinder time
// writes besides its own, nor a switch outside the parameter table unnamed.
TEST_F(WriteConfirm, AChangeNotTakenIsNamedOnlyByTheControlChanged) {
  struct case_t {
    const char* what;
    std::function<void()> change;
    const char* line;
  };
  const case_t cases[] = {
      {"a dP curve's switch", [] { drv::set_difp_enrich_on(!drv::get_difp_enrich_on()); },
       "\n- advanced > Enrichment from differential press. > off/on"},
      {"cylinder time", [] { drv::set_cylinder_time(drv::get_cylinder_time() + 0.5); },
       "\n- parameters > switch to gas > cylinder time"},
  };
  connect_controller();
  for (const case_t& c : cases) {
    boxes.shown.clear();
    sim->set_write_loss(1);
    edit(c.change);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown.empty(); }, 60000)) << c.what;
    sim->set_write_loss(0);
    ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
    const std::string& text = boxes.shown[0].text;
    const std::string line = c.line;
    EXPECT_EQ(text.substr(text.find("\n- ")), line) << c.what << ": " << text;
    EXPECT_EQ(drv::param_image, sim->image()) << c.what;
  }
}

// Every place a write can reach has its line of page, group and caption.
TEST(PlaceNames, EveryPlaceIsFoundOnAPage) {
  std::vector<std::string_view> places = drv::all_places();
  places.push_back(drv::unshown_place);
  for (const std::string_view p : places) {
    EXPECT_TRUE(place_has_line(p)) << p;
    EXPECT_EQ(place_line_of(p).find('_'), std::string::npos) << p;
  }
}

// A read-back the controller does not answer while the port stays open: said
// once, the connection kept, the edit shown as sent and not as confirmed, and
// read back again later until the controller holds it.
TEST_F(WriteConfirm, AReadBackCutShortWithThePortOpenIsSaidAndTriedAgain) {
  connect_controller();
  sim->clear_frames();
  sim->set_write_loss(1, 1);
  edit([] { drv::set_switch_temp(37); });
  // Silent until the read-back has been said to fail: the live answers too.
  sim->set_fault(ecu_sim::fault::silence);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown.empty(); }, 60000));
  sim->set_fault(ecu_sim::fault::none);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Parameters not confirmed");
  EXPECT_NE(boxes.shown[0].text.find("did not answer"), std::string::npos) << boxes.shown[0].text;
  EXPECT_TRUE(drv::is_online());
  EXPECT_TRUE(drv::writes_unconfirmed());
  EXPECT_EQ(sim->image()[switch_temp_byte], 40);
  wait_confirmed();
  EXPECT_EQ(sim->image()[switch_temp_byte], 37);
  EXPECT_EQ(drv::param_image, sim->image());
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(w->Timer1->isActive());
}

}  // namespace
}  // namespace main_window_test
