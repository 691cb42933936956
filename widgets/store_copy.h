// A control's picture copied straight into the backing store its paint goes
// to: a control that shows a kept picture at every reading skips beginning a
// painter on itself (which cost more than the copy).
#pragma once

class QImage;
class QPaintDevice;
class QPoint;
class QRegion;

namespace widgets {

// Copies `picture` (all of a control, at its size) over `region` (in the
// control's coordinates) into `device`, where the control's paint goes with
// the control's corner at -`offset` (what QWidget::redirected gives during
// its paint event; null where a shared painter paints it): the very words a
// painter in source mode would write, where the device is a 32-bit picture
// in `picture`'s format (or with alpha, for an opaque picture) at a pixel
// ratio of 1. False where it did not (a
// grab, a scaled screen, another format): the caller paints the picture.
bool copy_to_store(QPaintDevice* device, const QPoint& offset, const QRegion& region, const QImage& picture);

}  // namespace widgets
