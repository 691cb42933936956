// The advanced page: its two sheets with the three curves over differential
// pressure, the emission and switch-over settings, the four injector-vector
// grids and the injector settings; the page's refresh, its per-tick live
// values and every handler. The controls are made from data tables
// (adv_page_build.cpp) and placed by the page's layout table; the grids'
// bindings are data too (adv_bindings.cpp).
//
// The page lives without a Qt parent; its owner keeps it in a unique_ptr and
// destroys it before the widgets, so every connection (made with the page as
// context) is gone before teardown reaches the controls.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "advanced/adv_bindings.h"
#include "shell/part_contract.h"
#include "shell/advanced_requests.h"
#include "shell/map2d_requests.h"
#include "widgets/canvas.h"
#include "widgets/form_rows.h"
#include "widgets/string_grid.h"

class QDialog;
class QTabWidget;
class QWidget;
class TAbNumSpin;
class TPopupMenu;

// How the page reaches the rest of the window; an absent hook does nothing.
struct adv_page_hooks_t {
  // Runs a handler as the window runs its own (held while a link operation waits).
  std::function<void(const std::function<void()>&)> guarded;
  std::function<int(QDialog*)> show_modal;  // default: d ? d->exec() : 0
  // ORs the request into curve window `mode`'s requests and runs its update.
  std::function<void(int mode, map2d_dirty::request_t)> curve_window;
  // The modes of the curve windows bound to a grid or graph button, in their
  // bound order, and the one that shows and raises the window of a mode.
  std::function<std::vector<int>(QWidget*)> curve_modes;
  std::function<void(int mode)> open_curve_window;
  std::function<std::uint32_t()> view_mode;  // 0 basic, 1 advanced, 2 developer
  TPopupMenu* map_popup = nullptr;
};

class adv_page_t : public QObject {
 public:
  // Builds every control under TabAdvanced and connects the handlers.
  adv_page_t(QWidget* TabAdvanced, page_part_t& state, adv_page_hooks_t hooks);
  ~adv_page_t() override;

  // Start-up: fills the binding tables and writes the curves' axis rows.
  void init();
  // The refresh: the broadcast bits in `state.change_mask`, then the page's
  // own request bits in `state.dirty`; ends with both zero.
  void update();
  // A tick in sight: show_live on fresh readings.
  void tick(const tick_status_t& ts);
  // Out of sight, nothing of a tick goes on: the page only shows readings.
  void gather(const tick_status_t&) {}
  // The live values beside the grids and their operating points.
  void show_live();
  void request(std::uint32_t bits);  // state.dirty |= bits; update();
  void apply_texts(const std::function<QString(std::uint32_t)>& text);

  // Writes one value, or one per column, to points first..last of a row
  // (vector 0: a curve's row), setting or adding, then refreshes the cells.
  void apply_to_columns(TStringGrid* grid, std::uint32_t vector, std::int32_t first, std::int32_t last,
                        long double value, const std::vector<long double>* values, bool use_set, bool ends_only,
                        bool progress);

  // The handlers, by the control that raised the event.
  void StringGridAdv1DClick(QObject* sender);
  void StringGridAdv15Click(QObject* sender);
  void StringGridAdv1DDrawCell(QObject* sender, std::int32_t col, std::int32_t row, const TRect& rect,
                               TGridDrawState st);
  void StringGridAdv15DrawCell(QObject* sender, std::int32_t col, std::int32_t row, const TRect& rect,
                               TGridDrawState st);
  void StringGridAdvMouseDown(QObject* sender, TMouseButton button, int x, int y);
  void StringGridAdvMouseMove(QObject* sender, int x, int y);
  void StringGridAdvMouseUp();
  void StringGridAdv1DKeyPress(QObject* sender, char16_t& key);
  void StringGridAdv15KeyPress(QObject* sender, char16_t& key);
  void StringGridAdv1DKeyUp(QObject* sender, std::uint16_t key, TShiftState shift);
  void StringGridAdv15KeyUp(QObject* sender, std::uint16_t key, TShiftState shift);
  void ButtonAdvMap1DClick(QObject* sender);
  void ButtonAdvMap15DClick(QObject* sender);
  void AbToggleSwitchMap1DEnabledClick(QObject* sender);
  void ComboBoxMap2DEnabledChange(QObject* sender);
  void CheckBoxMap2DCharPtClick(QObject* sender);

  // A control of the page by its name (null when there is none).
  QWidget* control(const std::string& name) const;
  QString text_of(std::uint32_t id) const;

