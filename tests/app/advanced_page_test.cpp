// The advanced page against ecu-sim: the curves and vectors bound to their
// controller functions, the live values, the grid edits with their frames on
// the wire, the switches, the axis-only view, the scalar settings, and
// screenshots of both sheets.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <map>
#include <set>

#include "app/auto_detect_form.h"
#include "app/program.h"
// The fixture after the window headers it uses.
#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "layout/advanced_tab_layout.h"
#include "layout/widget_layout.h"
#include "link/blocks.h"
#include "link/curve_maps.h"
#include "link/readings.h"
#include "link/params.h"
#include "readings/map2d_form.h"
#include "readings/modify_value_form.h"
#include "tests/app/main_window_fixture.h"
#include "tests/widgets/cell_mark_check.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"

namespace main_window_test {
namespace {

using AdvancedPage = MainWindow;

adv_page_t& page_of(TMainForm& w) {
  w.build_page(w.TabAdvanced);
  return *w.priv->tab_advanced.page;
}

// Connects, turns on the developer view (or the one given) and shows the page.
adv_page_t& open_connected(AdvancedPage& t, TMainForm& w, QAction* view = nullptr) {
  t.connect_online();
  (view ? view : w.MenuViewAll)->trigger();
  w.MenuAdvancedClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.TabAdvanced->isVisible(); }, 20000));
  return page_of(w);
}

bool is_write(const frame_t& f) {
  return (f.bytes[0] >= 0xC1 && f.bytes[0] <= 0xC3) || (f.bytes[0] >= 0xD1 && f.bytes[0] <= 0xD3);
}

std::vector<frame_t> writes_of(const ecu_sim::simulator& sim) {
  std::vector<frame_t> out;
  for (const frame_t& f : sim.frames())
    if (is_write(f)) out.push_back(f);
  return out;
}

// The controller holds what the link wrote: the last write has arrived.
void expect_image_reached(const ecu_sim::simulator& sim) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim.image() == drv::param_image; }, 20000));
}

void key_up(TStringGrid* g, std::uint16_t key, TShiftState shift = 0) { g->onKeyUp(g, key, shift); }
void enter(TStringGrid* g) {
  char16_t k = 13;
  g->onKeyPress(g, k);
}

QString cell(TStringGrid* g, std::int32_t c, std::int32_t r) { return g->cells(c, r); }

// Types `text` over what a spin holds and presses Enter, as the fitter does.
void type_into(TAbNumSpin* s, const char* text) {
  s->editor()->selectAll();
  QTest::keyClicks(s->editor(), text);
  QTest::keyClick(s->editor(), Qt::Key_Return);
}

std::string shown(const char* format, long double v) { return adv::format_value(format, v); }

// Binding tables as start-up leaves them: every grid, row and control bound,
// the curves' axis rows written, the "Advanced" sheet in front.
TEST_F(AdvancedPage, StartUpBindsEveryGridRowAndControl) {
  TMainForm& w = open_window();
  adv_page_t& p = page_of(w);
  EXPECT_EQ(p.PageControlAdvanced->currentWidget(), p.TabSheetAdv);
  EXPECT_EQ(p.s.data_1d.size(), 3u);
  EXPECT_EQ(p.s.data_2d.size(), 4u);
  EXPECT_EQ(p.s.data_2d[p.StringGridM1].size(), 2u);
  EXPECT_EQ(p.s.data_2d[p.StringGridM2].size(), 3u);
  EXPECT_EQ(p.s.data_2d[p.StringGridM3].size(), 2u);
  EXPECT_EQ(p.s.data_2d[p.StringGridM4].size(), 3u);
  EXPECT_EQ(p.s.combo_vec_2d.size(), 10u);
  EXPECT_EQ(p.s.combo_vec_2d[p.ComboBoxM2BlowPressure], std::make_pair(p.StringGridM2, 2u));
  EXPECT_EQ(p.s.button_grid_2d[p.ButtonM4], std::make_pair(p.StringGridM4, 8u));
  for (const auto& [grid, cp] : p.s.char_pts) EXPECT_EQ(cp.flags, adv::char_flag::armed) << grid->objectName().toStdString();
  // The first broadcast went unconnected: every operating point is point 1.
  for (const auto& [grid, op] : p.s.op_point_1d) EXPECT_EQ(op.point, 1u);
  for (const auto& [grid, op] : p.s.op_point_2d) EXPECT_EQ(op.point, 1u);
  EXPECT_EQ(cell(p.StringGridDiffPEnr, 0, 0), "0.10");
  EXPECT_EQ(cell(p.StringGridDiffPEnr, 24, 0), "2.50");
  EXPECT_EQ(cell(p.StringGridDiffPOffset, 0, 0), "0.20");
  EXPECT_EQ(cell(p.StringGridDiffPOffset, 23, 0), "4.80");
  EXPECT_EQ(cell(p.StringGridMinInjDifP, 23, 0), "3.90");
  EXPECT_EQ(p.EditEmisActualCor->text(), "0.0");
  EXPECT_EQ(p.EditDiffPOffset->text().toStdString(), " 0.000");
  EXPECT_EQ(p.EditDiffPEnr->text().toStdString(), " 0.0");
  // The map menu's graph item on every grid: a lookup that adds nothing.
  const std::size_t buttons = w.priv->tab_advanced.grid_graph_buttons.size();
  EXPECT_EQ(buttons, 7u);
  QWidget probe;
  probe.setObjectName("StringGridNotBound");
  w.MenuShowGraphMapClick(&probe);
  EXPECT_EQ(w.priv->tab_advanced.grid_graph_buttons.size(), buttons);
}

