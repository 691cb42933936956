// The diagnostic page: its three sheets ("ECU": the injector panels, the
// firing sequence and the error memory; "EOBD/OBD/OBDII": the car's OBD
// settings, values and trouble codes; "DataLogger": the CSV logger and the
// drive recorder and player), the page part's init, update and tick, and the
// handlers of its controls (diag_handlers.cpp, diag_trip.cpp).
// Like the other pages it lives without a Qt parent; its owner destroys it
// before the widgets.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diag/csv_logger.h"
#include "shell/diag_requests.h"
#include "diag/diag_rules.h"
#include "lang/text_ids.h"
#include "platform/msgbox.h"
#include "shell/part_contract.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TAbBar;
class TAbColBitBtn;
class TAbGradient;
class TAbHSlider;
class TAbLED;
class TAbNumSpin;
class TEdit;
class TGroupBox;
class TShape;
class TStringGrid;
struct TRect;

// What the page needs of the main window.
struct diag_page_hooks_t {
  // Runs a user's handler the way the window runs every handler.
  std::function<void(const std::function<void()>&)> guarded;
  // The window's replay state and tick status.
  std::uint8_t* trip_flags = nullptr;
  std::uint32_t* trip_index = nullptr;
  std::uint32_t* trip_count = nullptr;
  std::string* trip_file_name = nullptr;
  tick_status_t* tick_status = nullptr;
  // ORs bits into the window's change mask and runs the change broadcast.
  std::function<void(std::uint32_t)> broadcast;
  // Runs the tick broadcast on the tick status as it stands.
  std::function<void()> tick_all;
  // The caption's log and recording names (empty: none runs).
  std::function<void(const std::string&)> show_log_name, show_record_name;
  // Disconnects as the port menu does.
  std::function<void()> disconnect;
  // Petrol emulation of one cylinder, as the status panel's buttons do it.
  std::function<void(unsigned cylinder)> emulate;
  std::function<void()> show_obd_3d;
  // The status panel follows the OBD on/off switch.
  std::function<void()> status_panel_obd;
  // The window's progress bar: position of maximum.
  std::function<void(int position, int maximum)> progress;
  // Stops and starts the window's 20 ms timer around the error-memory read.
  std::function<void(bool)> timer_enabled;
  // Lays the window out again (the injector panels shown changed).
  std::function<void()> relayout;
  // The window's fixed boxes: "Save error", "Load error", "No connection".
  std::function<void(platform::shell_msgbox_t)> show_box;
  // The logs folder, where the three file dialogs open.
  std::function<std::string()> logs_folder;
  // The monotonic clock of the logger's and the recorder's intervals.
  std::function<std::chrono::steady_clock::time_point()> now;
};

class diag_page_t : public QObject {
 public:
  diag_page_t(QWidget* TabDiagnostic, page_part_t& state, diag_page_hooks_t hooks);
  ~diag_page_t() override;

  void init();
  void update();
  // Keeps the client-aligned backgrounds the size of their panels, and shows
  // the kept OBD values as their sheet comes into sight.
  bool eventFilter(QObject* watched, QEvent* e) override;
  // A tick in sight: gather, then show_live on fresh readings.
  void tick(const tick_status_t& ts);
  // What a tick does out of sight too: the error memory read when its count
  // changes, the OBD rows, the log, the recording and the replay's place.
  void gather(const tick_status_t& ts);
  // The latest readings on the injector panel and the sequence ranking.
  void show_live();
  void apply_texts(const std::function<QString(std::uint32_t)>& text);
  QString text_of(std::uint32_t id) const;

