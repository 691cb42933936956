// The status panel's work: the reset and reload of a broadcast, the values of
// every live frame or replayed sample, and its two actions.
#include <QLabel>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <vector>

#include "link/connection.h"
#include "link/error_memory.h"
#include "link/obd.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/requests.h"
#include "link/work_time.h"
#include "readings/status_panel.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

void set_text(QLabel* l, const QString& s) {
  if (l && l->text() != s) l->setText(s);
}
void set_text(TEdit* e, const QString& s) {
  if (e && e->text() != s) e->setLiveText(s);
}

// Shown or hidden only where that changes it: a control shown by hand before
// the window is first shown and never sized takes the size of its text in
// the font it has then, before the style sheet gives it the window's, and
// loads that font for nothing, as the layout places it anyway.
void set_shown(QWidget* w, bool shown) {
  // isHidden() tells the widget's own state, while isVisible() is also false under a hidden parent
  // and would lead to needless calls before the window is shown.
  if (w->isHidden() != shown) return;
  w->setVisible(shown);
}

}  // namespace

// Maps each emulation button to its injector number, 1 to 8, for AbColBitBtnPasEmuClick(). The
// buttons must exist by then, as their pointers are the keys.
void status_panel_t::init() {
  state.update_depth = 0;
  emu_button_injectors.clear();
  for (unsigned k = 0; k < 8; ++k) emu_button_injectors[AbColBitBtnPasEmu[k]] = k + 1;
}

// Puts the panel back to its look without a connection: instruments at zero, status lamp flashing,
// composed texts unknown. The OBD trims and the controls' visibility are left to update(), which
// calls this on source_lost and then marks those parts dirty.
void status_panel_t::reset() {
  for (TAbLED* l : AbLedPasLev) l->setLit(false);
  AbLED_BG->setLit(false);
  AbLED_BG->setFlashing(false);
  for (TAbBar* b : {AbBarPasLevel, AbBarPasRpm, AbBarPasVacum, AbBarPasL, AbBarPasDifP, AbBarPasTg, AbBarPasTr})
    b->setValue(0);
  for (std::size_t k = 0; k < 8; ++k) {
    AbBarPasB[k]->setValue(0);
    AbBarPasG[k]->setValue(0);
    AbColBitBtnPasEmu[k]->setChecked(false);
  }
  ProgressBar1->setValue(0);
  AbLEDStatus->setCaption(text_of(status_panel::text_no_connection));
  AbLEDStatus->setFlashing(true);
  AbLEDStatus->setLit(true);
  // Emptied before show_composed_texts(), which writes the unknown wording where these hold
  // nothing.
  shown_codes.reset();
  shown_work_time.reset();
  show_composed_texts();
  set_text(LabelCanStatus, "...");
  // With live_seen false, tick() cannot report stale values until a new live frame has come.
  live_seen = false;
  stale = false;
}

