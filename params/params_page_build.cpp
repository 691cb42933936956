// Building the parameters page: every control of its four sheets, with its
// parent, items, range, step and format. The controls get no geometry here:
// the page's layout table places them by object name.
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTabWidget>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lang/text_ids.h"
#include "link/injector_types.h"
#include "params/params_page.h"
#include "widgets/shape.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/form_rows.h"
#include "widgets/string_grid.h"
#include "widgets/page_control.h"
#include "widgets/wheel_guard.h"
#include "widgets/group_box.h"

namespace {

using P = params_page_t;

// A group lying on a sheet is a heading over its framed rows: a frame of its
// own would double every row's frame. The detail groups keep theirs, since
// they open over other groups.
class heading_group_box_t final : public TGroupBox {
 public:
  using TGroupBox::TGroupBox;

 protected:
  // Paints the title and nothing else. The base class's paintEvent is deliberately not called,
  // since the group's frame would come with it.
  void paintEvent(QPaintEvent* e) override {
    QStylePainter painter(this);
    painter.setFont(title_font());
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Limits the style option to the label part, so the frame is not among the parts to draw.
    option.subControls = QStyle::SC_GroupBoxLabel;
    draw_title(painter, option, e->region());
  }
  // The title, drawn a pixel below the top, ends above the first row's frame.
  int title_room() const override {
    // Starts from the base class's room and shrinks it to end one pixel above the highest visible
    // child: a child at y = 20 leaves at most 19. Children at y = 0 are passed over, because a
    // widget that has not been placed yet sits there and would leave no room at all.
    int room = TGroupBox::title_room();
    for (const QObject* o : children())
      if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isHidden() && c->y() > 0)
        room = std::min(room, c->y() - 1);
    return room;
  }
};

// Decides which class build gives a group. The names are compared whole, so GroupBoxAdv6x, which
// lies on a sheet, doesn't match GroupBoxAdv6. The same seven groups are hidden at the end of
// build and listed in group_table of params_page.cpp; a new detail group has to be added in all
// three places.
bool is_detail_group(std::string_view name) {
  for (std::string_view d : {"GroupBoxPar2x", "GroupBoxPar5x", "GroupBoxAdv1x", "GroupBoxPar3",
                             "GroupBoxAdv6", "GroupBoxAdv7x", "GroupBoxAdv8"})
    if (name == d) return true;
  return false;
}

using namespace form_rows::captions;

template <class T>
using row_t = form_rows::row_t<P, T>;

// Read twice: build makes the sheets from it and apply_texts renames them, so a sheet's title has
// one source. The names given here are what the group rows use as their parents.
const form_rows::sheet_row_t<P> sheet_rows[] = {
    {&P::TabParametry, "TabParametry", txt::par_tab_parameters},
    {&P::TabSheet10, "TabSheet10", txt::par_tab_sensors},
    {&P::TabSheet11, "TabSheet11", txt::par_tab_functions},
    {&P::TabSheet9, "TabSheet9", txt::par_tab_service},
};

// A parent is looked up by name when the row is built, so it has to exist by then; here the
// parents are the sheets. A detail group carries the same caption as the group whose "..." button
// opens it where it continues that group, as GroupBoxPar2x does for GroupBoxPar2.
const row_t<QGroupBox> group_rows[] = {
    ROW(GroupBoxPar1, TabParametry, id(txt::par_car_setup)),
    ROW(GroupBoxPar2, TabParametry, id(txt::par_gas_injector)),
    ROW(GroupBoxPar4, TabParametry, id(txt::par_switch_to_gas)),
    ROW(GroupBoxPar5, TabParametry, id(txt::par_back_to_petrol)),
    ROW(GroupBoxPar5x, TabParametry, id(txt::par_back_to_petrol)),
    ROW(GroupBoxPar2x, TabParametry, id(txt::par_gas_injector)),
    ROW(GroupBoxAdv1, TabSheet10, id(txt::par_sensors)),
    ROW(GroupBoxAdv3, TabSheet10, id(txt::par_gas_temp_corr)),
    ROW(GroupBoxAdv4, TabSheet10, id(txt::par_reducer_temp_corr)),
    ROW(GroupBoxAdv1x, TabSheet10, id(txt::par_sensors)),
    ROW(GroupBoxPar3, TabSheet10, id(txt::par_level_setup)),
    ROW(GroupBoxAdv6x, TabSheet11, none()),
    ROW(GroupBoxAdv6, TabSheet11, id(txt::par_injector_heating)),
    ROW(GroupBoxAdv7x, TabSheet11, id(txt::par_mazda)),
    ROW(GroupBoxAdv8, TabSheet11, id(txt::par_extras)),
    ROW(GroupBoxAdv5, TabSheet9, id(txt::par_relay_driver)),
    ROW(GroupBoxAdv2, TabSheet9, id(txt::par_service)),
    ROW(GroupBoxPar6, TabSheet9, id(txt::par_extra_injection)),
};

