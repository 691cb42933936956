// The main window's layout: the frame and the parameters page follow their
// tables, a relayout that moves nothing repaints nothing, and the pictures
// stretch during a drag and are scaled exactly when it stops.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabWidget>

#include <map>

#include "layout/main_frame.h"
#include "layout/params_tab_layout.h"
#include "platform/dirs.h"
#include "platform/ini_file.h"
#include "link/curve_maps.h"
#include "params/params_page.h"
#include "tests/app/main_window_fixture.h"
#include "tests/widgets/cell_mark_check.h"
#include "tests/widgets/paint_counter.h"
#include "tests/widgets/screen_compare.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/pictures.h"

using namespace main_window_test;

namespace {

// The frame panels follow the layout engine: the design client size gives the
// design bounds, the screens move the left bar and the pages, and a resize is
// laid out again three poll ticks later.
TEST_F(MainWindow, TheFrameFollowsTheLayoutOnBothScreens) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  (void)QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(805, 695); }, 30000);
  ASSERT_EQ(w.PanelAll->size(), QSize(805, 695));
  EXPECT_EQ(w.PanelDown->geometry(), QRect(0, 580, 805, 115));
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(-74, 0, 74, 579));  // welcome: off the left edge
  EXPECT_EQ(w.PanelAllTabs->geometry(), QRect(0, 0, 805, 579));

  w.CheckBoxShowWelcomeScr->click();  // the normal screen
  (void)QTest::qWaitFor([&] { return w.PanelLeft->geometry() == QRect(0, 0, 74, 579); }, 30000);
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(0, 0, 74, 579));
  EXPECT_EQ(w.PanelAllTabs->geometry(), QRect(75, 0, 730, 579));
  EXPECT_EQ(w.TabReadings->geometry(), QRect(0, 0, 730, 579));

  w.resize(QSize(1610, 1390) + extra);
  // Past the deferred relayout.
  (void)QTest::qWaitFor([&] { return w.PanelLeft->geometry() == QRect(0, 0, 148, 1158); }, 30000);
  EXPECT_EQ(w.PanelDown->geometry(), QRect(0, 1160, 1610, 230));
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(0, 0, 148, 1158));
}

TEST_F(MainWindow, TheParametersPageFollowsItsLayoutTable) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();  // the normal screen: the page is 730 x 579
  press(Qt::Key_F3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabParameters->size() == QSize(730, 579); }, 30000));
  auto* tabs = w.TabParameters->findChild<QTabWidget*>("PageParametry");
  ASSERT_NE(tabs, nullptr);
  // At the design size every control stands where its row puts it; a combo
  // box keeps its own height, centred in its row.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->geometry() == QRect(0, 8, 730, 571); }, 30000));
  // The controls of a sheet are laid out as it is shown: each sheet in turn.
  for (int i = 0; i < tabs->count(); ++i) {
    show_sheet(tabs, i);
    for (const params_layout_row_t& r : params_layout_rows()) {
      auto* c = w.TabParameters->findChild<QWidget*>(r.control);
      ASSERT_NE(c, nullptr) << r.control;
      EXPECT_TRUE(params_control_is(c, r.kind)) << r.control;
      if (!on_sheet_in_front(tabs, c)) continue;
      const QRect g = c->geometry();
      EXPECT_EQ(std::pair(g.x(), g.width()), std::pair(r.h[0], r.h[1])) << r.control;
      if (r.kind != param_ctl_t::combo) {
        EXPECT_EQ(std::pair(g.y(), g.height()), std::pair(r.v[0], r.v[1])) << r.control;
      }
      if (r.font != 0) {
        EXPECT_EQ(font_height(c), r.font) << r.control;
      }
    }
    if (auto* grid = w.TabParameters->findChild<QWidget*>("StringGridMapTempGaz"); on_sheet_in_front(tabs, grid) && grid->isVisible()) {
      EXPECT_EQ(grid_outline_width(grid), 4);
    }
    EXPECT_TRUE(w.TabParameters->grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/parameters_page_" +
                                             tabs->widget(i)->objectName() + ".png"));
  }
}

