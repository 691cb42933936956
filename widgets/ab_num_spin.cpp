#include "widgets/ab_controls.h"

#include <QDataStream>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

#include <algorithm>

#include "platform/float_format.h"

namespace {

// Refuses a key or a paste the entry rule does not take, and turns either
// decimal mark into the program's separator as it is typed.
class spin_entry_validator_t final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    const std::optional<std::string> t =
        instr::spin_entry_text(input.toStdString(), platform::decimal_separator());
    if (!t) return Invalid;
    input = QString::fromStdString(*t);  // same length: the cursor stays
    return Acceptable;
  }
};

}  // namespace

TAbNumSpin::TAbNumSpin(QWidget* parent) : QWidget(parent) {
  edit_ = new QLineEdit(this);
  edit_->setValidator(new spin_entry_validator_t(edit_));
  edit_->setFrame(false);
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_->installEventFilter(this);
  // The box's own frame is painted around the edit and the arrows.
  edit_->setAutoFillBackground(false);
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  edit_->setPalette(pal);
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  repeat_timer_.setSingleShot(true);
  repeat_timer_.setTimerType(Qt::PreciseTimer);
  connect(&repeat_timer_, &QTimer::timeout, this, &TAbNumSpin::on_repeat);
  show_text();
}

void TAbNumSpin::announce(const instr::spin_events_t& ev) {
  if (ev.value_changed) emit valueChanged(value());
  if (ev.change) emit changed();
}

void TAbNumSpin::announce_edit(const instr::spin_events_t& ev) {
  announce(ev);
  if (ev.value_changed) emit edited(value());
}

void TAbNumSpin::show_text() {
  edit_->setText(text());
  // A value beyond the limits is shown as it is, in red on a tinted box, so
  // that it cannot pass for a figure inside them.
  if (marked_out_of_range_ == model_.out_of_range()) return;
  marked_out_of_range_ = model_.out_of_range();
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Text, marked_out_of_range_ ? QColor(200, 0, 0) : palette().color(QPalette::Text));
  edit_->setPalette(pal);
  update();
}

QString TAbNumSpin::editText() const { return edit_->text(); }

void TAbNumSpin::setValue(double v) {
  const instr::spin_events_t ev = model_.set_value(v);
  // An entry being typed stays unless the shown value really moved.
  if (ev.value_changed) show_text();
  announce(ev);
}

void TAbNumSpin::setMinValue(double v) { setLimits(v, model_.max_value()); }
void TAbNumSpin::setMaxValue(double v) { setLimits(model_.min_value(), v); }

void TAbNumSpin::setLimits(double min_v, double max_v) {
  const instr::spin_events_t ev = model_.set_limits(min_v, max_v);
  if (ev.value_changed) show_text();
  announce(ev);
}

void TAbNumSpin::setFormat(const QString& f) {
  model_.set_format(f.toStdString());
  show_text();
}

bool TAbNumSpin::outOfRange() const { return model_.out_of_range(); }

bool TAbNumSpin::commit_entry() {
  const QString typed = edit_->text();
  const instr::spin_events_t ev = model_.commit_text(typed.toStdString());
  // Also puts back the shown text over an entry that was no number.
  if (typed != text()) show_text();
  announce_edit(ev);
  return ev.value_changed;
}

void TAbNumSpin::stepBy(int direction) {
  commit_entry();
  const instr::spin_events_t ev = model_.step(direction);
  if (ev.value_changed) show_text();
  announce_edit(ev);
}

QRectF TAbNumSpin::arrow_rect(int direction) const {
  const double aw = std::clamp(height() * 0.6, 11.0, 20.0);
  const QRectF col(width() - aw - 2, 2, aw, height() - 4);
  const double half = col.height() / 2;
  return direction > 0 ? QRectF(col.left(), col.top(), col.width(), half)
                       : QRectF(col.left(), col.top() + half, col.width(), half);
}

void TAbNumSpin::resizeEvent(QResizeEvent*) {
  const QRectF up = arrow_rect(+1);
  edit_->setGeometry(3, 2, std::max(1, static_cast<int>(up.left()) - 4), std::max(1, height() - 4));
}

QSize TAbNumSpin::sizeHint() const {
  const QFontMetrics fm(font());
  const int h = fm.height() + 8;
  return {fm.horizontalAdvance(QStringLiteral("-0000.00")) + 14 + std::clamp(h * 6 / 10, 11, 20), h};
}