  // Injector sheet.
  void AbColBitBtnDiagEmuClick(QObject* sender);
  void AbColBitBtnDiagGoffClick(QObject* sender);
  void AbNumSpinDiagOffsetInChange(QObject* sender);
  void StringGridSequenceTypeDrawCell(QObject* sender, int col, int row, const TRect& rect);
  void Button8Click();
  void Button9Click();
  // Error memory.
  void ButtonErrorShowClick();
  void StringGridErrorMemoryDrawCell(QObject* sender, int col, int row, const TRect& rect,
                                     unsigned state);
  void AbColBitBtn42Click();
  void ComboBoxGazAutoOnChange();
  // OBD sheet.
  void ComboBoxObdChange();
  void ComboBoxObdCorrChange();
  void ComboBoxObdInvertChange();
  void ComboBoxOBDholdValueChange();
  void ButtonReadObdErrorsClick();
  void ButtonEraseObdErrorsClick();
  void Button6Click();
  void ButtonObdCorr3DClick();
  void CheckBoxOBDMarkClick(QCheckBox* sender);
  void StringGridObdErrorsDrawCell(QObject* sender, int col, int row, const TRect& rect,
                                   unsigned state);
  // CSV logger.
  void AbColBitBtnLogStartClick();
  void AbColBitBtnLogStopClick();
  // Drive recording and replay.
  void AbColBitBtnRecTripStartClick();
  void AbColBitBtnRecTripStopClick();
  void AbColBitBtnPlayTripOpenClick();
  void AbColBitBtnPlayTripPlayClick();
  void AbColBitBtnPlayTripPauseClick();
  void AbColBitBtnPlayTripEjectClick();
  void CheckBoxPlayTripLoopClick();
  void CheckBoxPlayTripVizOnlyClick();
  void AbHSliderPlayTripValueChanged();

  // Before the window closes: ends a running log and recording and writes
  // them. True when a log or recording is still held because its save failed.
  bool end_for_close();
  // Offers the save of every held log and recording again; true when none is
  // held any more.
  bool save_held();

  page_part_t& state;
  diag_page_hooks_t hooks;
  std::function<QString(std::uint32_t)> texts;

  // The part's own fields.
  std::uint8_t slider_guard = 0;
  std::uint16_t error_count_seen = 0;
  // The last read of the error memory failed: the list it held is not shown
  // as the controller's until a read succeeds.
  bool errors_unread = false;
  std::uint8_t cut_mask_seen = 0;
  std::uint8_t emulated_mask_seen = 0;
  std::uint8_t shown_injectors = 0;
  std::uint16_t gas_injector_flags_seen = 0;
  diag::injector_order_t injector_order = diag::default_injector_order();
  std::map<QObject*, int> emu_button_injectors, gas_off_button_injectors, offset_spin_injectors;
  std::map<std::uint16_t, std::pair<QCheckBox*, TEdit*>> obd_items;
  std::map<std::uint16_t, const char*> obd_formats;
  std::uint64_t obd_supported_seen = 0;
  std::uint64_t obd_active_seen = 0;
  std::uint8_t obd_check_guard = 0;
  diag::csv_logger_t logger;
  bool recording = false;
  // The samples of a recording whose save failed; kept until a save succeeds.
  bool record_pending = false;
  std::string record_path;
  std::chrono::steady_clock::time_point record_start{};
  long double trip_start_time = 0;
  // The sample a slider move applied, shown by the tick it runs.
  std::optional<std::uint32_t> slider_sample;
  platform::msgbox_t msgbox_disconnect{txt::box_disconnect_caption, txt::box_disconnect_text,
                                       platform::mb_yesno | platform::mb_iconwarning};