// The temperature grids' live frame leaves every digit of its cell whole at
// the cell sizes of both window sizes.
TEST_F(MainWindow, TheTemperatureGridsLiveFrameLeavesTheDigitsWhole) {
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F3);
  w.build_page(w.TabParameters);
  params_page_t& p = *w.priv->tab_parameters.page;
  TStringGrid* grid = p.StringGridMapTempGaz;
  auto* tabs = w.TabParameters->findChild<QTabWidget*>("PageParametry");
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->isAncestorOf(grid)) tabs->setCurrentIndex(i);
  drv::set_gas_temp_correction_on(true);
  const std::int32_t values[] = {-25, 30};
  for (unsigned i = 1; i <= 6; ++i) drv::set_gas_temp_correction(i, values[i % 2]);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  const QSize extra = w.size() - w.PanelAll->size();
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible() && grid_outline_width(grid) > 0; }, 20000));
    grid->setSelection({5, 0, 5, 0});  // nothing selected in the corrections row
    for (const int live : {2, 3}) {
      p.gas_live_cell = live;
      grid->invalidate();
      const QImage shown = grid->viewport()->grab().toImage();
      const tcolor cell = drv::cell_color(values[live % 2]);
      EXPECT_EQ(grid->cells(live - 1, 1).trimmed().toInt(), values[live % 2]);
      EXPECT_TRUE(cell_mark_test::digits_whole(grid, live - 1, 1, shown, cell, live_mark_color(cell)));
      const TRect r = grid->cellRect(live - 1, 1);
      EXPECT_EQ(shown.pixelColor(r.left, r.top), to_qcolor(live_mark_color(cell)));  // still plain to see
    }
  }
}

TEST_F(MainWindow, ARelayoutThatMovesNothingRepaintsNothingAndPicturesKeepTheirScaling) {
  TMainForm& w = open_window();
  paint_counter_t counter;
  // The status lamp flashes while unconnected and so repaints on its own;
  // held still, it shows what a relayout alone repaints.
  auto* lamp = w.findChild<TAbLED*>("AbLEDStatus");
  ASSERT_NE(lamp, nullptr);
  lamp->setFlashing(false);
  qApp->installEventFilter(&counter);
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(1000, 768) + extra);
  auto shown_pictures = [&] {
    std::vector<widgets::picture_control_t*> out;
    for (auto* p : w.Image32Welcome)
      if (p->isVisible()) out.push_back(p);
    return out;
  };
  // The exact scalings of the new size follow a moment after the resize.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* p : shown_pictures())
      if (!p->holds_exact_picture() || p->exact_picture_pending() || p->scalings() == 0) return false;
    if (ab_layer_t::redraws_pending() != 0) return false;
    return w.PanelAll->size() == QSize(1000, 768);
  }, 30000));
  // The paint a sharp redraw asks for may stretch a layer once more (its last
  // sharp picture being recent): settled only with none pending.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(counter) && ab_layer_t::redraws_pending() == 0; }, 30000));
  std::vector<std::uint64_t> scalings;
  for (auto* p : shown_pictures()) scalings.push_back(p->scalings());

  // The timer's relayout after the resize: nothing moves, nothing is drawn.
  counter.paints = 0;
  w.priv->main_form.layout.compute();
  w.FormResize();
  ASSERT_TRUE(settled(counter));
  EXPECT_EQ(counter.paints, 0);

  // One pixel wider: the pictures move at most, none is scaled again.
  w.resize(QSize(1001, 768) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->width() == 1001; }, 60000));
  ASSERT_TRUE(settled(counter));
  const auto pictures = shown_pictures();
  ASSERT_FALSE(pictures.empty());
  for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i]->scalings(), scalings[i]) << i;
  qApp->removeEventFilter(&counter);
}

// Whether each picture held a scaling made ahead when it was shown, before
// any paint (the first show scales those it will paint on other threads),
// against whether the shown window has it in sight.
struct pictures_at_show_t : QObject {
  std::map<const QObject*, bool> scaled_when_shown;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && !scaled_when_shown.count(o))
      scaled_when_shown[o] = static_cast<widgets::picture_control_t*>(o)->holds_exact_picture();
    return false;
  }
};

void expect_the_pictures_in_sight_scaled_before_shown(MainWindow& fixture, bool welcome) {
  platform::app_dirs.init();
  platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  ini.write_bool("Simple.Settings", "Show Welcome Tab", welcome);
  pictures_at_show_t seen;
  std::vector<widgets::picture_control_t*> pictures;
  TMainForm& w = fixture.open_window([&](TMainForm& f) {
    for (const auto* row : {&f.Image32, &f.Image32Welcome})
      for (widgets::picture_control_t* p : *row) {
        pictures.push_back(p);
        p->installEventFilter(&seen);
      }
  });
  EXPECT_EQ(w.current_tab(), welcome ? "TabWelcome" : "TabReadings");
  int in_sight = 0;
  for (widgets::picture_control_t* p : pictures) {
    SCOPED_TRACE(p->objectName().toStdString());
    const bool shown = p->isVisible() && !p->visibleRegion().isEmpty();
    in_sight += shown;
    if (shown) {
      ASSERT_TRUE(seen.scaled_when_shown.count(p));
      EXPECT_TRUE(seen.scaled_when_shown[p]);
    } else {
      EXPECT_FALSE(seen.scaled_when_shown.count(p) && seen.scaled_when_shown[p]);
    }
  }
  EXPECT_EQ(in_sight, 6);
}

