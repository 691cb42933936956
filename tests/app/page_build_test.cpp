// The pages built when first wanted: none at start; each shows,
// once built, what it would show had it been built with the window and
// taken every broadcast since; a data source finds every page built.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/language_fonts.h"
#include "link/blocks.h"
#include "link/param_image.h"
#include "link/params.h"
#include "platform/dirs.h"
#include "platform/ini_file.h"
#include "platform/settings.h"
#include "readings/modify_value_form.h"
#include "tests/app/main_window_fixture.h"
#include "tools/ecu_sim/live_block.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

using PageBuild = MainWindow;

// Everything a named control under `panel` shows: its texts (a grid's
// cells, a box's items), an instrument's value and a lamp's light, its font, whether it shows and takes input, and
// where it stands.
std::map<std::string, std::string> shown_state(QWidget* panel) {
  std::map<std::string, std::string> out;
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    // Qt's own parts of a tab bar (its scroll arrows) are placed by Qt; a
    // logger panel's background takes its panel's size when the panel is
    // first shown.
    if (name.isEmpty() || name.startsWith("qt_") || qobject_cast<QTabBar*>(w->parentWidget()) ||
        (qobject_cast<TAbGradient*>(w) && !w->isVisibleTo(panel)))
      continue;
    QString s = QString("%1 %2 %3/%4/%5 %6%7 %8,%9 %10x%11")
                    .arg(w->metaObject()->className())
                    .arg(name)
                    .arg(w->font().family())
                    .arg(w->font().pixelSize())
                    .arg(w->font().pointSizeF())
                    .arg(w->isVisibleTo(panel) ? "shown" : "hidden")
                    .arg(w->isEnabled() ? "" : " disabled")
                    .arg(w->x())
                    .arg(w->y())
                    .arg(w->width())
                    .arg(w->height());
    if (const auto* l = qobject_cast<const QLabel*>(w)) s += " [" + l->text() + "]";
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
      s += QString(" [%1]%2").arg(b->text(), b->isChecked() ? " checked" : "");
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) s += " [" + e->text() + "]";
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) s += " [" + g->title() + "]";
    if (const auto* sp = qobject_cast<const QAbstractSpinBox*>(w)) s += " [" + sp->text() + "]";
    if (const auto* t = qobject_cast<const QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) s += " [" + t->tabText(i) + "]";
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
      s += QString(" @%1").arg(c->currentIndex());
      for (int i = 0; i < c->count(); ++i) s += " [" + c->itemText(i) + "]";
    }
    if (const auto* i = qobject_cast<const ab_ranged_base_t*>(w)) s += QString(" =%1").arg(i->value());
    if (const auto* l = qobject_cast<const TAbLED*>(w)) s += l->isLit() ? " lit" : " dark";
    if (const auto* g = qobject_cast<const TStringGrid*>(w))
      for (std::int32_t r = 0; r < g->rowCount(); ++r)
        for (std::int32_t c = 0; c < g->colCount(); ++c) s += " [" + g->cells(c, r) + "]";
    out[name.toStdString()] = s.toStdString();
  }
  return out;
}

// As shown_state, with each control on a sheet read while its sheet is in
// front: a sheet out of sight is laid out as it comes into view.
std::map<std::string, std::string> shown_state_sheet_by_sheet(QWidget* panel) {
  std::map<std::string, std::string> out = shown_state(panel);
  for (QTabWidget* tabs : panel->findChildren<QTabWidget*>()) {
    if (!tabs->isVisibleTo(panel)) continue;
    const int was = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
      const QWidget* sheet = tabs->widget(i);
      for (const auto& [name, state] : shown_state(panel)) {
        const auto* c = panel->findChild<QWidget*>(QString::fromStdString(name));
        if (c && sheet->isAncestorOf(c)) out[name] = state;
      }
    }
    tabs->setCurrentIndex(was);
    QApplication::processEvents();
  }
  return out;
}

const char* const lazy_pages[] = {"TabReadings",   "TabParameters", "TabAdjustment",
                                  "TabDiagnostic", "TabAdaptation", "TabAdvanced"};

QWidget* panel_of(TMainForm& w, const char* name) {
  for (QWidget* p : w.page_panels)
    if (p->objectName() == name) return p;
  return nullptr;
}

// What reaches the pages before the fitter opens them, in one window; then
// every page is shown in turn and its controls read.
struct run_t {
  const char* language;  // menu item
  bool developer_view;
  bool offline_write;
};

