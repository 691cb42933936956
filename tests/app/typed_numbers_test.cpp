// A number typed into any cell or axis editor of the window is the number the
// controller stores: a decimal mark typed into a whole-number field rounds
// the figure (halves up), it is never dropped to leave the digits ten times
// larger. Judged by what reached the simulator.
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <string>

#include "advanced/adv_page.h"
#include "app/main_form.h"
#include "link/conversions.h"
#include "link/curve_maps.h"
#include "link/map_axes.h"
#include "link/param_image.h"
#include "link/params.h"
#include "mapping/mapping_page.h"
#include "params/params_page.h"
#include "readings/modify_value_form.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

using TypedNumbers = MainWindow;

// The cases call this several times in a row and count on getting the same page back, with its
// sheet and axis mode still set.
mapping_page_t& mapping(TMainForm& w) {
  w.build_page(w.TabAdjustment);
  return *w.priv->tab_adjustment.page;
}
params_page_t& parameters(TMainForm& w) {
  w.build_page(w.TabParameters);
  return *w.priv->tab_parameters.page;
}
adv_page_t& advanced(TMainForm& w) {
  w.build_page(w.TabAdvanced);
  return *w.priv->tab_advanced.page;
}

// Shows the image the test set on every page.
void show_image(TMainForm& w) {
  // The cases change the image through drv setters, past the window, so this bit has to tell it.
  // It is ORed in to keep changes still waiting in the mask.
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
}

// Brings a control into view: the sheets of every tab set above it current.
void reveal(QWidget* control) {
  // setCurrentWidget needs a direct page of the stack, so the walk carries the child along instead
  // of passing the control. QTabWidget keeps its sheets in an inner QStackedWidget, so those are
  // found too.
  for (QWidget* child = control; child->parentWidget(); child = child->parentWidget())
    if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget())) stack->setCurrentWidget(child);
}

// Types into a cell's editor as the fitter does: a click on the cell opens
// it (in the mode that edits the axis), the text is selected, the keys,
// then Enter.
void type_in_cell(TStringGrid* g, std::int32_t col, std::int32_t row, const char* typed) {
  reveal(g);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g->isVisible(); }, 20000));
  // The click goes to the middle: a cell from 40 to 80 is hit at 60. A failed ASSERT leaves this
  // helper alone; the case still goes on to its leave step.
  const TRect r = g->cellRect(col, row);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QLineEdit* ed = g->inplaceEditor();
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->isVisible());
  ed->selectAll();
  QTest::keyClicks(ed, typed);
  QTest::keyClick(ed, Qt::Key_Return);
}

// Enter on the selected cell opens the value dialog; `typed` and Enter in it.
void type_in_dialog(TStringGrid* g, std::int32_t col, std::int32_t row, const char* typed) {
  ASSERT_NE(modify_value_form(), nullptr);
  reveal(g);
  g->setSelection({col, row, col, row});
  bool opened = false;
  // Queued before Enter is pressed, because that key press does not return while the dialog runs
  // its own event loop; the timer fires inside that loop, while the captured locals still exist.
  QTimer::singleShot(0, ModifyValueForm, [&] {
    opened = QTest::qWaitFor([] { return ModifyValueForm->isVisible(); }, 20000);
    if (!opened) return;
    QTest::keyClicks(ModifyValueForm->EditValue, typed);
    QTest::keyClick(ModifyValueForm->EditValue, Qt::Key_Return);
    // A dialog that refuses the figure would keep the key press below from returning, so it is
    // reported and closed by force.
    if (ModifyValueForm->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      ModifyValueForm->reject();
    }
  });
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Return);
  EXPECT_TRUE(opened);
}

// One field and one figure. The test calls type, then leave, waits for the controller, and
// compares stored() with read_back(want); a tolerance of 0 asks for equality.
struct editor_case_t {
  const char* name;
  const char* typed;
  // Sets the controller's values around the field, shows them, types.
  std::function<void(TMainForm&, const char*)> type;
  // Leaves the mode that stores what was typed (nothing for a dialog).
  std::function<void(TMainForm&)> leave;
  std::function<long double()> stored;
  long double want;
  long double tolerance;
  // What the wanted figure reads back as, where the controller's word
  // cannot hold it exactly.
  long double (*read_back)(long double) = [](long double x) { return x; };
};

