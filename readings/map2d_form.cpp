/*
 * Keeps one curve window in step with the controller data and turns clicks on its plot into cell
 * edits. Broadcasts arrive as bits in the window's state: update() turns change bits into dirty
 * bits and those into fresh ranges and repaints, while tick() follows the working cell and runs
 * the delayed second layout. The paint box holds no state of its own and passes painting and mouse
 * events to the form, which remembers the mouse point for the next paint.
 */
#include "readings/map2d_form.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>

#include <cmath>

#include "lang/localization.h"
#include "link/params.h"

namespace {

QString text_of(text_id_t id) { return QString::fromStdString(localization.selected_language().text_utf8(id)); }

// Colours are given as 0x00BBGGRR.
QRgb colour(std::uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

map2d_paint_box_t::map2d_paint_box_t(QWidget* parent, TMap2DForm* form) : QWidget(parent), form_(form) {
  setObjectName("PaintBoxPlot");
  setCursor(Qt::CrossCursor);
  // Without tracking, Qt sends move events only while a button is held, and the mouse point would
  // not follow a plain hover.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so painting has to cover the whole box.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void map2d_paint_box_t::paintEvent(QPaintEvent*) { form_->PaintBoxPlotPaint(); }
void map2d_paint_box_t::mouseMoveEvent(QMouseEvent* e) { form_->PaintBoxPlotMouseMove(e->position().toPoint()); }
void map2d_paint_box_t::mousePressEvent(QMouseEvent* e) {
  form_->PaintBoxPlotMouseDown(e->button(), e->position().toPoint());
}

TMap2DForm::TMap2DForm(QWidget* owner, int plot_mode)
    : QDialog(owner, Qt::Window), mode_(static_cast<unsigned>(plot_mode)) {
  setObjectName(QString("Map2DForm%1").arg(plot_mode));
  // Closing only hides the window; the object and its state stay for the next opening.
  setAttribute(Qt::WA_DeleteOnClose, false);
  set_font_height(this, 20);
  setMinimumSize(design_width, design_height);
  resize(design_width, design_height);

  PanelAll = new QWidget(this);
  PanelAll->setObjectName("PanelAll");
  QPalette white = PanelAll->palette();
  white.setColor(QPalette::Window, Qt::white);
  PanelAll->setPalette(white);
  PanelAll->setAutoFillBackground(true);
  PaintBoxPlot = new map2d_paint_box_t(PanelAll, this);

  // The panel and paint box must exist by now, since layout() registers both and applies positions
  // to them at once.
  init();
  layout();
}

TMap2DForm::~TMap2DForm() { size_flags_ |= 1; }

void TMap2DForm::init() {
  state_ = window_state_t{};
  size_flags_ &= ~std::uint8_t{3};
  relayout_tick_ = -1;
  // An unknown mode gives no entry: the window then has zero cells and keeps its title unset.
  const map2d_mode_t* m = map2d_mode(get_mode());
  n_ = m ? m->n : 0;
  // A fixed step of 0 means the step is derived from the axis ends later, in update().
  x_step_ = m ? m->fixed_x_step : 0;
  plot_.resize(n_ + 2);
  if (m) setWindowTitle(text_of(m->caption));
  // The values fill colours_t in its declared order. The lowest byte is red, so 0xF27A03 becomes
  // red 3, green 122, blue 242.
  colours_ = {colour(0x808080), colour(0x000000), colour(0xFFFF00), colour(0xFFFF00), colour(0xF27A03),
              colour(0xF27A03), colour(0xF27A03), colour(0x800000), colour(0xF27A03), colour(0xC0C0C0)};
}

void TMap2DForm::layout() {
  auto& top = layout_[this];
  top.own_client_size = 1;
  auto& panel = top[PanelAll].streams();
  panel.h().add(design_width, 0, design_width, 0);
  panel.v().add(design_height, 0, design_height, 0);
  auto& box = layout_[PanelAll][PaintBoxPlot].streams();
  box.h().add(design_width, 0, design_width, 8);
  box.v().add(design_height, 0, design_height, 8);
  auto& s = layout_[PaintBoxPlot].get_named("Settings", 9, 1);
  for (int k = 2; k <= 8; ++k) s.set_min_flag(k, 1);
  // A font of 13 pixels' line, with a left margin wide enough for the value
  // scale and a right one for the unit in it: the scale stays readable at
  // the window's least size.
  s.h().add(design_width, 47, 320, 13, 3, 2, 7, 4, 3, 5);
  s.v().add(design_height, 18, 270, 13, 3, 2, 7, 4, 3, 5);
  layout_.close();
  // Computed once here, so that a paint before the first resize has its channels.
  layout_.compute();
  FormResize();
}

// A channel outside the computed range, negative ones included, reads as 0.
long double TMap2DForm::setting(int channel, bool vertical) const {
  const auto& named = layout_.at(PaintBoxPlot).named("Settings");
  const auto& out = vertical ? named.v().out() : named.h().out();
  return channel >= 0 && static_cast<std::size_t>(channel) < out.size() ? out[static_cast<std::size_t>(channel)] : 0;
}

// Applies the positions of the last compute(), so callers run that first. Updates are off
// meanwhile to keep half-moved controls from being painted.
void TMap2DForm::FormResize() {
  if (size_flags_ & 1) return;
  PanelAll->setUpdatesEnabled(false);
  layout_.apply();
  PanelAll->setUpdatesEnabled(true);
  laid_out_ = true;
}

void TMap2DForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (size_flags_ & 1) return;
  // Qt has no move-or-size loop: every size change is final. It is laid out
  // at once and once more a few polls later, when the frame has settled.
  layout_.compute();
  FormResize();
  // A resize at poll 20 sets the second layout for poll 23; a further resize at poll 21 moves it
  // to 24. The signed 64-bit type leaves -1 free to mean that none is due, as no poll count can
  // equal it.
  relayout_tick_ = static_cast<std::int64_t>(poll_count_) + 3;
}

// Centring happens on the first show only, so a window the user has moved reopens where it was
// left.
void TMap2DForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (placed_) return;
  placed_ = true;
  // First shown centred on the main window.
  if (QWidget* owner = parentWidget()) {
    const QRect o = owner->frameGeometry();
    move(o.center() - QPoint(width() / 2, height() / 2));
  }
}

std::uint32_t TMap2DForm::current_cell(bool flag) const {
  (void)flag;  // the windows always search unwidened
  return map2d_live(get_mode());
}

// The order of the steps matters: connection changes raise image_replaced, which raises both dirty
// bits, which the last two steps work off, all in one pass. Each step clears the bits it has
// handled.
void TMap2DForm::update() {
  run_update(state_, [&] {
    std::uint32_t& m = state_.change_mask;
    std::uint32_t& d = state_.dirty;
    if (m & (change_bit::go_unconnected | change_bit::closing)) {
      cell_ = 1;
      m |= change_bit::image_replaced;
      m &= ~(change_bit::go_unconnected | change_bit::closing);
    }
    if (m & change_bit::connected) {
      m |= change_bit::image_replaced;
      // Mode 6 depends on the blow pressure option, so its window is hidden when a connection
      // shows that the option is absent.
      if (mode_ == 6 && !drv::has_blow_pressure_option()) hide();
      m &= ~change_bit::connected;
    }
    if (m & (change_bit::image_replaced | change_bit::image_written)) {
      d |= map2d_dirty::values | map2d_dirty::axis;
      m &= ~(change_bit::image_replaced | change_bit::image_written);
    }
    const map2d_mode_t* mode = map2d_mode(get_mode());
    if (m & change_bit::language_changed) {
      if (mode) {
        x_unit_ = text_of(mode->x_unit);
        y_unit_ = text_of(mode->y_unit);
        setWindowTitle(text_of(mode->caption));
      }
      PaintBoxPlot->update();
      m &= ~change_bit::language_changed;
    }
    if (d & map2d_dirty::axis) {
      // Only the first and last axis values count for the step, and a mode with a fixed step keeps
      // it.
      if (mode && mode->fixed_x_step == 0) x_step_ = map2d_x_step(get_mode(), axis_value(0), axis_value(n_));
      PaintBoxPlot->update();
      d &= ~map2d_dirty::axis;
    }
    if (d & map2d_dirty::values) {
      const map2d_curve_t c = map2d_read(get_mode());
      range_ = value_range(mode && mode->percent, c.values);
      PaintBoxPlot->update();
      d &= ~map2d_dirty::values;
    }
  });
}

void TMap2DForm::tick() {
  const tick_status_t& t = state_.tick_status;
  if (t.tick_bits & tick_bit::poll) poll_count_ = t.poll_count;
  if (!(size_flags_ & 1) && (t.tick_bits & tick_bit::poll) &&
      static_cast<std::int64_t>(t.poll_count) == relayout_tick_) {
    relayout_tick_ = -1;
    layout_.compute();
    FormResize();
  }
  // The cell follows live or replayed frames only, and a repaint is asked for just when the
  // clamped cell differs from the one shown.
  if (t.frame_bits & (frame_bit::live | frame_bit::replay)) {
    const std::uint32_t c = map2d_clamp_cell(current_cell(false), n_);
    if (c != cell_) {
      cell_ = c;
      PaintBoxPlot->update();
    }
  }
}

void TMap2DForm::PaintBoxPlotMouseMove(QPoint p) {
  mouse_seen_ = true;
  mouse_point_ = p;
  PaintBoxPlot->update();
}

void TMap2DForm::PaintBoxPlotMouseDown(Qt::MouseButton button, QPoint p) {
  // Without a usable plot frame a pixel cannot be converted to plot units, so the click is
  // dropped.
  if (button != Qt::LeftButton || !transform_ok_) return;
  const rpoint2d_t w = plot_.to_world(p.x(), p.y());
  if (!map2d_click(get_mode(), w.x(), w.y())) return;
  // Only the values are marked, as a click leaves the axis alone. Calling update() directly
  // refreshes range and plot without waiting for a broadcast, and before the owner refreshes its
  // own view.
  state_.dirty |= map2d_dirty::values;
  update();
  if (owner_refresh) owner_refresh();
}
