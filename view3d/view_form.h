// The window of one rotatable 3D view, shared by the enlarged views of the
// mapping plots and the OBD view: a panel, the drawing control filling it,
// a "Rotate" box in the lower right corner, its own rotation, pan and zoom,
// the deferred relayout and the broadcast contract.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

#include "layout/widget_layout.h"
#include "shell/part_contract.h"
#include "view3d/mouse_rotator.h"
#include "view3d/plot_paint.h"

class QCheckBox;
class QFrame;
class TGLControl;

class view3d_form_t : public QDialog, public broadcast_window_t {
  Q_OBJECT
 public:
  static constexpr int design_width = 400;
  static constexpr int design_height = 300;

  window_state_t& broadcast_state() override { return state_; }
  void tick() override;

  QFrame* PanelAll = nullptr;
  TGLControl* GLControl = nullptr;  // null where OpenGL is missing
  QWidget* GLSurface = nullptr;     // the control, or the panel saying OpenGL is missing
  QCheckBox* CheckBoxRotate = nullptr;

  // View state (for the owner and tests).
  const glfpoint3d_t& pan_zoom() const { return pan_zoom_; }
  gl_mouse_rotator_t& rotator() { return rotator_; }
  std::uint32_t drag_flags() const { return drag_flags_; }
  hierarhic_control_resizer_t& layout_root() { return resizer_; }
  const line_widths_t* line_widths() const;

  void GLControlMouseDown(Qt::MouseButton button, int x, int y);
  void GLControlMouseMove(int x, int y);
  void GLControlMouseUp(Qt::MouseButton button);
  void FormMouseWheel(int delta);

 protected:
  view3d_form_t(QWidget* owner, const QString& name);
  ~view3d_form_t() override;
  // The scene, with the view's translation and rotation in `v`.
  virtual void paint_scene(const gl_view_t& v) = 0;
  // The window's captions in the selected language.
  virtual void apply_texts() = 0;

  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void FormResize();

  window_state_t state_;
  hierarhic_control_resizer_t resizer_;
  std::uint8_t layout_flags_ = 0;  // bit 0 suspended, bit 1 size change pending
  std::int64_t relayout_at_ = -1;
  std::uint32_t poll_count_ = 0;
  std::uint32_t drag_flags_ = 0;  // bit 0 rotating, bit 1 panning
  point2d_t<int> last_mouse_, pan_step_;
  glfpoint3d_t pan_zoom_;
  gl_mouse_rotator_t rotator_{2, 2};
  float rotate_step_ = -0.3f;
  gl_view_objects_t objects_;
  bool placed_ = false;
};