  // Controls.
  QWidget* TabDiagnostic = nullptr;
  QTabWidget* PageControlDiag = nullptr;
  QWidget *TabSheet6{}, *TabSheetOBD{}, *TabSheet8{};
  // "ECU" sheet.
  QFrame *PanelDiagWtr{}, *PanelErrDol{}, *PanelErory{};
  TAbGradient *AbGradient17{}, *AbGradient16{}, *AbGradient15{}, *AbGradient32{};
  QLabel *LabelDiagInj{}, *LabelCutOFF{}, *LabelDiagBenzyna{}, *LabelDiagGaz{}, *LabelDiagIjnOffset{},
      *LabelSequenceType{}, *Label14{}, *LabelDiagErrorAuto{};
  TStringGrid *StringGridSequenceType{}, *StringGridErrorMemory{};
  QPushButton *Button8{}, *Button9{}, *ButtonErrorShow{};
  std::array<QFrame*, 8> PanelInj{};
  std::array<QLabel*, 8> LabelDin{};
  std::array<TAbLED*, 8> AbLEDcut{};
  std::array<TAbBar*, 8> AbBarDiagInjB{}, AbBarDiagInjG{};
  std::array<TAbColBitBtn*, 8> AbColBitBtnDiagEmu{}, AbColBitBtnDiagGoff{};
  std::array<TAbNumSpin*, 8> AbNumSpinDiagOffsetIn{};
  TAbColBitBtn* AbColBitBtn42 = nullptr;
  QComboBox* ComboBoxGazAutoOn = nullptr;
  // "EOBD/OBD/OBDII" sheet.
  QLabel *Label88{}, *LabelObd{}, *LabelObdSelfCtrl{}, *Label89{}, *Label44{};
  QComboBox *ComboBoxObd{}, *ComboBoxObdCorr{}, *ComboBoxObdInvert{}, *ComboBoxOBDholdValue{};
  QPushButton *ButtonObdCorr3D{}, *ButtonReadObdErrors{}, *ButtonEraseObdErrors{}, *Button6{};
  TEdit* EditActualCorrObd = nullptr;
  TStringGrid* StringGridObdErrors = nullptr;
  TGroupBox* GroupBoxObdInfo = nullptr;
  std::array<QFrame*, 6> PanelObd{};  // Panel1 .. Panel6
  std::array<QCheckBox*, 21> CheckBoxObd{};  // CheckBox1 .. CheckBox21
  std::array<TEdit*, 21> EditOdb{};
  // "DataLogger" sheet.
  QFrame *PanelLog{}, *PanelRecTrip{}, *PanelPlayTrip{};
  TAbGradient *AbGradient29{}, *AbGradient30{}, *AbGradient31{};
  TShape *Shape53{}, *Shape62{}, *Shape63{}, *Shape64{}, *Shape65{}, *Shape66{};
  QLabel *StaticTextLog{}, *LabelLogTime{}, *LabelLogFrame{}, *LabelLogHNr{}, *LabelLogFrameNr{},
      *LabelLogH{}, *LabelLogMinNr{}, *LabelLogMin{}, *LabelLogSecNr{}, *LabelLogSec{};
  TAbColBitBtn *AbColBitBtnLogStart{}, *AbColBitBtnLogStop{};
  QGroupBox* GroupBoxLogsSelector = nullptr;
  std::vector<QCheckBox*> log_boxes;  // in column order
  QLabel *StaticTextRecTrip{}, *LabelRecTripTime{}, *LabelRecTripFrame{}, *LabelRecTripHNr{},
      *LabelRecTripFrameNr{}, *LabelRecTripH{}, *LabelRecTripMinNr{}, *LabelRecTripMin{},
      *LabelRecTripSecNr{}, *LabelRecTripSec{};
  TAbColBitBtn *AbColBitBtnRecTripStart{}, *AbColBitBtnRecTripStop{};
  QLabel *StaticTextPlayTrip{}, *LabelPlayTripTime{}, *LabelPlayTripFrame{}, *LabelPlayTripHNr{},
      *LabelPlayTripH{}, *LabelPlayTripMinNr{}, *LabelPlayTripMin{}, *LabelPlayTripSecNr{},
      *LabelPlayTripSec{}, *LabelPlayTripFrameNr{}, *LabelPlayTripFrameTotalNr{},
      *LabelPlayTripFramePerc{};
  TAbColBitBtn *AbColBitBtnPlayTripOpen{}, *AbColBitBtnPlayTripPlay{}, *AbColBitBtnPlayTripPause{},
      *AbColBitBtnPlayTripEject{};
  QCheckBox *CheckBoxPlayTripLoop{}, *CheckBoxPlayTripVizOnly{};
  TAbHSlider* AbHSliderPlayTrip = nullptr;

 private:
  void build();
  void connect_handlers();
  void reset_step();
  void image_step();
  void obd_lost_step();
  void injector_count_step();
  void error_grid_step();
  void obd_colours_step();
  void obd_codes_step();
  void panel_refresh();
  void ranking_step();
  void obd_live_step();
  // The OBD values of the last frame, shown at once or, while their sheet is
  // out of sight, kept and shown as it comes into sight.
  struct obd_values_t {
    long double correction = 0;
    bool rows = false;                  // the rows show the values (no correction mode)
    std::vector<std::pair<std::uint16_t, long double>> row_values;  // item, value
  };
  obd_values_t obd_values() const;
  void show_obd_values(const obd_values_t& v);
  std::optional<obd_values_t> obd_values_pending;
  void log_record_step();
  void record_step();
  void replay_display_step();
  void set_slider(double value);
  void set_log_labels(std::uint32_t frames, std::uint64_t seconds);
  void set_record_labels(std::uint32_t frames, std::uint64_t seconds);
  void show_playing(bool playing);
  void eject(bool drop_samples);
  // Ends a running log and writes it; a log whose save failed stays pending.
  void stop_log();
  bool retry_log_save();
  // Ends a running recording and writes it; one whose save failed stays pending.
  void stop_record();
  bool retry_record_save();
  bool trip_loaded() const;
};
