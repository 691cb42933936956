#include "view3d/gl_surface.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QLabel>

#include "lang/text_ids.h"
#include "view3d/gl_control.h"
#include "view3d/view3d_texts.h"

namespace {

// The panel standing where a drawing control cannot draw.
QLabel* make_message(QWidget* parent, const QString& name) {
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

constexpr const char* watch_name = "talvor_gl_probe_watch";

// A control is made before OpenGL is probed, since the probe loads the
// driver and the windows are made at start-up. At the control's first
// showing the probe runs; where it finds no OpenGL, the message panel takes
// the control's place (right above it, on its geometry, with the texts laid
// over the control moved onto it), as the window made without OpenGL has it.
class probe_watch_t final : public QObject {
 public:
  explicit probe_watch_t(TGLControl* control) : QObject(control), control_(control) {
    setObjectName(watch_name);
    control->installEventFilter(this);
  }
  QLabel* message() const { return message_; }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != control_) return false;
    if (e->type() == QEvent::Show && !probed_) {
      probed_ = true;
      if (!TGLControl::opengl_available()) {
        stand_in();
      } else {
        // Nothing more to watch: the control draws.
        control_->removeEventFilter(this);
        deleteLater();
      }
    } else if (message_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
      message_->setGeometry(control_->geometry());
    }
    return false;
  }

 private:
  void stand_in() {
    message_ = make_message(control_->parentWidget(), control_->objectName());
    message_->setGeometry(control_->geometry());
    message_->stackUnder(control_);
    control_->stackUnder(message_);
    message_->show();
    for (QWidget* child : control_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QRect place = child->geometry();
      const bool shown = !child->isHidden();
      child->setParent(message_);
      // What the control's own (bold) font gave it goes: it takes the
      // panel's, as if it had been made on the panel.
      child->setFont(QFont());
      child->setGeometry(place);
      child->setVisible(shown);
    }
    // The window lays its texts out again on what they now sit on.
    QWidget* window = control_->window();
    QResizeEvent again(window->size(), window->size());
    QCoreApplication::sendEvent(window, &again);
  }

  TGLControl* control_;
  QLabel* message_ = nullptr;
  bool probed_ = false;
};

}  // namespace

QString no_opengl_text() { return view3d_text(txt::view3d_no_opengl); }

void apply_surface_text(QWidget* surface) {
  if (auto* message = qobject_cast<QLabel*>(surface)) {
    message->setText(no_opengl_text());
  } else if (surface) {
    const auto* watch = dynamic_cast<probe_watch_t*>(surface->findChild<QObject*>(watch_name, Qt::FindDirectChildrenOnly));
    if (watch && watch->message()) watch->message()->setText(no_opengl_text());
  }
}

QWidget* make_gl_surface(QWidget* parent, const QString& name, TGLControl*& gl) {
  if (TGLControl::opengl_may_be_available()) {
    gl = new TGLControl(parent, name);
    gl->setFont(QFont("Arial", 12, QFont::Bold));
    new probe_watch_t(gl);
    return gl;
  }
  gl = nullptr;
  return make_message(parent, name);
}

void invalidate(TGLControl* c) {
  if (c) c->invalidate();
}
