// The parameters page: every control of its four sheets, the page part's
// init, update and tick, and (in params_handlers.cpp and temp_grids.cpp) the
// edit handlers and the two temperature correction grids.
// The page lives without a Qt parent; its owner keeps it in a unique_ptr and
// destroys it before the widgets, so every connection (made with the page as
// context) is gone before teardown reaches the controls.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "shell/part_contract.h"
#include "shell/diag_requests.h"
#include "shell/adaptation_requests.h"
#include "shell/mapping_requests.h"
#include "shell/map2d_requests.h"
#include "shell/params_requests.h"
#include "shell/readings_requests.h"
#include "shell/status_requests.h"
#include "shell/mapping3d_requests.h"
#include "shell/obd_map3d_requests.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TAbBar;
class TAbLabel;
class TAbLED;
class TAbNumSpin;
class TAbToggleSwitch;
class TEdit;
class TPopupMenu;
class TShape;
class TStringGrid;

// While a reload sets check boxes it clears their bit: the click handlers
// write only while it is set.
namespace params_guard {
inline constexpr std::uint8_t level = 1;
inline constexpr std::uint8_t beep = 2;
inline constexpr std::uint8_t gas_start = 4;
inline constexpr std::uint8_t valvetronic = 8;
}  // namespace params_guard

// State bits of a temperature grid.
namespace temp_flag {
inline constexpr std::uint8_t may_write = 1;
inline constexpr std::uint8_t axis_edit = 2;
inline constexpr std::uint8_t no_writeback = 4;
}  // namespace temp_flag

enum class temp_grid_t { gas, reducer };

// How the page reaches the rest of the window. Each function ORs the request
// into that target's dirty and runs its update; an absent one does nothing.
struct params_page_hooks_t {
  std::function<void(status_dirty::request_t)> status_panel;
  std::function<void(readings_dirty::request_t)> readings;
  std::function<void(diag_dirty::request_t)> diagnostic;
  std::function<void(adapt_dirty::request_t)> adaptation;
  std::function<void(mapping_dirty::request_t)> mapping;
  std::function<void(mapping3d_dirty::request_t)> mapping3d;
  std::function<void(obd_map3d_dirty::request_t)> obd3d;
  std::function<void(int mode, map2d_dirty::request_t)> curve_window;  // curve window `mode`
  std::function<int(QDialog*)> show_modal;  // default: d ? d->exec() : 0
  // Runs a handler of the fitter's as the window runs all of them (held
  // while a link operation runs, the pages refreshed after a write); by
  // default, at once.
  std::function<void(const std::function<void()>&)> guarded;
  TPopupMenu* map_popup = nullptr;
};

class params_page_t : public QObject {
 public:
  // Builds every control under TabParameters, then the grids and the handlers.
  params_page_t(QWidget* TabParameters, page_part_t& state, params_page_hooks_t hooks);
  ~params_page_t() override;

  void init();
  void update();
  // A tick in sight: show_live on fresh readings.
  void tick(const tick_status_t& ts);
  // Out of sight, nothing of a tick goes on: the page only shows readings.
  void gather(const tick_status_t&) {}
  // The latest readings: valve delay, level, live cells, service reminder.
  void show_live();
  void request(std::uint32_t bits);  // state.dirty |= bits; update();
  void apply_texts(const std::function<QString(std::uint32_t)>& text);

  void ButtonAdvancedShowClick(QObject* sender);
  void connect_handlers();
  // Every handler that may write passes through here (hooks.guarded).
  void guard(const std::function<void()>& handler) { hooks.guarded(handler); }

  // Temperature grids: each step clears its own bit and sets the next.
  void setup_temp_grids();
  void temp_switch_step(temp_grid_t g);
  void temp_grid_step(temp_grid_t g);
  void temp_corrections_step();
  void write_temp_cells(TStringGrid* grid, int first, int last,
                        const std::array<long double, 6>* values, long double constant, bool set,
                        bool ends_only, bool progress);

  // Shows or hides the controls that depend on the controller's features.
  void show_features();
  // The text of a text id, as the last language pass gave it (built-in before).
  QString text_of(std::uint32_t id) const;

  page_part_t& state;
  params_page_hooks_t hooks;

