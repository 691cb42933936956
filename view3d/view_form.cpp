/*
 * Runs a rotatable 3D window from input to picture. Mouse, wheel and tick handlers change only the
 * rotation, pan, zoom and drag bits, then invalidate the control; its paint callback gathers that
 * state into a gl_view_t and hands it to the derived class's paint_scene. GL objects are made and
 * freed in the control's own callbacks. Layout runs apart from this: a size change is applied at
 * once and again from tick().
 */
#include "view3d/view_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QResizeEvent>
#include <QWheelEvent>

#include "layout/caption_fit.h"
#include "layout/map3d_layout.h"
#include "view3d/gl_control.h"
#include "view3d/gl_surface.h"
#include "view3d/start_view.h"
#include "view3d/view3d_texts.h"

view3d_form_t::view3d_form_t(QWidget* owner, const QString& name) : QDialog(owner, Qt::Window) {
  setObjectName(name);
  // Closing only hides the window, so its rotation, pan and zoom are still there when it is shown
  // again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(design_width, design_height);
  // Opened larger than its least size, for labels a fitter reads at a glance.
  resize(start_view_width, start_view_height);

  PanelAll = new QFrame(this);
  PanelAll->setObjectName("PanelAll");
  GLSurface = make_gl_surface(PanelAll, "GLControl", GLControl);
  CheckBoxRotate = new QCheckBox(PanelAll);
  CheckBoxRotate->setObjectName("CheckBoxRotate");
  CheckBoxRotate->setAutoFillBackground(true);
  QPalette p = CheckBoxRotate->palette();
  p.setColor(QPalette::Window, QColor(0xF8, 0xF8, 0xF8));
  p.setColor(QPalette::WindowText, Qt::black);
  CheckBoxRotate->setPalette(p);
  // Keeps the box above the drawing surface, its sibling in the same panel.
  CheckBoxRotate->raise();

  pan_zoom_ = start_view_pan_zoom;
  rotator_.set_bounds(start_view_width, start_view_height);
  start_view_rotation(rotator_);

  if (GLControl) {
    GLControl->Color = Qt::white;
    GLControl->OnInitGL = [this](TGLControl*) {
      init_gl_state();
      objects_.init();
    };
    GLControl->OnDoneGL = [this](TGLControl*) { objects_.release(); };
    GLControl->OnSetProjection = [](TGLControl*, float w, float h) { set_view_projection(w, h); };
    GLControl->OnPaint = [this](TGLControl* c) {
      gl_view_t v;
      v.pan_zoom = pan_zoom_;
      v.rotation = &rotator_.matrix();
      v.draw_sphere = (drag_flags_ & 1) != 0;
      v.objects = &objects_;
      v.text = c;
      // The view only points at these units, so paint_scene must not keep the pointer after it
      // returns.
      const axis_units_t units = view3d_units();
      v.units = &units;
      paint_scene(v);
    };
    GLControl->OnMouseDown = [this](TGLControl*, Qt::MouseButton b, int x, int y) { GLControlMouseDown(b, x, y); };
    GLControl->OnMouseMove = [this](TGLControl*, Qt::MouseButton, int x, int y) { GLControlMouseMove(x, y); };
    GLControl->OnMouseUp = [this](TGLControl*, Qt::MouseButton b, int, int) { GLControlMouseUp(b); };
    GLControl->OnMouseWheel = [this](TGLControl*, int delta, QPoint) { FormMouseWheel(delta); };
  }
  init_layout_map3d(resizer_, this, map3d_view_layout_rows());
  resizer_.compute();
  FormResize();
}

view3d_form_t::~view3d_form_t() {
  layout_flags_ |= 1;
  // The base class deletes the child widgets after this class's members are gone. The callbacks
  // use those members through this, so the control is detached while they still exist.
  if (GLControl) GLControl->detach();
}

