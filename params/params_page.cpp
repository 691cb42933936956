// The parameters page's part: init, update (full reload and the request
// steps) and tick (live displays and the service state).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "lang/text_ids.h"
#include "link/connection.h"
#include "link/curve_maps.h"
#include "link/injector_types.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/work_time.h"
#include "params/params_load_rules.h"
#include "params/params_page.h"
#include "platform/float_format.h"
#include "readings/key_filters.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"
#include "widgets/shape.h"
#include "widgets/string_grid.h"

namespace {

using namespace params_dirty;
using params_load::list_item;

QString fmt(const char* f, long double v) { return QString::fromStdString(format_float(f, v)); }

// A list position from the image, always one the list has.
void set_item(QComboBox* c, long long v) { c->setCurrentIndex(list_item(v, c->count())); }

// Ties a "..." button to the detail group it stands for. `own` is the group's bit in shown_groups;
// `set` is the OR of the own bits of the detail groups on the same sheet.
struct group_row_t {
  QPushButton* params_page_t::*button;
  std::uint16_t own, set;
  QGroupBox* params_page_t::*box;
};
// The bits 0x10, 0x20 and 0x40 make up the set 0x70 of one sheet. A new group needs a free bit,
// and the other rows of its sheet need that bit added to their set. The A6 and A7 steps of update
// use 0x10 and 0x20 as plain numbers, so those two rows can't change alone.
const group_row_t group_table[] = {
    {&params_page_t::ButtonAdvancedShow1, 0x01, 0x03, &params_page_t::GroupBoxPar2x},
    {&params_page_t::Button2, 0x02, 0x03, &params_page_t::GroupBoxPar5x},
    {&params_page_t::Button3, 0x04, 0x0C, &params_page_t::GroupBoxAdv1x},
    {&params_page_t::Button4, 0x08, 0x0C, &params_page_t::GroupBoxPar3},
    {&params_page_t::Button1, 0x10, 0x70, &params_page_t::GroupBoxAdv6},
    {&params_page_t::Button5, 0x20, 0x70, &params_page_t::GroupBoxAdv7x},
    {&params_page_t::Button7, 0x40, 0x70, &params_page_t::GroupBoxAdv8},
};

constexpr tcolor switch_on_pen = 0xFF8000;

}  // namespace

// Puts the page into its starting state and fills the lookup maps. It has to run before the first
// update, since reload_all reads inj_code_to_item and detail_groups_step walks group_boxes. The
// maps and the injector list are cleared before they are filled, so running it again leaves no old
// entries.
void params_page_t::init() {
  PageParametry->setCurrentWidget(TabParametry);
  state.update_depth = 0;
  // The guard bits start set, so a user's click counts from the beginning; the load steps clear a
  // bit just while they set its boxes.
  handler_guard = params_guard::level | params_guard::beep | params_guard::gas_start |
                  params_guard::valvetronic;
  inj_code_to_item.clear();
  inj_item_to_code.clear();
  for (const drv::injector_type_t& t : drv::injector_types) {
    inj_code_to_item[t.code] = t.position;
    inj_item_to_code[t.position] = t.code;
  }
  ComboBoxInjTyp->clear();
  // Blank items give the list its length, which set_item clamps against; with an empty list it
  // would select -1. The names come from apply_texts.
  for (int n = 0; n < drv::injector_type_count; ++n) ComboBoxInjTyp->addItem(" ");
  // Ends axis editing and allows writing, but leaves no_writeback as it was: flags 6 become 5.
  for (std::uint8_t* f : {&red_grid_flags, &gas_grid_flags})
    *f = static_cast<std::uint8_t>((*f & ~temp_flag::axis_edit) | temp_flag::may_write);
  // Indexed by service_state, so the order follows service_state_of: none, due, up to 6000 s, up
  // to 60000 s, more.
  service_colours = {clBlack, clMaroon, clRed, clYellow, clGreen};
  EditSwitchBright->onExit = send_enter_key;
  EditBeepTime->onExit = send_enter_key;
  shown_groups = 0;
  group_buttons.clear();
  group_boxes.clear();
  for (const group_row_t& r : group_table) {
    group_buttons[this->*r.button] = {r.own, r.set};
    group_boxes[r.own] = this->*r.box;
  }
}

// ORs the bits in, so steps still pending from an earlier request are kept.
void params_page_t::request(std::uint32_t bits) {
  state.dirty |= bits;
  update();
}

