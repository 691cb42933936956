// The parameters page's write direction: every control's user edit goes to
// its setter at once, then the controls, pages and windows that depend on the
// parameter are asked to refresh. Only the fitter's own edits write: the page
// filling its controls from the image never does, even where a control shows
// a value it cannot hold at its nearest end (the setter would store that end).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <optional>

#include "link/learned.h"
#include "link/params.h"
#include "link/work_time.h"
#include "params/params_load_rules.h"
#include "params/params_page.h"
#include "params/params_write_rules.h"
#include "platform/number_text.h"
#include "readings/key_filters.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"

namespace {

// What the fitter left in a spin, inside its limits even when typed beyond them.
double spin_value(const TAbNumSpin* s) { return std::clamp(s->value(), s->minValue(), s->maxValue()); }

// The chosen item, or nothing for no choice (-1) and anything past the list.
bool chosen(const QComboBox* c, int item) { return is_list_choice(item, c->count()); }

void tell(const std::function<void(std::uint32_t)>& target, std::uint32_t bits) {
  if (target) target(bits);
}

// Turbo on or off changes the pressure scale of the learned samples: the
// mapping page redraws, the samples go, both 3D views rebuild their axes.
void turbo_change(params_page_t& page, int item) {
  if (item == static_cast<int>(drv::get_turbo())) return;
  drv::set_turbo(item != 0);
  tell(page.hooks.mapping, cross_bit::mapping_repaint_all);
  drv::clear_mapping_table_gas();
  drv::clear_mapping_table_petrol();
  drv::clear_mapping_grid_gas();
  drv::clear_mapping_grid_petrol();
  tell(page.hooks.mapping3d, cross_bit::mapping3d_turbo);
  tell(page.hooks.obd3d, cross_bit::obd3d_load_axis);
}

// The brightness and beeper percent edits: digits only; Enter (also sent on
// leaving the edit) clamps the text to min..100, rewrites it whole and
// writes the value of that text. The percent the page shows, entered again,
// writes nothing: shown and stored values use different factors, so writing
// it back would walk the stored value a step at every Enter.
template <class Write>
void percent_edit_key(params_page_t& page, QObject* sender, char16_t& key, double min, int shown, Write write) {
  key_filter_uint(sender, key);
  if (key != 13) return;
  const auto* edit = qobject_cast<const QLineEdit*>(sender);
  const std::optional<long double> typed =
      edit ? platform::parse_float(edit->text().toStdString()) : std::nullopt;
  if (typed && *typed == shown) {
    page.request(params_dirty::B2);  // shows the text anew
    return;
  }
  enter_check(sender, key, "#0", min, 100);
  write(platform::parse_float_or(edit ? edit->text().toStdString() : std::string(), 0));
  page.request(params_dirty::B2);
}

// A track bar: a position the fitter moved it to (drag, keys, clicks) goes to
// `write`; the page's own setValue triggers no action and writes nothing.
template <class Write>
void on_slide(params_page_t& page, QSlider* bar, Write write) {
  if (!bar) return;
  QObject::connect(bar, &QAbstractSlider::actionTriggered, &page, [&page, bar, write] {
    // The position has moved, the value not yet: equal means the bar stayed.
    if (bar->sliderPosition() == bar->value()) return;
    write(bar->sliderPosition());
    page.request(params_dirty::B2);
  });
}

}  // namespace

void params_page_t::ButtonAdvancedShowClick(QObject* sender) {
  const auto [own, set] = group_buttons[sender];  // a stranger gets {0, 0}: no change
  shown_groups = toggle_groups(shown_groups, own, set);
  request(params_dirty::A5);
}