// The outlines around the rows of a group. They are built before labels, buttons and the other
// controls, and Qt stacks later siblings on top, so a control placed over an outline stays visible
// and clickable. Shape28 and Shape34 are recoloured by update to follow their switches.
const row_t<TShape> shape_rows[] = {
    ROW(Shape1, GroupBoxPar1, none()),   ROW(Shape2, GroupBoxPar1, none()),
    ROW(Shape3, GroupBoxPar1, none()),   ROW(Shape69, GroupBoxPar1, none()),
    ROW(Shape8, GroupBoxPar2, none()),   ROW(Shape4, GroupBoxPar4, none()),
    ROW(Shape5, GroupBoxPar4, none()),   ROW(Shape6, GroupBoxPar4, none()),
    ROW(Shape7, GroupBoxPar4, none()),   ROW(Shape70, GroupBoxPar4, none()),
    ROW(Shape12, GroupBoxPar5, none()),  ROW(Shape13, GroupBoxPar5, none()),
    ROW(Shape14, GroupBoxPar5x, none()), ROW(Shape15, GroupBoxPar5x, none()),
    ROW(Shape16, GroupBoxPar5x, none()), ROW(Shape17, GroupBoxPar5x, none()),
    ROW(Shape18, GroupBoxPar2x, none()), ROW(Shape19, GroupBoxPar2x, none()),
    ROW(Shape20, GroupBoxPar2x, none()), ROW(Shape22, GroupBoxAdv1, none()),
    ROW(Shape21, GroupBoxAdv1, none()),  ROW(Shape23, GroupBoxAdv1, none()),
    ROW(Shape25, GroupBoxAdv1x, none()), ROW(Shape26, GroupBoxAdv1x, none()),
    ROW(Shape27, GroupBoxAdv1x, none()), ROW(Shape28, GroupBoxAdv6x, none()),
    ROW(Shape34, GroupBoxAdv6x, none()), ROW(Shape40, GroupBoxAdv6x, none()),
    ROW(Shape41, GroupBoxAdv6x, none()), ROW(Shape42, GroupBoxAdv6x, none()),
    ROW(Shape43, GroupBoxAdv6x, none()), ROW(Shape38, GroupBoxAdv6x, none()),
    ROW(Shape39, GroupBoxAdv6x, none()), ROW(Shape48, GroupBoxAdv6x, none()),
    ROW(Shape29, GroupBoxAdv6, none()),  ROW(Shape30, GroupBoxAdv6, none()),
    ROW(Shape31, GroupBoxAdv6, none()),  ROW(Shape32, GroupBoxAdv6, none()),
    ROW(Shape33, GroupBoxAdv6, none()),  ROW(Shape35, GroupBoxAdv7x, none()),
    ROW(Shape36, GroupBoxAdv7x, none()), ROW(Shape37, GroupBoxAdv7x, none()),
    ROW(Shape44, GroupBoxAdv8, none()),  ROW(Shape45, GroupBoxAdv8, none()),
    ROW(Shape46, GroupBoxAdv8, none()),  ROW(Shape47, GroupBoxAdv8, none()),
    ROW(Shape49, GroupBoxAdv5, none()),  ROW(Shape50, GroupBoxAdv2, none()),
    ROW(Shape51, GroupBoxPar6, none()),  ROW(Shape52, GroupBoxPar6, none()),
};

