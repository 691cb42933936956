// The pages as views of the parameter image, against ecu-sim: a write made
// on one page shows on every page and curve window that shows the same
// words; a wheel passing over a control changes nothing; no key alone breaks
// an open cell editor.
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "app/auto_detect_form.h"
#include "app/program.h"
// The fixture after the window headers it uses.
#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "link/blocks.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/senders.h"
#include "params/params_page.h"
#include "platform/number_text.h"
#include "readings/map2d_form.h"
#include "readings/map2d_logic.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

using PageViews = MainWindow;

adv_page_t& advanced(TMainForm& w) {
  w.build_page(w.TabAdvanced);
  return *w.priv->tab_advanced.page;
}
params_page_t& parameters(TMainForm& w) {
  w.build_page(w.TabParameters);
  return *w.priv->tab_parameters.page;
}

// Anything but a request or the identification: something was written or commanded.
std::vector<frame_t> sent_commands(const ecu_sim::simulator& sim) {
  std::vector<frame_t> out;
  for (const frame_t& f : sim.frames())
    if (f.bytes[0] != 0xAA && f.bytes[0] != 0x01) out.push_back(f);
  return out;
}

// The controller holds the program's default set: every value lies inside
// the range of the control that shows it.
TMainForm& connect_with_defaults(PageViews& t) {
  t.start_sim();
  drv::load_defaults(0);
  ecu_sim::param_image image{};
  std::copy(drv::staging_image.begin(), drv::staging_image.end(), image.begin());
  t.sim->set_image(image);
  TMainForm& w = t.open_window();
  t.connect_online();
  w.MenuViewAll->trigger();
  return w;
}

// What a spin box shows of a value: the value itself, also beyond its
// limits (marked there).
double in_spin(const TAbNumSpin*, long double v) { return static_cast<double>(v); }

// Every cell of the advanced page's vector grids shows the image.
bool vector_grids_show_image(adv_page_t& p) {
  for (const auto& [grid, rows] : p.s.data_2d)
    for (const auto& [id, d] : rows)
      for (std::int32_t c = 0; c < grid->colCount(); ++c)
        if (grid->cells(c, static_cast<std::int32_t>(id)).toStdString() !=
            adv::format_value(d.cell_format, d.value_get(static_cast<unsigned>(c) + 1, id)))
          return false;
  return true;
}

bool same_range(const value_range_t& a, const value_range_t& b) {
  return a.ymin == b.ymin && a.ymax == b.ymax && a.ystep == b.ystep;
}

value_range_t image_range(int mode) {
  const map2d_mode_t* m = map2d_mode(mode);
  return value_range(m && m->percent, map2d_read(mode).values);
}

// Ticking "valvetronic" on the parameters page rewrites manifold vector 1:
// the injector sheet and the vector's open curve window show the new figures.
TEST_F(PageViews, ValvetronicShowsOnTheInjectorSheetAndItsCurveWindow) {
  TMainForm& w = connect_with_defaults(*this);
  adv_page_t& a = advanced(w);
  params_page_t& p = parameters(w);
  w.MenuAdvancedClick();
  a.PageControlAdvanced->setCurrentWidget(a.TabSheetAdvInj);
  a.StringGridM1->setRow(1);
  a.ButtonM1->click();
  TMap2DForm* curve = nullptr;
  for (TMap2DForm* f : Map2DForm)
    if (f && f->isVisible()) curve = f;
  ASSERT_NE(curve, nullptr);
  ASSERT_TRUE(vector_grids_show_image(a));
  const value_range_t shown_before = curve->range();
  const std::vector<QString> row_before = [&] {
    std::vector<QString> v;
    for (std::int32_t c = 0; c < 8; ++c) v.push_back(a.StringGridM1->cells(c, 1));
    return v;
  }();

  w.MenuParametersClick();
  const bool on = !drv::get_valvetronic();
  p.CheckBoxValvetronic->setChecked(on);  // as a click does: toggled with the guard armed
  ASSERT_EQ(drv::get_valvetronic(), on);
  // The test changes what it claims to see change.
  bool row_changed = false;
  for (std::int32_t c = 0; c < 8; ++c) {
    const auto& d = a.s.data_2d[a.StringGridM1][1];
    row_changed |= row_before[static_cast<std::size_t>(c)].toStdString() !=
                   adv::format_value(d.cell_format, d.value_get(static_cast<unsigned>(c) + 1, 1));
  }
  ASSERT_TRUE(row_changed);
  ASSERT_FALSE(same_range(shown_before, image_range(curve->get_mode())));

  EXPECT_TRUE(QTest::qWaitFor([&] { return vector_grids_show_image(a); }, 60000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return same_range(curve->range(), image_range(curve->get_mode())); }, 60000));
  curve->hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
}

