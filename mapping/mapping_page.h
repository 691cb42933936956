// The mapping page: the strip of the three main settings, the mapping sheet
// (graphs of the learned samples and of the 16-cell gas correction map, the
// grid and its buttons) and the advanced map sheet (the 16 x 8 map, its
// presets, axis editing and the zoomed graph). The page holds its controls
// and the part's state, and (in the files beside it) the
// part's init, update and tick and the handlers of both sheets.
// The page lives without a Qt parent; its owner keeps it in a unique_ptr and
// destroys it before the widgets.
#pragma once

#include <QObject>
#include <QRegion>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "mapping/map_16x8.h"
#include "mapping/map_calc.h"
#include "mapping/mapping_data.h"
#include "mapping/mapping_paint.h"
#include "shell/mapping_requests.h"
#include "readings/value_actions.h"
#include "shell/part_contract.h"
#include "shell/mapping3d_requests.h"
#include "shell/obd_map3d_requests.h"
#include "widgets/shown_picture.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TAbNumSpin;
class TPaintBox;
class TPopupMenu;
class TShape;
class TStringGrid;

// How the page reaches the rest of the window; an absent function does nothing.
struct mapping_page_hooks_t {
  // Runs a handler as the window runs its handlers (held while a link
  // operation waits); default: at once.
  std::function<void(const std::function<void()>&)> run;
  std::function<int(QDialog*)> show_modal;       // default: d ? d->exec() : 0
  std::function<std::int32_t()> ask_calc_map;    // the "calculate map" question: id_yes or id_no
  std::function<std::uint8_t()> trip_flags;      // the replay state bits
  // OR the request into the 3D mapping window or the OBD 3D window and update it.
  std::function<void(mapping3d_dirty::request_t)> mapping3d;
  std::function<void(obd_map3d_dirty::request_t)> obd3d;
  TPopupMenu* map_popup = nullptr;               // the map edit menu, for the 16-cell grid
  TPopupMenu* map3d_popup = nullptr;             // the 3D window menu, for the 16 x 8 grid
  // The outputs of a graph's named layout stream ("Settings", "LegendCor-");
  // default: the design values scaled to the paint box.
  std::function<graph_metrics_t(QWidget* box, const char* name)> metrics;
};

class mapping_page_t : public QObject {
 public:
  // Builds every control under TabAdjustment and connects the handlers.
  mapping_page_t(QWidget* TabAdjustment, page_part_t& state, mapping_page_hooks_t hooks);
  ~mapping_page_t() override;

  void init();
  // Hands the grids their pop-up menus from the hooks.
  void attach_popups();
  void update();
  // A tick in sight: gather, then show_live on fresh readings.
  void tick(const tick_status_t& ts);
  // What a tick does out of sight too: the learned tables and their fits,
  // the live point's trail.
  void gather(const tick_status_t& ts);
  // The live cells in the grids and the live point in the graphs.
  void show_live();
  void request(std::uint32_t bits);  // state.dirty |= bits; update();
  void apply_texts(const std::function<QString(std::uint32_t)>& text);
  QString text_of(std::uint32_t id) const;

  // The sheets: 0 mapping, 1 advanced map.
  void show_sheet(int index);

  // Map writers (the 3D mapping window writes its table through the second).
  void write_map_2d_cells(const map_2d_write_call_t& call);
  void write_adv_map_cells(const adv_write_call_t& call);

  // Mapping sheet handlers.
  void ButtonCallculateMapClick();
  void ButtonMapowanieSmoothClick();
  void ButtonResetBenzClick();
  void ButtonResetGazClick();
  void ButtonStepClick(std::int32_t step);  // ButtonPlus1/5, ButtonMinus1/5
  void StringGridMapa2DKeyPress(char16_t& key);
  void StringGridMapa2DKeyUp(std::uint16_t& key, bool shift);
  void StringGridMapa2DClick();
  void StringGridMapa2DSetEditText(std::int32_t col, std::int32_t row, const QString& text);
  void PaintBoxMapowanieMouseDown(bool left, int x, int y);
  void PaintBoxMapowanieMouseMove(int x, int y);
  // A left click at world point w of the correction graph (ms, %).
  void graph_click_at(const rpoint2d_t& w);
  void PaintBoxMapowaniePaint();
  // Draws the mapping graph's picture from what the page shows now, and
  // returns where it changed.
  QRegion compose_mapping_graph();
  // Draws it now and repaints only the part of the box that changed.
  void refresh_mapping_graph();

