// The status panel along the bottom of the main window: identification, fuel
// state, tank level, the bar instruments, per-cylinder injection times with
// their petrol-emulation buttons, the OBD/CAN link and the work times. Built
// into the frame's PanelDown (its six sub-panels, the fuel button, the
// progress bar and the status line come with the frame); the layout table
// places everything by object name.
// Like the parameters page it lives without a Qt parent and is destroyed by
// its owner before the widgets.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "readings/status_panel_rules.h"
#include "shell/part_contract.h"
#include "shell/status_requests.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TAbBar;
class TAbColBitBtn;
class TAbLED;
class TEdit;

struct status_panel_hooks_t {
  std::function<void()> show_diagnostic;  // a click on the status lamp
};

class status_panel_t : public QObject {
 public:
  status_panel_t(QWidget* PanelDown, page_part_t& state, status_panel_hooks_t hooks);
  ~status_panel_t() override;

  void init();
  void update();
  void tick(const tick_status_t& ts);
  void apply_texts(const std::function<QString(std::uint32_t)>& text);

  void BitBtn1Click();
  void AbColBitBtnPasEmuClick(QObject* sender);
  // Deletes the instrument controls, by class and then name; the panel shows
  // nothing more afterwards.
  void delete_instruments();

  QString text_of(std::uint32_t id) const;

  page_part_t& state;
  status_panel_hooks_t hooks;
  std::map<QObject*, unsigned> emu_button_injectors;
  std::function<QString(std::uint32_t)> texts;
  status_panel::letters_t letters;
  // Timer tick of the last live answer, and whether the controller went quiet.
  std::uint32_t last_live_tick = 0;
  bool live_seen = false;
  bool stale = false;
  // What the identification and work-time labels were composed from, so a
  // language change composes them again with its letters.
  std::optional<std::pair<std::uint16_t, std::uint16_t>> shown_codes;  // hw, sw
  std::optional<status_panel::work_time_t> shown_work_time;

  QWidget* PanelDown = nullptr;
  std::array<QWidget*, 6> PanelP{};
  std::array<QWidget*, 5> PanelLedPasLev{};
  QWidget* PanelLED_BG = nullptr;
  QWidget* PanelStatus = nullptr;
  std::array<TAbLED*, 5> AbLedPasLev{};
  TAbLED *AbLED_BG{}, *AbLEDStatus{};
  QPushButton* BitBtn1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  TAbBar *AbBarPasLevel{}, *AbBarPasRpm{}, *AbBarPasVacum{}, *AbBarPasL{}, *AbBarPasDifP{},
      *AbBarPasTg{}, *AbBarPasTr{};
  std::array<TAbBar*, 8> AbBarPasB{}, AbBarPasG{};
  std::array<TAbColBitBtn*, 8> AbColBitBtnPasEmu{};
  std::array<QLabel*, 8> LabelPasInj{};
  QLabel *Image2{}, *LabelPasLevel2{}, *LabelPasRpm{}, *LabelPasVac{}, *LabelLambda2{}, *LabelPasDif{},
      *LabelTempG{}, *LabelTempR{}, *LabelKorektaST{}, *LabelKorektaLT{}, *LabelPasStatus{},
      *LabelFirmSoft{}, *LabelCanStatus{}, *LabelWorkTime{};
  QLabel *ImageObdOK{}, *ImageObdBrak{};
  TEdit *EditObdKST{}, *EditObdKLT{};

 private:
  // A text composed from some figures, kept with them: a live frame that
  // brings the same figures takes the kept text instead of composing it anew.
  template <typename Figures>
  struct composed_t {
    std::optional<Figures> from;
    QString text;
    template <typename Compose>
    const QString& of(const Figures& now, Compose compose) {
      if (!from || !(*from == now)) {
        from = now;
        text = QString::fromStdString(compose());
      }
      return text;
    }
  };
  composed_t<std::tuple<std::uint8_t, bool, bool, bool>> obd_text_;
  composed_t<std::pair<long double, bool>> short_trim_text_, long_trim_text_;
  composed_t<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, long double, long double>>
      work_time_text_;

  // The bars a live frame sets (the seven of the engine, then each
  // cylinder's petrol and gas bar); the two trim edits follow them.
  static constexpr std::size_t live_bars = 7 + 2 * 8;
  static constexpr std::size_t live_controls = live_bars + 2;
  std::array<TAbBar*, live_bars> live_bars_{};
  // The live controls by where they lie on the panel: row by row, top first,
  // each row left to right. Qt joins the rectangle of every control asked to
  // repaint to the regions it cleans and flushes in the order they asked: a
  // rectangle below all before, or right of the last in its row, is added at
  // the end; any other has the whole region merged anew.
  std::array<std::uint8_t, live_controls> on_screen_order() const;

  void build();
  void reset();
  void show_stale();
  void show_composed_texts();
};
