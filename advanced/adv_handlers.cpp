// The advanced page's handlers other than the grid cells: the curves'
// switches and graph buttons, the vectors' on/off choices, the
// characteristic-points boxes, and the eighteen scalar settings, each of
// which only calls its setter, and only for the fitter's own choice or edit.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "link/params.h"
#include "readings/map2d_form.h"
#include "widgets/ab_controls.h"

// Connects the page's controls to its handlers and holds the handlers for switches, graph buttons,
// vector choices and characteristic-point boxes. An event that may change or open something passes
// through the guarded hook, while painting, mouse tracking and axis typing call the page directly.
// A switch handler follows the lookup tables from the raising control to its grid and then to its
// data, changes that data, marks it for refresh and calls request, which runs the page's update at
// once. The scalar settings skip the tables and hand the new value straight to a setter.
template <class F>
void adv_page_t::guard(F&& f) {
  hooks.guarded(std::function<void()>(std::forward<F>(f)));
}

void adv_page_t::connect_handlers() {
  for (TStringGrid* g : {StringGridDiffPEnr, StringGridDiffPOffset, StringGridMinInjDifP}) {
    g->onClick = [this](QObject* o) { guard([this, o] { StringGridAdv1DClick(o); }); };
    // Painting runs unguarded, because the cell has to be drawn during this very call.
    g->onDrawCell = [this](QObject* o, std::int32_t c, std::int32_t r, const TRect& rect, TGridDrawState st) {
      StringGridAdv1DDrawCell(o, c, r, rect, st);
    };
    g->onKeyPress = [this](QObject* o, char16_t& key) {
      // Only Enter starts a guarded handler. The key is copied because the guarded call may be
      // held back, and the reference to the grid's key would be dead by then. A change to the copy
      // does not reach the grid.
      if (key == 13) {
        const char16_t k = key;
        guard([this, o, k] {
          char16_t kk = k;
          StringGridAdv1DKeyPress(o, kk);
        });
      }
    };
    g->onKeyUp = [this](QObject* o, std::uint16_t& key, TShiftState shift) {
      const std::uint16_t k = key;
      guard([this, o, k, shift] { StringGridAdv1DKeyUp(o, k, shift); });
    };
  }
  for (TStringGrid* g : {StringGridM1, StringGridM2, StringGridM3, StringGridM4}) {
    g->onClick = [this](QObject* o) { guard([this, o] { StringGridAdv15Click(o); }); };
    g->onDrawCell = [this](QObject* o, std::int32_t c, std::int32_t r, const TRect& rect, TGridDrawState st) {
      StringGridAdv15DrawCell(o, c, r, rect, st);
    };
    // The axis keys are filtered in place (the key is changed for the grid);
    // Enter opens the dialog after the key has been handled.
    g->onKeyPress = [this](QObject* o, char16_t& key) {
      auto* grid = qobject_cast<TStringGrid*>(o);
      // The view flag decides the path: in the axis-only view the handler must run now, with the
      // grid's own key by reference, or its filtering would have no effect on what is typed.
      const adv::char_pt_t* cp = grid ? adv::find_in(s.char_pts, grid) : nullptr;
      if (cp && (cp->flags & adv::char_flag::axis_only)) {
        StringGridAdv15KeyPress(o, key);
        return;
      }
      if (key != 13) return;
      guard([this, o] {
        char16_t kk = 13;
        StringGridAdv15KeyPress(o, kk);
      });
    };
    g->onKeyUp = [this](QObject* o, std::uint16_t& key, TShiftState shift) {
      const std::uint16_t k = key;
      guard([this, o, k, shift] { StringGridAdv15KeyUp(o, k, shift); });
    };
  }
  for (TStringGrid* g : {StringGridDiffPEnr, StringGridDiffPOffset, StringGridMinInjDifP, StringGridM1,
                         StringGridM2, StringGridM3, StringGridM4}) {
    // Both kinds of grid share the mouse handlers, which run directly so that press, move and
    // release stay in step with the pointer.
    g->onMouseDown = [this](QObject* o, TMouseButton b, TShiftState, int x, int y) {
      StringGridAdvMouseDown(o, b, x, y);
    };
    g->onMouseMove = [this](QObject* o, TShiftState, int x, int y) { StringGridAdvMouseMove(o, x, y); };
    g->onMouseUp = [this](QObject*, TMouseButton, TShiftState, int, int) { StringGridAdvMouseUp(); };
  }

  for (QPushButton* b : {ButtonDiffPEnr, ButtonDiffPOffset, ButtonMinInjDifP})
    connect(b, &QPushButton::clicked, this, [this, b] { guard([this, b] { ButtonAdvMap1DClick(b); }); });
  for (QPushButton* b : {ButtonM1, ButtonM2, ButtonM3, ButtonM4})
    connect(b, &QPushButton::clicked, this, [this, b] { guard([this, b] { ButtonAdvMap15DClick(b); }); });
  for (TAbToggleSwitch* sw : {AbToggleSwitchDiffPEnr, AbToggleSwitchDiffPOffset, AbToggleSwitchMinInjDifP})
    connect(sw, &TAbToggleSwitch::clicked, this,
            [this, sw] { guard([this, sw] { AbToggleSwitchMap1DEnabledClick(sw); }); });
  // `activated` comes from the user's choice only, never from the refresh.
  for (QComboBox* c : {ComboBoxM1DistVec, ComboBoxM1OffsetVec, ComboBoxM2DistVec, ComboBoxM2BlowPressure,
                       ComboBoxM2Delay, ComboBoxM3MixtRich, ComboBoxM3OffsetVec, ComboBoxM4FullCurr,
                       ComboBoxM4AddInjT, ComboBoxM4Delay})
    connect(c, &QComboBox::activated, this, [this, c] { guard([this, c] { ComboBoxMap2DEnabledChange(c); }); });
  // A box set by the refresh raises this too; the armed flag fences it off.
  for (QCheckBox* b : {CheckBoxM1, CheckBoxM2, CheckBoxM3, CheckBoxM4})
    connect(b, &QCheckBox::toggled, this, [this, b] { guard([this, b] { CheckBoxMap2DCharPtClick(b); }); });

  // Scalars: combo boxes by the user's choice, spin boxes by the user's edit
  // (the refresh setting or clamping a spin writes nothing).
  const auto on_combo = [this](QComboBox* c, auto write) {
    // The index is read when the guarded handler runs, so a held call writes the choice the box
    // shows at that time.
    connect(c, &QComboBox::activated, this, [this, c, write] { guard([c, write] { write(c->currentIndex()); }); });
  };
  on_combo(ComboBoxInjTimeSwitch, [](int i) { drv::set_inj_time_switch(i != 0); });
  on_combo(ComboBoxEmmision, [](int i) { drv::set_emission(i); });
  on_combo(ComboBoxFastCutoff, [](int i) { drv::set_fast_cutoff(i != 0); });
  on_combo(ComboBoxBlowPressure, [](int i) { drv::set_blow_pressure(i != 0); });
  on_combo(ComboBoxCurSens, [](int i) { drv::set_cur_sens(i); });
  const auto on_spin = [this](TAbNumSpin* sp, auto write) {
    // Unlike the combo boxes, the edited value is captured with the event, so a held call writes
    // the number that was entered.
    connect(sp, &TAbNumSpin::edited, this, [this, write](double v) { guard([v, write] { write(v); }); });
  };
  on_spin(AbNumSpinSwInjTime, [](double v) { drv::set_sw_inj_time(v); });
  // The switch-on and switch-off settings are kept as counts that switch_over_step shows times
  // 0.01, so a stored 250 reads 2.5. The typed number is therefore turned back into a count before
  // it is written.
  on_spin(AbNumSpinEmuSwitchOn, [](double v) { drv::set_emu_switch_on(adv::sequence_count(v)); });
  on_spin(AbNumSpinSwitchOff, [](double v) { drv::set_emu_switch_off(adv::sequence_count(v)); });
  on_spin(AbNumSpinCorL, [](double v) { drv::set_emis_cor_l(v); });
  on_spin(AbNumSpinEmisCorH, [](double v) { drv::set_emis_cor_h(v); });
  on_spin(AbNumSpinEmisLambdaL, [](double v) { drv::set_emis_lambda_l(v); });
  // Bound to the value like the others, so a typed maximum voltage is sent too.
  on_spin(AbNumSpinEmisLambdaH, [](double v) { drv::set_emis_lambda_h(v); });
  on_spin(AbNumSpinEmmisionMinInj, [](double v) { drv::set_emis_min_inj(v); });
  on_spin(AbNumSpinEmmisionMaxInj, [](double v) { drv::set_emis_max_inj(v); });
  on_spin(AbNumSpinMaxInjT, [](double v) { drv::set_max_inj_time(v); });
  on_spin(AbNumSpinGasInjDelay, [](double v) { drv::set_gas_inj_delay(v); });
  on_spin(AbNumSpinDisturbInj, [](double v) { drv::set_disturb_inj(v); });
  on_spin(AbNumSpinMaxPsysCorr, [](double v) { drv::set_max_psys_corr(v); });
}