// After connecting, every cell, switch, choice and setting shows the
// controller's image through the getters.
TEST_F(AdvancedPage, RefreshShowsTheControllerImage) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  EXPECT_EQ(sim->image(), drv::param_image);
  for (const auto& [grid, d] : p.s.data_1d) {
    EXPECT_EQ(p.s.cntr_1d[grid].on_switch->isChecked(), d.on(0));
    EXPECT_EQ(grid->isEnabled(), d.on(0));
    for (std::int32_t c = 0; c < grid->colCount(); ++c)
      EXPECT_EQ(cell(grid, c, 1).toStdString(), shown(d.cell_format, d.value_get(c + 1, 0)))
          << grid->objectName().toStdString() << " " << c;
  }
  for (const auto& [grid, rows] : p.s.data_2d) {
    EXPECT_EQ(grid->rowCount(), 1 + static_cast<std::int32_t>(rows.size()));
    for (std::int32_t c = 0; c < 8; ++c)
      EXPECT_EQ(cell(grid, c, 0).toStdString(), shown("#0.00", p.s.char_pts[grid].axis_get(c)));
    for (const auto& [id, d] : rows) {
      EXPECT_EQ(p.s.cntr_2d[grid][id].on_combo->currentIndex(), d.on(id) ? 1 : 0);
      for (std::int32_t c = 0; c < 8; ++c)
        EXPECT_EQ(cell(grid, c, static_cast<std::int32_t>(id)).toStdString(), shown(d.cell_format, d.value_get(c + 1, id)));
    }
  }
  // A time beyond the box's range is shown as it is, marked.
  EXPECT_NEAR(p.AbNumSpinMaxInjT->value(), static_cast<double>(drv::get_max_inj_time()), 0.01);
  EXPECT_EQ(p.AbNumSpinMaxInjT->outOfRange(), drv::get_max_inj_time() > 99);
  EXPECT_EQ(p.ComboBoxEmmision->currentIndex(), static_cast<int>(drv::get_emission()) <= 2 ? drv::get_emission() : -1);
  EXPECT_EQ(!p.ComboBoxBlowPressure->isHidden(), drv::has_blow_pressure_option());
  EXPECT_TRUE(p.GroupBoxEmission->isVisible());  // the developer view
  w.MenuViewAdv->trigger();
  EXPECT_FALSE(p.GroupBoxEmission->isVisible());
}

// Each vector row is named beside its switch, by its own name: not the map's
// title, and not left out where the row also carries other settings.
TEST_F(AdvancedPage, EveryVectorRowShowsItsOwnName) {
  TMainForm& w = open_window();
  w.MenuAdvanced->trigger();
  adv_page_t& p = page_of(w);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdvInj);
  for (const char* language : {"MenuEnglish", "MenuGerman"}) {
    w.findChild<QAction*>(language)->trigger();
    QApplication::processEvents();
    std::map<const QWidget*, std::set<QString>> names_in_box;
    for (const adv::vector_binding_t& v : adv::vector_bindings()) {
      SCOPED_TRACE(std::string(language) + " " + v.name_label);
      const auto* label = qobject_cast<QLabel*>(p.control(v.name_label));
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->isVisible());
      const QString name = label->text().trimmed();
      EXPECT_FALSE(name.isEmpty());
      const auto* box = qobject_cast<QGroupBox*>(label->parentWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_NE(name, box->title().trimmed());
      EXPECT_TRUE(names_in_box[box].insert(name).second) << name.toStdString() << " named twice";
      // Nothing else of the row lies over the name.
      for (const QWidget* s : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (s != label && s->isVisible()) {
          EXPECT_FALSE(s->geometry().intersects(label->geometry())) << s->objectName().toStdString();
        }
      }
    }
  }
  w.findChild<QAction*>("MenuEnglish")->trigger();
}

// Every live frame shows each row's live output (zero while it is off), the
// emission correction applied now, and each grid's operating point.
TEST_F(AdvancedPage, LiveFramesShowOutputsAndOperatingPoints) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  wait_poll_ticks(w, 3);
  for (const auto& [grid, d] : p.s.data_1d) {
    EXPECT_EQ(p.s.cntr_1d[grid].live_edit->text().toStdString(),
              shown(d.edit_format, adv::live_shown(d.live_get(0), d.on(0))));
    EXPECT_EQ(p.s.op_point_1d[grid].point, p.s.op_point_1d[grid].locator(false));
  }
  for (const auto& [grid, rows] : p.s.data_2d) {
    for (const auto& [id, d] : rows)
      EXPECT_EQ(p.s.cntr_2d[grid][id].live_edit->text().toStdString(),
                shown(d.edit_format, adv::live_shown(d.live_get(id), d.on(id))));
    EXPECT_EQ(p.s.op_point_2d[grid].point, p.s.op_point_2d[grid].locator(false));
  }
  const int e = drv::get_emission() != 0 ? 1 : 0;
  EXPECT_EQ(p.EditEmisActualCor->text().toStdString(), shown("0.0", drv::get_emission_cor() * e));
  // Going unconnected zeroes the live values and puts every point back on 1.
  w.MenuDisconnectClick();
  EXPECT_EQ(p.EditEmisActualCor->text(), "0.0");
  EXPECT_EQ(p.EditDiffPOffset->text().toStdString(), " 0.000");
  EXPECT_EQ(p.EditM3MixtRich->text().toStdString(), " 0.0");
  for (const auto& [grid, op] : p.s.op_point_2d) EXPECT_EQ(op.point, 1u);
}

// '+' and '-' move the selected points by the row's step (Shift: the large
// step), one write per changed point, and the cells show the new values.
TEST_F(AdvancedPage, KeysMoveTheSelectedPointsByTheRowsSteps) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  drv::set_difp_enrich_on(true);
  for (unsigned pt = 1; pt <= 25; ++pt) drv::set_difp_enrich(pt, 10);
  p.request(adv::adv_dirty::curve_switches | adv::adv_dirty::curve_cells);
  p.s.data_1d[p.StringGridDiffPEnr].refresh = true;
  p.request(adv::adv_dirty::curve_switches);
  ASSERT_TRUE(p.StringGridDiffPEnr->isEnabled());
  struct key_case {
    std::uint16_t key;
    TShiftState shift;
    int change;
  };
  const key_case cases[] = {{107, 0, 1}, {187, 0, 1}, {107, ssShift, 5}, {189, ssShift, -5}, {109, 0, -1}};
  p.StringGridDiffPEnr->setSelection({2, 1, 4, 1});  // points 3..5
  for (const key_case& k : cases) {
    const int before = drv::get_difp_enrich(3);
    sim->clear_frames();
    key_up(p.StringGridDiffPEnr, k.key, k.shift);
    for (unsigned pt = 3; pt <= 5; ++pt) EXPECT_EQ(drv::get_difp_enrich(pt), before + k.change) << k.key;
    EXPECT_EQ(drv::get_difp_enrich(2), 10);
    EXPECT_EQ(drv::get_difp_enrich(6), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return writes_of(*sim).size() >= 3; }, 20000));
    EXPECT_EQ(writes_of(*sim).size(), 3u) << k.key;
    EXPECT_EQ(cell(p.StringGridDiffPEnr, 3, 1).toStdString(), shown("+#0; -#0; 0", before + k.change));
  }
  // The keys as typed on the focused grid, keypad and main keyboard alike.
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdv);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridDiffPEnr->isVisible(); }, 20000));
  p.StringGridDiffPEnr->setFocus();
  p.StringGridDiffPEnr->setSelection({2, 1, 4, 1});
  const int typed_before = drv::get_difp_enrich(4);
  QTest::keyClick(p.StringGridDiffPEnr, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(p.StringGridDiffPEnr, Qt::Key_Equal);
  EXPECT_EQ(drv::get_difp_enrich(4), typed_before + 2);
  expect_image_reached(*sim);
  // A vector row moves by 0.132 ms; an off vector takes no keys.
  TStringGrid* g = p.StringGridM4;
  drv::set_gas_pres_vec_on(1, true);
  drv::set_gas_pres_vec_on(2, false);
  for (unsigned pt = 1; pt <= 8; ++pt) drv::set_gas_pres_vec(pt, 1, 1.0);
  g->setRow(1);
  g->setSelection({0, 1, 1, 1});
  const long double v1 = drv::get_gas_pres_vec(1, 1);
  key_up(g, 107);
  EXPECT_NEAR(static_cast<double>(drv::get_gas_pres_vec(1, 1)), static_cast<double>(v1) + 0.132, 0.05);
  g->setRow(2);
  g->setSelection({0, 2, 1, 2});
  const long double v2 = drv::get_gas_pres_vec(1, 2);
  key_up(g, 107);
  EXPECT_EQ(drv::get_gas_pres_vec(1, 2), v2);
  expect_image_reached(*sim);
}