  // Advanced map sheet handlers.
  void ButtonMapSmoothClick();
  void ButtonAdvStepClick(std::int32_t step);  // ButtonInc1/5, ButtonDecr1/5
  void StringGridMapaKeyPress(char16_t& key);
  void StringGridMapaKeyUp(std::uint16_t& key, bool shift);
  void StringGridMapaClick();
  void StringGridMapaSetEditText(std::int32_t col, std::int32_t row, const QString& text);
  void CheckBoxModPcharClick(QCheckBox* sender);
  void ComboBoxRpmDefsChange();
  void ComboBoxInjTdefsChange(QComboBox* sender);
  void ComboBoxMapResetChange();
  void PaintBoxMap2Din3DPaint();
  // The advanced map graph drawn from what the page shows now; returns
  // where it changed. Refreshed: drawn now, and only what changed repainted.
  QRegion compose_adv_graph();
  void refresh_adv_graph();

  page_part_t& state;
  mapping_page_hooks_t hooks;

  // Axis-edit mode (both sheets).
  bool axis_check_armed = true;
  bool axis_edit = false;
  bool skip_axis_write_back = false;
  // Pointer on a grid while the left button is held.
  std::int32_t mouse_col = -1, mouse_row = -1;
  bool dragging = false;
  bool graph_dragging = false;
  // Where the engine works now: its injection-time cell (up to 17, for the
  // graphs), that cell held to 16 (the row of the 16 x 8 map; the 16-cell
  // grid shows it in column row - 1) and the rpm column of the 16 x 8 map.
  std::int32_t live_inj_row = 1;
  std::int32_t live_inj_cell = 1;
  std::int32_t live_rpm_col = 1;
  // The graphs' data: samples, fits, proposal, live trace, colours, pictures.
  map_2d_t map_2d;
  map_23d_t map_23d;
  mapping_texts_t graph_texts;

  QWidget* TabAdjustment = nullptr;
  QFrame *PanelAdj{}, *PanelMapowaniePrzyciski{}, *PanelMapAdj{};
  TShape *Shape9{}, *Shape10{}, *Shape11{};
  QLabel *LabelWzbogacenieGlowne{}, *LabelWzbogacanieProc{}, *LabelOffsetGlowny{}, *LabelOffsetGlownyJednostka{},
      *LabelCisnieniePracy{}, *LabelCisnieniePracyJednostka{}, *Label9{}, *Label10{};
  TAbNumSpin *AbNumSpinWzbogacenieGlowne{}, *AbNumSpinOffsetGlowny{}, *AbNumSpinCisnieniePracy{};
  QTabWidget* PageControlNastawy{};
  QWidget *TabSheet41{}, *TabSheet51{};
  TPaintBox *PaintBoxMapowanie{}, *PaintBoxMap2Din3D{};
  TStringGrid *StringGridMapa2D{}, *StringGridMapa{};
  QCheckBox *CheckBoxMap2DModCharPt{}, *CheckBoxModPchar{};
  QComboBox *ComboBoxMap2DInjTDefs{}, *ComboBoxMapReset{}, *ComboBoxInjTdefs{}, *ComboBoxRpmDefs{};
  QPushButton *ButtonCallculateMap{}, *ButtonResetBenz{}, *ButtonResetGaz{}, *ButtonMapowanieSmooth{},
      *ButtonPlus1{}, *ButtonPlus5{}, *ButtonMinus1{}, *ButtonMinus5{}, *ButtonInc1{}, *ButtonInc5{},
      *ButtonDecr1{}, *ButtonDecr5{}, *ButtonMapSmooth{};

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  void load_graph_texts();
  void connect_handlers();
  void setup_grids();
  void reset_for_lost_source();
  void apply_axis_mode();
  void refill_map_2d();
  void refill_adv_map();
  // True when a cell of the 16 x 8 grid shows other than the image holds.
  bool adv_map_differs() const;
  void refill_settings();
  // The 16-cell and the 16 x 8 value dialog actions.
  void value_dialog_2d();
  void value_dialog_adv();
  // What the fitter asked of the value dialog for a map grid: the action,
  // the whole percent typed and whether neighbours follow; nothing on Cancel.
  struct map_value_answer_t {
    value_action_t action;
    std::int32_t value;
    bool neighbours;
  };
  std::optional<map_value_answer_t> ask_map_value();
  std::function<QString(std::uint32_t)> texts_;
  // What the window shows of the two graphs: a poll repaints the pixels
  // their new pictures change.
  widgets::shown_picture_t mapping_shown_;
  widgets::shown_picture_t adv_shown_;
};