// Works from causes to effects: the events in change_mask are handled first, because they end in
// reload_all, which sets the dirty bits that the steps below then carry out in the same pass.
// Moving a step above the reload would leave its controls stale until the next update.
void params_page_t::update() {
  run_update(state, [this] {
    std::uint32_t& mask = state.change_mask;
    constexpr std::uint32_t lost =
        change_bit::go_unconnected | change_bit::closing | change_bit::recording_ejected;
    constexpr std::uint32_t fresh = change_bit::connected | change_bit::recording_loaded;
    // The losses come before the fresh image, so when a mask holds both, the page is first blanked
    // and then set up for the new source.
    if (mask & lost) {
      PanelDelayValvCurr->setText(fmt("#0.0", 0));
      AbBarLvlPar->setValue(0);
      for (TAbLED* led : {AbLEDLvlPar0, AbLEDLvlPar1, AbLEDLvlPar2, AbLEDLvlPar3, AbLEDLvlPar4})
        led->setLit(false);
      gas_live_cell = red_live_cell = 1;
      // Colour and text are written here by hand because show_live writes the "off" text only when
      // the state differs from the stored one.
      service_state = 0;
      LabelSerwisWhen->setTextColor(to_qcolor(service_colours[0]));
      LabelSerwisWhen->setText(text_of(txt::par_service_off));
      ButtonSetSerwis->setEnabled(false);
      ButtonDeleteSerwis->setEnabled(false);
      // With nothing connected the optional controls are shown and enabled regardless of features;
      // show_features narrows them again once an image arrives.
      ComboBoxHeatPower->setVisible(true);
      GroupBoxAdv5->setEnabled(true);
      // A loss also counts as a replaced image, so the controls are reloaded below. Dropping the
      // handled bits keeps the next update from repeating this.
      mask = (mask | change_bit::image_replaced) & ~lost;
    }
    if (mask & fresh) {
      ButtonSetSerwis->setEnabled(true);
      show_features();
      mask = (mask | change_bit::image_replaced) & ~fresh;
    }
    if (mask & change_bit::image_replaced) {
      reload_all(true);
      // A full reload covers what a write changed as well, so both bits go and the lighter reload
      // below is skipped.
      mask &= ~(change_bit::image_replaced | change_bit::image_written);
    }
    if (mask & change_bit::image_written) {
      reload_all(false);
      mask &= ~change_bit::image_written;
    }
    if (mask & change_bit::language_changed) {
      // Online the next live frame rewrites the text, since the state differs.
      if (drv::is_online())
        service_state = static_cast<std::uint8_t>((service_state + 1) % 5);
      else
        LabelSerwisWhen->setText(text_of(txt::par_service_off));
      mask &= ~change_bit::language_changed;
    }
    if (state.dirty & B0) b0_step();
    if (state.dirty & B1) b1_step();
    // The switch step of a grid stands before its grid step, and the gas grid before the shared
    // corrections, so that a bit set by one step is met further down in this same pass.
    if (state.dirty & A3) temp_switch_step(temp_grid_t::gas);
    if (state.dirty & A2) temp_grid_step(temp_grid_t::gas);
    if (state.dirty & A4) temp_corrections_step();
    if (state.dirty & A1) temp_switch_step(temp_grid_t::reducer);
    if (state.dirty & A0) temp_grid_step(temp_grid_t::reducer);
    if (state.dirty & A6) {
      // Bit 0x10 is the detail group of Button1. An open group is put through the button's handler
      // whichever way the switch went.
      const bool h = drv::get_inj_heat();
      AbToggleSwitchInjHeat->setChecked(h);
      Shape28->setPenColor(h ? switch_on_pen : clSilver);
      for (QWidget* w : {static_cast<QWidget*>(LabelInjHeatLabel), static_cast<QWidget*>(Label7),
                         static_cast<QWidget*>(ComboBoxHeatMode)})
        w->setEnabled(h);
      // Whether the group is open, not whether it is on screen: the sheet may be hidden.
      if (shown_groups & 0x10) ButtonAdvancedShowClick(Button1);
      Button1->setEnabled(h);
      state.dirty &= ~A6;
    }
    if (state.dirty & A7) {
      const bool f = drv::get_adv7();
      AbToggleSwitchAdv7->setChecked(f);
      Shape34->setPenColor(f ? switch_on_pen : clSilver);
      for (QWidget* w : {static_cast<QWidget*>(LabelFiltrMazda), static_cast<QWidget*>(Label60),
                         static_cast<QWidget*>(AbNumSpinFilterStep)})
        w->setEnabled(f);
      // 0x20 is the own bit of Button5 in group_table, as 0x10 is for Button1 above.
      if (shown_groups & 0x20) ButtonAdvancedShowClick(Button5);
      Button5->setEnabled(f);
      state.dirty &= ~A7;
    }
    if (state.dirty & B2) b2_step();
    if (state.dirty & B3) b3_step();
    // Last, so that it reads shown_groups after the button handlers called above.
    if (state.dirty & A5) detail_groups_step();
  });
}

