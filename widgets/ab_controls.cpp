// The ranged instruments' shared state, label and gradient; the other controls
// of ab_controls.h have files of their own.
#include "widgets/ab_controls.h"

#include <bit>
#include <cstdint>

#include "platform/float_format.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

// Keeps the state the ranged instruments share and paints the gradient panel. A new value goes
// through value_moved(), which a control may override to repaint less than all of itself. Changes
// of range, unit, format or sectors go through look_changed(), which also raises the look
// generation that look_key() turns into the kept layers' key. A setter that changes the look
// without raising it would leave an old picture on the screen.
ab_ranged_base_t::ab_ranged_base_t(QWidget* parent, const QString& format)
    : QWidget(parent), format_(format), format_parts_(format.toStdString()) {}

// The value is stored before value_moved() runs, so an override reads the new one from value_ and
// the old one from its argument. Setting an equal value asks for no repaint.
void ab_ranged_base_t::setValue(double v) {
  if (v == value_) return;
  const double old = value_;
  value_ = v;
  value_moved(old);
}

void ab_ranged_base_t::value_moved(double) { update(); }

void ab_ranged_base_t::setRange(double from, double to) {
  from_ = from;
  to_ = to;
  look_changed();
}

void ab_ranged_base_t::setUnit(const QString& s) {
  unit_ = s;
  look_changed();
}

void ab_ranged_base_t::setFormat(const QString& f) {
  format_ = f;
  format_parts_ = platform::float_format_t(f.toStdString());
  // The kept texts are looked up by value and separator, not by format, so they have to be dropped
  // here or the old format would still show.
  for (formatted_t& kept : formatted_) kept.valid = false;
  look_changed();
}

void ab_ranged_base_t::look_changed() {
  ++look_gen_;
  update();
}

bool ab_ranged_base_t::event(QEvent* e) {
  // This has to come before QWidget::event(), which runs paintEvent() for a paint event. The flag
  // is false for a control that paints its backdrop itself.
  backdrop_.before_event(*this, e, !paints_own_backdrop());
  const bool handled = QWidget::event(e);
  backdrop_.after_event(*this, e);
  return handled;
}

void ab_ranged_base_t::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange ||
      e->type() == QEvent::StyleChange)
    ++look_gen_;
  // QWidget asks for the repaint on these changes itself, so raising the generation is enough.
  QWidget::changeEvent(e);
}

QString ab_ranged_base_t::formatted_value(double v) const {
  if (format_.isEmpty()) return {};
  // A new value is formatted for the repaint it asks for and again for the
  // paint, and the value before it once more: the last two are kept (until
  // the format changes). The bits are compared, so that -0 is not taken for
  // 0; the separator is the program's, which a language may change. The
  // format is taken apart once, not at every new value.
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const char separator = platform::decimal_separator();
  for (const formatted_t& f : formatted_)
    if (f.valid && f.bits == bits && f.separator == separator) return f.text;
  formatted_t& f = formatted_[formatted_next_];
  // The two slots are filled in turn: a third distinct value replaces the first. A hit leaves the
  // turn as it is.
  formatted_next_ ^= 1;
  f = {true, bits, separator, QString::fromStdString(format_parts_(v, separator))};
  return f.text;
}

void ab_ranged_base_t::setSectors(std::vector<ab_sector_t> s) {
  sectors_ = std::move(s);
  look_changed();
}

std::optional<int> ab_ranged_base_t::valueDigit() const {
  return instr::sector_digit(value_, from_, to_);
}

int ab_ranged_base_t::sectorOfValue() const {
  const std::optional<int> d = valueDigit();
  if (!d) return 0;
  std::vector<instr::digit_span_t> spans;
  spans.reserve(sectors_.size());
  // The spans keep the order of sectors_, which the returned sector number counts in.
  for (const ab_sector_t& s : sectors_) spans.push_back({s.from_digit, s.to_digit});
  return instr::sector_of_digit(*d, spans);
}

TAbLabel::TAbLabel(QWidget* parent) : QLabel(parent) {}

QColor TAbLabel::textColor() const { return palette().color(QPalette::WindowText); }

void TAbLabel::setTextColor(const QColor& c) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, c);
  setPalette(pal);
}

TAbGradient::TAbGradient(QWidget* parent) : QWidget(parent) {}

void TAbGradient::setColorFrom(const QColor& c) {
  from_ = c;
  update();
}

void TAbGradient::setColorTo(const QColor& c) {
  to_ = c;
  update();
}

void TAbGradient::setGradientStyle(style_t s) {
  style_ = s;
  update();
}

void TAbGradient::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_gradient(p);
}

void TAbGradient::paint_gradient(QPainter& p) const {
  const QRectF r = QRectF(rect());
  switch (style_) {
    case style_t::horizontal:
    case style_t::vertical: {
      QLinearGradient g(r.topLeft(), style_ == style_t::horizontal ? r.topRight() : r.bottomLeft());
      g.setColorAt(0.0, from_);
      g.setColorAt(1.0, to_);
      p.fillRect(r, g);
      break;
    }
    case style_t::ellipse: {
      QRadialGradient g(r.center(), 0.5);
      // In object mode the coordinates are fractions of the ellipse's bounding box, so centre and
      // focal point are set anew to 0.5, replacing the pixel centre given above.
      g.setCoordinateMode(QGradient::ObjectMode);
      g.setCenter(0.5, 0.5);
      g.setFocalPoint(0.5, 0.5);
      g.setColorAt(0.0, to_);
      g.setColorAt(1.0, from_);
      // The ellipse leaves the corners uncovered; they take the edge colour.
      p.fillRect(r, from_);
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawEllipse(r);
      break;
    }
    case style_t::rectangle: {
      // Concentric rings from the edge colour to the centre colour.
      const double half = std::min(r.width(), r.height()) / 2;
      const int steps = std::max(1, static_cast<int>(std::ceil(half)));
      p.setPen(Qt::NoPen);
      for (int i = 0; i < steps; ++i) {
        // The last ring gets exactly to_: for 100 x 40 pixels there are 20 steps, and i = 19 gives
        // k = 1. A single step takes to_ directly, avoiding 0 / 0.
        const double k = steps > 1 ? static_cast<double>(i) / (steps - 1) : 1.0;
        const QColor c = QColor::fromRgbF(
            static_cast<float>(from_.redF() + (to_.redF() - from_.redF()) * k),
            static_cast<float>(from_.greenF() + (to_.greenF() - from_.greenF()) * k),
            static_cast<float>(from_.blueF() + (to_.blueF() - from_.blueF()) * k));
        p.setBrush(c);
        // Each smaller rectangle covers the middle of the one before, so the order must run from
        // the edge inwards.
        p.drawRect(r.adjusted(i, i, -i, -i));
      }
      break;
    }
  }
}