// The value dialog: SET TO, ADD/SUB with neighbour spreading, ADD/SUB BY %.
TEST_F(AdvancedPage, ValueDialogSetsAddsSpreadsAndScales) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  ASSERT_NE(modify_value_form(), nullptr);
  const auto answer = [&p](int action, long double value, bool neighbours, int result = 1) {
    p.hooks.show_modal = [=](QDialog*) {
      ModifyValueForm->ListBoxSelectOpt->setCurrentRow(action);
      ModifyValueForm->ListBoxSelectOptClick(ModifyValueForm->ListBoxSelectOpt);
      ModifyValueForm->CheckBoxModifyNeighbours->setChecked(neighbours);
      ModifyValueForm->set_value(value);
      return result;
    };
  };
  drv::set_difp_offset_on(true);
  p.s.data_1d[p.StringGridDiffPOffset].refresh = true;
  p.request(adv::adv_dirty::curve_switches);
  TStringGrid* g = p.StringGridDiffPOffset;
  g->setSelection({0, 1, 23, 1});
  answer(0, -1.5L, false);
  enter(g);
  for (unsigned pt = 1; pt <= 24; ++pt) EXPECT_EQ(cell(g, pt - 1, 1).toStdString(), " -1.50") << pt;
  answer(0, 0, false);
  enter(g);
  for (unsigned pt = 1; pt <= 24; ++pt) EXPECT_EQ(drv::get_difp_offset(pt), 0) << pt;
  sim->clear_frames();
  answer(1, 0, false);  // an amount in the dead band writes nothing
  enter(g);
  EXPECT_TRUE(writes_of(*sim).empty());
  // One point, +0.1 ms spread: its neighbours get +0.05, then the rings stop.
  g->setSelection({9, 1, 9, 1});
  answer(1, 0.1L, true);
  enter(g);
  EXPECT_NEAR(static_cast<double>(drv::get_difp_offset(10)), 0.1, 0.05);
  EXPECT_NEAR(static_cast<double>(drv::get_difp_offset(9)), 0.05, 0.05);
  EXPECT_NEAR(static_cast<double>(drv::get_difp_offset(11)), 0.05, 0.05);
  EXPECT_EQ(drv::get_difp_offset(8), 0);
  EXPECT_EQ(drv::get_difp_offset(12), 0);
  EXPECT_EQ(w.ProgressBar1->maximum(), 3);
  // Percent of the distance from -5 ms: 1.00 ms by +5 % becomes 1.30 ms.
  drv::set_difp_offset(1, 1.0);
  drv::set_difp_offset(2, 1.0);
  const long double x0 = drv::get_difp_offset(1);  // 1.0 as the controller's steps hold it
  g->setSelection({0, 1, 0, 1});
  answer(2, 5, false);
  enter(g);
  EXPECT_NEAR(static_cast<double>(drv::get_difp_offset(1)), static_cast<double>(x0 + (x0 + 5) * 0.05L), 0.045);
  EXPECT_NEAR(static_cast<double>(drv::get_difp_offset(2)), 1.0, 0.05);  // not selected
  // Enter typed on the focused grid opens the dialog too.
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdv);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g->isVisible(); }, 20000));
  g->setFocus();
  g->setSelection({5, 1, 5, 1});
  answer(0, 2.0L, false);
  QTest::keyClick(g, Qt::Key_Return);
  EXPECT_NEAR(static_cast<double>(drv::get_difp_offset(6)), 2.0, 0.05);
  // A cancelled dialog changes nothing.
  sim->clear_frames();
  answer(0, 3, false, 2);
  enter(g);
  EXPECT_TRUE(writes_of(*sim).empty());
  // Spreading an integer curve: +5 on points 10 and 11 writes 9..12 and 8..13.
  drv::set_difp_enrich_on(true);
  for (unsigned pt = 1; pt <= 25; ++pt) drv::set_difp_enrich(pt, 0);
  p.s.data_1d[p.StringGridDiffPEnr].refresh = true;
  p.request(adv::adv_dirty::curve_switches);
  p.StringGridDiffPEnr->setSelection({9, 1, 10, 1});
  answer(1, 5, true);
  enter(p.StringGridDiffPEnr);
  const int want[] = {0, 1, 2, 5, 5, 2, 1, 0};  // points 7..14
  for (unsigned pt = 7; pt <= 14; ++pt) EXPECT_EQ(drv::get_difp_enrich(pt), want[pt - 7]) << pt;
  EXPECT_EQ(w.ProgressBar1->maximum(), 6);
  expect_image_reached(*sim);
}

// The grid's Enter opens the value dialog (run for real) and types into it
// as the fitter does: `typing` runs once the dialog shows.
void with_dialog(TStringGrid* g, const std::function<void(TModifyValueForm&)>& typing) {
  ASSERT_NE(modify_value_form(), nullptr);
  bool opened = false;
  QTimer::singleShot(0, ModifyValueForm, [&] {
    opened = QTest::qWaitFor([] { return ModifyValueForm->isVisible(); }, 20000);
    if (opened) typing(*ModifyValueForm);
    if (ModifyValueForm->isVisible()) {
      ADD_FAILURE() << "the typing left the dialog open";
      ModifyValueForm->reject();
    }
  });
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Return);
  EXPECT_TRUE(opened);
}