const line_widths_t* view3d_form_t::line_widths() const {
  // Null until the context is set up, so zero widths are not handed out as real ones.
  return GLControl && GLControl->GLInitSuccess() ? &objects_.widths : nullptr;
}

void view3d_form_t::FormResize() {
  if (layout_flags_ & 1) return;
  PanelAll->setUpdatesEnabled(false);
  resizer_.apply();
  // The rotator turns mouse positions into rotation by these bounds, so they follow the surface's
  // size after the layout.
  rotator_.set_bounds(static_cast<float>(GLSurface->width()), static_cast<float>(GLSurface->height()));
  fit_captions(PanelAll);
  PanelAll->setUpdatesEnabled(true);
}

void view3d_form_t::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (layout_flags_ & 1) return;
  // Qt has no size-move loop: every size change is laid out at once and once
  // more a few polls later, when the frame has settled.
  resizer_.compute();
  FormResize();
  // A resize at poll 100 sets the relayout for 103, and a further one at 102 moves it to 105.
  relayout_at_ = static_cast<std::int64_t>(poll_count_) + 3;
}

void view3d_form_t::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred on the owner at the first showing only, so a window the user moved is not moved back.
  if (placed_) return;
  placed_ = true;
  if (QWidget* owner = parentWidget()) move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void view3d_form_t::tick() {
  const tick_status_t& t = state_.tick_status;
  const bool poll = (t.tick_bits & tick_bit::poll) != 0;
  if (poll) poll_count_ = t.poll_count;
  if (!(layout_flags_ & 1) && poll && static_cast<std::int64_t>(t.poll_count) == relayout_at_) {
    // No poll count can equal -1, so the relayout runs once per request.
    relayout_at_ = -1;
    resizer_.compute();
    FormResize();
  }
  // Turns on every second tick, and stands still while a button is dragging so the two do not
  // compete.
  if (isVisible() && CheckBoxRotate->isChecked() && t.tick_count % 2 == 0 && drag_flags_ == 0) {
    rotator_.rotate(rotate_step_, 0, 0, 1);
    invalidate(GLControl);
  }
}

void view3d_form_t::GLControlMouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::LeftButton) {
    rotator_.mouse_down(static_cast<float>(x), static_cast<float>(y));
    drag_flags_ |= 1;
  } else if (button == Qt::RightButton) {
    last_mouse_ = point2d_t<int>(x, y);
    drag_flags_ |= 2;
  }
  invalidate(GLControl);
}

void view3d_form_t::GLControlMouseMove(int x, int y) {
  if (drag_flags_ == 0) return;
  if (drag_flags_ & 1) rotator_.mouse_move(static_cast<float>(x), static_cast<float>(y));
  if (drag_flags_ & 2) {
    pan_step_ = point2d_t<int>(x, y) - last_mouse_;
    last_mouse_ = point2d_t<int>(x, y);
    // Dragging 50 pixels to the right moves the plot by 0.1. The y step is subtracted because
    // window rows count downwards while the scene's y points up.
    pan_zoom_.x() += pan_step_.x() * 0.002f;
    pan_zoom_.y() -= pan_step_.y() * 0.002f;
  }
  invalidate(GLControl);
}

void view3d_form_t::GLControlMouseUp(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    rotator_.mouse_up();
    // Clears only this button's bit, so a pan with the other button goes on.
    drag_flags_ &= ~1u;
  } else if (button == Qt::RightButton) {
    drag_flags_ &= ~2u;
  }
  invalidate(GLControl);
}

void view3d_form_t::FormMouseWheel(int delta) {
  // A usual wheel notch of 120 adds 0.024, taking z from -2.5 to -2.476, which is nearer to the
  // eye.
  pan_zoom_.z() += delta * 0.0002f;
  invalidate(GLControl);
}

void view3d_form_t::wheelEvent(QWheelEvent* e) {
  FormMouseWheel(e->angleDelta().y());
  e->accept();
}
