// The mapping 3D window: three rotatable plots of the mapping data side by
// side (learned petrol and gas injection times, their difference, the 16 x 8
// correction map) and the buttons that clear the learned grids. It owns the
// plot data; the enlarged views draw from it.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <map>

#include "layout/widget_layout.h"
#include "shell/part_contract.h"
#include "view3d/mapping3d_model.h"
#include "shell/mapping3d_requests.h"
#include "view3d/mouse_rotator.h"
#include "view3d/plot_paint.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TGLControl;
class TMap3DForm;

class TMapping3DForm : public QDialog, public broadcast_window_t {
  Q_OBJECT
 public:
  static constexpr int design_width = 800;
  static constexpr int design_height = 600;

  explicit TMapping3DForm(QWidget* owner);
  ~TMapping3DForm() override;

  window_state_t& broadcast_state() override { return priv.state; }
  void update() override;
  void tick() override;

  QFrame* PanelAll = nullptr;
  // Null where OpenGL is missing; the surfaces then say so.
  TGLControl* GLControlMPG = nullptr;
  TGLControl* GLControlMDiff = nullptr;
  TGLControl* GLControlEnr = nullptr;
  std::array<QWidget*, 3> surfaces{};  // petrol/gas, difference, correction
  QLabel* StaticTextPG = nullptr;
  QLabel* StaticTextDiff = nullptr;
  QLabel* StaticTextEnr = nullptr;
  QLabel* StaticTextEnrNew = nullptr;
  QFrame* PanelControl = nullptr;
  QPushButton* ButtonResetGaz = nullptr;
  QPushButton* ButtonResetBenz = nullptr;
  QPushButton* ButtonCallculateMap = nullptr;
  QCheckBox* CheckBoxRotate = nullptr;

  struct priv_t {
    window_state_t state;  // dirty holds the rebuild requests (mapping3d_dirty)
    hierarhic_control_resizer_t resizer;
    std::uint8_t layout_flags = 0;  // bit 0 suspended, bit 1 size change pending
    std::int64_t relayout_at = -1;
    std::uint32_t poll_count = 0;
    struct drag_t {
      std::uint32_t drag_flags = 0;  // bit 0 rotating, bit 1 panning
      point2d_t<int> last_mouse, pan_step;
      QWidget* drag_control = nullptr;
    } drag;
    // Per plot surface: pan/zoom point, rotator and mesh (the learned-value
    // meshes plus the turbo index). Petrol/gas and difference share the first two.
    struct plot_t {
      std::map<QWidget*, glfpoint3d_t*> pan_zoom_of;
      std::map<QWidget*, gl_mouse_rotator_t*> rotator_of;
      std::map<QWidget*, unsigned> mesh_of;
    } plot;
    std::array<glfpoint3d_t, 2> pan_zooms;
    std::array<gl_mouse_rotator_t, 2> rotators;
    mapping3d_model_t model;
    // GL objects and line widths of each control, made in its own context.
    std::map<const TGLControl*, gl_view_objects_t> gl_objects;
    bool placed = false;
  } priv;

  mapping3d_model_t& model() { return priv.model; }

  void GLControlMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y);
  void GLControlMouseMove(QWidget* sender, int x, int y);
  void GLControlMouseUp(QWidget* sender, Qt::MouseButton button);
  void FormMouseWheel(int delta, QPoint global_position);
  void ButtonResetGazClick();
  void ButtonResetBenzClick();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void init();
  void init_layout();
  void FormResize();
  void apply_texts();
  void touch(unsigned plots);
  void paint(TGLControl* c) const;
  QWidget* partner(QWidget* c) const;
  bool view_visible(int view) const;
};

// Program-wide holders, filled by the main window's start-up.
extern TMapping3DForm* Mapping3DForm;
extern std::vector<TMap3DForm*> Map3DForm;