// The signed byte the controller holds at `offset`.
std::int32_t sim_sbyte(const ecu_sim::simulator& sim, unsigned offset) {
  return static_cast<std::int8_t>(sim.image()[offset]);
}

// The value dialog takes what is typed at once: 1.5 and Enter set the offset
// point to 1.5 ms (34 steps of 0.044 ms). ADD/SUB picked with the mouse
// enables the neighbours box, which opens cleared, and +10 then writes one
// point only.
TEST_F(AdvancedPage, TheValueDialogTakesWhatIsTyped) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdv);
  drv::set_difp_offset_on(true);
  drv::set_difp_offset(4, 3.0);
  drv::set_difp_enrich_on(true);
  for (unsigned pt = 1; pt <= 25; ++pt) drv::set_difp_enrich(pt, 0);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  TStringGrid* g = p.StringGridDiffPOffset;
  ASSERT_TRUE(QTest::qWaitFor([&] { return g->isVisible() && g->isEnabled(); }, 20000));
  expect_image_reached(*sim);
  modify_value_form()->ListBoxSelectOpt->setCurrentRow(0);  // SET TO

  g->setSelection({3, 1, 3, 1});
  sim->clear_frames();
  with_dialog(g, [](TModifyValueForm& f) {
    QWidget* typed_into = f.focusWidget();
    EXPECT_EQ(typed_into, f.EditValue);
    if (!typed_into) return;
    QTest::keyClicks(typed_into, "1.5");
    QTest::keyClick(typed_into, Qt::Key_Return);
  });
  expect_image_reached(*sim);
  EXPECT_EQ(sim_sbyte(*sim, 0x4C + 3), 34);
  ASSERT_EQ(writes_of(*sim).size(), 1u);

  TStringGrid* e = p.StringGridDiffPEnr;
  e->setSelection({9, 1, 9, 1});
  sim->clear_frames();
  with_dialog(e, [](TModifyValueForm& f) {
    QListWidget* list = f.ListBoxSelectOpt;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCheckBox* box = f.CheckBoxModifyNeighbours;
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    f.EditValue->setFocus();
    f.EditValue->selectAll();
    QTest::keyClicks(f.EditValue, "10");
    QTest::keyClick(f.EditValue, Qt::Key_Return);
  });
  expect_image_reached(*sim);
  wait_poll_ticks(w, 2);
  EXPECT_EQ(writes_of(*sim).size(), 1u);
  for (unsigned pt = 8; pt <= 12; ++pt) EXPECT_EQ(drv::get_difp_enrich(pt), pt == 10 ? 10 : 0) << pt;
}

// The dialog opened twice in a row: the first use adds 2 with the
// neighbours, the second opens at SET TO with the neighbours cleared, so the
// 12 typed at once sets the one point to 12 and leaves the points around it.
TEST_F(AdvancedPage, TheValueDialogOpensAtSetToEveryTime) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdv);
  drv::set_difp_enrich_on(true);
  for (unsigned pt = 1; pt <= 25; ++pt) drv::set_difp_enrich(pt, 0);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  TStringGrid* e = p.StringGridDiffPEnr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return e->isVisible() && e->isEnabled(); }, 20000));
  expect_image_reached(*sim);
  e->setSelection({9, 1, 9, 1});
  with_dialog(e, [](TModifyValueForm& f) {
    QListWidget* list = f.ListBoxSelectOpt;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCheckBox* box = f.CheckBoxModifyNeighbours;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    f.EditValue->setFocus();
    f.EditValue->selectAll();
    QTest::keyClicks(f.EditValue, "2");
    QTest::keyClick(f.EditValue, Qt::Key_Return);
  });
  expect_image_reached(*sim);
  EXPECT_EQ(drv::get_difp_enrich(10), 2);
  EXPECT_GT(drv::get_difp_enrich(9), 0);  // the first use did spread

  std::array<std::int32_t, 25> before{};
  for (unsigned pt = 1; pt <= 25; ++pt) before[pt - 1] = drv::get_difp_enrich(pt);
  sim->clear_frames();
  with_dialog(e, [](TModifyValueForm& f) {
    EXPECT_EQ(f.get_action(), 0);
    EXPECT_TRUE(f.ListBoxSelectOpt->item(0)->isSelected());
    EXPECT_FALSE(f.CheckBoxModifyNeighbours->isChecked());
    EXPECT_FALSE(f.CheckBoxModifyNeighbours->isEnabled());
    QTest::keyClicks(f.focusWidget(), "12");
    QTest::keyClick(f.focusWidget(), Qt::Key_Return);
  });
  expect_image_reached(*sim);
  EXPECT_EQ(writes_of(*sim).size(), 1u);
  for (unsigned pt = 1; pt <= 25; ++pt)
    EXPECT_EQ(drv::get_difp_enrich(pt), pt == 10 ? 12 : before[pt - 1]) << pt;
}

// A value dialog still open when the link drops is closed: its OK can no
// longer write into the default image that replaced the controller's.
TEST_F(AdvancedPage, AValueDialogOpenWhenTheLinkDropsWritesNothing) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdv);
  drv::set_difp_enrich_on(true);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  TStringGrid* e = p.StringGridDiffPEnr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return e->isVisible() && e->isEnabled(); }, 20000));
  e->setSelection({4, 1, 4, 1});
  modify_value_form()->ListBoxSelectOpt->setCurrentRow(1);  // ADD/SUB
  ModifyValueForm->CheckBoxModifyNeighbours->setChecked(false);
  std::vector<std::uint8_t> after_drop;
  bool open_after_drop = false;
  with_dialog(e, [&](TModifyValueForm& f) {
    sim->unplug();
    EXPECT_TRUE(QTest::qWaitFor([] { return !drv::is_online(); }, 20000));
    after_drop.assign(drv::param_image.begin(), drv::param_image.end());
    open_after_drop = f.isVisible();
    if (!open_after_drop) return;
    f.EditValue->setFocus();
    f.EditValue->selectAll();
    QTest::keyClicks(f.EditValue, "50");
    f.BitBtnOK->click();
  });
  EXPECT_FALSE(open_after_drop);
  EXPECT_EQ(std::vector<std::uint8_t>(drv::param_image.begin(), drv::param_image.end()), after_drop);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().caption, "No connection");
}