// The third breakpoint is 3000, so 3501 still lies between its neighbours 2000 and 4000. The type
// is set first, since the count that stands for an rpm depends on it.
void set_rpm_axis_plain() {
  drv::set_rpm_type(2);
  for (unsigned c = 1; c <= 8; ++c) drv::set_rpm_axis(c, 1000 * c);
}
// Breakpoints 1.25 to 16.25: 5.55 fits between 4.25 and 6.25, and 3.55 between 2.25 and 4.25.
void set_inj_axis_plain() {
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, 0.25 + i);
}
// A click flips the box, so the same function enters the axis mode and, as the leave step, ends
// it. The box must be clear when a case starts.
void toggle_mapping_axis_mode(TMainForm& w) { mapping(w).CheckBoxModPchar->click(); }
void set_temp_axes_plain() {
  drv::set_gas_temp_correction_on(true);
  drv::set_reducer_temp_correction_on(true);
  // Point 3 goes from 30 to 26, still between 10 and 40; point 1 goes from 0 to -4, still below
  // 10.
  const std::int32_t axis[] = {0, 10, 30, 40, 50, 60};
  for (unsigned i = 1; i <= 6; ++i) {
    drv::set_gas_temp_axis(i, axis[i - 1]);
    drv::set_reducer_temp_axis(i, axis[i - 1]);
  }
}

