// Looking at a controller never reprograms it: whatever its image holds
// (values beyond every control's range included), connecting and showing
// every page and sheet sends nothing but the identify, the page reads, the
// error-memory read and the live requests, and leaves the image as it was.
#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>

#include "link/blocks.h"
#include "link/param_image.h"
#include "link/protocol.h"
#include "tests/app/main_window_fixture.h"

namespace main_window_test {
namespace {

struct image_case_t {
  const char* name;
  ecu_sim::param_image (*make)();
};

// Cases print as their name, not as a dump of their bytes.
void PrintTo(const image_case_t& c, std::ostream* os) { *os << c.name; }

ecu_sim::param_image filled(std::uint8_t b) {
  ecu_sim::param_image im;
  im.fill(b);
  return im;
}

const image_case_t image_cases[] = {
    {"all 00", [] { return filled(0x00); }},
    {"all FF", [] { return filled(0xFF); }},
    {"random", [] {
       ecu_sim::param_image im;
       std::mt19937 gen(20261213);
       for (std::uint8_t& b : im) b = static_cast<std::uint8_t>(gen());
       return im;
     }},
    {"defaults", [] {
       drv::load_defaults(0);
       ecu_sim::param_image im;
       std::copy(drv::staging_image.begin(), drv::staging_image.end(), im.begin());
       return im;
     }},
};

struct ViewWritesNothing : MainWindow, ::testing::WithParamInterface<image_case_t> {};

// Every page by its key, and on each page every sheet of its tab widgets.
void show_every_page_and_sheet(ViewWritesNothing& t, TMainForm& w) {
  w.MenuViewAll->trigger();  // every page and group shown
  for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F2}) {
    t.press(key);
    QWidget* page = nullptr;
    for (QWidget* p : w.page_panels)
      if (p && p->objectName() == w.current_tab()) page = p;
    ASSERT_NE(page, nullptr) << key;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        wait_poll_ticks(w, 1);
      }
      tabs->setCurrentIndex(0);
    }
    wait_poll_ticks(w, 2);
  }
}

TEST_P(ViewWritesNothing, ConnectingAndShowingEveryPageSendsOnlyReads) {
  const image_case_t& c = GetParam();
  start_sim();
  const ecu_sim::param_image image = c.make();
  sim->set_image(image);
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  show_every_page_and_sheet(*this, w);
  // Once more: a second look at pages already filled sends nothing either.
  show_every_page_and_sheet(*this, w);
  int writes = 0;
  for (const frame_t& f : sim->frames())
    if (!only_reads(f)) {
      ++writes;
      ADD_FAILURE() << c.name << ": frame " << std::hex << int(f.bytes[0]) << ' ' << int(f.bytes[1]) << ' '
                    << int(f.bytes[2]) << ' ' << int(f.bytes[3]);
    }
  std::printf("[ image %s: %d frames that are no read ]\n", c.name, writes);
  EXPECT_EQ(sim->image(), image);
}

INSTANTIATE_TEST_SUITE_P(Images, ViewWritesNothing, ::testing::ValuesIn(image_cases));

}  // namespace
}  // namespace main_window_test
