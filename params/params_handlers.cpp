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
#include "readings/entry_rules.h"
#include "readings/key_filters.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"

namespace {

// What the fitter left in a spin, inside its limits even when typed beyond them.
double spin_value(const TAbNumSpin* s) { return std::clamp(s->value(), s->minValue(), s->maxValue()); }

// The chosen item, or nothing for no choice (-1) and anything past the list.
bool chosen(const QComboBox* c, int item) { return is_list_choice(item, c->count()); }

template <class Request>
void tell(const std::function<void(Request)>& target, Request request) {
  if (target) target(request);
}

// Turbo on or off changes the pressure scale of the learned samples: the
// mapping page redraws, the samples go, both 3D views rebuild their axes.
void turbo_change(params_page_t& page, int item) {
  if (item == static_cast<int>(drv::get_turbo())) return;
  drv::set_turbo(item != 0);
  tell(page.hooks.mapping, mapping_dirty::repaint_all);
  drv::clear_mapping_table_gas();
  drv::clear_mapping_table_petrol();
  drv::clear_mapping_grid_gas();
  drv::clear_mapping_grid_petrol();
  tell(page.hooks.mapping3d, mapping3d_dirty::load_axis);
  tell(page.hooks.obd3d, obd_map3d_dirty::pressure_axis);
}

// The brightness and beeper percent edits: digits and a decimal mark; Enter
// (also sent on leaving the edit) clamps the text to min..100, rewrites it
// as its nearest whole (2.5 is 3, never 25) and
// writes the value of that text. The percent the page shows, entered again,
// writes nothing: shown and stored values use different factors, so writing
// it back would walk the stored value a step at every Enter. Escape throws
// the typing away: the edit shows the controller's value again, which
// leaving it then writes nothing for.
template <class Write>
void percent_edit_key(params_page_t& page, QObject* sender, char16_t& key, double min, int shown, Write write) {
  if (key == 27) {
    page.request(params_dirty::B2);
    key = 0;
    return;
  }
  key_filter_udouble(sender, key);
  if (key != 13) return;
  const auto* edit = qobject_cast<const QLineEdit*>(sender);
  // The shown percent (also below `min`, or typed as "50.2" over 50) is
  // judged before the clamp, as the whole it is rewritten to.
  const std::optional<long double> typed =
      edit ? platform::parse_float(edit->text().toStdString()) : std::nullopt;
  if (typed && nearest_whole(*typed) == shown) {
    page.request(params_dirty::B2);  // shows the text anew
    return;
  }
  // Text that is no number writes nothing: the page shows its value again.
  if (!edit || !enter_check(sender, key, "#0", min, 100)) {
    page.request(params_dirty::B2);
    return;
  }
  write(platform::parse_float_or(edit->text().toStdString(), 0));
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
    const int position = bar->sliderPosition();
    page.guard([&page, position, write] {
      write(position);
      page.request(params_dirty::B2);
    });
  });
}

// One press of a +/- button: nothing is written when the press leaves the
// value where it is.
void button_press(params_page_t& page, const step_button_row_t& row, int direction) {
  const long double now = row.get();
  const long double next = button_step(row, now, direction);
  if (next != now) row.set(static_cast<double>(next));
  page.request(params_dirty::B3);
}

// The page's controls bound to their setters, as data. Each control writes
// only for the fitter's own edit; then the page's own `bits` are requested
// (0: none).
using P = params_page_t;
using namespace params_dirty;