  std::uint8_t handler_guard = 0;
  std::map<std::uint16_t, int> inj_code_to_item;
  std::map<int, std::uint16_t> inj_item_to_code;
  std::uint8_t service_state = 0;
  std::array<std::uint32_t, 5> service_colours{0x000000, 0x000080, 0x0000FF, 0x00FFFF, 0x008000};
  std::uint8_t red_grid_flags = 0;
  std::uint8_t gas_grid_flags = 0;
  std::uint16_t shown_groups = 0;
  std::map<QObject*, std::pair<std::uint16_t, std::uint16_t>> group_buttons;  // own bit, set
  std::map<std::uint16_t, QGroupBox*> group_boxes;
  int gas_live_cell = 0;
  int red_live_cell = 0;
  int mouse_col = 0, mouse_row = 0;
  std::uint8_t mouse_drag = 0;
  std::function<QString(std::uint32_t)> texts;  // the last language pass's lookup

  QWidget* TabParameters = nullptr;
  QWidget *TabParametry{}, *TabSheet10{}, *TabSheet11{}, *TabSheet9{};
  QFrame *Panel7{};
  QTabWidget *PageParametry{};
  QGroupBox *GroupBoxPar1{}, *GroupBoxPar2{}, *GroupBoxPar4{}, *GroupBoxPar5{}, *GroupBoxPar5x{},
      *GroupBoxPar2x{}, *GroupBoxAdv1{}, *GroupBoxAdv3{}, *GroupBoxAdv4{}, *GroupBoxAdv1x{},
      *GroupBoxPar3{}, *GroupBoxAdv6x{}, *GroupBoxAdv6{}, *GroupBoxAdv7x{}, *GroupBoxAdv8{},
      *GroupBoxAdv5{}, *GroupBoxAdv2{}, *GroupBoxPar6{};
  TShape *Shape1{}, *Shape2{}, *Shape3{}, *Shape69{}, *Shape8{}, *Shape4{}, *Shape5{}, *Shape6{},
      *Shape7{}, *Shape70{}, *Shape12{}, *Shape13{}, *Shape14{}, *Shape15{}, *Shape16{},
      *Shape17{}, *Shape18{}, *Shape19{}, *Shape20{}, *Shape22{}, *Shape21{}, *Shape23{},
      *Shape25{}, *Shape26{}, *Shape27{}, *Shape28{}, *Shape34{}, *Shape40{}, *Shape41{},
      *Shape42{}, *Shape43{}, *Shape38{}, *Shape39{}, *Shape48{}, *Shape29{}, *Shape30{},
      *Shape31{}, *Shape32{}, *Shape33{}, *Shape35{}, *Shape36{}, *Shape37{}, *Shape44{},
      *Shape45{}, *Shape46{}, *Shape47{}, *Shape49{}, *Shape50{}, *Shape51{}, *Shape52{};
  QLabel *LabelCoil{}, *LabelRpmSig{}, *LabelRpmSigV{}, *LabelTurbo{}, *LabelCylinders{},
      *LabelFuelType{}, *Label25{}, *Label50{}, *Label26{}, *Label51{}, *Label31{}, *Label53{},
      *Label28{}, *PanelDelayValvCurr{}, *Label52{}, *LabelFillDelay{}, *Label18{}, *Label32{},
      *Label54{}, *Label35{}, *Label58{}, *Label33{}, *Label55{}, *Label65{}, *LabelCzasPowrotuG{},
      *LabelCzasPowrotuG2{}, *Label34{}, *Label56{}, *LabelMaxInj{}, *LabelMaxInjMs{},
      *LabelMinIjj{}, *LabelMinInjms{}, *LabelPeak{}, *LabelPeakms{}, *LabelHold{},
      *LabelHoldProc{}, *Image1{}, *LabelTRsensor{}, *LabelLambdaTyp{}, *LabelLevelSetup{},
      *LabelStopnieGaz{}, *Label3{}, *LabelProcentyGaz{}, *Label2{}, *Image3{}, *LabelLevelE{},
      *LabelLevel14{}, *LabelLevel24{}, *LabelLevel34{}, *LabelLevelF{}, *LabelRefTime{},
      *LabelRefTimes{}, *Label16{}, *LabelTGSEnsor{}, *LabelPresSensTyp{}, *LabelMapType{},
      *LabelInjHeatLabel{}, *Label7{}, *LabelFiltrMazda{}, *Label60{}, *Label8{},
      *LabelSwitchBright{}, *LabelBeepProc{}, *LabelBeeper{}, *LabelSwitchBrightProc{},
      *LabelDodatki{}, *LabelRedTemp{}, *Label1{}, *LabelHeatTime{}, *Label4{}, *LabelHeatPulse{},
      *Label5{}, *Label78{}, *Label6{}, *Label15{}, *Label12{}, *LabelMazdaMinInj{},
      *LabelMazdaMinms{}, *LabelMazdaMaxInj{}, *LabelMazMaxms{}, *LabelMazdaMinRpm{},
      *LabelMazRpm{}, *LabelDifPEnEm{}, *LabelRpmCutInjCut{}, *Label39{}, *Label62{},
      *LabelAdvRelayMode{}, *Label86{}, *Label13{};
  QComboBox *ComboBoxRpmSet{}, *ComboBoxRpmSignal{}, *ComboBoxTurbo{}, *ComboBoxInjNum{},
      *ComboBoxFuelType{}, *ComboBoxInjTyp{}, *ComboBoxRpmSw{}, *ComboBoxTempSw{},
      *ComboBoxMinRpm{}, *ComboBoxPowrotZminRpm{}, *ComboBoxPowrotZminRpmTime{}, *ComboBoxMaxRpm{},
      *ComboBoxMaxInjOn{}, *ComboBoxTRsensor{}, *ComboBoxLambdaTyp{}, *ComboBoxLevSensor{},
      *ComboBoxTGsensor{}, *ComboBoxPresSensor{}, *ComboBoxMAPSensType{}, *ComboBoxHeatMode{},
      *ComboBoxHeatPower{}, *ComboBoxDifPenEm28{}, *ComboBoxRpmCutInjCut{},
      *ComboBoxBeepsWhenEmpty{}, *ComboBoxErrorsBeep{}, *ComboBoxExtRelay{}, *ComboBoxAccRich{};
  TAbNumSpin *AbNumSpinRpmSignalV{}, *AbNumSpinCylinderTime{}, *AbNumSpinOnDelay{},
      *AbNumSpinFillDelay{}, *AbNumSpinOffPres{}, *AbNumSpinOffDelay{}, *AbNumSpinMaxInj{},
      *AbNumSpinMinInj{}, *AbNumSpinPeak{}, *AbNumSpinHold{}, *AbNumSpinE{}, *AbNumSpin14{},
      *AbNumSpin24{}, *AbNumSpin34{}, *AbNumSpinRezRef{}, *AbNumSpinFilterStep{},
      *AbNumSpinAdvTempHeat{}, *AbNumSpinAdvHeatT{}, *AbNumSpinAdvHeatNornal{},
      *AbNumSpinAdvHeatLow{}, *AbNumSpinMazdaMinInj{}, *AbNumSpinMazdaMaxInj{}, *AbNumSpinMinRpm{},
      *AbNumSpinSerwis{};
  QPushButton *ButtonAdvancedShow1{}, *Button2{}, *Button3{}, *Button4{}, *Button1{}, *Button5{},
      *Button7{}, *ButtonSetSerwis{}, *ButtonDeleteSerwis{}, *ButtonExtraInPlus{},
      *ButtonExtraInMinus{}, *ButtonAccelPlus{}, *ButtonAccelMinus{};
  TEdit *EditTimeBackViz{}, *EditSwitchBright{}, *EditBeepTime{};
  TAbToggleSwitch *AbToggleSwitchTempCorProp{}, *AbToggleSwitchTempCorRed{},
      *AbToggleSwitchInjHeat{}, *AbToggleSwitchAdv7{};
  QCheckBox *CheckBoxGazVector{}, *CheckBoxReducerVector{}, *CheckBoxLevelSensorNegativ{},
      *CheckBoxWskaznikZasilany{}, *CheckBoxSilentMode{}, *CheckBoxBeepWhenGazOn{},
      *CheckBoxBeepWhenSwClick{}, *CheckBoxBeepWhenError{}, *CheckBoxGazStart{},
      *CheckBoxValvetronic{};
  TStringGrid *StringGridMapTempGaz{}, *StringGridMapTempRed{};
  TAbBar *AbBarLvlPar{};
  TAbLED *AbLEDLvlPar0{}, *AbLEDLvlPar1{}, *AbLEDLvlPar2{}, *AbLEDLvlPar3{}, *AbLEDLvlPar4{};
  QSlider *TrackBarSwitchBright{}, *TrackBarBeepTime{}, *TrackBarExtraInj{}, *TrackBarAccelEnrich{};
  TAbLabel *LabelSerwisWhen{};

 private:
  void build();
  // Every control from the image: `replaced` for a new image (grids leave
  // axis editing), false after a write changed words under the page.
  void reload_all(bool replaced);
  void b0_step();
  void b1_step();
  void b2_step();
  void b3_step();
  void detail_groups_step();
};