// The fitter types a value into a spin and presses Enter.
void type_value(TAbNumSpin* s, double v) {
  s->editor()->selectAll();
  QTest::keyClicks(s->editor(), QString::number(v, 'f', 2));
  QTest::keyClick(s->editor(), Qt::Key_Return);
}

// Two pages show the same word: whichever writes it, the other shows the
// new value, and a later step there starts from it.
struct shared_word_case {
  const char* what;
  // Makes the fitter's change on one page.
  std::function<void(TMainForm&)> write;
  // True when the other page shows what the image holds.
  std::function<bool(TMainForm&)> other_page_shows;
};

const shared_word_case shared_word_cases[] = {
    {"sequence on (advanced) -> cylinder time (parameters), word 0x188",
     [](TMainForm& w) {
       TAbNumSpin* s = advanced(w).AbNumSpinEmuSwitchOn;
       type_value(s, s->value() + 0.37 <= s->maxValue() ? s->value() + 0.37 : s->value() - 0.37);
     },
     [](TMainForm& w) {
       TAbNumSpin* s = parameters(w).AbNumSpinCylinderTime;
       return std::abs(s->value() - in_spin(s, drv::get_cylinder_time())) < 0.006;
     }},
    {"cylinder time (parameters) -> sequence on and off (advanced), words 0x188 and 0x1BA",
     [](TMainForm& w) {
       TAbNumSpin* s = parameters(w).AbNumSpinCylinderTime;
       type_value(s, s->value() + 0.41 <= s->maxValue() ? s->value() + 0.41 : s->value() - 0.41);
     },
     [](TMainForm& w) {
       const adv_page_t& a = advanced(w);
       return std::abs(a.AbNumSpinEmuSwitchOn->value() - in_spin(a.AbNumSpinEmuSwitchOn, drv::get_emu_switch_on() * 0.01L)) <
                  0.006 &&
              std::abs(a.AbNumSpinSwitchOff->value() - in_spin(a.AbNumSpinSwitchOff, drv::get_emu_switch_off() * 0.01L)) <
                  0.006;
     }},
    {"extra injection (service sheet) -> signal filter (advanced), word 0x15E",
     [](TMainForm& w) { parameters(w).ButtonExtraInPlus->click(); },
     [](TMainForm& w) {
       TAbNumSpin* s = advanced(w).AbNumSpinDisturbInj;
       return std::abs(s->value() - in_spin(s, drv::get_disturb_inj())) < 0.006;
     }},
    {"signal filter (advanced) -> extra injection (service sheet), word 0x15E",
     [](TMainForm& w) {
       TAbNumSpin* s = advanced(w).AbNumSpinDisturbInj;
       type_value(s, s->value() + 0.3 <= s->maxValue() ? s->value() + 0.3 : s->value() - 0.3);
     },
     [](TMainForm& w) {
       const QSlider* t = parameters(w).TrackBarExtraInj;
       return t->value() == std::clamp(static_cast<int>(drv::get_extra_inj() * 100), t->minimum(), t->maximum());
     }},
};

class SharedWords : public PageViews, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SharedWords, AWriteOnOnePageShowsOnTheOther) {
  const shared_word_case& c = shared_word_cases[GetParam()];
  TMainForm& w = connect_with_defaults(*this);
  ASSERT_TRUE(c.other_page_shows(w)) << c.what;
  const drv::param_image_t before = drv::param_image;
  c.write(w);
  ASSERT_NE(drv::param_image, before) << c.what;  // the fitter's change was written
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.other_page_shows(w); }, 60000)) << c.what;
  // Showing it wrote nothing more.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
  const drv::param_image_t shown = drv::param_image;
  wait_poll_ticks(w, 2);
  EXPECT_EQ(drv::param_image, shown) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Pages, SharedWords, ::testing::Range<std::size_t>(0, std::size(shared_word_cases)));

// The number a spin box shows.
double shown_number(const TAbNumSpin* s) {
  return static_cast<double>(platform::parse_float(s->text().toStdString()).value_or(NAN));
}

