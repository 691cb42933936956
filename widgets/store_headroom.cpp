#include "widgets/store_headroom.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QWidget>

namespace {
std::int64_t area(QSize s) { return static_cast<std::int64_t>(std::max(0, s.width())) * std::max(0, s.height()); }
}  // namespace

std::optional<QSize> store_headroom_t::grow_to(QSize window) {
  const std::int64_t need = area(window);
  if (need == 0) return std::nullopt;
  // Qt's own rule for keeping the memory: it fits and is less than twice
  // what the window needs.
  if (need <= capacity_ && capacity_ / 2 < need) return std::nullopt;
  const QSize room(window.width() + window.width() / 4, window.height() + window.height() / 4);
  capacity_ = area(room);
  ++grown_;
  return room;
}

void store_headroom_t::keep(QWidget& window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow()) return;
  QBackingStore* store = window.backingStore();
  if (!store) return;
  const std::optional<QSize> room = grow_to(window.size());
  if (room) store->resize(*room);
}