// A drop-down list: the fitter's choice (activated never fires for the
// page's own setCurrentIndex).
struct list_binding_t {
  QComboBox* P::*control;
  void (*write)(P& page, int item);
  std::uint32_t bits = 0;
};
const list_binding_t list_bindings[] = {
    // Parameters sheet.
    {&P::ComboBoxRpmSet, [](P&, int i) { drv::set_rpm_type(i); }},
    {&P::ComboBoxRpmSignal, [](P&, int i) { drv::set_rpm_signal(i); }, B0},
    {&P::ComboBoxTurbo, turbo_change},
    {&P::ComboBoxInjNum,
     [](P& page, int i) {
       drv::set_injector_count(i);
       tell(page.hooks.status_panel, status_dirty::cylinders);
       tell(page.hooks.diagnostic, diag_dirty::injectors);
     }},
    {&P::ComboBoxFuelType,
     [](P& page, int i) {
       drv::set_fuel_type(i != 0);
       tell(page.hooks.adaptation, adapt_dirty::nozzle_range);
     }},
    {&P::ComboBoxInjTyp,
     [](P& page, int i) {
       drv::set_injector_type(static_cast<std::uint8_t>(page.inj_item_to_code[i]));  // a stranger gets code 0
     },
     B0},
    {&P::ComboBoxRpmSw, [](P&, int i) { drv::set_switch_rpm(rpm_sw_value(i)); }},
    {&P::ComboBoxTempSw, [](P&, int i) { drv::set_switch_temp(static_cast<std::uint8_t>(temp_sw_value(i))); }},
    {&P::ComboBoxMinRpm,
     [](P&, int i) {
       if (i != 0) drv::set_min_rpm(min_rpm_value(i));
       drv::set_min_rpm_on(i != 0);
     }},
    {&P::ComboBoxPowrotZminRpm, [](P&, int i) { drv::set_return_after_min_rpm(i != 0); }, B0},
    {&P::ComboBoxPowrotZminRpmTime, [](P&, int i) { drv::set_return_after_min_rpm_time(i); }},
    {&P::ComboBoxMaxRpm,
     [](P&, int i) {
       if (i != 0) drv::set_max_rpm(max_rpm_value(i));
       drv::set_max_rpm_on(i != 0);
     }},
    {&P::ComboBoxMaxInjOn, [](P&, int i) { drv::set_max_inj_on(i != 0); }, B0},
    // Sensors sheet.
    {&P::ComboBoxTRsensor, [](P&, int i) { drv::set_reducer_temp_sensor(i); }},
    {&P::ComboBoxLambdaTyp,
     [](P& page, int i) {
       drv::set_lambda_type(i);
       tell(page.hooks.status_panel, status_dirty::lambda);
       tell(page.hooks.readings, readings_dirty::lambda);
     }},
    {&P::ComboBoxLevSensor,
     [](P& page, int i) {
       drv::set_level_sensor(i);
       // The setter loaded the sensor's preset points: reload the whole page.
       page.state.change_mask |= change_bit::image_replaced;
       page.update();
     }},
    {&P::ComboBoxTGsensor, [](P&, int i) { drv::set_gas_temp_sensor(i); }, B1},
    {&P::ComboBoxPresSensor, [](P&, int i) { drv::set_pressure_sensor(i); }, B1},
    {&P::ComboBoxMAPSensType, [](P&, int i) { drv::set_map_sensor_type(i); }, B1},
    // Functions sheet.
    {&P::ComboBoxHeatMode, [](P&, int i) { drv::set_heat_mode(i); }},
    {&P::ComboBoxHeatPower, [](P&, int i) { drv::set_heat_power(i); }},
    {&P::ComboBoxDifPenEm28,
     [](P&, int i) { drv::set_switch_filter(static_cast<std::uint16_t>(switch_filter_value(i))); }},
    {&P::ComboBoxRpmCutInjCut, [](P&, int i) { drv::set_rpm_cut_inj_cut(i != 0); }},
    {&P::ComboBoxBeepsWhenEmpty, [](P&, int i) { drv::set_beeps_when_empty(i); }},
    {&P::ComboBoxErrorsBeep, [](P&, int i) { drv::set_errors_beep(i); }},
    // Service and other.
    {&P::ComboBoxExtRelay, [](P&, int i) { drv::set_ext_relay(i); }},
    {&P::ComboBoxAccRich, [](P&, int i) { drv::set_accel_rich_on(i != 0); }, B3},
};

