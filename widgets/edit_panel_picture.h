// A read-only line edit that shows a live reading paints its panel (the
// style's frame and base: all but the text) from a picture made once for
// the panel's look: the style strokes the frame's rounded edge anew at every
// paint, at several times the cost of the reading's few characters.
#pragma once

class QLineEdit;

namespace widgets {

// Keeps `e` on its backdrop (keep_backdrop) and, while that backdrop is one
// plain colour, paints its panel from a picture of the panel the style draws
// over that colour, so the screen shows exactly what the style would paint.
// The text, its selection and the cursor are still the edit's own, and a
// look the picture was not made for (another size, state or palette) is
// drawn again. The edit keeps the application's style; without a way to make
// a second one of it, the edit paints as before.
void keep_panel_picture(QLineEdit& e);

}  // namespace widgets