// Every spin box of every page, stepped with the arrow keys as the fitter
// does, from the controller's default set and at both ends of its range: a
// step moves toward its own side, never the other way; what the box shows
// once the window has shown the write is what the controller holds (the
// pages read again from the image give the same text); the step back
// returns the box to where it started; at an end the step past it writes
// nothing.
TEST_F(PageViews, EverySpinStepsOneStepBothWays) {
  TMainForm& w = connect_with_defaults(*this);
  // The one box the default set leaves disabled: its filter switched on.
  drv::set_adv7(true);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  const QList<TAbNumSpin*> spins = w.findChildren<TAbNumSpin*>();
  ASSERT_GE(spins.size(), 40);
  // The window shows its own writes; then the pages read the image afresh,
  // and the box must show the same.
  const auto settle = [&](TAbNumSpin* s) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
    wait_poll_ticks(w, 1);
    const QString shown = s->text();
    w.priv->change_mask |= change_bit::image_replaced;
    w.update_all();
    EXPECT_EQ(s->text(), shown) << "shown after the write, not what the controller holds";
  };
  const auto step = [](TAbNumSpin* s, int direction) {
    QTest::keyClick(s->editor(), direction > 0 ? Qt::Key_Up : Qt::Key_Down);
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
  std::vector<std::string> stepped, unbound;
  for (TAbNumSpin* s : spins) {
    const std::string name = s->objectName().toStdString();
    SCOPED_TRACE(name);
    EXPECT_TRUE(s->isEnabled()) << "a box the table does not step";
    if (!s->isEnabled()) continue;
    ASSERT_FALSE(s->outOfRange());  // the default set lies inside every range
    const QString start = s->text();
    const double from = shown_number(s);
    const int first = from >= s->maxValue() ? -1 : +1;
    const std::uint32_t writes = drv::param_write_count();
    step(s, first);
    settle(s);
    if (drv::param_write_count() == writes) {
      unbound.push_back(name);  // a box that a button or another control sends
      continue;
    }
    stepped.push_back(name);
    const double moved = shown_number(s) - from;
    EXPECT_GT(moved * first, 0) << "from " << start.toStdString() << " to " << s->text().toStdString();
    EXPECT_LE(std::fabs(moved), 5 * s->increment()) << "from " << start.toStdString();
    step(s, -first);
    settle(s);
    EXPECT_EQ(s->text(), start) << "up and down, or down and up";

    for (const int end : {+1, -1}) {
      type_value(s, end > 0 ? s->maxValue() : s->minValue());
      settle(s);
      const QString at_end = s->text();
      const double at = shown_number(s);
      const std::uint32_t before = drv::param_write_count();
      step(s, end);
      settle(s);
      if (end > 0 ? at >= s->maxValue() : at <= s->minValue()) {
        EXPECT_EQ(s->text(), at_end) << (end > 0 ? "up at the top" : "down at the bottom");
        EXPECT_EQ(drv::param_write_count(), before) << (end > 0 ? "up at the top" : "down at the bottom");
      } else {
        EXPECT_GE((shown_number(s) - at) * end, 0) << (end > 0 ? "up near the top" : "down near the bottom");
      }
    }
  }
  EXPECT_GE(stepped.size(), 30u);
  std::string names;
  for (const std::string& n : unbound) names += n + " ";
  std::printf("spins stepped: %zu; writing nothing of their own: %s\n", stepped.size(), names.c_str());
}