// A control the build did not make has nothing to connect.
void params_page_t::connect_handlers() {
  using namespace params_dirty;
  // A combo box: the user's choice (activated never fires for the page's own
  // setCurrentIndex) goes to `write`, then `bits` are requested.
  const auto on_combo = [this](QComboBox* c, auto write, std::uint32_t bits = 0) {
    if (!c) return;
    connect(c, &QComboBox::activated, this, [this, c, write, bits](int item) {
      if (!chosen(c, item)) return;
      write(item);
      if (bits) request(bits);
    });
  };
  // A spin edit: a value the fitter typed or stepped to goes to `write`; the
  // page's own setValue (clamped or not) and an unchanged entry raise nothing.
  const auto on_spin = [this](TAbNumSpin* s, auto write) {
    if (!s) return;
    connect(s, &TAbNumSpin::edited, this, [s, write] { write(spin_value(s)); });
  };
  // A guarded check box: writes only while the page is not loading it.
  const auto on_check = [this](QCheckBox* b, std::uint8_t guard, auto write, std::uint32_t bits = 0) {
    if (!b) return;
    connect(b, &QCheckBox::toggled, this, [this, guard, write, bits](bool on) {
      if (!(handler_guard & guard)) return;
      write(on);
      if (bits) request(bits);
    });
  };

  // Parameters sheet.
  on_combo(ComboBoxRpmSet, [](int i) { drv::set_rpm_type(i); });
  on_combo(ComboBoxRpmSignal, [](int i) { drv::set_rpm_signal(i); }, B0);
  on_spin(AbNumSpinRpmSignalV, [](double v) { drv::set_rpm_signal_voltage(v); });
  on_combo(ComboBoxTurbo, [this](int i) { turbo_change(*this, i); });
  on_combo(ComboBoxInjNum, [this](int i) {
    drv::set_injector_count(i);
    tell(hooks.status_panel, cross_bit::status_cylinders);
    tell(hooks.diagnostic, cross_bit::diag_injectors);
  });
  on_combo(ComboBoxFuelType, [this](int i) {
    drv::set_fuel_type(i != 0);
    tell(hooks.adaptation, cross_bit::adapt_nozzle);
  });
  on_combo(ComboBoxInjTyp, [this](int i) {
    drv::set_injector_type(static_cast<std::uint8_t>(inj_item_to_code[i]));  // a stranger gets code 0
  }, B0);
  on_spin(AbNumSpinMinInj, [](double v) { drv::set_min_inj(v); });
  on_spin(AbNumSpinPeak, [](double v) { drv::set_peak(v); });
  on_spin(AbNumSpinHold, [](double v) { drv::set_hold(v); });
  on_combo(ComboBoxRpmSw, [](int i) { drv::set_switch_rpm(rpm_sw_value(i)); });
  on_combo(ComboBoxTempSw, [](int i) { drv::set_switch_temp(static_cast<std::uint8_t>(temp_sw_value(i))); });
  on_spin(AbNumSpinOnDelay, [](double v) { drv::set_on_delay(v); });
  on_spin(AbNumSpinCylinderTime, [](double v) { drv::set_cylinder_time(v); });
  on_spin(AbNumSpinFillDelay, [](double v) { drv::set_fill_delay(fill_delay_hundredths(v)); });
  on_spin(AbNumSpinOffPres, [](double v) { drv::set_off_pressure(v); });
  on_spin(AbNumSpinOffDelay, [](double v) { drv::set_off_delay(v); });
  on_combo(ComboBoxMinRpm, [](int i) {
    if (i != 0) drv::set_min_rpm(min_rpm_value(i));
    drv::set_min_rpm_on(i != 0);
  });
  on_combo(ComboBoxPowrotZminRpm, [](int i) { drv::set_return_after_min_rpm(i != 0); }, B0);
  on_combo(ComboBoxPowrotZminRpmTime, [](int i) { drv::set_return_after_min_rpm_time(i); });
  on_combo(ComboBoxMaxRpm, [](int i) {
    if (i != 0) drv::set_max_rpm(max_rpm_value(i));
    drv::set_max_rpm_on(i != 0);
  });
  on_combo(ComboBoxMaxInjOn, [](int i) { drv::set_max_inj_on(i != 0); }, B0);
  on_spin(AbNumSpinMaxInj, [](double v) { drv::set_max_inj(static_cast<std::int32_t>(std::trunc(v))); });
  for (QPushButton* b : {ButtonAdvancedShow1, Button2, Button3, Button4, Button1, Button5, Button7})
    if (b) connect(b, &QPushButton::clicked, this, [this, b] { ButtonAdvancedShowClick(b); });

  // Sensors sheet (the temperature grids connect their own controls).
  on_combo(ComboBoxTRsensor, [](int i) { drv::set_reducer_temp_sensor(i); });
  on_combo(ComboBoxLambdaTyp, [this](int i) {
    drv::set_lambda_type(i);
    tell(hooks.status_panel, cross_bit::status_lambda);
    tell(hooks.readings, cross_bit::readings_lambda);
  });
  on_combo(ComboBoxLevSensor, [this](int i) {
    drv::set_level_sensor(i);
    // The setter loaded the sensor's preset points: reload the whole page.
    state.change_mask |= change_bit::image_replaced;
    update();
  });
  on_combo(ComboBoxTGsensor, [](int i) { drv::set_gas_temp_sensor(i); }, B1);
  on_combo(ComboBoxPresSensor, [](int i) { drv::set_pressure_sensor(i); }, B1);
  on_combo(ComboBoxMAPSensType, [](int i) { drv::set_map_sensor_type(i); }, B1);
  const std::pair<TAbNumSpin*, int> level_points[] = {
      {AbNumSpinE, 1}, {AbNumSpin14, 2}, {AbNumSpin24, 3}, {AbNumSpin34, 4}};
  for (auto [spin, point] : level_points)
    on_spin(spin, [point](double v) { drv::set_level_point(point, v); });
  on_spin(AbNumSpinRezRef, [](double v) { drv::set_ref_time(static_cast<std::int32_t>(std::trunc(v))); });
  on_check(CheckBoxLevelSensorNegativ, params_guard::level, [](bool on) { drv::set_level_sensor_negative(on); });
  on_check(CheckBoxWskaznikZasilany, params_guard::level, [](bool on) { drv::set_indicator_powered(on); });

  // Functions sheet.
  if (AbToggleSwitchInjHeat) connect(AbToggleSwitchInjHeat, &TAbToggleSwitch::clicked, this, [this] {
    drv::set_inj_heat(AbToggleSwitchInjHeat->isChecked());
    request(A6);
  });
  on_combo(ComboBoxHeatMode, [](int i) { drv::set_heat_mode(i); });
  on_spin(AbNumSpinAdvTempHeat, [](double v) { drv::set_adv_temp_heat(static_cast<int>(std::trunc(v))); });
  on_spin(AbNumSpinAdvHeatT, [](double v) { drv::set_adv_heat_t(v); });
  on_spin(AbNumSpinAdvHeatNornal, [](double v) { drv::set_adv_heat_normal(v); });
  on_spin(AbNumSpinAdvHeatLow, [](double v) { drv::set_adv_heat_low(v); });
  on_combo(ComboBoxHeatPower, [](int i) { drv::set_heat_power(i); });
  if (AbToggleSwitchAdv7) connect(AbToggleSwitchAdv7, &TAbToggleSwitch::clicked, this, [this] {
    drv::set_adv7(AbToggleSwitchAdv7->isChecked());
    request(A7);
  });
  on_spin(AbNumSpinFilterStep, [](double v) { drv::set_filter_step(v); });
  on_spin(AbNumSpinMazdaMinInj, [](double v) { drv::set_mazda_min_inj(v); });
  on_spin(AbNumSpinMazdaMaxInj, [](double v) { drv::set_mazda_max_inj(v); });
  on_spin(AbNumSpinMinRpm, [](double v) { drv::set_mazda_min_rpm(static_cast<std::uint32_t>(std::trunc(v))); });
  on_check(CheckBoxGazStart, params_guard::gas_start, [](bool on) { drv::set_gas_start(on); }, B0);
  on_check(CheckBoxValvetronic, params_guard::valvetronic, [](bool on) { drv::set_valvetronic(on); }, B0 | B1);
  on_slide(*this, TrackBarSwitchBright, [](int pos) { drv::set_switch_brightness(static_cast<std::uint8_t>(pos)); });
  on_slide(*this, TrackBarBeepTime, [](int pos) { drv::set_beep_time(static_cast<std::uint8_t>(pos)); });
  if (EditSwitchBright) EditSwitchBright->onKeyPress = [this](QObject* sender, char16_t& key) {
    percent_edit_key(*this, sender, key, 21.5, params_load::percent_shown(drv::get_switch_brightness(), 255),
                     [](long double p) { drv::set_switch_brightness(brightness_from_percent(p)); });
  };
  if (EditBeepTime) EditBeepTime->onKeyPress = [this](QObject* sender, char16_t& key) {
    percent_edit_key(*this, sender, key, 9, params_load::percent_shown(drv::get_beep_time(), 30),
                     [](long double p) { drv::set_beep_time(beep_from_percent(p)); });
  };
  on_check(CheckBoxSilentMode, params_guard::beep, [](bool on) { drv::set_silent_mode(on); }, B2);
  on_check(CheckBoxBeepWhenGazOn, params_guard::beep, [](bool on) { drv::set_beep_when_gas_on(on); });
  on_check(CheckBoxBeepWhenSwClick, params_guard::beep, [](bool on) { drv::set_beep_when_sw_click(on); });
  on_check(CheckBoxBeepWhenError, params_guard::beep, [](bool on) { drv::set_beep_when_error(on); });
  on_combo(ComboBoxDifPenEm28, [](int i) {
    drv::set_switch_filter(static_cast<std::uint16_t>(switch_filter_value(i)));
  });
  on_combo(ComboBoxRpmCutInjCut, [](int i) { drv::set_rpm_cut_inj_cut(i != 0); });
  on_combo(ComboBoxBeepsWhenEmpty, [](int i) { drv::set_beeps_when_empty(i); });
  on_combo(ComboBoxErrorsBeep, [](int i) { drv::set_errors_beep(i); });

  // Service and other.
  on_combo(ComboBoxExtRelay, [](int i) { drv::set_ext_relay(i); });
  if (ButtonSetSerwis && AbNumSpinSerwis) connect(ButtonSetSerwis, &QPushButton::clicked, this,
          [this] { drv::set_service_left(service_seconds(spin_value(AbNumSpinSerwis))); });
  if (ButtonDeleteSerwis) connect(ButtonDeleteSerwis, &QPushButton::clicked, this, [] { drv::set_service_on(false); });
  const auto extra = [this](int direction) {
    drv::set_extra_inj(static_cast<double>(extra_inj_step(drv::get_extra_inj(), direction)));
    request(B3);
  };
  const auto accel = [this](int direction) {
    drv::set_accel_rich(static_cast<double>(accel_step(drv::get_accel_rich(), direction)));
    request(B3);
  };
  if (ButtonExtraInPlus) connect(ButtonExtraInPlus, &QPushButton::clicked, this, [extra] { extra(+1); });
  if (ButtonExtraInMinus) connect(ButtonExtraInMinus, &QPushButton::clicked, this, [extra] { extra(-1); });
  on_combo(ComboBoxAccRich, [](int i) { drv::set_accel_rich_on(i != 0); }, B3);
  if (ButtonAccelPlus) connect(ButtonAccelPlus, &QPushButton::clicked, this, [accel] { accel(+1); });
  if (ButtonAccelMinus) connect(ButtonAccelMinus, &QPushButton::clicked, this, [accel] { accel(-1); });
}
