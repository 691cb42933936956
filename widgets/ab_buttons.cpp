/*
 * Paints and handles input for three Qt controls: a lamp with an optional caption, a coloured push
 * button and a sliding switch. Setters store state and call update(), and the drawing happens
 * later in paintEvent. Each paintEvent packs what it is about to draw into a byte key, offers it
 * to memo_.replay(), and draws afresh between memo_.before() and memo_.after() only if replay
 * declines. Buttons and switches also pass a pool shared by their kind. User input ends in
 * clicked(), while the setters change state without emitting it. Only the switch flips its own
 * state on a click; the lamp and the button leave that to whoever handles the signal.
 */
#include "widgets/ab_controls.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Picks the caption colour on a button face: lightness 0.3 gets near-white text, 0.6 gets
// near-black.
bool is_dark(const QColor& c) { return c.lightnessF() < 0.45; }

void prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
}

}  // namespace

// ---- TAbLED ---------------------------------------------------------------

TAbLED::TAbLED(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TAbLED::~TAbLED() {
  // QObject drops the signal connection by itself on destruction, but the clock's subscription has
  // to be handed back here, and only if setFlashing(true) took one.
  if (flashing_) ab_flash_clock_t::instance().unsubscribe();
}

void TAbLED::setLit(bool on) {
  if (on == lit_) return;
  lit_ = on;
  update();
}

void TAbLED::setFlashing(bool on) {
  // This early return keeps subscribe() and unsubscribe() paired. Without it a second
  // setFlashing(true) would subscribe again and connect on_flash twice.
  if (on == flashing_) return;
  flashing_ = on;
  ab_flash_clock_t& clock = ab_flash_clock_t::instance();
  if (on) {
    // Taking the clock's current phase first lets a lamp that starts flashing midway join in step,
    // instead of showing a stale phase until the next change.
    phase_ = clock.phase_lit();
    connect(&clock, &ab_flash_clock_t::phase_changed, this, &TAbLED::on_flash);
    clock.subscribe();
  } else {
    disconnect(&clock, &ab_flash_clock_t::phase_changed, this, &TAbLED::on_flash);
    clock.unsubscribe();
  }
  update();
}

void TAbLED::on_flash(bool phase) {
  // The phase is stored even while the lamp is unlit, so a later setLit(true) paints with the
  // current one.
  phase_ = phase;
  // The caption stays as it is: eight times a second, only the lamp.
  if (lit_) update(lamp_area());
}

bool TAbLED::event(QEvent* e) {
  // The two backdrop_ calls bracket the base handler for every event, so the result is held in a
  // variable instead of being returned straight away.
  backdrop_.before_event(*this, e);
  const bool handled = QWidget::event(e);
  backdrop_.after_event(*this, e);
  return handled;
}

// The lamp is cut down to the widget's size and centred vertically. With no caption it is centred
// across too: 20 wide in 100 gives x = 40. With a caption it sits at x = 1 to leave room for text,
// or at 0 when the widget is no wider than the lamp.
QRectF TAbLED::lamp_rect() const {
  const double w = std::min<double>(led_w_, width());
  const double h = std::min<double>(led_h_, height());
  const double x = caption_.isEmpty() ? (width() - w) / 2 : std::min(1.0, width() - w);
  return {x, (height() - h) / 2, w, h};
}

// The part of the widget that a flash step has to repaint. It covers the glow whether or not the
// glow is showing, so going dark also erases it.
QRect TAbLED::lamp_area() const {
  const QRectF lamp_r = lamp_rect();
  // The glow reaches as far as the nearest edge of the control leaves room.
  const double margin = std::max(0.0, std::min({lamp_r.left(), lamp_r.top(), width() - lamp_r.right(),
                                                height() - lamp_r.bottom()}));
  // Same radius as the glow in paintEvent; the two must change together or a flash would leave old
  // glow pixels behind. A 16 by 16 lamp centred in 26 by 26 has margin 5 and radius about 16.3,
  // which the final intersection cuts to the widget.
  const double gr = std::hypot(lamp_r.width(), lamp_r.height()) / 2 + margin;
  const QPointF c = lamp_r.center();
  const QRectF glow(c.x() - gr, c.y() - gr, 2 * gr, 2 * gr);
  // Antialiased edges reach a pixel past the shapes.
  return glow.united(lamp_r).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect());
}

