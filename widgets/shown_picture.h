// What the window shows of a control painted from a picture of its own (a
// graph drawn into a picture, then copied over the part repainted): a new
// picture then asks for the repaint of the pixels it changes, not of all
// the part its drawing touched.
#pragma once

#include <QImage>
#include <QRegion>

class QWidget;

namespace widgets {

class shown_picture_t {
 public:
  // The part of `changed` (where `now` may differ from the last picture)
  // in which `now` differs from what the window shows of `w`; all of
  // `changed` where that is not known.
  QRegion narrow(const QWidget& w, const QImage& now, const QRegion& changed) const;
  // `w`'s paint copied `now` over `region`, to the window's own store
  // where `to_window` (a grab's paint leaves the window as it was).
  void painted(const QWidget& w, bool to_window, const QImage& now, const QRegion& region);

 private:
  QImage shown_;
};

}  // namespace widgets