void params_page_t::show_features() {
  ComboBoxHeatPower->setVisible(drv::has_heat_power_option());
  GroupBoxAdv5->setEnabled(drv::has_ext_relay());
}

// Sets the plain controls straight from the image and marks the groups with dependent controls as
// dirty. It doesn't run those steps itself, so it must be called from update, ahead of them.
void params_page_t::reload_all(bool replaced) {
  std::uint32_t& dirty = state.dirty;
  set_item(ComboBoxRpmSet, drv::get_rpm_type());
  set_item(ComboBoxRpmSignal, drv::get_rpm_signal());
  AbNumSpinRpmSignalV->setValue(static_cast<double>(drv::get_rpm_signal_voltage()));
  set_item(ComboBoxTurbo, drv::get_turbo());
  set_item(ComboBoxInjNum, drv::get_injector_count());
  {
    // A code the list does not know shows "custom" and stays mapped there.
    const auto [it, added] = inj_code_to_item.try_emplace(drv::get_injector_type(), 0);
    (void)added;
    // The new entry goes into this map alone; inj_item_to_code keeps the code it had for item 0.
    set_item(ComboBoxInjTyp, it->second);
  }
  set_item(ComboBoxFuelType, drv::get_fuel_type());
  ComboBoxRpmSw->setCurrentIndex(params_load::rpm_sw_item(drv::get_switch_rpm()));
  ComboBoxTempSw->setCurrentIndex(params_load::temp_sw_item(drv::get_switch_temp()));
  AbNumSpinOnDelay->setValue(static_cast<double>(drv::get_on_delay()));
  // The image holds hundredths of a second: 150 shows as 1.5.
  AbNumSpinFillDelay->setValue(drv::get_fill_delay() * 0.01);
  // When the limit is off the stored rpm is ignored and item 0 is selected.
  ComboBoxMinRpm->setCurrentIndex(params_load::min_rpm_item(drv::get_min_rpm_on(), drv::get_min_rpm()));
  set_item(ComboBoxPowrotZminRpm, drv::get_return_after_min_rpm());
  set_item(ComboBoxMaxInjOn, drv::get_max_inj_on());
  ComboBoxMaxRpm->setCurrentIndex(params_load::max_rpm_item(drv::get_max_rpm_on(), drv::get_max_rpm()));
  dirty |= B0;
  set_item(ComboBoxTRsensor, drv::get_reducer_temp_sensor());
  set_item(ComboBoxLambdaTyp, drv::get_lambda_type());
  set_item(ComboBoxLevSensor, drv::get_level_sensor());
  dirty |= A4 | B1;
  // A new image also ends the grids' axis editing and closes the detail groups
  // of the switches; after a write only a switch that changed is shown again.
  if (replaced || AbToggleSwitchTempCorRed->isChecked() != drv::get_reducer_temp_correction_on()) dirty |= A1;
  // The switch still holds what was last shown, so this comparison must come before the step that
  // sets it.
  if (replaced || AbToggleSwitchTempCorProp->isChecked() != drv::get_gas_temp_correction_on()) dirty |= A3;
  if (replaced || AbToggleSwitchInjHeat->isChecked() != drv::get_inj_heat()) dirty |= A6;
  set_item(ComboBoxHeatMode, drv::get_heat_mode());
  AbNumSpinAdvTempHeat->setValue(drv::get_adv_temp_heat());
  AbNumSpinAdvHeatT->setValue(static_cast<double>(drv::get_adv_heat_t()));
  AbNumSpinAdvHeatNornal->setValue(static_cast<double>(drv::get_adv_heat_normal()));
  AbNumSpinAdvHeatLow->setValue(static_cast<double>(drv::get_adv_heat_low()));
  set_item(ComboBoxHeatPower, drv::get_heat_power());
  if (replaced || AbToggleSwitchAdv7->isChecked() != drv::get_adv7()) dirty |= A7;
  AbNumSpinFilterStep->setValue(static_cast<double>(drv::get_filter_step()));
  AbNumSpinMazdaMinInj->setValue(static_cast<double>(drv::get_mazda_min_inj()));
  AbNumSpinMazdaMaxInj->setValue(static_cast<double>(drv::get_mazda_max_inj()));
  AbNumSpinMinRpm->setValue(drv::get_mazda_min_rpm());
  // QCheckBox::setChecked emits its signal for a change made by code too. The bit has to be set
  // again right after the boxes, or later clicks on them would write nothing.
  handler_guard &= ~params_guard::beep;
  CheckBoxSilentMode->setChecked(drv::get_silent_mode());
  CheckBoxBeepWhenGazOn->setChecked(drv::get_beep_when_gas_on());
  CheckBoxBeepWhenSwClick->setChecked(drv::get_beep_when_sw_click());
  CheckBoxBeepWhenError->setChecked(drv::get_beep_when_error());
  handler_guard |= params_guard::beep;
  handler_guard &= ~params_guard::gas_start;
  CheckBoxGazStart->setChecked(drv::get_gas_start());
  handler_guard |= params_guard::gas_start;
  handler_guard &= ~params_guard::valvetronic;
  CheckBoxValvetronic->setChecked(drv::get_valvetronic());
  handler_guard |= params_guard::valvetronic;
  ComboBoxDifPenEm28->setCurrentIndex(params_load::switch_filter_item(drv::get_switch_filter()));
  set_item(ComboBoxRpmCutInjCut, drv::get_rpm_cut_inj_cut());
  set_item(ComboBoxBeepsWhenEmpty, drv::get_beeps_when_empty());
  set_item(ComboBoxErrorsBeep, drv::get_errors_beep());
  dirty |= B2;
  set_item(ComboBoxExtRelay, drv::get_ext_relay());
  set_item(ComboBoxAccRich, drv::get_accel_rich_on());
  dirty |= B3;
}