void adv_page_t::ButtonAdvMap1DClick(QObject* sender) {
  // Both hooks are optional, and calling an empty std::function would throw.
  if (!hooks.curve_modes || !hooks.open_curve_window) return;
  for (int mode : hooks.curve_modes(qobject_cast<QWidget*>(sender))) hooks.open_curve_window(mode);
}

void adv_page_t::ButtonAdvMap15DClick(QObject* sender) {
  auto* button = qobject_cast<QPushButton*>(sender);
  const auto* entry = button ? adv::find_in(s.button_grid_2d, button) : nullptr;
  if (!entry || !hooks.curve_modes || !hooks.open_curve_window) return;
  // Row 1 belongs to the grid's first window and each further row to the next mode. With a first
  // window of 5 and row 2 selected, the target is 5 + 2 - 1 = 6.
  const int target = static_cast<int>(entry->second) + entry->first->row() - 1;
  // The target is only compared with the modes bound to this button, so a row without a bound
  // window opens nothing.
  for (int mode : hooks.curve_modes(button))
    if (mode == target) hooks.open_curve_window(mode);
}

void adv_page_t::AbToggleSwitchMap1DEnabledClick(QObject* sender) {
  auto* sw = qobject_cast<TAbToggleSwitch*>(sender);
  TStringGrid* const* grid = sw ? adv::find_in(s.switch_grid_1d, sw) : nullptr;
  // Each lookup depends on the one before it, and a miss anywhere leaves d null, so an unbound
  // sender changes nothing.
  adv::map_data_t* d = grid ? adv::find_in(s.data_1d, *grid) : nullptr;
  if (!d) return;
  // Vector 0 stands for a curve's single row. The refresh mark must be set before request, since
  // curve_switches_step passes over curves without it.
  d->set_on(0, sw->isChecked());
  d->refresh = true;
  request(adv::adv_dirty::curve_switches);
}