// Turns change bits into dirty bits and dirty bits into work on the controls, clearing each bit
// once handled. The order counts: source_lost and source_new raise image_replaced, which marks the
// lambda, cylinder and OBD parts dirty, so one pass carries a new source through to the controls.
void status_panel_t::update() {
  if (!AbLEDStatus) {  // the instruments are gone: nothing is shown any more
    state.change_mask = state.dirty = 0;
    return;
  }
  run_update(state, [&] {
    std::uint32_t& cm = state.change_mask;
    std::uint32_t& dirty = state.dirty;
    // Loss comes before the new source: with both bits set, reset() first drops the old codes and
    // the next block then shows the new ones.
    if (cm & change_bit::source_lost) {
      reset();
      cm |= change_bit::image_replaced;
      cm &= ~change_bit::source_lost;
    }
    if (cm & change_bit::source_new) {
      shown_codes = {drv::get_hw_code(), drv::get_sw_version()};
      show_composed_texts();
      cm |= change_bit::image_replaced;
      cm &= ~change_bit::source_new;
    }
    if (cm & change_bit::image_replaced) {
      dirty |= status_dirty::lambda | status_dirty::cylinders | status_dirty::obd;
      cm &= ~change_bit::image_replaced;
    }
    if (cm & (change_bit::obd_no_link | change_bit::obd_link_changed)) {
      dirty |= status_dirty::obd;
      cm &= ~(change_bit::obd_no_link | change_bit::obd_link_changed);
    }
    if (dirty & status_dirty::lambda) {
      const bool shown = drv::get_lambda_type() != 0;
      set_shown(LabelLambda2, shown);
      set_shown(AbBarPasL, shown);
      AbBarPasL->setRange(static_cast<float>(drv::lambda_min_voltage()),
                          static_cast<float>(drv::lambda_max_voltage()));
      dirty &= ~status_dirty::lambda;
    }
    if (dirty & status_dirty::cylinders) {
      const std::uint8_t n = drv::get_injector_count();
      for (unsigned k = 1; k <= 8; ++k) {
        const bool shown = status_panel::cylinder_shown(n, k);
        for (QWidget* w : std::initializer_list<QWidget*>{LabelPasInj[k - 1], AbBarPasB[k - 1],
                                                          AbColBitBtnPasEmu[k - 1], AbBarPasG[k - 1]})
          set_shown(w, shown);
      }
      set_shown(PanelP[3], status_panel::second_bank_shown(n));
      dirty &= ~status_dirty::cylinders;
    }
    if (dirty & status_dirty::obd) {
      const std::uint8_t s = drv::get_obd_state();
      set_shown(ImageObdOK, s != drv::obd_no_link_state);
      set_shown(ImageObdBrak, s == drv::obd_no_link_state);
      set_text(LabelCanStatus, q(status_panel::obd_idle_text(drv::get_obd_on(), s)));
      set_text(EditObdKST, "0.00");
      set_text(EditObdKLT, "0.00");
      dirty &= ~status_dirty::obd;
    }
  });
}

// Acts once per outage: the flag keeps later ticks from setting the lamp again and from writing
// the status word over it. A live frame or reset() clears it.
void status_panel_t::show_stale() {
  if (stale) return;
  stale = true;
  AbLEDStatus->setCaption(text_of(status_panel::text_no_connection));
  AbLEDStatus->setFlashing(true);
  AbLEDStatus->setLit(true);
}