// Loads the values that have controls to show or hide with them. Values are set even while their
// control is hidden, so they are right when it appears.
void params_page_t::b0_step() {
  const bool voltage = drv::get_rpm_signal() == 1;
  AbNumSpinRpmSignalV->setVisible(voltage);
  LabelRpmSigV->setVisible(voltage);
  AbNumSpinMinInj->setValue(static_cast<double>(drv::get_min_inj()));
  AbNumSpinPeak->setValue(static_cast<double>(drv::get_peak()));
  AbNumSpinHold->setValue(static_cast<double>(drv::get_hold()));
  AbNumSpinCylinderTime->setValue(static_cast<double>(drv::get_cylinder_time()));
  AbNumSpinOffPres->setValue(static_cast<double>(drv::get_off_pressure()));
  AbNumSpinOffDelay->setValue(static_cast<double>(drv::get_off_delay()));
  const bool back = drv::get_return_after_min_rpm();
  ComboBoxPowrotZminRpmTime->setVisible(back);
  // The time is cut, not rounded: 7.9 s selects item 7.
  ComboBoxPowrotZminRpmTime->setCurrentIndex(
      params_load::return_time_item(drv::get_return_after_min_rpm_time()));
  for (QWidget* w : {static_cast<QWidget*>(LabelCzasPowrotuG), static_cast<QWidget*>(EditTimeBackViz),
                     static_cast<QWidget*>(LabelCzasPowrotuG2)})
    w->setVisible(back);
  const bool max_on = drv::get_max_inj_on();
  AbNumSpinMaxInj->setVisible(max_on);
  AbNumSpinMaxInj->setValue(drv::get_max_inj());
  LabelMaxInjMs->setVisible(max_on);
  state.dirty &= ~B0;
}

void params_page_t::b1_step() {
  set_item(ComboBoxTGsensor, drv::get_gas_temp_sensor());
  set_item(ComboBoxPresSensor, drv::get_pressure_sensor());
  set_item(ComboBoxMAPSensType, drv::get_map_sensor_type());
  TAbNumSpin* points[] = {AbNumSpinE, AbNumSpin14, AbNumSpin24, AbNumSpin34};
  // The level points are numbered from 1, from empty up to 3/4, so k = 3 reads point 4.
  for (int k = 0; k < 4; ++k) points[k]->setValue(static_cast<double>(drv::get_level_point(k + 1)));
  AbNumSpinRezRef->setValue(drv::get_ref_time());
  handler_guard &= ~params_guard::level;
  CheckBoxLevelSensorNegativ->setChecked(drv::get_level_sensor_negative());
  CheckBoxWskaznikZasilany->setChecked(drv::get_indicator_powered());
  handler_guard |= params_guard::level;
  state.dirty &= ~B1;
}

