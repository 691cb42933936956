#include "view3d/gl_surface.h"

#include <QLabel>

#include "lang/text_ids.h"
#include "view3d/gl_control.h"
#include "view3d/view3d_texts.h"

QString no_opengl_text() { return view3d_text(txt::view3d_no_opengl); }

void apply_surface_text(QWidget* surface) {
  if (auto* message = qobject_cast<QLabel*>(surface)) message->setText(no_opengl_text());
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