// Keypad + on a millisecond vector row moves every selected point by the
// row's step exactly: three steps of 0.044 ms from -0.660 ms is -0.528 ms.
TEST_F(AdvancedPage, AKeyStepMovesAMillisecondRowByItsStep) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  drv::set_inj_time_vec_on(2, true);
  const double start[] = {-0.660, -0.660, -0.528, -0.132, 0.0, 0.396, 1.012, -2.2};
  for (unsigned pt = 1; pt <= 8; ++pt) drv::set_inj_time_vec(pt, 2, start[pt - 1]);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  expect_image_reached(*sim);
  std::int32_t before[8];
  for (unsigned pt = 1; pt <= 8; ++pt) before[pt - 1] = sim_sbyte(*sim, 0x292 + pt - 1);
  TStringGrid* g = p.StringGridM3;
  for (QWidget* sheet : {p.TabSheetAdv, p.TabSheetAdvInj})
    if (sheet->isAncestorOf(g)) p.PageControlAdvanced->setCurrentWidget(sheet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g->isVisible(); }, 20000));
  g->setFocus();
  g->setRow(2);
  g->setSelection({0, 2, 7, 2});
  QTest::keyClick(g, Qt::Key_Plus, Qt::KeypadModifier);
  expect_image_reached(*sim);
  for (unsigned pt = 1; pt <= 8; ++pt) EXPECT_EQ(sim_sbyte(*sim, 0x292 + pt - 1), before[pt - 1] + 3) << pt;
  QTest::keyClick(g, Qt::Key_Minus, Qt::KeypadModifier);
  expect_image_reached(*sim);
  for (unsigned pt = 1; pt <= 8; ++pt) EXPECT_EQ(sim_sbyte(*sim, 0x292 + pt - 1), before[pt - 1]) << pt;
}

// A column edit over a range reaching past the row writes only inside it.
TEST_F(AdvancedPage, ColumnEditsKeepInsideTheRow) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  for (unsigned pt = 1; pt <= 25; ++pt) drv::set_difp_enrich(pt, 0);
  const std::vector<std::uint8_t> before(drv::param_image.begin(), drv::param_image.end());
  sim->clear_frames();
  p.apply_to_columns(p.StringGridDiffPEnr, 0, 24, 26, 3, nullptr, true, false, true);
  EXPECT_EQ(drv::get_difp_enrich(24), 3);
  EXPECT_EQ(drv::get_difp_enrich(25), 3);
  EXPECT_EQ(w.ProgressBar1->maximum(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return writes_of(*sim).size() >= 2; }, 20000));
  ASSERT_EQ(writes_of(*sim).size(), 2u);
  // The enrichment's writes keep the controller's pause between them.
  EXPECT_GE(gap_ms(writes_of(*sim)[0], writes_of(*sim)[1]), 20.0);
  sim->clear_frames();
  const std::vector<std::uint8_t> after(drv::param_image.begin(), drv::param_image.end());
  p.apply_to_columns(p.StringGridDiffPEnr, 0, 26, 40, 7, nullptr, true, false, true);
  p.apply_to_columns(p.StringGridM1, 1, -5, 0, 2, nullptr, false, false, true);
  p.apply_to_columns(p.StringGridM1, 1, 9, 4, 2, nullptr, false, false, true);  // reversed: nothing
  EXPECT_EQ(std::vector<std::uint8_t>(drv::param_image.begin(), drv::param_image.end()), after);
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(writes_of(*sim).empty());
  EXPECT_EQ(w.ProgressBar1->maximum(), 0);
  // With ends only, an end outside the row is skipped and the other written.
  p.apply_to_columns(p.StringGridM1, 1, 0, 2, 1.0L, nullptr, true, true, true);
  EXPECT_NEAR(static_cast<double>(drv::get_manifold_vec(2, 1)), 1.0, 0.05);
  expect_image_reached(*sim);
  (void)before;
}

// A mouse edit in a curve window refreshes the grid that shows the curve.
TEST_F(AdvancedPage, CurveWindowEditsReachTheGrids) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  drv::set_difp_vec(3, 1, 1.5);
  w.curve_window(5)->owner_refresh();
  EXPECT_EQ(cell(p.StringGridM2, 2, 1).toStdString(), shown("+#0.00; -#0.00; 0.00", drv::get_difp_vec(3, 1)));
  drv::set_difp_min_inj(4, -1.0);
  w.curve_window(2)->owner_refresh();
  EXPECT_EQ(cell(p.StringGridMinInjDifP, 3, 1).toStdString(), shown("+#0.00; -#0.00; 0.00", drv::get_difp_min_inj(4)));
  EXPECT_EQ(p.state.dirty, 0u);
  expect_image_reached(*sim);
}

// Switches and on/off choices write their bits; the refresh recolours.
TEST_F(AdvancedPage, SwitchesAndVectorChoicesWriteTheirBits) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  for (const bool on : {true, false, true}) {
    if (p.AbToggleSwitchDiffPOffset->isChecked() != on) QTest::mouseClick(p.AbToggleSwitchDiffPOffset, Qt::LeftButton);
    EXPECT_EQ(drv::get_difp_offset_on(), on);
    EXPECT_EQ(p.StringGridDiffPOffset->isEnabled(), on);
    EXPECT_EQ(p.ButtonDiffPOffset->isEnabled(), on);
  }
  for (const int item : {1, 0, 1}) {
    p.ComboBoxM2BlowPressure->setCurrentIndex(item);
    emit p.ComboBoxM2BlowPressure->activated(item);
    EXPECT_EQ(drv::get_difp_vec_on(2), item != 0);
    EXPECT_EQ(p.control("LabelM2BlowPressure")->palette().color(QPalette::WindowText),
              item ? QColor(0, 0, 255) : QColor(0xC0, 0xC0, 0xC0));
  }
  // A choice that leaves the bit as it was sends nothing.
  sim->clear_frames();
  emit p.ComboBoxM2BlowPressure->activated(1);
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(writes_of(*sim).empty());
  expect_image_reached(*sim);
}

// The axis-only view: typed axis points go back to the controller when the
// view is left, never decreasing and never beyond what their word holds.
TEST_F(AdvancedPage, AxisOnlyViewWritesTheTypedAxisBack) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  TStringGrid* g = p.StringGridM1;
  p.CheckBoxM1->setChecked(true);
  EXPECT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->fixedRows(), 0);
  const char* typed[] = {"0.50", "0.40", "1.0", "abc", "2.00", "3.00", "4.00", "99999"};
  for (std::int32_t c = 0; c < 8; ++c) g->setCells(c, 0, typed[c]);
  p.CheckBoxM1->setChecked(false);
  EXPECT_EQ(g->rowCount(), 3);
  const double want[] = {0.50, 0.50, 1.0, 1.0, 2.0, 3.0, 4.0, 65.535};
  for (unsigned i = 0; i < 8; ++i) EXPECT_NEAR(static_cast<double>(drv::get_manifold_vec_axis(i)), want[i], 0.002) << i;
  EXPECT_EQ(cell(g, 7, 0).toStdString(), shown("#0.00", drv::get_manifold_vec_axis(7)));
  // The vector rows show their values again.
  for (const auto& [id, d] : p.s.data_2d[g])
    EXPECT_EQ(cell(g, 3, static_cast<std::int32_t>(id)).toStdString(), shown(d.cell_format, d.value_get(4, id)));
  expect_image_reached(*sim);
  // In and out again without typing sends nothing.
  sim->clear_frames();
  p.CheckBoxM1->setChecked(true);
  p.CheckBoxM1->setChecked(false);
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(writes_of(*sim).empty());
  // The page's own setting of the box is not taken for a click.
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  EXPECT_EQ(p.s.char_pts[g].flags, adv::char_flag::armed);
}