// Captions given as a text id change with the language, while those given as fixed text, such as
// "1/4", stay. PanelDelayValvCurr starts as "0.0" and is then overwritten with live values.
// Label16 has Panel7 as its parent, so that frame must be built before this table is used.
const row_t<QLabel> label_rows[] = {
    ROW(LabelCoil, GroupBoxPar1, id(txt::par_rpm_type)),
    ROW(LabelRpmSig, GroupBoxPar1, id(txt::par_rpm_signal)),
    ROW(LabelRpmSigV, GroupBoxPar1, unit(u_v)),
    ROW(LabelTurbo, GroupBoxPar1, id(txt::par_turbo)),
    ROW(LabelCylinders, GroupBoxPar1, id(txt::par_cylinders)),
    ROW(LabelFuelType, GroupBoxPar1, id(txt::par_fuel_type)),
    ROW(Label25, GroupBoxPar4, id(txt::par_switch_rpm)),
    ROW(Label50, GroupBoxPar4, unit(u_rpm)),
    ROW(Label26, GroupBoxPar4, id(txt::par_switch_temp)),
    ROW(Label51, GroupBoxPar4, unit(u_deg)),
    ROW(Label31, GroupBoxPar4, id(txt::par_cylinder_time)),
    ROW(Label53, GroupBoxPar4, unit(u_s)),
    ROW(Label28, GroupBoxPar4, id(txt::par_switch_delay)),
    ROW(PanelDelayValvCurr, GroupBoxPar4, lit("0.0")),
    ROW(Label52, GroupBoxPar4, unit(u_s)),
    ROW(LabelFillDelay, GroupBoxPar4, id(txt::par_gas_fill_time)),
    ROW(Label18, GroupBoxPar4, unit(u_s)),
    ROW(Label32, GroupBoxPar5, id(txt::par_min_pressure)),
    ROW(Label54, GroupBoxPar5, unit(u_bar)),
    ROW(Label35, GroupBoxPar5, id(txt::par_back_delay)),
    ROW(Label58, GroupBoxPar5, unit(u_s)),
    ROW(Label33, GroupBoxPar5x, id(txt::par_min_rpm)),
    ROW(Label55, GroupBoxPar5x, unit(u_rpm)),
    ROW(Label65, GroupBoxPar5x, id(txt::par_return_after_min_rpm)),
    ROW(LabelCzasPowrotuG, GroupBoxPar5x, unit(u_s)),
    ROW(LabelCzasPowrotuG2, GroupBoxPar5x, unit(u_s)),
    ROW(Label34, GroupBoxPar5x, id(txt::par_max_rpm)),
    ROW(Label56, GroupBoxPar5x, unit(u_rpm)),
    ROW(LabelMaxInj, GroupBoxPar5x, id(txt::par_max_inj)),
    ROW(LabelMaxInjMs, GroupBoxPar5x, unit(u_ms)),
    ROW(LabelMinIjj, GroupBoxPar2x, id(txt::par_min_inj)),
    ROW(LabelMinInjms, GroupBoxPar2x, unit(u_ms)),
    ROW(LabelPeak, GroupBoxPar2x, id(txt::par_peak)),
    ROW(LabelPeakms, GroupBoxPar2x, unit(u_ms)),
    ROW(LabelHold, GroupBoxPar2x, id(txt::par_hold)),
    ROW(LabelHoldProc, GroupBoxPar2x, unit(u_pct)),
    ROW(Image1, GroupBoxPar2x, none()),
    ROW(LabelTRsensor, GroupBoxAdv1, id(txt::par_reducer_temp_sensor)),
    ROW(LabelLambdaTyp, GroupBoxAdv1, id(txt::par_lambda)),
    ROW(LabelLevelSetup, GroupBoxAdv1, id(txt::par_level_setup)),
    ROW(LabelStopnieGaz, GroupBoxAdv3, unit(u_deg)),
    ROW(LabelProcentyGaz, GroupBoxAdv3, unit(u_pct)),
    ROW(Label3, GroupBoxAdv4, unit(u_deg)),
    ROW(Label2, GroupBoxAdv4, unit(u_pct)),
    ROW(Image3, GroupBoxPar3, none()),
    ROW(LabelLevelE, GroupBoxPar3, id(txt::par_level_empty)),
    ROW(LabelLevel14, GroupBoxPar3, lit("1/4")),
    ROW(LabelLevel24, GroupBoxPar3, lit("2/4")),
    ROW(LabelLevel34, GroupBoxPar3, lit("3/4")),
    ROW(LabelLevelF, GroupBoxPar3, id(txt::par_level_full)),
    ROW(LabelRefTime, GroupBoxPar3, id(txt::par_ref_time)),
    ROW(LabelRefTimes, GroupBoxPar3, unit(u_s)),
    ROW(Label16, Panel7, id(txt::readings_level)),
    ROW(LabelTGSEnsor, GroupBoxAdv1x, id(txt::par_gas_temp_sensor)),
    ROW(LabelPresSensTyp, GroupBoxAdv1x, id(txt::par_gas_pressure_sensor)),
    ROW(LabelMapType, GroupBoxAdv1x, id(txt::par_vacuum_sensor)),
    ROW(LabelInjHeatLabel, GroupBoxAdv6x, id(txt::par_injector_heating)),
    ROW(Label7, GroupBoxAdv6x, id(txt::par_heating_mode)),
    ROW(LabelFiltrMazda, GroupBoxAdv6x, id(txt::par_mazda)),
    ROW(Label60, GroupBoxAdv6x, id(txt::par_filter_step)),
    ROW(Label8, GroupBoxAdv6x, id(txt::par_switch_extras)),
    ROW(LabelSwitchBright, GroupBoxAdv6x, id(txt::par_brightness)),
    ROW(LabelBeepProc, GroupBoxAdv6x, unit(u_pct)),
    ROW(LabelBeeper, GroupBoxAdv6x, id(txt::par_volume)),
    ROW(LabelSwitchBrightProc, GroupBoxAdv6x, unit(u_pct)),
    ROW(LabelDodatki, GroupBoxAdv6x, id(txt::par_extras)),
    ROW(LabelRedTemp, GroupBoxAdv6, id(txt::par_heat_reducer_temp)),
    ROW(Label1, GroupBoxAdv6, unit(u_deg)),
    ROW(LabelHeatTime, GroupBoxAdv6, id(txt::par_heat_time)),
    ROW(Label4, GroupBoxAdv6, unit(u_s)),
    ROW(LabelHeatPulse, GroupBoxAdv6, id(txt::par_heat_normal_pulse)),
    ROW(Label5, GroupBoxAdv6, unit(u_ms)),
    ROW(Label78, GroupBoxAdv6, id(txt::par_heat_low_pulse)),
    ROW(Label6, GroupBoxAdv6, unit(u_ms)),
    ROW(Label15, GroupBoxAdv6, id(txt::par_heat_power)),
    ROW(Label12, GroupBoxAdv7x, none()),
    ROW(LabelMazdaMinInj, GroupBoxAdv7x, id(txt::par_mazda_min_inj)),
    ROW(LabelMazdaMinms, GroupBoxAdv7x, unit(u_ms)),
    ROW(LabelMazdaMaxInj, GroupBoxAdv7x, id(txt::par_mazda_max_inj)),
    ROW(LabelMazMaxms, GroupBoxAdv7x, unit(u_ms)),
    ROW(LabelMazdaMinRpm, GroupBoxAdv7x, id(txt::par_mazda_min_rpm)),
    ROW(LabelMazRpm, GroupBoxAdv7x, unit(u_rpm)),
    ROW(LabelDifPEnEm, GroupBoxAdv8, id(txt::par_switch_filter)),
    ROW(LabelRpmCutInjCut, GroupBoxAdv8, id(txt::par_rpm_inj_cut)),
    ROW(Label39, GroupBoxAdv8, id(txt::par_empty_tank_beep)),
    ROW(Label62, GroupBoxAdv8, id(txt::par_error_beep)),
    ROW(LabelAdvRelayMode, GroupBoxAdv5, id(txt::par_relay_mode)),
    ROW(Label86, GroupBoxAdv2, unit(u_km)),
    ROW(Label13, GroupBoxPar6, id(txt::par_extra_inj_sensitivity)),
};

