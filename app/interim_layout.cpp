/*
 * Keeps each control's design rectangle and each parent's design size as dynamic properties on the
 * widgets themselves, and later scales from those alone. place and set_design_size must therefore
 * have run before apply_interim_layout finds anything to move.
 */
#include "app/interim_layout.h"

#include <QWidget>

namespace {
constexpr const char* design_rect_key = "talvor_design_rect";
constexpr const char* design_size_key = "talvor_design_size";

// The product is formed in long long so that it cannot overflow int before the division: 13 at
// extent 805 and key 400 is 10465 / 400, giving 26. A zero key leaves the value unscaled.
int scale(int value, int extent, int key) {
  return key == 0 ? value : static_cast<int>(static_cast<long long>(value) * extent / key);
}
}  // namespace

void place(QWidget* w, const QRect& design) {
  w->setProperty(design_rect_key, design);
  w->setGeometry(design);
}

void set_design_size(QWidget* parent, QSize design) { parent->setProperty(design_size_key, design); }

void apply_interim_layout(QWidget* root) {
  const QVariant ds = root->property(design_size_key);
  if (ds.isValid()) {
    const QSize key = ds.toSize();
    const QSize now = root->size();
    for (QObject* o : root->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow()) continue;
      const QVariant dr = w->property(design_rect_key);
      if (!dr.isValid()) continue;
      const QRect r = dr.toRect();
      const QRect at(scale(r.x(), now.width(), key.width()), scale(r.y(), now.height(), key.height()),
                     scale(r.width(), now.width(), key.width()), scale(r.height(), now.height(), key.height()));
      // An unchanged control gets no event and no repaint.
      if (w->geometry() != at) w->setGeometry(at);
    }
  }
  // Outside the size check, so placed controls below an unsized parent are still reached.
  for (QObject* o : root->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) apply_interim_layout(w);
  }
}