  page_part_t& state;
  adv_page_hooks_t hooks;
  adv::adv_state_t s;
  std::function<QString(std::uint32_t)> texts;

  QWidget* TabAdvanced = nullptr;
  QTabWidget* PageControlAdvanced = nullptr;
  QWidget *TabSheetAdv{}, *TabSheetAdvInj{};
  QGroupBox *GroupBoxDiffPEnr{}, *GroupBoxDiffPOffset{}, *GroupBoxMinInjDifP{}, *GroupBoxAdvSwithToGas{},
      *GroupBoxEmission{}, *GroupBoxM1{}, *GroupBoxM2{}, *GroupBoxM3{}, *GroupBoxM4{}, *GroupBox1{};
  TStringGrid *StringGridDiffPEnr{}, *StringGridDiffPOffset{}, *StringGridMinInjDifP{}, *StringGridM1{},
      *StringGridM2{}, *StringGridM3{}, *StringGridM4{};
  TAbToggleSwitch *AbToggleSwitchDiffPEnr{}, *AbToggleSwitchDiffPOffset{}, *AbToggleSwitchMinInjDifP{};
  QPushButton *ButtonDiffPEnr{}, *ButtonDiffPOffset{}, *ButtonMinInjDifP{}, *ButtonM1{}, *ButtonM2{}, *ButtonM3{},
      *ButtonM4{};
  TEdit *EditDiffPEnr{}, *EditDiffPOffset{}, *EditMinInjDifP{}, *EditEmisActualCor{}, *EditM1DistVec{},
      *EditM1OffsetVec{}, *EditM2DistVec{}, *EditM2BlowPressure{}, *EditM2Delay{}, *EditM3MixtRich{},
      *EditM3OffsetVec{}, *EditM4FullCurr{}, *EditM4AddInjT{}, *EditM4Delay{};
  QCheckBox *CheckBoxM1{}, *CheckBoxM2{}, *CheckBoxM3{}, *CheckBoxM4{};
  QComboBox *ComboBoxInjTimeSwitch{}, *ComboBoxEmmision{}, *ComboBoxFastCutoff{}, *ComboBoxBlowPressure{},
      *ComboBoxCurSens{}, *ComboBoxM1DistVec{}, *ComboBoxM1OffsetVec{}, *ComboBoxM2DistVec{},
      *ComboBoxM2BlowPressure{}, *ComboBoxM2Delay{}, *ComboBoxM3MixtRich{}, *ComboBoxM3OffsetVec{},
      *ComboBoxM4FullCurr{}, *ComboBoxM4AddInjT{}, *ComboBoxM4Delay{};
  TAbNumSpin *AbNumSpinSwInjTime{}, *AbNumSpinEmuSwitchOn{}, *AbNumSpinSwitchOff{}, *AbNumSpinCorL{},
      *AbNumSpinEmisCorH{}, *AbNumSpinEmisLambdaL{}, *AbNumSpinEmisLambdaH{}, *AbNumSpinEmmisionMinInj{},
      *AbNumSpinEmmisionMaxInj{}, *AbNumSpinMaxInjT{}, *AbNumSpinGasInjDelay{}, *AbNumSpinDisturbInj{},
      *AbNumSpinMaxPsysCorr{};

 private:
  void build();
  void connect_handlers();
  void fill_bindings();
  void write_curve_axes();
  // Steps of the refresh.
  void reset_live_displays();
  void reload_everything();
  // After a write changed words of the image: every value again, in the view
  // the fitter has.
  void reload_written();
  void switch_over_step();
  void emission_step();
  void injectors_step();
  void curve_switches_step();
  void curve_cells_step();
  void vector_switches_step();
  void vector_view_step();
  void vector_cells_step();
  // The grid edits of both kinds.
  void key_edit(TStringGrid* grid, std::uint32_t vector, const adv::map_data_t& d, std::uint16_t key,
                TShiftState shift);
  void dialog_edit(TStringGrid* grid, std::uint32_t vector, const adv::map_data_t& d);
  // The live column's frame in the mark colour for the cell's colour `cell`,
  // clear of the text's glyphs `ink`, and the selection's frame.
  void draw_outlines(TStringGrid* grid, std::int32_t col, const TRect& rect, const QRect& ink, TGridDrawState st,
                     std::int32_t op_col, std::int32_t sel_top, std::int32_t sel_bottom, tcolor cell);
  void tell_curves(int first, int last, map2d_dirty::request_t request);
  template <class F>
  void guard(F&& f);

  form_rows::control_index_t index_{"advanced page"};
};
