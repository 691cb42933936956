// The wait cursor while the fitter waits for the program.
#pragma once

class QWidget;

namespace widgets {

// The wait cursor from now until `window`, shown right after this call, has
// painted itself once: a first showing may build for a good while what it
// draws with (the 3D windows' OpenGL contexts and glyphs). The cursor goes
// too when the window is hidden, minimised or destroyed before it painted.
void busy_until_painted(QWidget* window);

}  // namespace widgets