TEST_F(MainWindow, TheFirstShowScalesTheWelcomePicturesBeforeShowingThemAndNotTheBarItHides) {
  expect_the_pictures_in_sight_scaled_before_shown(*this, true);
}

TEST_F(MainWindow, TheFirstShowScalesTheBarPicturesBeforeShowingThemWhenItOpensOnAPage) {
  expect_the_pictures_in_sight_scaled_before_shown(*this, false);
}

// Where every shown widget of the page in front stands, with its font's
// pixel size and, for a bar, the font of its value, by name and place among
// the page's widgets (the same in two windows built alike).
struct placed_t {
  QRect bounds;
  int font_px = 0;
  QString bar_font;
};
using placement_t = std::map<QString, placed_t>;
placement_t shown_placement(TMainForm& w) {
  placement_t out;
  QWidget* page = w.findChild<QWidget*>(w.current_tab());
  if (!page) return out;
  int k = 0;
  for (QWidget* c : page->findChildren<QWidget*>()) {
    ++k;
    if (!c->isVisible()) continue;
    const auto* bar = qobject_cast<const ab_bar_base_t*>(c);
    out[QString("%1#%2").arg(c->objectName()).arg(k)] = {c->geometry(), QFontInfo(c->font()).pixelSize(),
                                                          bar ? bar->barFont().toString() : QString()};
  }
  return out;
}

// Resizes the window and lets the relayout a few polls later pass.
void resize_and_settle(TMainForm& w, QSize size) {
  w.resize(size);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
  wait_poll_ticks(w, main_frame::deferred_relayout_t::delay_polls + 2);
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
}

// The pages and sheets hidden while the window is dragged are left where
// they stood and laid out as they come into sight: each of them, and the page
// that was in front, then stands exactly as in a window opened at the new
// size that lays out every page at every size, in a Latin and a Cyrillic
// language.
TEST_F(MainWindow, EveryPageShownAfterADragBehindAnotherStandsAsInAWindowOpenedAtThatSize) {
  // A window as at a program start, showing every page, in the language.
  const auto open_in = [&](const char* language, bool lay_out_all) -> TMainForm& {
    destroy_windows();
    localization.current_language().clear();
    TMainForm& w = open_window();
    if (lay_out_all) w.priv->main_form.layout.relayout = nullptr;
    item("MenuViewAll")->trigger();
    item(language)->trigger();
    return w;
  };
  struct drag_t {
    const char* language;
    QSize from, to;
  };
  for (const drag_t& d : {drag_t{"MenuEnglish", {900, 700}, {1000, 768}}, drag_t{"MenuEnglish", {1000, 768}, {805, 695}},
                          drag_t{"MenuRussian", {805, 695}, {1000, 768}}}) {
    const char* language = d.language;
    const QSize from = d.from, to = d.to;
    SCOPED_TRACE(std::string(language) + " to " + std::to_string(to.width()));
    std::map<std::string, placement_t> opened;
    {
      TMainForm& w = open_in(language, true);
      resize_and_settle(w, to);
      each_view(w, [&](const std::string& view) { opened[view] = shown_placement(w); });
    }
    ASSERT_GT(opened.size(), 10u);

    TMainForm& w = open_in(language, false);
    resize_and_settle(w, from);
    // Every page and sheet laid out at the first size, then a drag on the
    // readings page to the second.
    each_view(w, [](const std::string&) {});
    w.MenuReadings->trigger();
    auto& layout = w.priv->main_form.layout;
    for (int i = 1; i <= 10; ++i) {
      const QSize step = from + (to - from) * i / 10;
      w.resize(step);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == step; }, 60000));
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
    }
    EXPECT_TRUE(layout.stale(w.TabParameters));
    resize_and_settle(w, to);
    each_view(w, [&](const std::string& view) {
      const placement_t now = shown_placement(w);
      const placement_t& want = opened.at(view);
      EXPECT_EQ(now.size(), want.size()) << view;
      for (const auto& [name, at] : want) {
        const auto found = now.find(name);
        if (found == now.end()) {
          ADD_FAILURE() << view << " " << name.toStdString() << " not shown";
          continue;
        }
        EXPECT_EQ(found->second.bounds, at.bounds) << view << " " << name.toStdString();
        EXPECT_EQ(found->second.font_px, at.font_px) << view << " " << name.toStdString() << " font";
        EXPECT_EQ(found->second.bar_font, at.bar_font) << view << " " << name.toStdString() << " bar font";
      }
    });
  }
}