void params_page_t::b2_step() {
  TrackBarSwitchBright->setValue(drv::get_switch_brightness());
  // The slider keeps the raw value and the text shows its share of full scale: 128 * 100 / 255
  // gives 50. For the beep time full scale is 30.
  EditSwitchBright->setText(
      fmt("#0", params_load::percent_shown(drv::get_switch_brightness(), 255)));
  TrackBarBeepTime->setValue(drv::get_beep_time());
  EditBeepTime->setText(fmt("#0", params_load::percent_shown(drv::get_beep_time(), 30)));
  handler_guard &= ~params_guard::beep;
  // Silent mode greys out the three beep choices but leaves their check marks alone, so they
  // return unchanged.
  const bool loud = !drv::get_silent_mode();
  for (QCheckBox* c : {CheckBoxBeepWhenGazOn, CheckBoxBeepWhenSwClick, CheckBoxBeepWhenError})
    c->setEnabled(loud);
  handler_guard |= params_guard::beep;
  state.dirty &= ~B2;
}

void params_page_t::b3_step() {
  // Sliders hold whole numbers, so the value is shown in hundredths: 2.5 becomes 250. The cast
  // drops what is smaller.
  TrackBarExtraInj->setValue(static_cast<int>(drv::get_extra_inj() * 100));
  TrackBarAccelEnrich->setValue(static_cast<int>(drv::get_accel_rich() * 100));
  state.dirty &= ~B3;
}

// Makes the boxes match shown_groups in both directions. With 0x12, GroupBoxAdv6 (0x10) and
// GroupBoxPar5x (0x02) are visible and the others hidden.
void params_page_t::detail_groups_step() {
  for (const auto& [bit, box] : group_boxes) box->setVisible((shown_groups & bit) != 0);
  state.dirty &= ~A5;
}

void params_page_t::tick(const tick_status_t& ts) {
  if (fresh_frame(ts)) show_live();
}

void params_page_t::show_live() {
  PanelDelayValvCurr->setText(fmt("#0.0", drv::get_valve_delay_now()));
  AbBarLvlPar->setValue(static_cast<double>(drv::get_gas_level_voltage()));
  const int level = drv::get_gas_level();
  TAbLED* leds[] = {AbLEDLvlPar0, AbLEDLvlPar1, AbLEDLvlPar2, AbLEDLvlPar3, AbLEDLvlPar4};
  // The lamps fill up to the level: at 2, lamps 1 and 2 are lit. Lamp 0 is lit at level 0 alone.
  for (int k = 0; k < 5; ++k) leds[k]->setLit(params_load::level_led_lit(k, level));
  const int gas = static_cast<int>(drv::gas_temp_cell_now(false));
  // Repaints only when the live cell has moved. While the correction is off the index isn't
  // stored, so a move made meanwhile is still noticed on the first reading after it is switched
  // on.
  if (gas != gas_live_cell && drv::get_gas_temp_correction_on()) {
    gas_live_cell = gas;
    StringGridMapTempGaz->invalidate();
  }
  const int red = static_cast<int>(drv::reducer_temp_cell_now(false));
  if (red != red_live_cell && drv::get_reducer_temp_correction_on()) {
    red_live_cell = red;
    StringGridMapTempRed->invalidate();
  }
  EditTimeBackViz->setLiveText(fmt("#0.0", drv::get_return_after_min_rpm_timer()));

  const std::int64_t left = drv::get_service_left();
  const std::uint8_t s = params_load::service_state_of(drv::get_service_on(), left);
  if (s != service_state) {
    service_state = s;
    // Deleting is possible whenever a service is set, also when it is already due (state 1).
    ButtonDeleteSerwis->setEnabled(s != 0);
    LabelSerwisWhen->setTextColor(to_qcolor(service_colours[s]));
    if (s == 0) LabelSerwisWhen->setText(text_of(txt::par_service_off));
    if (s == 1) LabelSerwisWhen->setText(text_of(txt::par_service_required));
  }
  // Outside the change test, because the minutes run down while the state stays the same: 5400 s
  // and 5340 s are both state 2 but show 90 and 89.
  if (service_state >= 2) {
    const params_load::service_words_t w{text_of(txt::par_service_left).toStdString(),
                                         text_of(txt::unit_min).toStdString(),
                                         text_of(txt::par_service_beeps).toStdString()};
    LabelSerwisWhen->setText(
        QString::fromStdString(params_load::service_text(w, left, drv::get_service_status_byte())));
  }
}