// A grid that shows a scroll bar with nothing to scroll: its range fell to
// nothing while it blocked the signal on which Qt hides the bar.
bool empty_scroll_bar(QWidget* panel) {
  for (TStringGrid* g : panel->findChildren<TStringGrid*>())
    if (g->verticalScrollBar()->isVisibleTo(panel) && g->verticalScrollBar()->maximum() == 0) return true;
  return false;
}

struct page_seen_t {
  std::map<std::string, std::string> controls;
  QImage picture;
  bool empty_scroll_bar = false;
};

std::map<std::string, page_seen_t> pages_after(PageBuild& t, const run_t& run, bool built_first) {
  TMainForm& w = t.open_window();
  if (built_first) w.build_pages();
  w.findChild<QAction*>(run.language)->trigger();
  if (run.developer_view) w.MenuViewAll->trigger();
  if (run.offline_write) w.guarded([] { drv::set_switch_temp(37); });
  if (built_first) {
    // Pages built before a language change take the menu bar's new height,
    // the font sizes of the new typeface and their grids' scroll bars at the
    // window's next resize; a page built later has them at once.
    const QSize size = w.size();
    w.resize(size + QSize(1, 1));
    w.resize(size);
    QApplication::processEvents();
  }
  std::map<std::string, page_seen_t> out;
  for (const char* page : lazy_pages) {
    w.show_tab(page);
    QApplication::processEvents();
    QWidget* panel = panel_of(w, page);
    // Pictured as first shown, before its sheets are read.
    QImage picture = panel->grab().toImage();
    auto state = shown_state_sheet_by_sheet(panel);
    out[page] = {std::move(state), std::move(picture), empty_scroll_bar(panel)};
  }
  destroy_windows();
  localization.current_language().clear();
  return out;
}

TEST_F(PageBuild, NoPageIsBuiltAtStart) {
  TMainForm& w = open_window();
  for (const char* page : lazy_pages) EXPECT_TRUE(panel_of(w, page)->findChildren<QWidget*>().isEmpty()) << page;
  // Nor the value dialog, until a grid first asks for a value.
  EXPECT_EQ(ModifyValueForm, nullptr);
  // Shown, a page is built once and laid out on its panel.
  w.MenuParametersClick();
  ASSERT_NE(w.priv->tab_parameters.page, nullptr);
  const auto* page = w.priv->tab_parameters.page.get();
  EXPECT_FALSE(w.build_page(w.TabParameters));
  w.MenuReadingsClick();
  w.MenuParametersClick();
  EXPECT_EQ(w.priv->tab_parameters.page.get(), page);
  auto* tabs = w.TabParameters->findChild<QTabWidget*>("PageParametry");
  ASSERT_NE(tabs, nullptr);
  EXPECT_GT(tabs->width(), w.TabParameters->width() / 2);
  EXPECT_EQ(w.priv->tab_adjustment.page, nullptr);
}

// Languages with and without a typeface of their own, the view level that
// shows the advanced page's emission box, and a write to the image.
TEST_F(PageBuild, APageBuiltWhenFirstShownShowsWhatOneBuiltAtStartShows) {
  const run_t runs[] = {
      {"MenuEnglish", false, false},
      {"MenuThai", true, true},
      {"MenuRussian", true, false},
  };
  for (const run_t& run : runs) {
    SCOPED_TRACE(run.language);
    const auto at_start = pages_after(*this, run, true);
    const auto late = pages_after(*this, run, false);
    for (const char* page : lazy_pages) {
      SCOPED_TRACE(page);
      const auto& a = at_start.at(page).controls;
      const auto& b = late.at(page).controls;
      EXPECT_FALSE(a.empty());
      EXPECT_EQ(a.size(), b.size());
      for (const auto& [name, state] : a) {
        const auto found = b.find(name);
        ASSERT_NE(found, b.end()) << name;
        EXPECT_EQ(found->second, state);
      }
      // Pixel for pixel, where the page built at start shows no scroll bar
      // with nothing to scroll (the error grid's); when not, both pictures
      // are kept to look at.
      EXPECT_FALSE(late.at(page).empty_scroll_bar);
      if (at_start.at(page).empty_scroll_bar) continue;
      const QImage& built_late = late.at(page).picture;
      const QImage& built_at_start = at_start.at(page).picture;
      EXPECT_TRUE(built_late == built_at_start);
      if (built_late != built_at_start) {
        const QString stem = QString(TALVOR_SCREENSHOT_DIR) + "/page_build_" + run.language + "_" + page;
        built_late.save(stem + "_late.png");
        built_at_start.save(stem + "_at_start.png");
      }
    }
  }
}