void adv_page_t::ComboBoxMap2DEnabledChange(QObject* sender) {
  auto* combo = qobject_cast<QComboBox*>(sender);
  const auto* entry = combo ? adv::find_in(s.combo_vec_2d, combo) : nullptr;
  auto* rows = entry ? adv::find_in(s.data_2d, entry->first) : nullptr;
  // The combo box leads to a grid and a vector id. The id picks the data within that grid and is
  // also the vector's row number there.
  adv::map_data_t* d = rows ? adv::find_in(*rows, entry->second) : nullptr;
  if (!d) return;
  // Index 0 means off and any other index on, matching the 0 or 1 that vector_switches_step
  // selects.
  d->set_on(entry->second, combo->currentIndex() != 0);
  d->refresh = true;
  request(adv::adv_dirty::vector_switches);
}

void adv_page_t::CheckBoxMap2DCharPtClick(QObject* sender) {
  auto* box = qobject_cast<QCheckBox*>(sender);
  TStringGrid* const* grid = box ? adv::find_in(s.check_grid_2d, box) : nullptr;
  adv::char_pt_t* cp = grid ? adv::find_in(s.char_pts, *grid) : nullptr;
  // vector_view_step clears the armed flag around its own setChecked, so the signal raised there
  // ends here instead of asking for another view change.
  if (!cp || !(cp->flags & adv::char_flag::armed)) return;
  // The flag operators work in int, hence the cast back to the eight-bit field.
  cp->flags = static_cast<std::uint8_t>(box->isChecked() ? cp->flags | adv::char_flag::axis_only
                                                         : cp->flags & ~adv::char_flag::axis_only);
  cp->flags |= adv::char_flag::refresh;
  // Dropping skip_axis_write lets vector_view_step store the typed axis once the box is cleared. A
  // reload sets that flag to prevent exactly this.
  cp->flags &= static_cast<std::uint8_t>(~adv::char_flag::skip_axis_write);
  request(adv::adv_dirty::vector_view);
}