// The cases run in this order in one window, so each sets the fields it needs. The figures tell
// rounding from a lost decimal mark: 25.5 has to give 26, not 255.
const editor_case_t editor_cases[] = {
    {"rpm breakpoint of the 16 x 8 map", "3500.6",
     [](TMainForm& w, const char* typed) {
       set_rpm_axis_plain();
       show_image(w);
       w.MenuMappingClick();
       mapping(w).show_sheet(1);
       toggle_mapping_axis_mode(w);
       // Row 0 holds the rpm and column 0 the injection times, so column 3 here is breakpoint 3.
       type_in_cell(mapping(w).StringGridMapa, 3, 0, typed);
     },
     toggle_mapping_axis_mode, [] { return static_cast<long double>(drv::get_rpm_axis(3)); }, 3501, 0,
     // Stored as a period count, read back as the rpm of that count.
     [](long double rpm) {
       // Both sides of the comparison pass through this conversion, so the tolerance can be 0 even
       // if 3501 does not survive the trip exactly.
       const std::uint8_t type = drv::get_rpm_type();
       return static_cast<long double>(drv::count_to_rpm(drv::rpm_to_count(static_cast<std::uint32_t>(rpm), type), type));
     }},
    {"injection time breakpoint of the 16 x 8 map", "5.55",
     [](TMainForm& w, const char* typed) {
       set_inj_axis_plain();
       show_image(w);
       w.MenuMappingClick();
       mapping(w).show_sheet(1);
       toggle_mapping_axis_mode(w);
       // The tolerance of 0.0045 takes 5.5455 to 5.5545, so a figure cut to 5.5 or raised to 5.6
       // fails.
       type_in_cell(mapping(w).StringGridMapa, 0, 5, typed);
     },
     toggle_mapping_axis_mode, [] { return drv::get_inj_time_axis(5); }, 5.55L, 0.0045L},
    {"injection time breakpoint of the 16-cell map", "3.55",
     [](TMainForm& w, const char* typed) {
       set_inj_axis_plain();
       show_image(w);
       w.MenuMappingClick();
       mapping(w).show_sheet(0);
       toggle_mapping_axis_mode(w);
       type_in_cell(mapping(w).StringGridMapa2D, 2, 0, typed);
     },
     toggle_mapping_axis_mode, [] { return drv::get_inj_time_axis(3); }, 3.55L, 0.0045L},
    {"gas temperature point", "25.5",
     [](TMainForm& w, const char* typed) {
       set_temp_axes_plain();
       show_image(w);
       w.MenuParametersClick();
       parameters(w).CheckBoxGazVector->setChecked(true);
       type_in_cell(parameters(w).StringGridMapTempGaz, 2, 0, typed);
     },
     [](TMainForm& w) { parameters(w).CheckBoxGazVector->setChecked(false); },
     [] { return static_cast<long double>(drv::get_gas_temp_axis(3)); }, 26, 0},
    {"reducer temperature point below zero", "-4.5",
     [](TMainForm& w, const char* typed) {
       set_temp_axes_plain();
       show_image(w);
       w.MenuParametersClick();
       parameters(w).CheckBoxReducerVector->setChecked(true);
       type_in_cell(parameters(w).StringGridMapTempRed, 0, 0, typed);
     },
     [](TMainForm& w) { parameters(w).CheckBoxReducerVector->setChecked(false); },
     [] { return static_cast<long double>(drv::get_reducer_temp_axis(1)); }, -4, 0},
    {"pressure point of the manifold vector", "0.3",
     [](TMainForm& w, const char* typed) {
       const double axis[] = {0.10, 0.20, 0.25, 0.40, 0.50, 0.60, 0.70, 0.80};
       for (unsigned i = 0; i < 8; ++i) drv::set_manifold_vec_axis(i, axis[i]);
       show_image(w);
       w.MenuAdvancedClick();
       advanced(w).CheckBoxM1->setChecked(true);
       // The getter counts these points from 0, as the grid does: column 3 is axis[3], and 0.3
       // fits between 0.25 and 0.50.
       type_in_cell(advanced(w).StringGridM1, 3, 0, typed);
     },
     [](TMainForm& w) { advanced(w).CheckBoxM1->setChecked(false); },
     [] { return drv::get_manifold_vec_axis(3); }, 0.3L, 1e-6L},
    {"time point of the injection time vector", "2.55",
     [](TMainForm& w, const char* typed) {
       const double axis[] = {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
       for (unsigned i = 0; i < 8; ++i) drv::set_inj_time_vec_axis(i, axis[i]);
       show_image(w);
       w.MenuAdvancedClick();
       advanced(w).CheckBoxM3->setChecked(true);
       type_in_cell(advanced(w).StringGridM3, 3, 0, typed);
     },
     [](TMainForm& w) { advanced(w).CheckBoxM3->setChecked(false); },
     [] { return drv::get_inj_time_vec_axis(3); }, 2.55L, 0.0045L},
    {"value dialog on the 16 x 8 map", "2.5",
     [](TMainForm& w, const char* typed) {
       drv::set_adv_map_correction(5, 3, 0);
       show_image(w);
       w.MenuMappingClick();
       mapping(w).show_sheet(1);
       // The grid takes column then row, the getter row then column: cell 3, 5 is correction (5,
       // 3).
       type_in_dialog(mapping(w).StringGridMapa, 3, 5, typed);
     },
     [](TMainForm&) {}, [] { return static_cast<long double>(drv::get_adv_map_correction(5, 3)); }, 3, 0},
    {"value dialog on the 16-cell map", "8.0",
     [](TMainForm& w, const char* typed) {
       drv::set_map_correction(5, 0);
       show_image(w);
       w.MenuMappingClick();
       mapping(w).show_sheet(0);
       type_in_dialog(mapping(w).StringGridMapa2D, 4, 1, typed);
     },
     [](TMainForm&) {}, [] { return static_cast<long double>(drv::get_map_correction(5)); }, 8, 0},
    {"value dialog on the gas temperature corrections", "-2.5",
     [](TMainForm& w, const char* typed) {
       set_temp_axes_plain();
       drv::set_gas_temp_correction(3, 0);
       show_image(w);
       // The dialog's half goes away from zero, -2.5 to -3, while the axis cell above takes -4.5
       // up to -4.
       type_in_dialog(parameters(w).StringGridMapTempGaz, 2, 1, typed);
     },
     [](TMainForm&) {}, [] { return static_cast<long double>(drv::get_gas_temp_correction(3)); }, -3, 0},
    {"switch brightness percent", "50.4",
     [](TMainForm& w, const char* typed) {
       // 50.4 is rounded to 50 before scaling: 255 * 50 / 100 is 127.5, stored as 127, whereas
       // 50.4 % itself would be 128.5.
       drv::set_switch_brightness(255);
       show_image(w);
       w.MenuParametersClick();
       TEdit* e = parameters(w).EditSwitchBright;
       reveal(e);
       e->setFocus();
       e->selectAll();
       QTest::keyClicks(e, typed);
       QTest::keyClick(e, Qt::Key_Return);
     },
     [](TMainForm&) {}, [] { return static_cast<long double>(drv::get_switch_brightness()); },
     // 50 % of 255, as the percent edit writes it.
     127, 0},
};

TEST_F(TypedNumbers, EveryCellEditorStoresTheNumberTyped) {
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  w.MenuViewAll->trigger();
  for (const editor_case_t& c : editor_cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.typed);
    c.type(w, c.typed);
    c.leave(w);
    // The getters read the program's own image; once both images are equal, stored() speaks for
    // the controller too. A timeout is reported and the later cases still run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 30000))
        << "the controller holds what the program shows";
    EXPECT_NEAR(static_cast<double>(c.stored()), static_cast<double>(c.read_back(c.want)),
                static_cast<double>(c.tolerance));
  }
}

}  // namespace
}  // namespace main_window_test