// The controller holds figures beyond the ranges of the boxes and buttons
// that show them: the sequence boxes show 10.00 and 3.00 s marked, not their
// limits 6 and 2; "+" of the extra injection, whose word holds a signal
// filter of 4 ms (far above its 5.00), writes nothing and the filter stays.
TEST_F(PageViews, FiguresBeyondAControlsRangeAreShownAndLeft) {
  TMainForm& w = connect_with_defaults(*this);
  drv::set_emu_switch_on(1000);
  drv::set_emu_switch_off(300);
  drv::set_disturb_inj(4.0);
  const long double filter = drv::get_disturb_inj();
  ASSERT_GT(drv::get_extra_inj(), 5);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
  adv_page_t& a = advanced(w);
  EXPECT_EQ(a.AbNumSpinEmuSwitchOn->text(), "10.00");
  EXPECT_TRUE(a.AbNumSpinEmuSwitchOn->outOfRange());
  EXPECT_EQ(a.AbNumSpinSwitchOff->text(), "3.00");
  EXPECT_TRUE(a.AbNumSpinSwitchOff->outOfRange());
  EXPECT_EQ(a.AbNumSpinDisturbInj->text(), "4.0");
  EXPECT_FALSE(a.AbNumSpinDisturbInj->outOfRange());

  sim->clear_frames();
  QTest::keyClick(a.AbNumSpinEmuSwitchOn->editor(), Qt::Key_Up);
  parameters(w).ButtonExtraInPlus->click();
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(sent_commands(*sim).empty()) << sent_commands(*sim).size() << " commands sent";
  EXPECT_EQ(drv::get_disturb_inj(), filter);
  EXPECT_EQ(a.AbNumSpinDisturbInj->text(), "4.0");
  EXPECT_EQ(a.AbNumSpinEmuSwitchOn->text(), "10.00");

  // Down from beyond the top comes into the range at its top.
  QTest::keyClick(a.AbNumSpinEmuSwitchOn->editor(), Qt::Key_Down);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
  EXPECT_EQ(drv::get_emu_switch_on(), 600);
  EXPECT_EQ(a.AbNumSpinEmuSwitchOn->text(), "6.00");
  EXPECT_FALSE(a.AbNumSpinEmuSwitchOn->outOfRange());
}

// A wheel turned over any drop-down list or slider of the window, none of
// them taken in hand, changes none and sends nothing.
TEST_F(PageViews, PassingWheelChangesNoControl) {
  TMainForm& w = connect_with_defaults(*this);
  w.setFocus();
  struct seen_t {
    QWidget* control;
    int value;
  };
  std::vector<seen_t> controls;
  const auto value_of = [](QWidget* c) {
    if (auto* box = qobject_cast<QComboBox*>(c)) return box->currentIndex();
    return static_cast<QAbstractSlider*>(c)->value();
  };
  for (QComboBox* c : w.findChildren<QComboBox*>()) controls.push_back({c, c->currentIndex()});
  for (QAbstractSlider* c : w.findChildren<QAbstractSlider*>())
    if (!qobject_cast<QScrollBar*>(c)) controls.push_back({c, c->value()});
  ASSERT_GT(controls.size(), 50u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
  sim->clear_frames();
  for (const seen_t& s : controls) {
    // Enabled for the wheel's sake: a disabled control takes no wheel anyway.
    const bool enabled = s.control->isEnabled();
    s.control->setEnabled(true);
    for (const int delta : {-120, 120, -120}) {
      const QPointF at(s.control->width() / 2.0, s.control->height() / 2.0);
      QWheelEvent e(at, s.control->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(s.control, &e);
    }
    s.control->setEnabled(enabled);
    EXPECT_EQ(value_of(s.control), s.value) << s.control->objectName().toStdString();
  }
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(sent_commands(*sim).empty()) << sent_commands(*sim).size() << " commands sent";
}

// Shift, Ctrl, Alt and AltGr pressed alone in the open editor of every grid
// of the window (or on the grid while its editor is open) are dropped: the
// editor stays open with its text, the program goes on, nothing is sent.
TEST_F(PageViews, ModifierKeysInEveryCellEditorAreDropped) {
  TMainForm& w = connect_with_defaults(*this);
  const QList<TStringGrid*> grids = w.findChildren<TStringGrid*>();
  ASSERT_GE(grids.size(), 12u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 60000));
  sim->clear_frames();
  const Qt::Key keys[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr};
  for (TStringGrid* g : grids) {
    const std::string name = g->objectName().toStdString();
    const TGridOptions options = g->options();
    g->setOptions(options | goEditing);
    g->setEditorMode(true);
    QLineEdit* ed = g->inplaceEditor();
    ASSERT_NE(ed, nullptr) << name;
    const QString text = ed->text();
    for (QWidget* target : {static_cast<QWidget*>(ed), static_cast<QWidget*>(g)}) {
      for (const Qt::Key k : keys) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
      }
    }
    EXPECT_TRUE(g->editorMode()) << name;
    EXPECT_EQ(ed->text(), text) << name;
    g->setEditorMode(false);
    g->setOptions(options);
  }
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(sent_commands(*sim).empty());
}

}  // namespace
}  // namespace main_window_test