namespace {

const QColor arrow_face(214, 217, 222);

// The last paints of all number spins: boxes alike in a column draw once
// between them.
paint_pool_t& spin_paints() {
  static paint_pool_t pool(4);
  return pool;
}

}  // namespace

QRegion TAbNumSpin::see_through() const { return ab_paint::rounded_see_through(rect(), 2); }

void TAbNumSpin::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  QColor base = isEnabled() ? QColor(255, 255, 255) : QColor(236, 236, 238);
  if (marked_out_of_range_) base = QColor(255, 220, 220);
  // Everything the drawing below depends on besides the pixels under it.
  QByteArray key;
  {
    QDataStream s(&key, QIODevice::WriteOnly);
    s << size() << static_cast<quint64>(base.rgba64()) << isEnabled() << held_dir_;
  }
  // The colours of the gradients that run down it, on the rows where it lies
  // now: the box's inner shadow and the arrows' faces.
  add_gradient_rows(key, p, ab_paint::sunken_shadow(r), 0, height());
  for (int dir : {+1, -1}) {
    const QRect rows = arrow_rect(dir).toAlignedRect();
    add_gradient_rows(key, p, ab_paint::raised_face(arrow_rect(dir), arrow_face, held_dir_ == dir), rows.top(),
                      rows.height());
  }
  // The box is opaque but for its corners: a repaint over a new background
  // elsewhere is put back all the same, and so is the paint of another box
  // that looks alike.
  const QRegion shows = see_through();
  if (memo_.replay(p, *this, e->region(), key == look_, &shows, spin_paints(), key)) return;
  memo_.before(*this, e->region());
  ab_paint::sunken(p, r, 2, base);
  for (int dir : {+1, -1}) {
    const QRectF a = arrow_rect(dir);
    ab_paint::raised(p, a, 2, arrow_face, held_dir_ == dir);
    // Arrow glyph.
    const double s = std::min(a.width(), a.height()) * 0.32;
    const QPointF c = a.center() + (held_dir_ == dir ? QPointF(0.5, 0.5) : QPointF());
    QPainterPath tri;
    if (dir > 0) {
      tri.moveTo(c.x() - s, c.y() + s * 0.55);
      tri.lineTo(c.x() + s, c.y() + s * 0.55);
      tri.lineTo(c.x(), c.y() - s * 0.55);
    } else {
      tri.moveTo(c.x() - s, c.y() - s * 0.55);
      tri.lineTo(c.x() + s, c.y() - s * 0.55);
      tri.lineTo(c.x(), c.y() + s * 0.55);
    }
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(40, 42, 46) : QColor(150, 150, 150));
    p.drawPath(tri);
  }
  if (memo_.after(spin_paints(), key)) look_ = key;
}

void TAbNumSpin::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const QPointF pos = e->position();
  int dir = 0;
  if (arrow_rect(+1).contains(pos)) dir = +1;
  if (arrow_rect(-1).contains(pos)) dir = -1;
  if (dir == 0) return QWidget::mousePressEvent(e);
  held_dir_ = dir;
  update();
  stepBy(dir);
  if (held_dir_ != 0) repeat_timer_.start(repeat_.press());
}

void TAbNumSpin::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  repeat_timer_.stop();
  repeat_.release();
  held_dir_ = 0;
  update();
}

void TAbNumSpin::on_repeat() {
  if (held_dir_ == 0 || !repeat_.held) return;
  stepBy(held_dir_);
  if (held_dir_ != 0) repeat_timer_.start(repeat_.fire());
}

void TAbNumSpin::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    repeat_timer_.stop();
    repeat_.release();
    held_dir_ = 0;
  }
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

bool TAbNumSpin::eventFilter(QObject* obj, QEvent* ev) {
  if (obj != edit_) return QWidget::eventFilter(obj, ev);
  if (ev->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(ev);
    switch (k->key()) {
      case Qt::Key_Up:
        stepBy(+1);
        return true;
      case Qt::Key_Down:
        stepBy(-1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        commit_entry();
        return true;
      case Qt::Key_Escape: {
        const instr::spin_events_t e = model_.escape(edit_->text().toStdString());
        if (!e.change) return false;  // nothing to throw away: let the window have it
        show_text();
        announce(e);
        return true;
      }
      default:
        break;
    }
  } else if (ev->type() == QEvent::FocusOut) {
    const Qt::FocusReason why = static_cast<QFocusEvent*>(ev)->reason();
    // Another window or a popup taking the focus is no exit from the box.
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
      commit_entry();
      emit exited();
    }
  }
  return QWidget::eventFilter(obj, ev);
}