// The seven "..." buttons are the keys of group_table in params_page.cpp, one for each detail
// group. Their text is fixed, as are the plus and minus signs; the two service buttons take theirs
// from the language.
const row_t<QPushButton> button_rows[] = {
    ROW(ButtonAdvancedShow1, GroupBoxPar2, lit("...")),
    ROW(Button2, GroupBoxPar5, lit("...")),
    ROW(Button3, GroupBoxAdv1, lit("...")),
    ROW(Button4, GroupBoxAdv1, lit("...")),
    ROW(Button1, GroupBoxAdv6x, lit("...")),
    ROW(Button5, GroupBoxAdv6x, lit("...")),
    ROW(Button7, GroupBoxAdv6x, lit("...")),
    ROW(ButtonSetSerwis, GroupBoxAdv2, id(txt::par_set_service)),
    ROW(ButtonDeleteSerwis, GroupBoxAdv2, id(txt::par_delete_service)),
    ROW(ButtonExtraInPlus, GroupBoxPar6, lit("+")),
    ROW(ButtonExtraInMinus, GroupBoxPar6, lit("-")),
    ROW(ButtonAccelPlus, GroupBoxPar6, lit("+")),
    ROW(ButtonAccelMinus, GroupBoxPar6, lit("-")),
};

// The boxes outside the two temperature groups are loaded while a handler_guard bit is cleared. A
// new box whose handler writes to the controller needs the same treatment in the load step, or
// loading would count as a click.
const row_t<QCheckBox> check_rows[] = {
    ROW(CheckBoxGazVector, GroupBoxAdv3, id(txt::par_mod_temp_points)),
    ROW(CheckBoxReducerVector, GroupBoxAdv4, id(txt::par_mod_temp_points)),
    ROW(CheckBoxLevelSensorNegativ, GroupBoxPar3, id(txt::par_level_negative)),
    ROW(CheckBoxWskaznikZasilany, GroupBoxPar3, id(txt::par_valve_powered)),
    ROW(CheckBoxSilentMode, GroupBoxAdv6x, id(txt::par_silent)),
    ROW(CheckBoxBeepWhenGazOn, GroupBoxAdv6x, id(txt::par_beep_gas_on)),
    ROW(CheckBoxBeepWhenSwClick, GroupBoxAdv6x, id(txt::par_beep_switch_press)),
    ROW(CheckBoxBeepWhenError, GroupBoxAdv6x, id(txt::par_beep_error)),
    ROW(CheckBoxGazStart, GroupBoxAdv6x, id(txt::par_gas_start)),
    ROW(CheckBoxValvetronic, GroupBoxAdv6x, id(txt::par_valvetronic)),
};

// The switches have no caption of their own; their on and off texts are set in build and again in
// apply_texts.
const row_t<TAbToggleSwitch> switch_rows[] = {
    ROW(AbToggleSwitchTempCorProp, GroupBoxAdv3, none()), ROW(AbToggleSwitchTempCorRed, GroupBoxAdv4, none()),
    ROW(AbToggleSwitchInjHeat, GroupBoxAdv6x, none()),    ROW(AbToggleSwitchAdv7, GroupBoxAdv6x, none()),
};

// Combo items: a run of text ids (first..last, then any listed ids), or fixed texts.
using combo_row_t = form_rows::combo_row_t<P>;

