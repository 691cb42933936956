// The panel of a push or tool button, drawn in bands of a few rows.
//
// The Fusion style draws a button's panel (its fill, outline and inner light
// line) into a picture of the button's size with a painter of its own, and
// keeps the picture for that size and look. While the window is dragged to a
// new size, a button that grows or shrinks misses that picture at every step,
// and the style's fills of a panel some thirty rows tall or more are blends
// that Qt's raster painting hands to its painting threads and waits for,
// which costs more than the fills. Drawn here into a picture of our own, band
// by band with a clip that only leaves out rows, and copied onto the button
// in bands, no blend gets that large; the pixels are the style's.
#pragma once

class QWidget;

namespace widgets {

// Gives `button` the application's style, but for its panel, drawn as above.
// Where the application's style is not Fusion, or where a panel cannot be
// drawn that way (a transformed painter, a screen of fractional pixels, a
// flat button), the style draws it as before.
void band_button_panel(QWidget& button);

// The same for every push button within `root` that has not had it yet.
void band_button_panels(QWidget& root);

// How many panels were drawn anew so far (for the tests).
int button_panels_drawn();

}  // namespace widgets