// The oscilloscope traces the settings give are judged by the image at
// start and written back at once, and the readings page shows them whether
// it is built at start (the welcome page is not shown) or when first shown:
// a channel taken twice, one past the last, and the lambda channel, which the
// start's image may refuse.
TEST_F(PageBuild, TheSavedTracesAreTheSameWhetherTheReadingsPageIsBuiltAtStartOrLater) {
  const std::array<int, 4> rows[] = {{3, 15, 3, -4}, {10, 10, 4, 0}, {0, 4, 10, 4}};
  for (const std::array<int, 4>& saved : rows) {
    SCOPED_TRACE(::testing::PrintToString(saved));
    std::vector<int> written[2], shown[2];
    for (const bool welcome : {false, true}) {
      platform::app_dirs.init();
      {
        platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
        ini.write_bool("Simple.Settings", "Show Welcome Tab", welcome);
        for (std::size_t n = 0; n < saved.size(); ++n)
          ini.write_integer("Simple.Settings", platform::settings_key_osc[n], saved[n]);
      }
      TMainForm& w = open_window();
      EXPECT_EQ(w.priv->tab_readings.page == nullptr, welcome);
      const platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
      for (const char* key : platform::settings_key_osc)
        written[welcome].push_back(ini.read_integer("Simple.Settings", key, -1));
      w.MenuReadingsClick();
      for (QComboBox* box : w.ComboBoxOsc) shown[welcome].push_back(box->currentIndex());
      EXPECT_EQ(shown[welcome], written[welcome]);
      destroy_windows();
      localization.current_language().clear();
    }
    EXPECT_EQ(written[true], written[false]);
    EXPECT_EQ(shown[true], shown[false]);
  }
}

// Connected, the pages gather from the first live answer on: every page is
// there before the connection's broadcast reaches the pages.
TEST_F(PageBuild, ConnectingBuildsEveryPage) {
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  EXPECT_NE(w.priv->tab_readings.page, nullptr);
  EXPECT_NE(w.priv->tab_parameters.page, nullptr);
  EXPECT_NE(w.priv->tab_adjustment.page, nullptr);
  EXPECT_NE(w.priv->tab_diagnostic.page, nullptr);
  EXPECT_NE(w.priv->tab_adaptation.page, nullptr);
  EXPECT_NE(w.priv->tab_advanced.page, nullptr);
  // Reloaded from the controller's image, not the defaults.
  EXPECT_EQ(drv::param_image, sim->image());
  EXPECT_TRUE(w.priv->tab_parameters.page->ButtonSetSerwis->isEnabled());
}

// The family each named control has when the window first polishes it: the
// one it is built with, as the style sheets that can displace it take effect
// only from then on.
struct polish_families_t : QObject {
  std::map<std::string, std::string> families;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish && o->isWidgetType() && !o->objectName().isEmpty())
      families.emplace(o->objectName().toStdString(), static_cast<QWidget*>(o)->font().family().toStdString());
    return false;
  }
};

bool shows_text(const QWidget* c) {
  return qobject_cast<const QLabel*>(c) || qobject_cast<const QLineEdit*>(c) ||
         qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QGroupBox*>(c) ||
         qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c);
}

// Each control shows the family it is built with, or its language's where
// the language reaches it, whether its page is built before the first show
// or when first shown. A style sheet set again on a group box once the
// window is polished puts the application's default typeface in the place of
// a font its controls only inherit, as happens to the OBD sheet's value boxes
// when their page goes unconnected.
TEST_F(PageBuild, EveryControlShowsTheFamilyItIsBuiltWithWheneverItsPageIsBuilt) {
  std::set<std::string> listed;
  for (const char* n : language_fonts::own_font_controls()) listed.insert(n);
  std::map<std::string, std::string> shown[2];  // language and name -> family
  for (const bool before_show : {true, false}) {
    SCOPED_TRACE(before_show ? "built before the first show" : "built when first shown");
    polish_families_t built;
    qApp->installEventFilter(&built);
    TMainForm& w = open_window([&](TMainForm& form) {
      if (before_show) form.build_pages();
    });
    for (const char* menu : {"MenuEnglish", "MenuThai"}) {
      w.findChild<QAction*>(menu)->trigger();
      for (QWidget* panel : w.page_panels) {
        w.show_tab(panel->objectName());
        QApplication::processEvents();
        for (QWidget* c : panel->findChildren<QWidget*>()) {
          // Qt's own parts, and the scroll arrows of a tab bar, which follow it.
          const std::string name = c->objectName().toStdString();
          if (name.empty() || name.starts_with("qt_") || qobject_cast<QTabBar*>(c->parentWidget())) continue;
          const std::string family = c->font().family().toStdString();
          shown[before_show][std::string(menu) + " " + name] = family;
          // A page built before the show is polished after the window's first
          // layout has given some of its controls fonts of their own; one built
          // when first shown is polished as built. The two must agree. Judged
          // on the controls that show a text.
          if (before_show || !shows_text(c)) continue;
          ASSERT_TRUE(built.families.count(name)) << name;
          EXPECT_EQ(family, listed.count(name) ? localization.selected_language().font_name : built.families[name])
              << menu << " " << name;
        }
      }
    }
    qApp->removeEventFilter(&built);
    destroy_windows();
    localization.current_language().clear();
  }
  EXPECT_EQ(shown[false], shown[true]);
}