// In and out of the axis-only view without typing writes nothing, even over
// an axis the controller holds falling; one typed point is written alone.
TEST_F(AdvancedPage, AxisOnlyViewLeftUntouchedWritesNothing) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  const double axis[] = {0.30, 0.50, 0.45, 0.80, 1.00, 1.25, 1.50, 2.00};  // point 2 below point 1
  for (unsigned i = 0; i < 8; ++i) drv::set_manifold_vec_axis(i, axis[i]);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  expect_image_reached(*sim);
  long double before[8];
  for (unsigned i = 0; i < 8; ++i) before[i] = drv::get_manifold_vec_axis(i);
  ASSERT_LT(before[2], before[1]);
  TStringGrid* g = p.StringGridM1;
  sim->clear_frames();
  p.CheckBoxM1->click();
  ASSERT_EQ(g->rowCount(), 1);
  p.CheckBoxM1->click();
  ASSERT_EQ(g->rowCount(), 3);
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(writes_of(*sim).empty());
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(drv::get_manifold_vec_axis(i), before[i]) << i;

  p.CheckBoxM1->click();
  g->setCells(4, 0, "1.10");
  p.CheckBoxM1->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !writes_of(*sim).empty(); }, 20000));
  wait_poll_ticks(w, 2);
  EXPECT_EQ(writes_of(*sim).size(), 1u);
  EXPECT_NEAR(static_cast<double>(drv::get_manifold_vec_axis(4)), 1.10, 0.0015);
  for (unsigned i = 0; i < 8; ++i)
    if (i != 4) {
      EXPECT_EQ(drv::get_manifold_vec_axis(i), before[i]) << i;
    }
  expect_image_reached(*sim);
}

// The scalar settings write their parameters; the maximum voltage sends a
// typed value like every other spin box.
TEST_F(AdvancedPage, ScalarSettingsWriteTheirParameters) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  type_into(p.AbNumSpinEmuSwitchOn, "0.29");
  EXPECT_EQ(drv::get_emu_switch_on(), 29);
  type_into(p.AbNumSpinSwitchOff, "1.234");
  EXPECT_EQ(drv::get_emu_switch_off(), 123);
  type_into(p.AbNumSpinMaxPsysCorr, "1.5");
  EXPECT_NEAR(static_cast<double>(drv::get_max_psys_corr()), 1.5, 0.002);
  p.ComboBoxEmmision->setCurrentIndex(2);
  emit p.ComboBoxEmmision->activated(2);
  EXPECT_EQ(drv::get_emission(), 2);
  p.ComboBoxCurSens->setCurrentIndex(13);
  emit p.ComboBoxCurSens->activated(13);
  EXPECT_EQ(drv::get_cur_sens(), 13);
  // Loading 0.29 s echoes back as 29: the refresh sends nothing.
  drv::set_emu_switch_on(29);
  expect_image_reached(*sim);
  sim->clear_frames();
  p.request(adv::adv_dirty::switch_over);
  EXPECT_DOUBLE_EQ(p.AbNumSpinEmuSwitchOn->value(), 0.29);
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(writes_of(*sim).empty());
  // A stored value beyond a box's range is shown as it is, marked, and kept;
  // only the fitter's own entry writes.
  type_into(p.AbNumSpinEmisCorH, "5");
  EXPECT_NEAR(static_cast<double>(drv::get_emis_cor_h()), 5.0, 0.01);
  drv::set_emis_cor_h(25);
  expect_image_reached(*sim);
  sim->clear_frames();
  p.request(adv::adv_dirty::emission);
  EXPECT_DOUBLE_EQ(p.AbNumSpinEmisCorH->value(), 25.0);
  EXPECT_TRUE(p.AbNumSpinEmisCorH->outOfRange());
  p.AbNumSpinEmisCorH->editor()->setFocus();
  p.AbNumSpinEmisLambdaH->editor()->setFocus();  // passing through the box
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(writes_of(*sim).empty());
  EXPECT_NEAR(static_cast<double>(drv::get_emis_cor_h()), 25.0, 0.01);
  QLineEdit* lambda = p.AbNumSpinEmisLambdaH->editor();
  lambda->setFocus();
  lambda->selectAll();
  QTest::keyClicks(lambda, "3.5");
  QTest::keyClick(lambda, Qt::Key_Return);
  EXPECT_NEAR(static_cast<double>(drv::get_emis_lambda_h()), 3.5, 0.01);
  expect_image_reached(*sim);
}

// The graph buttons open the window of the curve, or of the vector in the
// grid's current row.
TEST_F(AdvancedPage, GraphButtonsOpenTheirCurveWindows) {
  start_sim();
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdvInj);
  p.StringGridM2->setRow(2);
  // A window is built when first opened: one never opened is not shown.
  const auto open = [](std::size_t mode) { return Map2DForm[mode] && Map2DForm[mode]->isVisible(); };
  p.ButtonM2->click();
  EXPECT_TRUE(open(6));
  EXPECT_FALSE(open(5));
  EXPECT_FALSE(open(7));
  Map2DForm[6]->hide();
  // In the axis-only view the current row is the axis: no window opens.
  p.CheckBoxM1->setChecked(true);
  p.StringGridM1->setRow(0);
  p.ButtonM1->click();
  for (std::size_t mode = 0; mode < Map2DForm.size(); ++mode) EXPECT_FALSE(open(mode)) << mode;
  p.CheckBoxM1->setChecked(false);
  drv::set_difp_min_inj_on(true);
  p.s.data_1d[p.StringGridMinInjDifP].refresh = true;
  p.request(adv::adv_dirty::curve_switches);
  p.ButtonMinInjDifP->click();
  EXPECT_TRUE(open(2));
  Map2DForm[2]->hide();
}