// A spin edit: a value the fitter typed or stepped to; the page's own
// setValue (clamped or not) and an unchanged entry raise nothing.
struct spin_binding_t {
  TAbNumSpin* P::*control;
  void (*write)(double value);
};
const spin_binding_t spin_bindings[] = {
    // Parameters sheet.
    {&P::AbNumSpinRpmSignalV, [](double v) { drv::set_rpm_signal_voltage(v); }},
    {&P::AbNumSpinMinInj, [](double v) { drv::set_min_inj(v); }},
    {&P::AbNumSpinPeak, [](double v) { drv::set_peak(v); }},
    {&P::AbNumSpinHold, [](double v) { drv::set_hold(static_cast<double>(hold_asked(drv::get_hold(), v))); }},
    {&P::AbNumSpinOnDelay, [](double v) { drv::set_on_delay(v); }},
    {&P::AbNumSpinCylinderTime, [](double v) { drv::set_cylinder_time(v); }},
    {&P::AbNumSpinFillDelay, [](double v) { drv::set_fill_delay(fill_delay_hundredths(v)); }},
    {&P::AbNumSpinOffPres, [](double v) { drv::set_off_pressure(v); }},
    {&P::AbNumSpinOffDelay, [](double v) { drv::set_off_delay(v); }},
    {&P::AbNumSpinMaxInj, [](double v) { drv::set_max_inj(nearest_whole(v)); }},
    // Sensors sheet: the level points 1..4, the reference time.
    {&P::AbNumSpinE, [](double v) { drv::set_level_point(1, v); }},
    {&P::AbNumSpin14, [](double v) { drv::set_level_point(2, v); }},
    {&P::AbNumSpin24, [](double v) { drv::set_level_point(3, v); }},
    {&P::AbNumSpin34, [](double v) { drv::set_level_point(4, v); }},
    {&P::AbNumSpinRezRef, [](double v) { drv::set_ref_time(nearest_whole(v)); }},
    // Functions sheet.
    {&P::AbNumSpinAdvTempHeat, [](double v) { drv::set_adv_temp_heat(nearest_whole(v)); }},
    {&P::AbNumSpinAdvHeatT, [](double v) { drv::set_adv_heat_t(v); }},
    {&P::AbNumSpinAdvHeatNornal, [](double v) { drv::set_adv_heat_normal(v); }},
    {&P::AbNumSpinAdvHeatLow, [](double v) { drv::set_adv_heat_low(v); }},
    {&P::AbNumSpinFilterStep, [](double v) { drv::set_filter_step(v); }},
    {&P::AbNumSpinMazdaMinInj, [](double v) { drv::set_mazda_min_inj(v); }},
    {&P::AbNumSpinMazdaMaxInj, [](double v) { drv::set_mazda_max_inj(v); }},
    {&P::AbNumSpinMinRpm, [](double v) { drv::set_mazda_min_rpm(static_cast<std::uint32_t>(std::max(0, nearest_whole(v)))); }},
};

// A check box: writes only while the page is not loading it (its `guard`
// bit of handler_guard is set).
struct check_binding_t {
  QCheckBox* P::*control;
  std::uint8_t guard;
  void (*write)(bool on);
  std::uint32_t bits = 0;
};
const check_binding_t check_bindings[] = {
    {&P::CheckBoxLevelSensorNegativ, params_guard::level, [](bool on) { drv::set_level_sensor_negative(on); }},
    {&P::CheckBoxWskaznikZasilany, params_guard::level, [](bool on) { drv::set_indicator_powered(on); }},
    {&P::CheckBoxGazStart, params_guard::gas_start, [](bool on) { drv::set_gas_start(on); }, B0},
    {&P::CheckBoxValvetronic, params_guard::valvetronic, [](bool on) { drv::set_valvetronic(on); }, B0 | B1},
    {&P::CheckBoxSilentMode, params_guard::beep, [](bool on) { drv::set_silent_mode(on); }, B2},
    {&P::CheckBoxBeepWhenGazOn, params_guard::beep, [](bool on) { drv::set_beep_when_gas_on(on); }},
    {&P::CheckBoxBeepWhenSwClick, params_guard::beep, [](bool on) { drv::set_beep_when_sw_click(on); }},
    {&P::CheckBoxBeepWhenError, params_guard::beep, [](bool on) { drv::set_beep_when_error(on); }},
};

// A switch: its state after the fitter's click.
struct switch_binding_t {
  TAbToggleSwitch* P::*control;
  void (*write)(bool on);
  std::uint32_t bits;
};
const switch_binding_t switch_bindings[] = {
    {&P::AbToggleSwitchInjHeat, [](bool on) { drv::set_inj_heat(on); }, A6},
    {&P::AbToggleSwitchAdv7, [](bool on) { drv::set_adv7(on); }, A7},
};

// A track bar (on_slide).
struct slider_binding_t {
  QSlider* P::*control;
  void (*write)(int position);
};
const slider_binding_t slider_bindings[] = {
    {&P::TrackBarSwitchBright, [](int pos) { drv::set_switch_brightness(static_cast<std::uint8_t>(pos)); }},
    {&P::TrackBarBeepTime, [](int pos) { drv::set_beep_time(static_cast<std::uint8_t>(pos)); }},
};