// The fonts the readings page's instruments draw their own texts in (a
// dial's unit and scale, a thermometer's scale and reading), by name.
std::map<std::string, std::string> instrument_fonts(TMainForm& w) {
  std::map<std::string, std::string> out;
  for (const auto* d : w.TabReadings->findChildren<ab_dial_base_t*>())
    out[d->objectName().toStdString()] =
        (d->unitFont().toString() + " | " + d->scaleFont().toString()).toStdString();
  return out;
}

// A size reached at once and the same size reached through others, the page
// built there in English before the language comes or after, give the
// readings page's instruments the same fonts, in English and in Thai (whose
// typeface takes another line height).
TEST_F(MainWindow, TheReadingsInstrumentsFontsFollowTheSizeAndLanguageNotTheWayThere) {
  struct way_t {
    const char* language;
    std::vector<QSize> through;  // built at the first, in English; the language comes there
    QSize to;
  };
  const way_t ways[] = {
      {"MenuEnglish", {{1000, 768}}, {1000, 768}},
      {"MenuEnglish", {{805, 695}, {1001, 769}}, {1000, 768}},
      {"MenuEnglish", {{1600, 1000}, {1000, 769}}, {1000, 768}},
      {"MenuThai", {{1000, 768}}, {1000, 768}},
      {"MenuThai", {{1000, 768}, {1001, 769}}, {1000, 768}},
      {"MenuThai", {{805, 695}, {1600, 1000}}, {805, 695}},
      {"MenuThai", {{1600, 1000}}, {1000, 768}},
  };
  for (const way_t& way : ways) {
    SCOPED_TRACE(std::string(way.language) + " to " + std::to_string(way.to.width()) + " through " +
                 std::to_string(way.through.size()));
    std::map<std::string, std::string> direct;
    {
      TMainForm& w = open_window();
      item(way.language)->trigger();
      resize_and_settle(w, way.to);
      w.MenuReadings->trigger();
      QApplication::processEvents();
      direct = instrument_fonts(w);
      destroy_windows();
      localization.current_language().clear();
    }
    ASSERT_EQ(direct.size(), 4u);
    TMainForm& w = open_window();
    resize_and_settle(w, way.through.front());
    w.MenuReadings->trigger();
    QApplication::processEvents();
    item(way.language)->trigger();
    for (std::size_t i = 1; i < way.through.size(); ++i) resize_and_settle(w, way.through[i]);
    resize_and_settle(w, way.to);
    EXPECT_EQ(instrument_fonts(w), direct);
    destroy_windows();
    localization.current_language().clear();
  }
}

// The bytes of an image, row by row, without the padding at line ends.
std::vector<std::uint8_t> pixel_bytes(const QImage& img) {
  std::vector<std::uint8_t> out;
  const auto line = static_cast<std::size_t>(img.width()) * 4;
  for (int y = 0; y < img.height(); ++y) out.insert(out.end(), img.constScanLine(y), img.constScanLine(y) + line);
  return out;
}

bool exact_scaling_is_bytewise_exact(const widgets::picture_control_t& p) {
  const QImage direct = widgets::lanczos_scaled(p.picture(), p.kept_picture().size());
  return pixel_bytes(p.kept_picture()) == pixel_bytes(direct);
}

