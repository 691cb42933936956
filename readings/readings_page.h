// The readings page: the live instruments above, the oscilloscope's boxes and
// its four channel selectors below. The page is built under TabReadings with
// object names and no geometry (its layout table places it); the page part
// of the main window owns it and hands it the broadcasts.
#pragma once

#include <QFont>
#include <QLabel>
#include <QObject>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "readings/multiscope.h"
#include "shell/part_contract.h"
#include "widgets/paint_box.h"
#include "shell/readings_requests.h"

class QComboBox;
class QFrame;
class TAbBar;
class TAbHBar;
class TAbLED;
class TAbThermometer;
class TAb270Meter;
class TAb180Meter;

// A scope legend: a group's title in the group's colour. A title wider than
// its corner (long titles at a small window) is drawn in a smaller font
// rather than cut at both ends.
class TLegendLabel final : public QLabel {
 public:
  explicit TLegendLabel(QWidget* parent) : QLabel(parent) {}
  // The font the last paint drew the legend in.
  const QFont& shownFont() const { return shown_font_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QFont shown_font_;
};

struct readings_page_hooks_t {
  std::function<std::uint8_t()> trip_flags;   // replay state (trip_flag bits)
  std::function<void()> graph_shown_refusal;  // message box: channel already shown
  std::function<void()> no_lambda_refusal;    // message box: no lambda sensor
};

class readings_page_t : public QObject {
 public:
  readings_page_t(QWidget* TabReadings, page_part_t& state, readings_page_hooks_t hooks);
  ~readings_page_t() override;

  void init();
  void update();
  // A tick in sight: gather, then show_live on fresh readings.
  void tick(const tick_status_t& ts);
  // What a tick does out of sight too: the traces take their samples.
  void gather(const tick_status_t& ts);
  // The latest readings on the instruments, and the scope repainted.
  void show_live();
  void apply_texts(const std::function<QString(std::uint32_t)>& text);

  // The shared change event of the four selectors (also run by the settings
  // load, with `silent` bit 0 set).
  void ComboBoxOscChange(QComboBox* sender);
  // The channel shown by each selector (0 none).
  const std::array<int, 4>& shown_channels() const { return bound_; }
  // The trace of channel `id` (1 .. 11) and the scope's column count.
  const scope_data_t& trace(int id) const { return *channels[static_cast<std::size_t>(id)]; }
  std::int32_t scope_columns() const { return scope.column_count(); }

  // Every instrument to 0, the level LEDs off.
  void clear_instruments();
  // Deletes the instruments at the window's end; the page then leaves them be.
  void delete_instruments();
  // A dial's unit and scale font heights (0 leaves one alone), each worked
  // out in its font's family of the moment; a font is set only when that
  // changes it.
  void set_font_heights(QWidget* dial, int unit, int scale);
  // The trace area between the top and the bottom legend rows.
  void set_scope_geometry();

  page_part_t& state;
  readings_page_hooks_t hooks;
  std::uint8_t silent = 0;

  QWidget* TabReadings = nullptr;
  QFrame *PanelReadings{}, *PanelScope{};
  QLabel *LabelOdT{}, *LabelOdTR{}, *LabelOdTg{}, *LabelOdLevel{}, *LabelOdInj{}, *LabelOdInjB{},
      *LabelOdInjG{}, *LabelOdLambda{};
  TAbThermometer *AbThermometer1{}, *AbThermometer2{};
  TAbBar *AbBarOdTR{}, *AbBarOdTg{}, *AbBarOdRez{}, *AbBarLambda{};
  std::array<TAbLED*, 5> AbLEDOdPoz{};
  TAbHBar *AbHBarInjBenz{}, *AbHBarInjGaz{};
  TAb270Meter* Ab270MeterRPM{};
  TAb180Meter* Ab180MeterDIFP{};
  QLabel *LabelOscLegend1{}, *LabelOscLegend2{}, *LabelOscLegend3{}, *LabelOscLegend4{};
  TPaintBox *PaintBoxAxis12{}, *PaintBoxAxis34{}, *PaintBoxScope{};
  std::array<QComboBox*, 4> ComboBoxOsc{};

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  void body();
  void lambda_setup();
  // The part of the scope's box that the selectors leave in sight.
  QRegion scope_region() const;
  // The scope's next frame drawn, and the window asked to show again where
  // it may differ from the last.
  void show_scope();
  // The item of the focused selector, whose trace is drawn bold (0 none).
  std::uint32_t selected_item() const;
  QString text_of(std::uint32_t id) const;

  std::function<QString(std::uint32_t)> texts_;
  multiscope_t scope;
  std::array<scope_data_t*, 12> channels{};
  scope_picture_t bitmap;
  std::array<int, 4> bound_{};  // channel bound to each selector (0 none)
  // Whether the scope's last live repaint drew a trace: with none then and
  // none now its white grid stands as it was.
  bool scope_drew_traces_ = false;
  // The unit and scale fonts last worked out for each dial, and the heights
  // they were worked out for.
  struct dial_fonts_t {
    int unit = 0;
    QFont unit_font;
    int scale = 0;
    QFont scale_font;
  };
  std::map<QWidget*, dial_fonts_t> font_heights_;
};
