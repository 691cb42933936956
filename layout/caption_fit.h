// Captions that fit their texts: after the layout placed the controls, or
// after a language changed the texts, every caption whose text is wider than
// its box grows the way its alignment points into the room its neighbours
// leave; what is still lacking is made up by a smaller font, down to a floor.
// The boxes and fonts the layout gave are kept on the widgets, so a later pass
// starts from them again, whoever placed the widget.
#pragma once

class QWidget;

// Fits every caption below `root`: labels (single-line, plain text), check
// boxes, radio buttons, push buttons and the two-state colour buttons.
void fit_captions(QWidget* root);
