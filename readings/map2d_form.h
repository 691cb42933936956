// The curve window: one correction curve as a line graph over its axis, the
// cell the engine works in now, the value under the mouse, and a click at
// the wanted height to set a cell. Fifteen exist for the whole run, one per
// plot mode, hidden until opened; they take part in the main window's
// change and tick broadcasts.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "layout/widget_layout.h"
#include "readings/map2d_logic.h"
#include "shell/map2d_requests.h"
#include "readings/plot2d.h"
#include "shell/part_contract.h"

class TMap2DForm;

// The paint box: hands painting and the mouse to its window.
class map2d_paint_box_t : public QWidget {
  Q_OBJECT
 public:
  map2d_paint_box_t(QWidget* parent, TMap2DForm* form);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  TMap2DForm* form_;
};

class TMap2DForm : public QDialog, public broadcast_window_t {
  Q_OBJECT
 public:
  static constexpr int design_width = 400;
  static constexpr int design_height = 300;

  TMap2DForm(QWidget* owner, int plot_mode);
  ~TMap2DForm() override;

  int get_mode() const { return static_cast<int>(mode_); }
  window_state_t& broadcast_state() override { return state_; }
  void update() override;
  void tick() override;

  // The owner's refresh after a mouse edit (its grid shows the new value).
  std::function<void()> owner_refresh;

  std::uint32_t current_cell(bool flag) const;
  long double axis_value(unsigned i) const { return map2d_axis(get_mode(), i); }
  long double cell_value(unsigned i) const { return map2d_value(get_mode(), i); }
  std::uint32_t find_cell(long double x) const { return map2d_find(get_mode(), x); }
  long double set_cell_value(unsigned cell, long double y) { return map2d_set(get_mode(), cell, y); }

  QWidget* PanelAll = nullptr;
  map2d_paint_box_t* PaintBoxPlot = nullptr;

  // What the window shows now (for its owner and tests).
  std::uint32_t shown_cell() const { return cell_; }
  const value_range_t& range() const { return range_; }
  long double x_step() const { return x_step_; }
  const QString& x_unit() const { return x_unit_; }
  const QString& y_unit() const { return y_unit_; }
  // The picture render() drew; let go once it is painted.
  const QImage& bitmap() const { return bitmap_; }
  const plot2d_t& plot() const { return plot_; }
  bool plot_mapped() const { return transform_ok_; }
  hierarhic_control_resizer_t& layout_root() { return layout_; }
  // The font the last render drew the scale, the units and the readout in.
  const QFont& text_font() const { return text_font_; }
  // The computed "Settings" channels of the paint box (h or v).
  long double setting(int channel, bool vertical = false) const;

  // Draws the plot into the bitmap at the paint box's size; false when there
  // is nothing to draw into (no layout yet, an empty or hidden box).
  bool render();

  void PaintBoxPlotPaint();
  void PaintBoxPlotMouseMove(QPoint p);
  void PaintBoxPlotMouseDown(Qt::MouseButton button, QPoint p);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void init();
  void layout();
  void FormResize();

  struct colours_t {
    QRgb axes, text, cell, cell_text, point_line, point_fill, mouse_line, mouse_fill, curve, grid;
  };

  window_state_t state_;
  unsigned mode_;
  std::uint32_t cell_ = 1;
  unsigned n_ = 0;
  hierarhic_control_resizer_t layout_;
  std::uint8_t size_flags_ = 0;  // bit 0 layout suspended, bit 1 size change pending
  std::int64_t relayout_tick_ = -1;
  std::uint32_t poll_count_ = 0;
  bool laid_out_ = false;
  bool placed_ = false;
  bool transform_ok_ = false;  // the plot's frame is usable for to_world
  bool mouse_seen_ = false;
  int font_height_ = 0;
  QFont text_font_;
  QFont text_base_;  // the paint box's font text_font_ was made from
  colours_t colours_{};
  plot2d_t plot_;
  map2d_curve_t curve_;
  QImage bitmap_;  // off-screen picture, copied onto the paint box and let go
  QPoint mouse_point_{-1, -1};
  QString x_unit_, y_unit_;
  long double x_step_ = 0;
  value_range_t range_;
};
