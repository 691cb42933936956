// Labels, check boxes and read-only edits put their last paint back
// (paint_memo_t) when nothing under them or in them changed: the pages hold
// hundreds of captions, check boxes and value boxes, and dragging the
// window's size repaints every one at every step.
#pragma once

class QWidget;

namespace widgets {

// From now on, every plain-text QLabel, every QCheckBox and every read-only
// plain edit shown keeps its last paint. Once per application; later calls
// do nothing.
void keep_label_paints();

// How many paints of `w` put the last one back (for the tests).
int label_paints_put_back(const QWidget& w);

}  // namespace widgets