bool TAbLED::showsLit() const { return instr::lamp_shows_lit(lit_, flashing_, phase_); }

void TAbLED::setCaption(const QString& s) {
  // An unchanged caption costs no repaint.
  if (s == caption_) return;  // set on every live frame
  caption_ = s;
  update();
}

void TAbLED::setColorOn(const QColor& c) {
  on_ = c;
  update();
}

QColor TAbLED::colorOff() const {
  if (off_.isValid()) return off_;
  // A dark lens of the lamp's own colour, as an unlit bulb looks.
  return QColor::fromHslF(on_.hslHueF() < 0 ? 0 : on_.hslHueF(), on_.hslSaturationF() * 0.55,
                          0.2 + on_.lightnessF() * 0.12);
}

void TAbLED::setColorOff(const QColor& c) {
  off_ = c;
  update();
}

void TAbLED::setLedWidth(int px) { setLedSize(px, led_h_); }
void TAbLED::setLedHeight(int px) { setLedSize(led_w_, px); }

void TAbLED::setLedSize(int w, int h) {
  // Negative sizes become 0. setLedWidth() and setLedHeight() come through here too, so the same
  // limit holds for them.
  led_w_ = std::max(0, w);
  led_h_ = std::max(0, h);
  updateGeometry();
  update();
}

void TAbLED::setRound(bool on) {
  round_ = on;
  update();
}

QSize TAbLED::sizeHint() const {
  int w = led_w_ + 4;
  // The caption is drawn 4 pixels right of the lamp, which itself starts at 1. The lamp's width
  // plus 8 plus the text therefore leaves 3 pixels spare.
  if (!caption_.isEmpty()) w += 4 + QFontMetrics(font()).horizontalAdvance(caption_);
  return {w, std::max(led_h_ + 2, QFontMetrics(font()).height())};
}

void TAbLED::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  prepare(p);
  const QRectF lamp_r = lamp_rect();
  const double w = lamp_r.width();
  const double h = lamp_r.height();
  const bool shown = showsLit();
  const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  // Everything the drawing below depends on besides the pixels under it.
  QByteArray key;
  {
    QDataStream s(&key, QIODevice::WriteOnly);
    // The key holds the resulting look, not the raw state: shown stands for lit, flashing and
    // phase together, and colorOff() covers the derived colour as well as a set one. Any new input
    // to the drawing must be added here, or an old picture may be taken for a match.
    s << size() << shown << static_cast<quint64>(on_.rgba64()) << static_cast<quint64>(colorOff().rgba64())
      << round_ << led_w_ << led_h_ << caption_ << static_cast<quint64>(text.rgba64()) << devicePixelRatioF();
    // Font and direction affect only the text, so a lamp without a caption leaves them out and a
    // font change does not alter its key.
    if (!caption_.isEmpty()) s << font() << static_cast<int>(layoutDirection());
  }
  if (memo_.replay(p, *this, e->region(), key == look_)) return;
  memo_.before(*this, e->region());
  // Soft glow around a lit lamp, as far as the control leaves room for it.
  const double margin = std::min({lamp_r.left(), lamp_r.top(), width() - lamp_r.right(),
                                  height() - lamp_r.bottom()});
  // A captioned lamp starts at most 1 pixel from the left edge, so its margin stays below 2 and it
  // gets no glow.
  if (shown && margin >= 2) {
    const double gr = std::hypot(w, h) / 2 + margin;
    QRadialGradient glow(lamp_r.center(), gr);
    QColor c = on_;
    c.setAlpha(110);
    // The glow holds its full strength out to 80% of the lamp's half diagonal, then fades to
    // nothing at the rim. With half diagonal 11.3 and radius 16.3 the stop lies at about 0.55.
    glow.setColorAt(std::hypot(w, h) / 2 / gr * 0.8, c);
    c.setAlpha(0);
    glow.setColorAt(1.0, c);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(lamp_r.center(), gr, gr);
  }
  ab_paint::lamp(p, lamp_r, on_, colorOff(), shown, round_);
  if (!caption_.isEmpty()) {
    p.setFont(font());
    p.setPen(text);
    const QRectF tr(lamp_r.right() + 4, 0, width() - lamp_r.right() - 4, height());
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, caption_);
  }
  // look_ takes the new key only when after() returns true; otherwise the next paint still
  // compares with the earlier one.
  if (memo_.after()) look_ = key;
}