// First judges whether live frames still come, then, for a live or replayed frame, copies the
// readings to the controls. Bar values and trims are gathered before they are set, so that they
// can go out in screen order.
void status_panel_t::tick(const tick_status_t& ts) {
  if (!AbLEDStatus) return;
  const bool live = ts.frame_bits & frame_bit::live;
  if (live) {
    last_live_tick = ts.tick_count;
    live_seen = true;
    // Cleared before the status word further down, so the first live frame after an outage already
    // replaces the no-connection caption.
    stale = false;
  } else if (live_seen && drv::is_online() && status_panel::is_stale(ts.tick_count, last_live_tick)) {
    // Answers stopped while the link stays open: the values stand, but the
    // lamp must not claim a running controller.
    show_stale();
  }
  if (!(ts.frame_bits & (frame_bit::live | frame_bit::replay))) return;

  const auto lit = status_panel::level_leds(drv::get_gas_level());
  for (std::size_t k = 0; k < 5; ++k) AbLedPasLev[k]->setLit(lit[k]);
  AbLED_BG->setFlashing(drv::is_error_mode());
  AbLED_BG->setLit(drv::is_gas_mode() || drv::is_error_mode());

  // The new values first, then set in the order the controls lie on the
  // screen (see on_screen_order).
  std::array<float, live_bars> values;
  const auto reading = [](long double v) { return static_cast<float>(v); };
  values[0] = reading(drv::get_gas_level_voltage());
  values[1] = reading(drv::get_rpm());
  values[2] = reading(drv::get_manifold_pressure());
  values[3] = reading(drv::get_lambda_voltage());
  values[4] = reading(drv::get_diff_pressure());
  values[5] = reading(drv::get_gas_temp());
  values[6] = reading(drv::get_reducer_temp());
  // Two values per cylinder follow the seven single ones, petrol then gas: cylinder 1 takes 7 and
  // 8, cylinder 3 takes 11 and 12, cylinder 8 ends at 22. live_bars_ must list its bars in this
  // same order.
  std::size_t n = 7;
  for (unsigned k = 1; k <= 8; ++k) {
    values[n++] = reading(drv::get_inj_time(k, true));
    // A gas injector that is off shows 0, whatever injection time the link still gives.
    values[n++] = reading(drv::get_gas_injector_on(k) ? drv::get_inj_time(k, false) : 0.0L);
    AbColBitBtnPasEmu[k - 1]->setChecked(drv::get_cylinder_emulated(k));
  }
  std::array<const QString*, 2> trims{};

  status_panel::fuel_state_t f;
  f.petrol = drv::is_petrol_mode();
  f.automatic = drv::is_auto_mode();
  f.gas = drv::is_gas_mode();
  f.error = drv::is_error_mode();
  f.rpm_present = drv::get_rpm_signal_present();
  f.rpm_fault_free = drv::get_rpm_signal_fault_free();
  f.pressure_error = drv::get_pressure_error();
  if (!stale) {
    const status_panel::status_word_t w = status_panel::status_word(f);
    AbLEDStatus->setCaption(text_of(w.text_id));
    AbLEDStatus->setFlashing(w.flashing);
    AbLEDStatus->setLit(w.flashing);
  }

  const std::uint8_t obd = drv::get_obd_state();
  if (drv::get_obd_on() && obd != drv::obd_no_link_state) {
    // The tuple serves both as the key of the kept text and, through std::apply, as the arguments
    // of obd_line(), so the two cannot drift apart.
    const auto line = std::make_tuple(obd, drv::get_obd_ok_flag(), drv::get_obd_fail_flag(), drv::get_obd_pid_flag());
    set_text(LabelCanStatus, obd_text_.of(line, [&] { return std::apply(status_panel::obd_line, line); }));
    const auto trim = [](composed_t<std::pair<long double, bool>>& kept, long double percent,
                         bool supported) -> const QString& {
      return kept.of({percent, supported}, [&] { return status_panel::trim_text(percent, supported); });
    };
    trims[0] = &trim(short_trim_text_, drv::get_cor_short(), drv::get_obd_item_supported(0));
    trims[1] = &trim(long_trim_text_, drv::get_cor_long(), drv::get_obd_item_supported(1));
  }
  for (const std::uint8_t i : on_screen_order()) {
    if (i < live_bars) {
      if (live_bars_[i]) live_bars_[i]->setValue(values[i]);
    } else if (trims[i - live_bars]) {
      set_text(i == live_bars ? EditObdKST : EditObdKLT, *trims[i - live_bars]);
    }
  }

  const status_panel::work_time_t wt{drv::get_work_hours(true), drv::get_work_minutes(true),
                                     drv::get_work_hours(false), drv::get_work_minutes(false),
                                     drv::get_work_share(true), drv::get_work_share(false)};
  shown_work_time = wt;
  const auto figures = std::make_tuple(wt.petrol_hours, wt.petrol_minutes, wt.gas_hours, wt.gas_minutes,
                                       wt.petrol_share, wt.gas_share);
  set_text(LabelWorkTime, work_time_text_.of(figures, [&] { return status_panel::work_time_text(letters, wt); }));
}

// Gives the control numbers from top to bottom and, at equal height, left to right: a control at x
// 40, y 10 comes before one at x 5, y 30. Worked out afresh at each call, so it follows a changed
// layout.
std::array<std::uint8_t, status_panel_t::live_controls> status_panel_t::on_screen_order() const {
  // Each control's place in the panel it lies in, that panel's in the
  // bottom panel: every live control lies two levels under it.
  std::array<std::pair<QPoint, std::uint8_t>, live_controls> at;
  // Positions in different panels compare only once the panel's own place is added. A deleted
  // control counts as lying at 0, 0, and tick() passes over it.
  const auto place = [](const QWidget* w) { return w ? w->pos() + w->parentWidget()->pos() : QPoint(); };
  for (std::size_t i = 0; i < live_controls; ++i) {
    const QWidget* w = i < live_bars ? static_cast<const QWidget*>(live_bars_[i])
                                     : i == live_bars ? EditObdKST : EditObdKLT;
    at[i] = {place(w), static_cast<std::uint8_t>(i)};
  }
  // The number as last key gives controls at the same place a fixed order, which std::sort alone
  // does not promise.
  std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) {
    return std::make_tuple(a.first.y(), a.first.x(), a.second) < std::make_tuple(b.first.y(), b.first.x(), b.second);
  });
  std::array<std::uint8_t, live_controls> order;
  for (std::size_t i = 0; i < live_controls; ++i) order[i] = at[i].second;
  return order;
}