TEST_F(MainWindow, DraggingTheWindowStretchesThePicturesAndScalesThemExactlyWhenItStops) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  // On the welcome page the left bar lies off the window's left edge: its
  // pictures are never painted there.
  auto shown_pictures = [&] {
    std::vector<widgets::picture_control_t*> out;
    for (auto* p : w.Image32Welcome)
      if (!p->visibleRegion().isEmpty()) out.push_back(p);
    for (auto* p : w.Image32)
      if (!p->visibleRegion().isEmpty()) out.push_back(p);
    return out;
  };
  // Each shown picture holds a scaling of its present size, made by the
  // Lanczos filter rather than stretched.
  auto all_exact = [&] {
    for (auto* p : shown_pictures())
      if (!p->holds_exact_picture() || p->exact_picture_pending()) return false;
    return true;
  };

  for (const bool welcome : {true, false}) {
    SCOPED_TRACE(welcome ? "welcome page" : "normal screen");
    if (w.CheckBoxShowWelcomeScr->isChecked() != welcome) w.CheckBoxShowWelcomeScr->click();
    w.resize(QSize(900, 760) + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(900, 760); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(all_exact, 20000));
    const auto pictures = shown_pictures();
    ASSERT_FALSE(pictures.empty());
    std::vector<std::uint64_t> scalings;
    std::vector<QSize> sizes;
    for (auto* p : pictures) {
      scalings.push_back(p->scalings());
      sizes.push_back(p->size());
      // However slow the machine, the burst below stays within the wait.
      p->set_exact_delay(3600 * 1000);
    }

    // A drag: every step laid out and painted, no picture filtered.
    for (int i = 1; i <= 15; ++i) {
      const QSize client(900 + 7 * i, 760 + 5 * i);
      w.resize(client + extra);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == client; }, 60000)) << i;
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_NE(pictures[i]->size(), sizes[i]) << i;
      EXPECT_EQ(pictures[i]->scalings(), scalings[i]) << i;
      EXPECT_TRUE(pictures[i]->exact_picture_pending()) << i;
    }

    // The drag stops: each picture gets the exact scaling of its final size.
    for (auto* p : pictures) p->set_exact_delay(widgets::picture_control_t::exact_delay_ms);
    ASSERT_TRUE(QTest::qWaitFor(all_exact, 20000));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_GT(pictures[i]->scalings(), scalings[i]) << i;
      EXPECT_TRUE(exact_scaling_is_bytewise_exact(*pictures[i])) << i;
    }
  }
}

}  // namespace

namespace {

// Where the window shows a colour button or a number spin box other than a
// whole repaint of the window draws it: "" when nowhere; `shown` counts
// those shown.
std::string memo_difference(QWidget& window, int& shown) {
  const QImage store = shown_by(window).convertToFormat(QImage::Format_RGB32);
  const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QList<QWidget*> controls;
  for (auto* b : window.findChildren<TAbColBitBtn*>()) controls.push_back(b);
  for (auto* s : window.findChildren<TAbNumSpin*>()) controls.push_back(s);
  for (const QWidget* b : controls) {
    if (b->visibleRegion().isEmpty()) continue;
    ++shown;
    const QRect at(b->mapTo(&window, QPoint()), b->size());
    for (int y = at.top(); y <= at.bottom(); ++y)
      for (int x = at.left(); x <= at.right(); ++x)
        if (store.pixel(x, y) != whole.pixel(x, y))
          return b->objectName().toStdString() + " at " + std::to_string(x - at.left()) + "," +
                 std::to_string(y - at.top());
  }
  return {};
}

// A drag over each sheet of the diagnostic page, whose buttons and spin
// boxes stand on panels whose gradients stretch with the window and put
// their last paints back where they can: after each step the window shows
// them as a whole repaint draws them.
TEST_F(MainWindow, ADragOverTheDiagnosticSheetsShowsItsButtonsAndSpinBoxesAsAWholeRepaintDraws) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.MenuDiagnostic->trigger();
  QApplication::processEvents();
  QWidget* panel = w.findChild<QWidget*>(w.current_tab());
  ASSERT_NE(panel, nullptr);
  auto* sheets = panel->findChild<QTabWidget*>();
  ASSERT_NE(sheets, nullptr);
  for (auto* p : w.findChildren<widgets::picture_control_t*>()) p->set_exact_delay(3600 * 1000);
  QSize client(900, 700);
  for (int sheet = 0; sheet < sheets->count(); ++sheet) {
    if (!sheets->isTabVisible(sheet)) continue;
    sheets->setCurrentIndex(sheet);
    QApplication::processEvents();
    for (int i = 1; i <= 6; ++i) {
      client += QSize(5, 3 + i % 2);
      w.resize(client + extra);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == client; }, 60000)) << i;
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
      int shown = 0;
      EXPECT_EQ(memo_difference(w, shown), "") << "sheet " << sheet << " step " << i;
      EXPECT_GT(shown, 0) << "sheet " << sheet;
    }
  }
  for (auto* p : w.findChildren<widgets::picture_control_t*>())
    p->set_exact_delay(widgets::picture_control_t::exact_delay_ms);
}

}  // namespace