// At the design size every control stands where its row puts it; the grids
// take their cell sizes and outline widths from the table.
TEST_F(AdvancedPage, TheLayoutTablePlacesEveryControl) {
  TMainForm& w = open_window();
  adv_page_t& p = page_of(w);
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuViewAdv->trigger();
  w.MenuAdvancedClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabAdvanced->size() == QSize(730, 579); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.PageControlAdvanced->geometry() == QRect(0, 8, 730, 571); }, 20000));
  const std::size_t rows = advanced_layout_rows().size();
  // The controls of a sheet are laid out as it is shown: each sheet in turn.
  for (int sheet = p.PageControlAdvanced->count() - 1; sheet >= 0; --sheet) {
    show_sheet(p.PageControlAdvanced, sheet);
    for (const advanced_layout_row_t& r : advanced_layout_rows()) {
      QWidget* c = p.control(r.control);
      ASSERT_NE(c, nullptr) << r.control;
      if (!on_sheet_in_front(p.PageControlAdvanced, c)) continue;
      const QRect g = c->geometry();
      EXPECT_EQ(std::pair(g.x(), g.width()), std::pair(r.h[0], r.h[1])) << r.control;
      if (!qobject_cast<QComboBox*>(c)) {
        EXPECT_EQ(std::pair(g.y(), g.height()), std::pair(r.v[0], r.v[1])) << r.control;
      }
      if (r.font != 0) {
        EXPECT_EQ(font_height(c), r.font) << r.control;
      }
    }
  }
  EXPECT_EQ(rows, 130u);
  const std::pair<TStringGrid*, std::pair<int, int>> cells[] = {
      {p.StringGridDiffPOffset, {27, 20}}, {p.StringGridDiffPEnr, {26, 20}}, {p.StringGridMinInjDifP, {27, 20}},
      {p.StringGridM1, {45, 18}},          {p.StringGridM2, {45, 18}},       {p.StringGridM3, {45, 18}},
      {p.StringGridM4, {45, 18}}};
  for (const auto& [g, size] : cells) {
    EXPECT_EQ(std::pair(g->defaultColWidth(), g->defaultRowHeight()), size) << g->objectName().toStdString();
    EXPECT_EQ(grid_outline_width(g), 4) << g->objectName().toStdString();
  }
}

// Painted cells: value colours, the marked operating point, the selection
// frame, and an off vector's row left white.
TEST_F(AdvancedPage, GridsPaintValuesOperatingPointAndSelection) {
  TMainForm& w = open_window();
  adv_page_t& p = page_of(w);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuViewAdv->trigger();
  w.MenuAdvancedClick();
  TStringGrid* g = p.StringGridDiffPOffset;
  drv::set_difp_offset_on(true);
  for (unsigned pt = 1; pt <= 24; ++pt) drv::set_difp_offset(pt, pt % 2 ? 2.5 : -1.0);
  p.s.data_1d[g].refresh = true;
  p.request(adv::adv_dirty::curve_switches | adv::adv_dirty::curve_cells);
  g->setCol(10);
  g->setRow(1);
  g->setSelection({10, 1, 11, 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return g->isVisible() && grid_outline_width(g) > 0; }, 20000));
  const QImage img = g->grab().toImage();
  const adv::outline_t o = adv::outline_of(grid_outline_width(g));
  const auto pixel = [&](std::int32_t col, int dx, int dy) {
    const TRect r = g->cellRect(col, 1);
    return img.pixelColor(r.left + dx, r.top + dy);
  };
  const auto value_colour = [&](unsigned pt) {
    return to_qcolor(drv::cell_color(adv::colour_argument(drv::get_difp_offset(pt), false)));
  };
  EXPECT_EQ(pixel(4, 3, 2), value_colour(5));
  EXPECT_EQ(pixel(5, 3, 2), value_colour(6));
  // Point 1 is the operating point: framed in the mark that reads on its
  // colour (lime did not, on this pink); its text fills the cell's width, so
  // the frame runs above and below it.
  EXPECT_EQ(pixel(0, 8, 0), to_qcolor(live_mark_color(to_tcolor(value_colour(1)))));
  EXPECT_EQ(pixel(0, 8, g->cellRect(0, 1).height() - 1), to_qcolor(live_mark_color(to_tcolor(value_colour(1)))));
  EXPECT_GE(contrast_ratio(to_tcolor(pixel(0, 8, 0)), to_tcolor(value_colour(1))), readable_contrast);
  EXPECT_EQ(pixel(10, o.inset - 1, 8), to_qcolor(clActiveCaption));
  EXPECT_EQ(pixel(11, 8, o.inset - 1), to_qcolor(clActiveCaption));  // one frame round the block
  EXPECT_EQ(pixel(11, 1, 8), value_colour(12));  // no frame between the block's cells
  // An off vector: its row is white; the vector above it keeps its colours.
  TStringGrid* m = p.StringGridM4;
  drv::set_gas_pres_vec_on(1, true);
  drv::set_gas_pres_vec_on(3, false);
  for (unsigned pt = 1; pt <= 8; ++pt) {
    drv::set_gas_pres_vec(pt, 1, 2.0);
    drv::set_gas_pres_vec(pt, 3, 2.0);
  }
  for (auto& [id, d] : p.s.data_2d[m]) d.refresh = true;
  p.request(adv::adv_dirty::vector_switches | adv::adv_dirty::vector_cells);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdvInj);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->isVisible() && grid_outline_width(m) > 0; }, 20000));
  m->setRow(2);
  m->setSelection({7, 2, 7, 2});
  const QImage vimg = m->grab().toImage();
  const TRect on_cell = m->cellRect(4, 1), off_cell = m->cellRect(4, 3);
  EXPECT_EQ(vimg.pixelColor(on_cell.left + 3, on_cell.top + 2),
            to_qcolor(drv::cell_color(adv::colour_argument(drv::get_gas_pres_vec(5, 1), false))));
  EXPECT_EQ(vimg.pixelColor(off_cell.left + 3, off_cell.top + 2), QColor(255, 255, 255));
}

