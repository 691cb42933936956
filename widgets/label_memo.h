// Labels put their last paint back (paint_memo_t) when nothing under them or
// in them changed: the pages hold hundreds of captions, and dragging the
// window's size repaints every one at every step.
#pragma once

class QLabel;

namespace widgets {

// From now on, every plain-text QLabel shown keeps its last paint. Once per
// application; later calls do nothing.
void keep_label_paints();

// How many paints of `label` put the last one back (for the tests).
int label_paints_put_back(const QLabel& label);

}  // namespace widgets
