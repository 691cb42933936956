#include "widgets/backdrop.h"

#include <QFrame>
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

std::optional<QColor> plain_backdrop(const QWidget& w) {
  if (w.isWindow() || !w.mask().isEmpty() || w.graphicsEffect()) return std::nullopt;
  const QWidget* c = &w;
  QRect r = w.geometry();  // w's rectangle in c's parent's coordinates
  while (const QWidget* p = c->parentWidget()) {
    if (covers_sibling_under(*c, r)) return std::nullopt;
    if (!plain_class(*p) || p->testAttribute(Qt::WA_StyledBackground) ||
        p->graphicsEffect())
      return std::nullopt;
    if (const auto* f = qobject_cast<const QFrame*>(p);
        f && f->frameShape() != QFrame::NoFrame && !f->contentsRect().contains(r))
      return std::nullopt;
    if (p->autoFillBackground()) {
      const QBrush& b = p->palette().brush(p->backgroundRole());
      if (b.style() != Qt::SolidPattern || !b.isOpaque()) return std::nullopt;
      return b.color();
    }
    if (p->isWindow()) return std::nullopt;
    r.translate(p->pos());
    c = p;
  }
  return std::nullopt;
}

void backdrop_t::refresh(QWidget& w) {
  colour_ = plain_backdrop(w);
  if (w.testAttribute(Qt::WA_OpaquePaintEvent) != colour_.has_value())
    w.setAttribute(Qt::WA_OpaquePaintEvent, colour_.has_value());
}

void backdrop_t::paint(QWidget& w, const QRegion& region, bool fill) {
  if (fill && colour_ && w.testAttribute(Qt::WA_OpaquePaintEvent)) {
    QPainter p(&w);
    for (const QRect& r : region) p.fillRect(r, *colour_);
  }
  // Not changed during a paint: the parent's list of opaque children is in use.
  if (plain_backdrop(w) != colour_ && !recheck_queued_) {
    recheck_queued_ = true;
    QTimer::singleShot(0, &w, [this, &w] {
      recheck_queued_ = false;
      refresh(w);
      w.update();
    });
  }
}

}  // namespace widgets