void TAbLED::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
  e->accept();
}

void TAbLED::mouseReleaseEvent(QMouseEvent* e) {
  const bool was = pressed_;
  // Cleared on the release of any button, before the signal, so a slot finds the lamp at rest. A
  // click needs a left press here and a left release inside the widget.
  pressed_ = false;
  e->accept();
  if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    emit clicked();
}

// ---- TAbColBitBtn -----------------------------------------------------------

TAbColBitBtn::TAbColBitBtn(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Makes Qt repaint the button when the pointer enters or leaves, which the hover tint in
  // shown_face() depends on.
  setAttribute(Qt::WA_Hover);
}

void TAbColBitBtn::setChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  update();
}

void TAbColBitBtn::setOffText(const QString& s) {
  off_text_ = s;
  updateGeometry();
  update();
}

void TAbColBitBtn::setOnText(const QString& s) {
  on_text_ = s;
  updateGeometry();
  update();
}

QString TAbColBitBtn::shownText() const {
  const QString& mine = checked_ ? on_text_ : off_text_;
  // A state without its own text borrows the other's: checked with an empty on text shows the off
  // text. The result is empty only if both are.
  return mine.isEmpty() ? (checked_ ? off_text_ : on_text_) : mine;
}

void TAbColBitBtn::setColorOn(const QColor& c) {
  on_ = c;
  update();
}

void TAbColBitBtn::setColorOff(const QColor& c) {
  off_ = c;
  update();
}

QSize TAbColBitBtn::sizeHint() const {
  const QFontMetrics fm(font());
  // Room for the wider of the two texts, so switching state does not change the wanted size.
  const int tw = std::max(fm.horizontalAdvance(off_text_), fm.horizontalAdvance(on_text_));
  return {tw + 20, fm.height() + 12};
}

namespace {

// A fifth of the shorter side, at most 4: a side of 15 gives 3, and from 20 upwards it stays at 4.
double button_radius(const QSize& s) { return std::min(4.0, std::min(s.width(), s.height()) / 5.0); }

// The last paints of all colour buttons: the buttons of a row that show the
// same state draw once between them.
paint_pool_t& button_paints() {
  static paint_pool_t pool(4);
  return pool;
}

}  // namespace

// The face colour for the present state. Disabled is tested first, so hover has no effect there,
// and the colour rebuilt from HSL is opaque even if the stored one was not. A pressed button drops
// the hover tint.
QColor TAbColBitBtn::shown_face(bool down) const {
  const QColor face = checked_ ? on_ : off_;
  if (!isEnabled())
    return QColor::fromHslF(face.hslHueF() < 0 ? 0 : face.hslHueF(), face.hslSaturationF() * 0.3, face.lightnessF());
  if (underMouse() && !down) return ab_paint::tint(face, 0.15);
  return face;
}

// Where the background can show: everywhere under a translucent face, otherwise just outside the
// rounded corners. It has to use the same face and radius as paintEvent.
QRegion TAbColBitBtn::see_through() const {
  if (shown_face(down_ || key_down_).alpha() != 255) return QRegion(rect());
  return ab_paint::rounded_see_through(rect(), button_radius(size()));
}

void TAbColBitBtn::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  prepare(p);
  const QRectF r = QRectF(rect());
  const bool down = down_ || key_down_;
  const QColor face = shown_face(down);
  QColor text = is_dark(face) ? QColor(250, 250, 250) : QColor(20, 22, 24);
  if (!isEnabled()) text = QColor(120, 120, 120);
  // Everything the drawing below depends on besides the pixels under it.
  QByteArray key;
  {
    QDataStream s(&key, QIODevice::WriteOnly);
    // checked_ and the enabled state are not listed because they reach the drawing only through
    // face and text. Two buttons in different states that look alike thus get equal keys.
    s << size() << static_cast<quint64>(face.rgba64()) << down << shownText() << font() << static_cast<quint64>(text.rgba64()) << hasFocus()
      << static_cast<int>(layoutDirection());
  }
  // The face's colours on the rows where it lies now.
  add_gradient_rows(key, p, ab_paint::raised_face(r, face, down), 0, height());
  const double radius = button_radius(size());
  // An opaque face hides what lies under it but for its corners: a repaint
  // over a new background elsewhere (a panel's gradient stretched to a new
  // height) is put back all the same.
  const QRegion shows = see_through();
  if (memo_.replay(p, *this, e->region(), key == look_, &shows, button_paints(), key)) return;
  memo_.before(*this, e->region());
  ab_paint::raised(p, r, radius, face, down);
  const double off = down ? 1 : 0;
  // Both edges move by the same amount, so the text shifts one pixel right and down while pressed
  // without losing room.
  const QRectF tr = r.adjusted(3 + off, 2 + off, -3 + off, -2 + off);
  p.setFont(font());
  p.setPen(text);
  p.drawText(tr, Qt::AlignCenter, shownText());
  if (hasFocus()) {
    p.setPen(QPen(QColor(0, 0, 0, 120), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), radius / 2, radius / 2);
  }
  if (memo_.after(button_paints(), key)) look_ = key;
}

void TAbColBitBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  down_ = true;
  update();
}

void TAbColBitBtn::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const bool inside = rect().contains(e->position().toPoint());
  // Dragging off the button releases its face and dragging back presses it again, with a repaint
  // only on crossing the edge. Letting go outside therefore gives no click.
  if (inside != down_) {
    down_ = inside;
    update();
  }
}

void TAbColBitBtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  const bool click = down_ && rect().contains(e->position().toPoint());
  down_ = false;
  update();
  if (click) emit clicked();
}

void TAbColBitBtn::keyPressEvent(QKeyEvent* e) {
  // Space works like the mouse: it presses the face here and clicks on release. Auto-repeat is
  // kept out so holding the key gives one click. Return and Enter click at once on press.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    key_down_ = true;
    update();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TAbColBitBtn::keyReleaseEvent(QKeyEvent* e) {
  // Checking key_down_ ignores a Space release whose press went to another widget, for example
  // when focus moved in between.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && key_down_) {
    key_down_ = false;
    update();
    emit clicked();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

// ---- TAbToggleSwitch -----------------------------------------------------------

TAbToggleSwitch::TAbToggleSwitch(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TAbToggleSwitch::setChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  update();
}

void TAbToggleSwitch::setOffText(const QString& s) {
  off_text_ = s;
  updateGeometry();
  update();
}

void TAbToggleSwitch::setOnText(const QString& s) {
  on_text_ = s;
  updateGeometry();
  update();
}

void TAbToggleSwitch::setColorOn(const QColor& c) {
  on_ = c;
  update();
}

QSize TAbToggleSwitch::sizeHint() const {
  const QFontMetrics fm(font());
  const int h = fm.height() + 6;
  const int tw = std::max(fm.horizontalAdvance(off_text_), fm.horizontalAdvance(on_text_));
  return {h * 2 + 6 + tw, h};
}

// Flips the state before emitting, so a slot that reads it sees the new value. Mouse and Space
// both come through here, while setChecked() stays silent.
void TAbToggleSwitch::user_toggle() {
  checked_ = !checked_;
  update();
  emit clicked();
}

namespace {

// The last paints of all toggle switches: the switches of a page that show
// the same state and text draw once between them.
paint_pool_t& switch_paints() {
  static paint_pool_t pool(4);
  return pool;
}

}  // namespace

void TAbToggleSwitch::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  prepare(p);
  // The switch is twice as wide as it is high and fits the widget, with a floor of 6 on its
  // height. At 22 high and 50 or more wide, h is 20, w is 40 and the body runs from x = 0.5 to
  // 39.5.
  const double h = std::max(6.0, std::min<double>(height() - 2, width() / 2.0));
  const double w = std::min<double>(width(), h * 2.0);
  const QRectF body(0.5, (height() - h) / 2, w - 1, h);
  const double rad = h / 2;
  const double b = std::max(1.5, h * 0.1);
  const QRectF slot = body.adjusted(b, b, -b, -b);

  QLinearGradient frame(body.topLeft(), body.bottomLeft());
  frame.setColorAt(0.0, QColor(120, 122, 126));
  frame.setColorAt(1.0, QColor(230, 231, 234));
  QColor fill = checked_ ? on_ : QColor(150, 152, 158);
  // Disabled replaces the state colour, so on and off then differ only in knob position and text.
  // That is why the key below lists checked_ as well as fill.
  if (!isEnabled()) fill = QColor(185, 186, 190);
  QLinearGradient sg(slot.topLeft(), slot.bottomLeft());
  sg.setColorAt(0.0, ab_paint::shade(fill, 0.35));
  sg.setColorAt(0.6, fill);
  sg.setColorAt(1.0, ab_paint::tint(fill, 0.25));
  const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  // Everything the drawing below depends on besides the pixels under it,
  // the colours of its gradients on the rows where it lies now among them.
  QByteArray key;
  {
    QDataStream s(&key, QIODevice::WriteOnly);
    s << size() << checked_ << static_cast<quint64>(fill.rgba64()) << shownText() << font()
      << static_cast<quint64>(text.rgba64()) << hasFocus() << static_cast<int>(layoutDirection())
      << devicePixelRatioF();
  }
  add_gradient_rows(key, p, frame, 0, height());
  add_gradient_rows(key, p, sg, 0, height());
  if (memo_.replay(p, *this, e->region(), key == look_, nullptr, switch_paints(), key)) return;
  memo_.before(*this, e->region());

  // Metal frame, then the slot showing the state colour.
  p.setPen(QPen(QColor(70, 72, 76), 1));
  p.setBrush(frame);
  p.drawRoundedRect(body, rad, rad);
  p.setPen(Qt::NoPen);
  p.setBrush(sg);
  p.drawRoundedRect(slot, slot.height() / 2, slot.height() / 2);

  // Knob: a turned metal button at the "on" or "off" end.
  const double kd = slot.height() + b * 0.6;
  const double kx = checked_ ? body.right() - kd - b * 0.2 : body.left() + b * 0.2;
  const QRectF knob(kx, body.center().y() - kd / 2, kd, kd);
  // The gradient's centre lies up and left of the knob's, which puts the highlight off centre as
  // if lit from that side.
  QRadialGradient kg(knob.center() - QPointF(kd * 0.18, kd * 0.22), kd * 0.7);
  kg.setColorAt(0.0, QColor(255, 255, 255));
  kg.setColorAt(0.5, QColor(214, 216, 220));
  kg.setColorAt(1.0, QColor(120, 122, 128));
  // Its shadow and face in bands of rows: an antialiased round fill of the
  // knob's size makes enough spans to go to Qt's painting threads, at every
  // repaint of a page (each step of a window resize among them).
  ab_paint::draw_in_bands(p, knob.translated(0.8, 1.2).united(knob), [&](QPainter& q) {
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(0, 0, 0, 60));
    q.drawEllipse(knob.translated(0.8, 1.2));
    q.setPen(QPen(QColor(80, 82, 86), 1));
    q.setBrush(kg);
    q.drawEllipse(knob);
  });
  // Grip lines on the knob.
  p.setPen(QPen(QColor(130, 132, 138), 1));
  for (int i = -1; i <= 1; ++i) {
    // Three lines around the centre, 14% of the knob's width apart, each covering the middle 40%
    // of its height.
    const double x = knob.center().x() + i * kd * 0.14;
    p.drawLine(QPointF(x, knob.top() + kd * 0.3), QPointF(x, knob.bottom() - kd * 0.3));
  }

  p.setFont(font());
  p.setPen(text);
  // The text gets what is left of the width after the body and a gap of 5. sizeHint() allows for
  // this with 6 pixels beyond twice the height.
  const QRectF tr(body.right() + 5, 0, width() - body.right() - 5, height());
  p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, shownText());
  if (hasFocus()) {
    p.setPen(QPen(QColor(0, 0, 0, 110), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(-0.5, -0.5, 0.5, 0.5), rad, rad);
  }
  if (memo_.after(switch_paints(), key)) look_ = key;
}

void TAbToggleSwitch::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
  e->accept();
}

void TAbToggleSwitch::mouseReleaseEvent(QMouseEvent* e) {
  const bool was = pressed_;
  pressed_ = false;
  e->accept();
  if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) user_toggle();
}

void TAbToggleSwitch::keyPressEvent(QKeyEvent* e) {
  // Unlike the colour button, the switch acts on the press of Space, so it needs no release
  // handler. Ignoring auto-repeat stops a held key from flipping it back and forth.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    user_toggle();
    return;
  }
  QWidget::keyPressEvent(e);
}
