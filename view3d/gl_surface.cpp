#include "view3d/gl_surface.h"

#include <QLabel>

#include "view3d/gl_control.h"

QString no_opengl_text() {
  return QStringLiteral(
      "OpenGL is not available on this computer,\nso the 3D view cannot be drawn.\n"
      "Install or update the graphics driver (OpenGL 1.1 or later).");
}

QWidget* make_gl_surface(QWidget* parent, const QString& name, TGLControl*& gl) {
  if (TGLControl::opengl_available()) {
    gl = new TGLControl(parent, name);
    gl->setFont(QFont("Arial", 12, QFont::Bold));
    return gl;
  }
  gl = nullptr;
  auto* message = new QLabel(no_opengl_text(), parent);
  message->setObjectName(name);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setAutoFillBackground(true);
  QPalette p = message->palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  message->setPalette(p);
  message->setFrameShape(QFrame::Box);
  return message;
}

void invalidate(TGLControl* c) {
  if (c) c->invalidate();
}