// A percent edit (percent_edit_key): the lowest percent, the percent the
// page shows for the stored value, the write of a percent.
struct percent_binding_t {
  TEdit* P::*control;
  double min;
  int (*shown)();
  void (*write)(long double percent);
};
const percent_binding_t percent_bindings[] = {
    {&P::EditSwitchBright, 21.5, [] { return params_load::percent_shown(drv::get_switch_brightness(), 255); },
     [](long double p) { drv::set_switch_brightness(brightness_from_percent(p)); }},
    {&P::EditBeepTime, 9, [] { return params_load::percent_shown(drv::get_beep_time(), 30); },
     [](long double p) { drv::set_beep_time(beep_from_percent(p)); }},
};

// A button: its click, with the button as sender.
struct button_binding_t {
  QPushButton* P::*control;
  void (*click)(P& page, QObject* sender);
};
void show_details(P& page, QObject* sender) { page.ButtonAdvancedShowClick(sender); }
const button_binding_t button_bindings[] = {
    // The "..." buttons open their detail groups.
    {&P::ButtonAdvancedShow1, show_details},
    {&P::Button2, show_details},
    {&P::Button3, show_details},
    {&P::Button4, show_details},
    {&P::Button1, show_details},
    {&P::Button5, show_details},
    {&P::Button7, show_details},
    // Service and other.
    {&P::ButtonSetSerwis,
     [](P& page, QObject*) {
       if (page.AbNumSpinSerwis) drv::set_service_left(service_seconds(spin_value(page.AbNumSpinSerwis)));
     }},
    {&P::ButtonDeleteSerwis, [](P&, QObject*) { drv::set_service_on(false); }},
    {&P::ButtonExtraInPlus, [](P& page, QObject*) { button_press(page, step_button_rows[0], +1); }},
    {&P::ButtonExtraInMinus, [](P& page, QObject*) { button_press(page, step_button_rows[0], -1); }},
    {&P::ButtonAccelPlus, [](P& page, QObject*) { button_press(page, step_button_rows[1], +1); }},
    {&P::ButtonAccelMinus, [](P& page, QObject*) { button_press(page, step_button_rows[1], -1); }},
};

}  // namespace

void params_page_t::ButtonAdvancedShowClick(QObject* sender) {
  const auto [own, set] = group_buttons[sender];  // a stranger gets {0, 0}: no change
  shown_groups = toggle_groups(shown_groups, own, set);
  request(params_dirty::A5);
}

// A control the build did not make has nothing to connect. The temperature
// grids connect their own controls.
void params_page_t::connect_handlers() {
  for (const list_binding_t& b : list_bindings) {
    QComboBox* c = this->*b.control;
    if (!c) continue;
    connect(c, &QComboBox::activated, this, [this, c, &b](int item) {
      guard([this, c, &b, item] {
        if (!chosen(c, item)) return;
        b.write(*this, item);
        if (b.bits) request(b.bits);
      });
    });
  }
  for (const spin_binding_t& b : spin_bindings)
    if (TAbNumSpin* s = this->*b.control)
      connect(s, &TAbNumSpin::edited, this, [this, s, &b] { guard([s, &b] { b.write(spin_value(s)); }); });
  for (const check_binding_t& b : check_bindings) {
    QCheckBox* box = this->*b.control;
    if (!box) continue;
    connect(box, &QCheckBox::toggled, this, [this, &b](bool on) {
      // Set by the page itself: nothing to write, and nothing to hold.
      if (!(handler_guard & b.guard)) return;
      guard([this, &b, on] {
        b.write(on);
        if (b.bits) request(b.bits);
      });
    });
  }
  for (const switch_binding_t& b : switch_bindings) {
    TAbToggleSwitch* sw = this->*b.control;
    if (!sw) continue;
    connect(sw, &TAbToggleSwitch::clicked, this, [this, sw, &b] {
      guard([this, sw, &b] {
        b.write(sw->isChecked());
        request(b.bits);
      });
    });
  }
  for (const slider_binding_t& b : slider_bindings) on_slide(*this, this->*b.control, b.write);
  for (const percent_binding_t& b : percent_bindings)
    if (TEdit* e = this->*b.control)
      e->onKeyPress = [this, &b](QObject* sender, char16_t& key) {
        // Other keys are filtered in place; Enter writes.
        if (key != 13) {
          percent_edit_key(*this, sender, key, b.min, b.shown(), b.write);
          return;
        }
        guard([this, &b, sender] {
          char16_t enter = 13;
          percent_edit_key(*this, sender, enter, b.min, b.shown(), b.write);
        });
      };
  for (const button_binding_t& b : button_bindings)
    if (QPushButton* button = this->*b.control)
      connect(button, &QPushButton::clicked, this,
              [this, button, &b] { guard([this, button, &b] { b.click(*this, button); }); });
}