void status_panel_t::show_composed_texts() {
  set_text(LabelFirmSoft, q(shown_codes ? status_panel::identification(letters, shown_codes->first, shown_codes->second)
                                        : status_panel::identification_unknown(letters)));
  set_text(LabelWorkTime, q(shown_work_time ? status_panel::work_time_text(letters, *shown_work_time)
                                            : status_panel::work_time_unknown(letters)));
}

// Automatic mode is tested before petrol, so with both set the click requests petrol. Gas is
// requested only from petrol mode without automatic or error.
void status_panel_t::BitBtn1Click() {
  if (!drv::is_online()) return;
  if (drv::is_gas_mode() || drv::is_error_mode() || drv::is_auto_mode())
    drv::request_petrol(true);
  else if (drv::is_petrol_mode())
    drv::request_gas(true);
}

void status_panel_t::AbColBitBtnPasEmuClick(QObject* sender) {
  if (!drv::is_online()) return;
  const auto it = emu_button_injectors.find(sender);
  if (it == emu_button_injectors.end()) return;
  const unsigned c = it->second;
  if (drv::is_gas_mode()) {
    drv::toggle_emulation_request(c);
    drv::send_emulation_request();
    return;
  }
  // Every cylinder but c on petrol emulation, c alone on gas.
  const std::uint16_t saved = drv::get_emu_switch_on();
  drv::set_emu_switch_on(10);
  drv::request_gas(true);
  for (unsigned i = 1; i <= 8; ++i) drv::set_emulation_request(i, i != c);
  drv::send_emulation_request();
  drv::set_emu_switch_on(saved);
}

// Deletes the instruments sorted by lower-case class name and then object name: the TAbBar ones
// first, then TAbColBitBtn, then TAbLED. Their pointers are nulled, and update() and tick() test
// AbLEDStatus for that before they touch the controls.
void status_panel_t::delete_instruments() {
  struct entry_t {
    QString cls, name;
    std::function<void()> remove;
  };
  std::vector<entry_t> all;
  // Takes the pointer by reference, so the stored action later nulls the member itself. Null
  // pointers are skipped, so a second call deletes nothing.
  const auto add = [&](auto*& w, const char* cls) {
    if (w) all.push_back({QString(cls).toLower(), w->objectName().toLower(), [&w] {
                            delete w;
                            w = nullptr;
                          }});
  };
  for (TAbBar** b : {&AbBarPasLevel, &AbBarPasRpm, &AbBarPasVacum, &AbBarPasL, &AbBarPasDifP, &AbBarPasTg, &AbBarPasTr})
    add(*b, "TAbBar");
  for (std::size_t k = 0; k < 8; ++k) {
    add(AbBarPasB[k], "TAbBar");
    add(AbBarPasG[k], "TAbBar");
    add(AbColBitBtnPasEmu[k], "TAbColBitBtn");
  }
  for (TAbLED*& l : AbLedPasLev) add(l, "TAbLED");
  add(AbLED_BG, "TAbLED");
  add(AbLEDStatus, "TAbLED");
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return std::tie(a.cls, a.name) < std::tie(b.cls, b.name);
  });
  // Both hold pointers to controls about to be deleted, so they are emptied before the first
  // delete.
  emu_button_injectors.clear();
  live_bars_ = {};
  for (entry_t& e : all) e.remove();
}
