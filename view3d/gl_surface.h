// The drawing area of a 3D window: a TGLControl where this machine gives
// an OpenGL context, else a plain panel that says why nothing is drawn.
// Whether it does is probed when a control first shows, not when it is made
// (the probe loads the driver): where the probe then finds none, the panel
// is put in the control's place.
#pragma once

#include <QString>

class QWidget;
class TGLControl;

// The area named `name` under `parent`; `gl` is the control, or null when
// OpenGL is surely missing (see TGLControl::opengl_may_be_available).
QWidget* make_gl_surface(QWidget* parent, const QString& name, TGLControl*& gl);

// Asks the control to repaint; nothing for a missing one.
void invalidate(TGLControl* c);

// The text shown where OpenGL is missing, in the selected language.
QString no_opengl_text();
// After a language change: the panel standing for a missing control says
// it again in the selected language; a drawing control is left alone.
void apply_surface_text(QWidget* surface);