// Both ends are included, and the result is empty when `first` is greater than `last`. It relies
// on the ids being consecutive and in list order: an id inserted in the middle of a run adds an
// item and shifts the positions after it.
std::vector<std::uint32_t> run(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> v;
  for (std::uint32_t n = first; n <= last; ++n) v.push_back(n);
  return v;
}
using form_rows::numbers;
// Takes `a` by value, so the caller's list stays as it was. The order matters, since an item's
// position stands for the stored value: par_lambda_none joined in front of the sensors makes it
// item 0.
std::vector<std::uint32_t> join(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Puts texts in front of a number list in the same way. With "..." before 1 to 8, an injector
// count of 4 selects item 4, which reads "4".
std::vector<std::string> join_text(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Builds the comma by hand, so the text doesn't depend on the locale: 15 gives "1" and 15 % 10 =
// 5, hence "1,5". Negative numbers would put a sign after the comma, so the range has to start at
// zero or above.
std::vector<std::string> tenths(int first, int last) {  // "1,5".."3,0"
  std::vector<std::string> v;
  for (int n = first; n <= last; ++n) v.push_back(std::to_string(n / 10) + "," + std::to_string(n % 10));
  return v;
}

// An item's position is what the load code selects, so the lists must agree with the limits in
// params_load_rules.cpp. The switch rpm list has 16 entries for items 0 to 15, and the maximum rpm
// list has "off" plus 61 entries for 0 to 61. Changing a range or step here means changing the
// offset and clamp there. Lists loaded through set_item use the stored number itself as the
// position, so their order is fixed too.
const std::vector<combo_row_t>& combo_rows() {
  // Built on the first call and kept, since build and each later language change walk the same
  // rows.
  static const std::vector<combo_row_t> rows = {
      COMBO(ComboBoxRpmSet, GroupBoxPar1, run(txt::par_rpm_1_coil, txt::par_rpm_8_cyl), {}),
      COMBO(ComboBoxRpmSignal, GroupBoxPar1, run(txt::par_signal_12v, txt::par_signal_injector), {}),
      COMBO(ComboBoxTurbo, GroupBoxPar1, run(txt::par_turbo_none, txt::par_turbo_engine), {}),
      COMBO(ComboBoxInjNum, GroupBoxPar1, {}, join_text({"..."}, numbers(1, 8))),
      COMBO(ComboBoxFuelType, GroupBoxPar1, run(txt::par_fuel_lpg, txt::par_fuel_cng), {}),
      COMBO(ComboBoxInjTyp, GroupBoxPar2, {}, std::vector<std::string>(24, " ")),
      COMBO(ComboBoxRpmSw, GroupBoxPar4, {}, numbers(500, 2000, 100)),
      COMBO(ComboBoxTempSw, GroupBoxPar4, {}, numbers(15, 70)),
      COMBO(ComboBoxMinRpm, GroupBoxPar5x, {txt::par_min_rpm_off}, numbers(500, 2000, 100)),
      COMBO(ComboBoxPowrotZminRpm, GroupBoxPar5x, run(txt::par_off, txt::par_on), {}),
      COMBO(ComboBoxPowrotZminRpmTime, GroupBoxPar5x, {}, numbers(0, 30)),
      COMBO(ComboBoxMaxRpm, GroupBoxPar5x, {txt::par_max_rpm_off}, numbers(2000, 8000, 100)),
      COMBO(ComboBoxMaxInjOn, GroupBoxPar5x, run(txt::par_max_inj_off, txt::par_max_inj_on), {}),
      COMBO(ComboBoxTRsensor, GroupBoxAdv1, run(txt::sens_temp_2k, txt::sens_temp_10k), {}),
      COMBO(ComboBoxLambdaTyp, GroupBoxAdv1,
            join({txt::par_lambda_none}, run(txt::sens_lambda_0_1v, txt::sens_lambda_1_5_4v)), {}),
      COMBO(ComboBoxLevSensor, GroupBoxAdv1,
            join(run(txt::sens_level_none, txt::sens_level_hall_5v_0), run(txt::sens_level_806, txt::sens_level_r1052)),
            {}),
      COMBO(ComboBoxTGsensor, GroupBoxAdv1x, run(txt::sens_temp_2k, txt::sens_temp_10k), {}),
      COMBO(ComboBoxPresSensor, GroupBoxAdv1x, run(txt::sens_gas_bosch_3_5, txt::sens_gas_freescale_7_0), {}),
      COMBO(ComboBoxMAPSensType, GroupBoxAdv1x, run(txt::sens_manifold_bosch_2_5, txt::sens_manifold_freescale_4_0),
            {}),
      COMBO(ComboBoxHeatMode, GroupBoxAdv6x, {}, numbers(1, 4)),
      COMBO(ComboBoxHeatPower, GroupBoxAdv6, run(txt::par_heat_power_off, txt::par_heat_power_5), {}),
      COMBO(ComboBoxDifPenEm28, GroupBoxAdv8, {txt::par_switch_filter_inactive}, tenths(15, 30)),
      COMBO(ComboBoxRpmCutInjCut, GroupBoxAdv8, run(txt::par_off, txt::par_on), {}),
      COMBO(ComboBoxBeepsWhenEmpty, GroupBoxAdv8, {}, numbers(0, 15)),
      COMBO(ComboBoxErrorsBeep, GroupBoxAdv8, {}, numbers(0, 15)),
      COMBO(ComboBoxExtRelay, GroupBoxAdv5, run(txt::relay_always_off, txt::relay_on_gas_no_warnings), {}),
      COMBO(ComboBoxAccRich, GroupBoxPar6, run(txt::par_acc_enrich_off, txt::par_acc_enrich_on), {}),
  };
  return rows;
}

// Each row gives the lowest and highest value, the step and the number format. They are in the
// units shown to the user, not those of the image: the fill delay runs from 0.5 to 25 here, while
// reload_all multiplies the stored number by 0.01 to get there, so 50 is the lowest stored value
// the range covers.
const form_rows::spin_row_t<P> spin_rows[] = {
    SPIN(AbNumSpinRpmSignalV, GroupBoxPar1, 0.10001, 13, 0.050001, "#0.0#"),
    SPIN(AbNumSpinCylinderTime, GroupBoxPar4, 0, 10, 0.05, "#0.00#"),
    SPIN(AbNumSpinOnDelay, GroupBoxPar4, 0, 25, 0.1, "#0.0#"),
    SPIN(AbNumSpinFillDelay, GroupBoxPar4, 0.5, 25, 0.1, "#0.00#"),
    SPIN(AbNumSpinOffPres, GroupBoxPar5, 0.05, 2, 0.05, "#0.00#"),
    SPIN(AbNumSpinOffDelay, GroupBoxPar5, 0, 3, 0.05, "#0.00#"),
    SPIN(AbNumSpinMaxInj, GroupBoxPar5x, 10, 60, 1, "#0#"),
    SPIN(AbNumSpinMinInj, GroupBoxPar2x, 0, 5, 0.05, "#0.0#"),
    SPIN(AbNumSpinPeak, GroupBoxPar2x, 2, 5, 0.05, "#0.0#"),
    SPIN(AbNumSpinHold, GroupBoxPar2x, 15, 60, 1, "#0#"),
    SPIN(AbNumSpinE, GroupBoxPar3, 0, 5, 0.05, "#0.0#"),
    SPIN(AbNumSpin14, GroupBoxPar3, 0, 5, 0.05, "#0.0#"),
    SPIN(AbNumSpin24, GroupBoxPar3, 0, 5, 0.05, "#0.0#"),
    SPIN(AbNumSpin34, GroupBoxPar3, 0, 5, 0.05, "#0.0#"),
    SPIN(AbNumSpinRezRef, GroupBoxPar3, 1, 120, 1, "#0"),
    SPIN(AbNumSpinFilterStep, GroupBoxAdv6x, 0.5, 10, 0.5001, "#0.#"),
    SPIN(AbNumSpinAdvTempHeat, GroupBoxAdv6, 0, 90, 1, "#0#"),
    SPIN(AbNumSpinAdvHeatT, GroupBoxAdv6, 0, 2000, 1, "#0#"),
    SPIN(AbNumSpinAdvHeatNornal, GroupBoxAdv6, 0.1, 4, 0.05, "#0.0#"),
    SPIN(AbNumSpinAdvHeatLow, GroupBoxAdv6, 0.1, 4, 0.05, "#0.0#"),
    SPIN(AbNumSpinMazdaMinInj, GroupBoxAdv7x, 1.9, 5, 0.102, "#0.#"),
    SPIN(AbNumSpinMazdaMaxInj, GroupBoxAdv7x, 10, 20, 0.501, "#0.#"),
    SPIN(AbNumSpinMinRpm, GroupBoxAdv7x, 500, 2500, 100, "#0#"),
    SPIN(AbNumSpinSerwis, GroupBoxAdv2, 50, 100000, 50, "#0"),
};

// One slider: where its pointer is kept, its object name and its parent's name, then its settings.
struct slider_row_t {
  QSlider* P::*member;
  const char* name;
  const char* parent;
  // `lo` and `hi` are in the slider's own whole units. `line` is the step of an arrow key, `page`
  // that of a page key, and `ticks` the distance between tick marks.
  int lo, hi, line, page, ticks;
  // False makes a slider a display that can't be dragged; setValue still moves it, so b3_step can
  // show the loaded value.
  bool enabled;
};
// The ranges match the scaling of the load steps. Brightness ends at 255 and beep time at 30, the
// full-scale values b2_step uses, so their lowest positions read 21 and 10 percent. The two in
// GroupBoxPar6 hold hundredths: 0 to 500 stands for 0 to 5.00. QSlider limits a value outside its
// range to the nearest end, whereas the percentage text is worked out from the image.
const slider_row_t slider_rows[] = {
    {&P::TrackBarSwitchBright, "TrackBarSwitchBright", "GroupBoxAdv6x", 55, 255, 5, 50, 20, true},
    {&P::TrackBarBeepTime, "TrackBarBeepTime", "GroupBoxAdv6x", 3, 30, 1, 3, 3, true},
    {&P::TrackBarExtraInj, "TrackBarExtraInj", "GroupBoxPar6", 0, 500, 1, 10, 50, false},
    {&P::TrackBarAccelEnrich, "TrackBarAccelEnrich", "GroupBoxPar6", 100, 2500, 1, 100, 200, false},
};

// None has a text to translate: the first shows a running timer and the other two show
// percentages, filled in by the load and live steps.
const row_t<TEdit> edit_rows[] = {
    ROW(EditTimeBackViz, GroupBoxPar5x, none()),
    ROW(EditSwitchBright, GroupBoxAdv6x, none()),
    ROW(EditBeepTime, GroupBoxAdv6x, none()),
};

#undef ROW
#undef COMBO
#undef SPIN

}  // namespace

// `texts` is an empty function until apply_texts stores a lookup, and build already calls this, so
// the helper must be able to work with an empty one.
QString params_page_t::text_of(std::uint32_t n) const { return form_rows::text_of(texts, n); }

// The order is fixed: the grids and controls have to exist before setup_temp_grids and
// connect_handlers use them. `state` is kept as a reference, so its owner has to outlive the page.
// The constructor doesn't call init, which must follow before the first update.
params_page_t::params_page_t(QWidget* tab, page_part_t& s, params_page_hooks_t h)
    : state(s), hooks(std::move(h)), TabParameters(tab) {
  // Calling an empty std::function throws, so the two hooks that need a result or must run their
  // argument get a default. A null dialog gives 0, the same value as QDialog::Rejected.
  if (!hooks.show_modal) hooks.show_modal = [](QDialog* d) { return d ? d->exec() : 0; };
  // guard() calls this hook without testing it, so it may not stay empty.
  if (!hooks.guarded) hooks.guarded = [](const std::function<void()>& f) { f(); };
  build();
  setup_temp_grids();
  connect_handlers();
}

// Deletes no control: each is made with a Qt parent, which owns it.
params_page_t::~params_page_t() = default;

// Works from the outside in, because parents are looked up by name: first the page and its sheets,
// then the groups, then Panel7, then the controls inside them. A row moved ahead of its parent
// would find no parent.
void params_page_t::build() {
  using form_rows::captioned;
  // Lives only during build; afterwards the controls are reached through the member pointers.
  form_rows::control_index_t index("parameters page");
  const form_rows::text_fn text = [this](std::uint32_t n) { return text_of(n); };
  auto named = [&](QWidget* w, const char* name) { index.add(w, name); };
  auto parent = [&](const char* name) { return index.parent(name); };
  // `make` receives the parent and the finished caption and returns the new control; the table
  // supplies the member it is stored in and its name.
  auto rows = [&](const auto& table, auto make) { form_rows::build_rows(*this, table, index, text, make); };

  PageParametry = new TPageControl(TabParameters);
  named(PageParametry, "PageParametry");
  form_rows::add_sheets(*this, PageParametry, sheet_rows, index, text);
  // Groups have a loop of their own because the class depends on the row's name, which `make`
  // isn't given.
  for (const auto& r : group_rows) {
    const QString caption = form_rows::caption_text(r.caption, text);
    QGroupBox* g = is_detail_group(r.name) ? new TGroupBox(caption, parent(r.parent))
                                           : static_cast<QGroupBox*>(new heading_group_box_t(caption, parent(r.parent)));
    named(g, r.name);
    this->*r.member = g;
  }
  // The level indicator panel sits in the level setup box.
  Panel7 = new QFrame(GroupBoxPar3);
  // Built by hand between the groups and the labels: it needs GroupBoxPar3 as its parent, and
  // Label16, the level bar and the lamps need it as theirs.
  Panel7->setFrameShape(QFrame::Panel);
  Panel7->setFrameShadow(QFrame::Sunken);
  named(Panel7, "Panel7");

  rows(shape_rows, [](QWidget* p, const QString&) {
    auto* s = new TShape(p);
    // With a clear brush just the outline is drawn, so the shape doesn't paint over what lies
    // beneath it. Silver is also the colour update gives Shape28 and Shape34 while their switches
    // are off.
    s->setBrushClear(true);
    s->setPenColor(clSilver);
    return s;
  });
  rows(label_rows, captioned<QLabel>);
  // A plain sunken panel's light right and bottom edges vanish on the row's
  // light ground, and the box reads as cut off: the style's frame is whole.
  PanelDelayValvCurr->setFrameShape(QFrame::StyledPanel);
  PanelDelayValvCurr->setFrameShadow(QFrame::Sunken);
  PanelDelayValvCurr->setAlignment(Qt::AlignCenter);
  // Not a row of label_rows, as it is a different class and its text depends on the service state.
  // For that reason apply_texts leaves it alone, and the language_changed branch of update sees to
  // its text instead.
  LabelSerwisWhen = new TAbLabel(GroupBoxAdv2);
  LabelSerwisWhen->setText(text_of(txt::par_service_off));
  named(LabelSerwisWhen, "LabelSerwisWhen");

  rows(button_rows, captioned<QPushButton>);
  rows(check_rows, captioned<QCheckBox>);
  // The caption is left unused; a switch shows one of two texts depending on its state.
  rows(switch_rows, [this](QWidget* p, const QString&) {
    auto* s = new TAbToggleSwitch(p);
    s->setOffText(text_of(txt::toggle_off));
    s->setOnText(text_of(txt::toggle_on));
    return s;
  });
  // The injector list gets blank items here. Its real length is set by init and its names by
  // apply_texts.
  for (const auto& r : combo_rows())
    this->*r.member = index.add(form_rows::make_item_combo(parent(r.parent), r.ids, r.fixed, text), r.name);
  for (const auto& r : spin_rows)
    this->*r.member = index.add(form_rows::make_num_spin(parent(r.parent), r.lo, r.hi, r.step, r.format), r.name);
  for (const auto& r : slider_rows) {
    auto* s = new QSlider(Qt::Horizontal, parent(r.parent));
    widgets::wheel_needs_focus(s);
    // The range is set before a value is loaded. QSlider moves its value into the range, so until
    // the first load the brightness slider stands at 55.
    s->setRange(r.lo, r.hi);
    s->setSingleStep(r.line);
    s->setPageStep(r.page);
    s->setTickInterval(r.ticks);
    s->setTickPosition(QSlider::TicksBelow);
    s->setEnabled(r.enabled);
    named(s, r.name);
    this->*r.member = s;
  }
  rows(edit_rows, [](QWidget* p, const QString&) { return new TEdit(p); });
  // show_live writes the running return timer here, so typing into it would have no meaning.
  EditTimeBackViz->setReadOnly(true);

  StringGridMapTempGaz = new TStringGrid(GroupBoxAdv3);
  named(StringGridMapTempGaz, "StringGridMapTempGaz");
  StringGridMapTempRed = new TStringGrid(GroupBoxAdv4);
  named(StringGridMapTempRed, "StringGridMapTempRed");
  for (TStringGrid* g : {StringGridMapTempGaz, StringGridMapTempRed}) g->setToolTip(text_of(txt::par_temp_grid_hint));

  AbBarLvlPar = new TAbBar(Panel7);
  // Volts, as show_live passes the level sensor's voltage. The spin boxes for the level points
  // have the same range, so bar and points can be compared.
  AbBarLvlPar->setRange(0, 5);
  named(AbBarLvlPar, "AbBarLvlPar");
  // Holds the addresses of the members, so the loop can fill in the members themselves; an array
  // of the pointers would receive copies.
  TAbLED** leds[] = {&AbLEDLvlPar0, &AbLEDLvlPar1, &AbLEDLvlPar2, &AbLEDLvlPar3, &AbLEDLvlPar4};
  for (int k = 0; k < 5; ++k) {
    *leds[k] = new TAbLED(Panel7);
    // The digit in the name is the lamp number that show_live passes to level_led_lit, counted
    // from 0.
    named(*leds[k], ("AbLEDLvlPar" + std::to_string(k)).c_str());
  }

  // The detail groups open only from their "..." buttons.
  for (QGroupBox* g : {GroupBoxPar2x, GroupBoxPar5x, GroupBoxAdv1x, GroupBoxPar3, GroupBoxAdv6,
                       GroupBoxAdv7x, GroupBoxAdv8})
    g->hide();
}

// Puts new texts on the finished controls by walking the tables that build used, so a control
// added to one of the tables walked here is translated without further code. For the injector
// names to reach their places, init must have run first: without its map each type would fall back
// to item 0.
void params_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  // Stored first, because the lookups below go through text_of, which reads `texts`. The copy also
  // serves the later calls from update and show_live.
  texts = text;
  const form_rows::text_fn page_text = [this](std::uint32_t n) { return text_of(n); };
  // An empty text leaves a caption as it was.
  form_rows::retext_sheets(PageParametry, sheet_rows, page_text);
  form_rows::retext_rows(*this, group_rows, page_text, true);
  form_rows::retext_rows(*this, label_rows, page_text, true);
  form_rows::retext_rows(*this, button_rows, page_text, true);
  form_rows::retext_rows(*this, check_rows, page_text, true);
  // Both texts are replaced whatever the state, so the switch is right after the next flip too.
  for (const auto& r : switch_rows) {
    (this->*r.member)->setOffText(text_of(txt::toggle_off));
    (this->*r.member)->setOnText(text_of(txt::toggle_on));
  }
  // The id list alone is passed, so fixed items such as the numbers keep their text.
  for (const auto& r : combo_rows()) form_rows::retext_items(this->*r.member, r.ids, page_text);
  // Injector names come from the driver's table instead of the language, and are placed through
  // the same map that reload_all uses to select an item, so name and selection agree.
  for (const drv::injector_type_t& t : drv::injector_types) {
    const auto it = inj_code_to_item.find(t.code);
    const int item = it == inj_code_to_item.end() ? 0 : it->second;
    // Skips a position the list doesn't have.
    if (item < ComboBoxInjTyp->count())
      ComboBoxInjTyp->setItemText(item, QString::fromStdString(drv::injector_type_names[t.code]));
  }
  // After the loop, because a type whose code isn't mapped, or is mapped to 0, has just written
  // its name into item 0.
  if (ComboBoxInjTyp->count() > 0) ComboBoxInjTyp->setItemText(0, text_of(txt::inj_custom));
  for (TStringGrid* g : {StringGridMapTempGaz, StringGridMapTempRed}) g->setToolTip(text_of(txt::par_temp_grid_hint));
}
