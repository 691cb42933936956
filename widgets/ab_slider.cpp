/*
 * Draws a horizontal slider with a groove, a knob and a ticked scale, and turns mouse and keyboard
 * input into a value between two limits. Presses, drags, keys and range changes all pass through
 * setValue, which clamps, repaints and signals. Layout is not stored: slider_geometry works it out
 * afresh from the widget's size, bevel, button size and scale font, so painting and hit testing
 * agree. A drag spans three handlers, which share dragging_ and grab_offset_.
 */
#include "widgets/ab_controls.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TAbHSlider::TAbHSlider(QWidget* parent) : QWidget(parent), scale_font_(font()) {
  setFocusPolicy(Qt::StrongFocus);
}

// Clamping comes before the comparison, so pushing against a limit already reached neither
// repaints nor emits.
void TAbHSlider::setValue(double v) {
  v = instr::clamp_to_limits(v, from_, to_);
  if (v == value_) return;
  value_ = v;
  update();
  emit valueChanged(value_);
}

// The limits are stored first because setValue clamps to them. With the value at 80, a change from
// 0..100 to 0..50 moves it to 50 and emits valueChanged; a value still inside stays silent, hence
// the separate update().
void TAbHSlider::setRange(double from, double to) {
  from_ = from;
  to_ = to;
  update();
  setValue(value_);
}

// A step of zero or less means a hundredth of the range: 0.5 for 0..50. fabs keeps it positive
// when from_ is above to_.
double TAbHSlider::smallStep() const {
  return small_step_ > 0 ? small_step_ : std::fabs(to_ - from_) / 100.0;
}

double TAbHSlider::pageStep() const {
  return page_step_ > 0 ? page_step_ : std::fabs(to_ - from_) / 10.0;
}

void TAbHSlider::setScaleFont(const QFont& f) {
  scale_font_ = f;
  update();
}

void TAbHSlider::setScaleFontHeight(int height) {
  setScaleFont(ab_font_with_height(scale_font_, height, font()));
}

void TAbHSlider::setButtonSize(int px) {
  button_size_ = std::max(4, px);
  update();
}

void TAbHSlider::setBevelSpacing(int px) {
  bevel_ = std::max(0, px);
  update();
}

namespace {

struct slider_geometry_t {
  QRectF groove;
  QRectF knob_band;  // where the knob runs: its height and vertical place
  double knob_w = 0;
  double scale_top = 0;
};

// The scale takes the bottom of the panel; the groove runs through the middle
// of what is left, the knob centred on it (it may reach over the ticks).
slider_geometry_t slider_geometry(const QRectF& r, int bevel, int button, const QFont& scale_font) {
  // For a 200 x 40 widget with bevel 2, button 20 and a label height of 13, inner is 194 x 34 at
  // (3, 3). The scale gets min(15.3, 17) = 15.3, so the band ends at 21.7 and its middle is 12.35.
  // The knob is 20 high and 11 wide; its top would be 2.35 but is held at 3.
  slider_geometry_t g;
  const QRectF inner = r.adjusted(bevel + 1, bevel + 1, -bevel - 1, -bevel - 1);
  const double label_h = QFontMetricsF(scale_font).height();
  const double scale_h = std::min(inner.height() * 0.45, label_h + 4);
  const double band_bottom = inner.bottom() - scale_h;
  const double cy = (inner.top() + band_bottom) / 2;
  const double kh = std::max(4.0, std::min<double>(button, inner.height()));
  const double top = std::clamp(cy - kh / 2, inner.top(), inner.bottom() - kh);
  g.knob_w = std::max(8.0, kh * 0.55);
  g.knob_band = QRectF(inner.left(), top, inner.width(), kh);
  const double thick = std::max(4.0, kh * 0.24);
  // Inset by half a knob at each end, so the knob stays inside the panel at both limits. The
  // minimum width of 1 keeps value_at_x from dividing by zero.
  g.groove = QRectF(inner.left() + g.knob_w / 2, cy - thick / 2, std::max(1.0, inner.width() - g.knob_w),
                    thick);
  g.scale_top = band_bottom;
  return g;
}

}  // namespace

QRectF TAbHSlider::groove_rect() const {
  return slider_geometry(QRectF(rect()), bevel_, button_size_, scale_font_).groove;
}

QRectF TAbHSlider::knob_rect() const {
  const slider_geometry_t g = slider_geometry(QRectF(rect()), bevel_, button_size_, scale_font_);
  const double x = g.groove.left() + instr::range_fraction(value_, from_, to_) * g.groove.width();
  return {x - g.knob_w / 2, g.knob_band.top(), g.knob_w, g.knob_band.height()};
}

// Inverse of knob_rect's mapping. An x beyond the groove gives a fraction outside 0..1; setValue
// still clamps what comes of it.
double TAbHSlider::value_at_x(double x) const {
  const QRectF g = groove_rect();
  return instr::slider_value_at((x - g.left()) / g.width(), from_, to_);
}

void TAbHSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r = QRectF(rect());
  // Outer bevel: a raised steel frame around a recessed panel.
  QLinearGradient fr(r.topLeft(), r.bottomLeft());
  fr.setColorAt(0.0, QColor(236, 237, 240));
  fr.setColorAt(1.0, QColor(178, 181, 187));
  p.setPen(QPen(QColor(110, 113, 118), 1));
  p.setBrush(fr);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  if (bevel_ > 0)
    ab_paint::sunken(p, r.adjusted(bevel_, bevel_, -bevel_, -bevel_), 2, QColor(214, 217, 222));

  const QRectF g = groove_rect();
  const QRectF k = knob_rect();
  ab_paint::sunken(p, g.adjusted(-1, -1, 1, 1), g.height() / 2, QColor(40, 42, 46));
  // Played part of the groove.
  QRectF done = g;
  done.setRight(k.center().x());
  QColor accent = isEnabled() ? QColor(40, 140, 230) : QColor(150, 150, 155);
  QLinearGradient ag(done.topLeft(), done.bottomLeft());
  ag.setColorAt(0.0, ab_paint::tint(accent, 0.4));
  ag.setColorAt(1.0, ab_paint::shade(accent, 0.2));
  p.setPen(Qt::NoPen);
  p.setBrush(ag);
  p.drawRoundedRect(done, g.height() / 2, g.height() / 2);

  // Scale under the groove.
  const QFontMetricsF fm(scale_font_);
  const double scale_top =
      slider_geometry(r, bevel_, button_size_, scale_font_).scale_top + 1;
  const double room = r.bottom() - bevel_ - 1 - scale_top;
  if (room >= 3) {
    // One major division per 3.5 font heights, but at least 30 pixels: a groove 183 wide with a
    // font height of 13 gives 183 / 45.5, so 4.
    const int majors = std::clamp(static_cast<int>(g.width() / std::max(30.0, fm.height() * 3.5)), 1, 10);
    const instr::scale_t sc = instr::make_scale(from_, to_, majors);
    const bool labels = room >= fm.height() * 0.8;
    p.setFont(scale_font_);
    double last_right = -1e9;
    for (const instr::scale_tick_t& t : sc.ticks) {
      // The half pixel centres the one-wide line on a pixel column; on a whole coordinate
      // antialiasing would smear it over two.
      const double x = std::round(g.left() + t.fraction * g.width()) + 0.5;
      p.setPen(QPen(QColor(40, 42, 46), 1));
      p.drawLine(QPointF(x, scale_top), QPointF(x, scale_top + (t.major ? 4 : 2)));
      if (!labels || !t.major) continue;
      const QString s = QString::fromStdString(instr::scale_label(t.value, sc.decimals));
      const double w = fm.horizontalAdvance(s);
      const double left = std::clamp(x - w / 2, r.left() + bevel_ + 1, r.right() - bevel_ - 1 - w);
      // The tick is already drawn, so a crowded label is dropped without losing its mark. Labels
      // pushed inward at the panel's edges are tested at their shifted place.
      if (left < last_right + 4) continue;
      p.drawText(QRectF(left, scale_top + 3, w + 1, fm.height()), Qt::AlignHCenter | Qt::AlignTop, s);
      last_right = left + w;
    }
  }

  // Knob: a ribbed metal slide button.
  ab_paint::raised(p, k, std::min(3.0, k.width() / 4), isEnabled() ? QColor(200, 203, 208)
                                                                   : QColor(220, 220, 222),
                   dragging_);
  p.setPen(QPen(QColor(90, 92, 98), 1));
  for (int i = -1; i <= 1; ++i) {
    const double x = std::round(k.center().x() + i * k.width() * 0.2) + 0.5;
    p.drawLine(QPointF(x, k.top() + k.height() * 0.28), QPointF(x, k.bottom() - k.height() * 0.28));
  }
  if (hasFocus()) {
    p.setPen(QPen(QColor(0, 0, 0, 110), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(k.adjusted(-1.5, -1.5, 1.5, 1.5));
  }
}

void TAbHSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const QPointF pos = e->position();
  const QRectF k = knob_rect();
  dragging_ = true;
  if (k.contains(pos)) {
    // Taken 3 pixels right of its centre, the knob keeps that distance during the drag instead of
    // jumping to the pointer.
    grab_offset_ = pos.x() - k.center().x();
  } else {
    // A press off the knob brings it to the pointer at once, and the same press can go on as a
    // drag.
    grab_offset_ = 0;
    setValue(value_at_x(pos.x()));
  }
  update();
}

void TAbHSlider::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  setValue(value_at_x(e->position().x() - grab_offset_));
}

void TAbHSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  dragging_ = false;
  update();
}

void TAbHSlider::keyPressEvent(QKeyEvent* e) {
  instr::slider_key_t key;
  switch (e->key()) {
    case Qt::Key_Left: key = instr::slider_key_t::left; break;
    case Qt::Key_Right: key = instr::slider_key_t::right; break;
    case Qt::Key_Up: key = instr::slider_key_t::up; break;
    case Qt::Key_Down: key = instr::slider_key_t::down; break;
    case Qt::Key_PageUp: key = instr::slider_key_t::page_up; break;
    case Qt::Key_PageDown: key = instr::slider_key_t::page_down; break;
    case Qt::Key_Home: key = instr::slider_key_t::home; break;
    case Qt::Key_End: key = instr::slider_key_t::end; break;
    // Unhandled keys go to the base class, which ignores them so that the parent can have them.
    default: return QWidget::keyPressEvent(e);
  }
  setValue(instr::slider_key_value(key, value_, from_, to_, smallStep(), pageStep()));
}