// The window driven by hand, poll by poll, with the simulator's engine model
// as the controller and every reading changing at each poll; the timer is
// stopped, so the polls are the same in every window.
void drive_polls(TMainForm& w, ecu_sim::live_block& engine, int polls) {
  ecu_sim::live_inputs in;
  in.fuel = ecu_sim::fuel_mode::gas;
  in.restless = true;
  tick_status_t& ts = w.priv->tick_status;
  for (int p = 0; p < polls; ++p)
    for (int k = 0; k < 4; ++k) {
      const bool live = k == 0;
      if (live) drv::readings = engine.step(in);
      ts.frame_bits = live ? frame_bit::live : frame_bit::none;
      ts.tick_bits = tick_bit::timer | (live ? tick_bit::poll : 0u);
      ++ts.tick_count;
      if (live) ++ts.poll_count;
      w.tick_all();
      QApplication::processEvents();
    }
}

// The page `menu` opens, read after each of three rounds of polls, in a
// window of its own: in sight all along, or out of sight during each round
// and shown at its end. Out of sight, the page's controls must stand as
// they were.
std::vector<page_seen_t> page_over_polls(PageBuild& t, const char* menu, bool out_of_sight) {
  TMainForm& w = t.open_window();
  w.Timer1->stop();
  w.MenuViewAll->trigger();
  w.build_pages();
  // Two traces on the scope, which gathers its samples out of sight too.
  for (const auto& [box, item] : {std::pair{0, 2}, std::pair{1, 7}}) {
    w.ComboBoxOsc[box]->setCurrentIndex(item);
    w.priv->tab_readings.page->ComboBoxOscChange(w.ComboBoxOsc[box]);
  }
  QAction* open = w.findChild<QAction*>(menu);
  open->trigger();
  QApplication::processEvents();
  QWidget* panel = panel_of(w, w.current_tab().toLatin1().constData());
  ecu_sim::live_block engine{7};
  drive_polls(w, engine, 3);
  std::vector<page_seen_t> out;
  for (int round = 0; round < 3; ++round) {
    std::map<std::string, std::string> before;
    if (out_of_sight) {
      w.MenuWelcomeScr->trigger();
      QApplication::processEvents();
      before = shown_state(panel);
    }
    drive_polls(w, engine, round + 2);
    if (out_of_sight) {
      EXPECT_EQ(shown_state(panel), before) << round;
      open->trigger();
      QApplication::processEvents();
    }
    out.push_back({shown_state(panel), panel->grab().toImage(), false});
  }
  destroy_windows();
  localization.current_language().clear();
  return out;
}

using PageSight = PageBuild;

// A page out of sight leaves its screen alone at a poll; shown, it shows at
// once what it would show had it been in sight all along, controls and
// pixels, the sheets of the mapping page each on its own.
TEST_F(PageSight, APageShownAfterPollsOutOfSightShowsWhatOneInSightAllAlongShows) {
  const auto readings = drv::readings;
  for (const char* menu : {"MenuReadings", "MenuParameters", "MenuMapping", "MenuAdvancedMap", "MenuDiagnostic",
                           "MenuAdaptation", "MenuAdvanced"}) {
    SCOPED_TRACE(menu);
    const auto in_sight = page_over_polls(*this, menu, false);
    const auto out_of_sight = page_over_polls(*this, menu, true);
    ASSERT_EQ(in_sight.size(), out_of_sight.size());
    for (std::size_t round = 0; round < in_sight.size(); ++round) {
      SCOPED_TRACE(round);
      const auto& a = in_sight[round];
      const auto& b = out_of_sight[round];
      EXPECT_FALSE(a.controls.empty());
      EXPECT_EQ(a.controls, b.controls);
      EXPECT_TRUE(a.picture == b.picture);
      if (a.picture != b.picture) {
        const QString stem = QString(TALVOR_SCREENSHOT_DIR) + "/page_sight_" + menu + "_" + QString::number(round);
        a.picture.save(stem + "_in_sight.png");
        b.picture.save(stem + "_out_of_sight.png");
      }
    }
  }
  drv::readings = readings;
}

}  // namespace
}  // namespace main_window_test
