// Captions that fit their texts: after the layout placed the controls, or
// after a language changed the texts, every caption whose text is wider than
// its box grows the way its alignment points into the room its neighbours
// leave; what is still lacking is made up by a smaller font, down to a floor.
// The boxes and fonts the layout gave are kept on the widgets, so a later pass
// starts from them again, whoever placed the widget.
#pragma once

#include <QRect>

class QFont;
class QWidget;

// A push button that wraps its caption at word breaks itself, centred in
// its contents less a pixel above and below and two at each side: fitted by
// font size only, measured wrapped.
void set_wrapping_caption(QWidget* w);
bool wraps_caption(const QWidget* w);
QRect wrapped_caption_rect(QWidget* w);

// Fits every caption below `root`: labels (single-line, plain text), check
// boxes, radio buttons, push buttons and the two-state colour buttons.
void fit_captions(QWidget* root);

// For the layout's apply: whether the widget's box (font) is one this pass
// fitted from exactly the box (font) the layout gives it now, so that the
// apply leaves it as it is.
bool caption_fit_keeps_box(const QWidget* w, const QRect& given);
bool caption_fit_keeps_font(const QWidget* w, const QFont& given);

// What the last fit gave up for a caption, for reports: room beside it
// (grown, from its box before) or font size (smaller, from the size before).
struct caption_fit_report_t {
  bool grown = false;
  QRect base_rect;
  bool smaller = false;
  int base_px = 0;
};
caption_fit_report_t caption_fit_report(const QWidget* w);
