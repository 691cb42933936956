#include "widgets/backdrop.h"

#include <QFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace widgets {

namespace {

// Only these paint nothing but their background and, for a frame, its edge;
// any other class may paint anything.
bool plain_class(const QWidget& w) {
  const char* name = w.metaObject()->className();
  return qstrcmp(name, "QWidget") == 0 || qstrcmp(name, "QFrame") == 0;
}

// True when a visible sibling stacked under `c` reaches into `r` (in the
// parent's coordinates).
bool covers_sibling_under(const QWidget& c, const QRect& r) {
  for (const QObject* o : c.parentWidget()->children()) {
    if (o == &c) return false;
    const auto* s = qobject_cast<const QWidget*>(o);
    if (s && !s->isWindow() && !s->isHidden() && s->geometry().intersects(r)) return true;
  }
  return false;
}

}  // namespace

std::optional<backdrop_look_t> plain_backdrop(const QWidget& w) {
  if (w.isWindow() || !w.mask().isEmpty() || w.graphicsEffect()) return std::nullopt;
  const QWidget* c = &w;
  QRect r = w.geometry();  // w's rectangle in c's parent's coordinates
  std::vector<backdrop_look_t::frame_t> frames;
  while (QWidget* p = c->parentWidget()) {
    if (covers_sibling_under(*c, r)) return std::nullopt;
    if (!plain_class(*p) || p->testAttribute(Qt::WA_StyledBackground) ||
        p->graphicsEffect())
      return std::nullopt;
    // A plain frame paints its edge and nothing else.
    if (auto* f = qobject_cast<QFrame*>(p); f && f->frameShape() != QFrame::NoFrame && !f->contentsRect().contains(r))
      frames.insert(frames.begin(), {f, QRect(-r.topLeft(), f->size()), f->frameStyle(), f->lineWidth(),
                                     f->midLineWidth(), f->isEnabled(), f->isActiveWindow(), f->palette().cacheKey()});
    if (p->autoFillBackground()) {
      const QBrush& b = p->palette().brush(p->backgroundRole());
      if (b.style() != Qt::SolidPattern || !b.isOpaque()) return std::nullopt;
      return backdrop_look_t{b.color(), std::move(frames)};
    }
    if (p->isWindow()) return std::nullopt;
    r.translate(p->pos());
    c = p;
  }
  return std::nullopt;
}

void backdrop_t::refresh(QWidget& w) {
  look_ = plain_backdrop(w);
  framed_ = QImage();
  if (w.testAttribute(Qt::WA_OpaquePaintEvent) != look_.has_value())
    w.setAttribute(Qt::WA_OpaquePaintEvent, look_.has_value());
}

void backdrop_t::paint(QWidget& w, const QRegion& region, bool fill) {
  if (fill && look_ && w.testAttribute(Qt::WA_OpaquePaintEvent)) {
    QPainter p(&w);
    if (look_->frames.empty()) {
      for (const QRect& r : region) p.fillRect(r, look_->colour);
    } else {
      // The frames' edges as the frames paint them (their own paint only: no
      // background, no children), over the colour as the panels lie; drawn
      // once into a picture of the control.
      const qreal dpr = w.devicePixelRatioF();
      if (framed_.isNull() || framed_.devicePixelRatio() != dpr || framed_.size() != (QSizeF(w.size()) * dpr).toSize()) {
        framed_ = QImage((QSizeF(w.size()) * dpr).toSize(), QImage::Format_RGB32);
        framed_.setDevicePixelRatio(dpr);
        framed_.fill(look_->colour);
        for (const backdrop_look_t::frame_t& f : look_->frames)
          f.frame->render(&framed_, QPoint(0, 0), QRegion(QRect(-f.at.topLeft(), w.size())), QWidget::RenderFlags());
      }
      for (const QRect& r : region) p.drawImage(r, framed_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
  }
  // Not changed during a paint: the parent's list of opaque children is in use.
  if (plain_backdrop(w) != look_ && !recheck_queued_) {
    recheck_queued_ = true;
    QTimer::singleShot(0, &w, [this, &w] {
      recheck_queued_ = false;
      refresh(w);
      w.update();
    });
  }
}

void backdrop_t::before_event(QWidget& w, QEvent* e, bool fill) {
  if (e->type() == QEvent::Paint) paint(w, static_cast<QPaintEvent*>(e)->region(), fill);
}

void backdrop_t::after_event(QWidget& w, const QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      refresh(w);
      break;
    default:
      break;
  }
}

namespace {

class backdrop_filter_t final : public QObject {
 public:
  explicit backdrop_filter_t(QWidget& w) : QObject(&w), w_(w) {
    w.installEventFilter(this);
    backdrop_.refresh(w);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != &w_) return false;
    // Seen before the control: what changes what lies under it (a move, a
    // resize, showing, a new palette) has already taken effect.
    backdrop_.before_event(w_, e);
    backdrop_.after_event(w_, e);
    return false;
  }

 private:
  QWidget& w_;
  backdrop_t backdrop_;
};

}  // namespace

void keep_backdrop(QWidget& w) {
  for (QObject* child : w.children())
    if (dynamic_cast<backdrop_filter_t*>(child)) return;
  new backdrop_filter_t(w);
}

}  // namespace widgets