// The operating point's frame leaves every digit of its cells whole, at the
// cell sizes of both window sizes, on both sheets.
TEST_F(AdvancedPage, TheLiveFrameLeavesTheDigitsWhole) {
  TMainForm& w = open_window();
  adv_page_t& p = page_of(w);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuViewAdv->trigger();
  w.MenuAdvancedClick();
  drv::set_difp_offset_on(true);
  for (unsigned pt = 1; pt <= 24; ++pt) drv::set_difp_offset(pt, pt % 2 ? 1.19 : -0.09);
  p.s.data_1d[p.StringGridDiffPOffset].refresh = true;
  for (unsigned v = 1; v <= 3; ++v) drv::set_gas_pres_vec_on(v, true);
  for (unsigned pt = 1; pt <= 8; ++pt)
    for (unsigned v = 1; v <= 3; ++v) drv::set_gas_pres_vec(pt, v, pt % 2 ? 1.19 : -0.09);
  for (auto& [id, d] : p.s.data_2d[p.StringGridM4]) d.refresh = true;
  p.request(adv::adv_dirty::curve_switches | adv::adv_dirty::curve_cells | adv::adv_dirty::vector_switches |
            adv::adv_dirty::vector_cells);
  const QSize extra = w.size() - w.PanelAll->size();
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    struct case_t {
      QWidget* sheet;
      TStringGrid* grid;
      std::int32_t row;
    };
    for (const case_t& c : {case_t{p.TabSheetAdv, p.StringGridDiffPOffset, 1}, case_t{p.TabSheetAdvInj, p.StringGridM4, 1},
                            case_t{p.TabSheetAdvInj, p.StringGridM4, 3}}) {
      SCOPED_TRACE(c.grid->objectName().toStdString() + " " + std::to_string(size.width()));
      p.PageControlAdvanced->setCurrentWidget(c.sheet);
      ASSERT_TRUE(QTest::qWaitFor([&] { return c.grid->isVisible() && grid_outline_width(c.grid) > 0; }, 20000));
      c.grid->setSelection({7, 0, 7, 0});
      for (const std::int32_t col : {2, 3}) {
        (c.grid == p.StringGridM4 ? p.s.op_point_2d : p.s.op_point_1d)[c.grid].point = static_cast<std::uint32_t>(col) + 1;
        c.grid->invalidate();
        const QImage shown = c.grid->viewport()->grab().toImage();
        const long double value = col % 2 ? -0.09 : 1.19;
        const tcolor cell = drv::cell_color(adv::colour_argument(value, false));
        EXPECT_EQ(c.grid->cells(col, c.row).trimmed(), col % 2 ? "-0.09" : "+1.19");
        EXPECT_TRUE(cell_mark_test::digits_whole(c.grid, col, c.row, shown, cell, live_mark_color(cell)));
        // Still plain to see: the cell's corner is in the mark.
        const TRect r = c.grid->cellRect(col, c.row);
        EXPECT_EQ(shown.pixelColor(r.left, r.top), to_qcolor(live_mark_color(cell)));
      }
    }
  }
}

// The mouse: a left press starts tracking, a right press on a cell makes it
// the whole selection, a release ends the tracking.
TEST_F(AdvancedPage, MouseTracksDragsAndRightPressSelectsOneCell) {
  TMainForm& w = open_window();
  adv_page_t& p = page_of(w);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuViewAdv->trigger();
  w.MenuAdvancedClick();
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdvInj);
  TStringGrid* g = p.StringGridM2;
  ASSERT_TRUE(QTest::qWaitFor([&] { return g->isVisible() && g->cellRect(5, 2).right > 0; }, 20000));
  g->setSelection({1, 1, 5, 1});
  const TRect r = g->cellRect(3, 2);
  p.StringGridAdvMouseDown(g, TMouseButton::mbRight, r.left + 2, r.top + 2);
  EXPECT_EQ(g->selection(), (TGridRect{3, 2, 3, 2}));
  p.StringGridAdvMouseDown(g, TMouseButton::mbRight, -50, -50);  // outside every cell: kept
  EXPECT_EQ(g->selection(), (TGridRect{3, 2, 3, 2}));
  p.StringGridAdvMouseDown(g, TMouseButton::mbLeft, r.left + 2, r.top + 2);
  EXPECT_EQ(p.s.drag_flags, 1);
  const TRect r2 = g->cellRect(5, 2);
  p.StringGridAdvMouseMove(g, r2.left + 2, r2.top + 2);
  EXPECT_EQ(std::pair(p.s.drag_col, p.s.drag_row), std::pair(5, 2));
  p.StringGridAdvMouseUp();
  EXPECT_EQ(p.s.drag_flags, 0);
  p.StringGridAdvMouseMove(g, r.left + 2, r.top + 2);  // not tracked any more
  EXPECT_EQ(p.s.drag_col, 5);
}

TEST_F(AdvancedPage, ScreenshotsOfBothSheets) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();  // the normal screen, with the left bar
  adv_page_t& p = open_connected(*this, w, w.MenuViewAdv);
  EXPECT_FALSE(p.GroupBoxEmission->isVisible());  // the developer view's only
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    for (int k = 0; k < 2; ++k) {
      p.PageControlAdvanced->setCurrentIndex(k);
      ASSERT_TRUE(QTest::qWaitFor([&] { return p.PageControlAdvanced->currentWidget()->isVisible(); }, 20000));
      wait_poll_ticks(w, 6);
      QCoreApplication::sendPostedEvents();
      const QString name = QString("/advanced_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(k);
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
    }
  }
}

// Looked at by eye: a figure beyond its box's range (the sequence boxes
// hold 10.00 and 3.00 s against their ranges of 6 and 2) and the value
// dialog over a grid, in English and in Russian, at both window sizes.
TEST_F(AdvancedPage, ScreenshotsOfFiguresBeyondTheirRangeAndTheValueDialog) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  adv_page_t& p = open_connected(*this, w);
  p.PageControlAdvanced->setCurrentWidget(p.TabSheetAdv);
  drv::set_emu_switch_on(1000);
  drv::set_emu_switch_off(300);
  drv::set_difp_enrich_on(true);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridDiffPEnr->isVisible() && p.StringGridDiffPEnr->isEnabled(); }, 20000));
  for (const char* language : {"MenuEnglish", "MenuRussian"}) {
    QAction* item = w.findChild<QAction*>(language);
    ASSERT_NE(item, nullptr);
    item->trigger();
    for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
      w.resize(size);
      wait_poll_ticks(w, 6);
      QCoreApplication::sendPostedEvents();
      EXPECT_TRUE(p.AbNumSpinEmuSwitchOn->outOfRange());
      const QString name =
          QString("/advanced_beyond_range_%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name + ".png"));
      p.StringGridDiffPEnr->setSelection({9, 1, 9, 1});
      with_dialog(p.StringGridDiffPEnr, [&](TModifyValueForm& f) {
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(f.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name + "_dialog.png"));
        f.reject();
      });
    }
  }
  w.findChild<QAction*>("MenuEnglish")->trigger();
}

}  // namespace
}  // namespace main_window_test
