// The plots' axis labels on the screen, in the small plots of the mapping
// window and in an enlarged view of 600 x 450, as they first show and
// turned half round: every pixel a label's glyphs give is still the label's
// after the surfaces are drawn, and each label drawn stands at least 9
// pixels tall across its line.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/part_contract.h"
#include "tests/view3d/view3d_fixture.h"
#include "view3d/gl_control.h"
#include "view3d/glyph_outline.h"
#include "view3d/label_layout.h"
#include "view3d/map3d_form.h"
#include "view3d/mapping3d_form.h"
#include "view3d/plot_paint.h"
#include "view3d/view3d_texts.h"

using namespace view3d_test;

namespace {

// One plot as a control shows it: its view and what its labels are drawn from.
struct plot_t {
  std::string name;
  TGLControl* control = nullptr;
  glfpoint3d_t pan;
  matrix4f_t rotation;
  const meshplot3d_t* mesh = nullptr;
  std::array<label_axis_t, 3> axes;
};

bool ink(QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 90; }

// The control's frame with only the plot's labels drawn, in the plot's
// view, and the labels that frame shows (as the painter places them).
QImage labels_alone(const plot_t& p, std::array<placed_axis_t, 3>& placed, screen_view_t& view) {
  const auto& colours = Mapping3DForm->model().color;
  const auto kept = p.control->OnPaint;
  p.control->OnPaint = [&](TGLControl* c) {
    gl_view_t v;
    v.pan_zoom = p.pan;
    v.rotation = &p.rotation;
    v.text = c;
    begin_scene(v);
    GLfloat modelview[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    view = make_screen_view(modelview, projection, viewport);
    const auto& metrics = c->glyph_metrics();
    placed = placed_labels(*p.mesh, p.axes, modelview, view,
                           [&](const std::string& t) { return text_extent(metrics, to_glyph_codes(t)); });
    glDepthMask(GL_FALSE);
    draw_labels(*p.mesh, p.axes, colours.frame_color, colours.text_color, c);
    glDepthMask(GL_TRUE);
  };
  const QImage img = p.control->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  p.control->OnPaint = kept;
  return img;
}

// A point of a label's pen space in the frame's pixels (y down).
QPointF on_frame(const screen_view_t& v, const label_matrix_t& m, float x, float y, int frame_height) {
  const float p[3] = {x, y, 0};
  float w[3];
  m.apply(p, w);
  const auto& c = v.mvp;
  const double cx = c[0] * w[0] + c[4] * w[1] + c[8] * w[2] + c[12];
  const double cy = c[1] * w[0] + c[5] * w[1] + c[9] * w[2] + c[13];
  const double cw = c[3] * w[0] + c[7] * w[1] + c[11] * w[2] + c[15];
  return {v.viewport[0] + (cx / cw + 1) * v.viewport[2] / 2,
          frame_height - (v.viewport[1] + (cy / cw + 1) * v.viewport[3] / 2)};
}

// How tall the dark pixels of `area` stand across the line from `from` to
// `to` (the label's baseline on the frame).
double height_across_line(const QImage& img, const QRect& area, QPointF from, QPointF to) {
  const QPointF d = to - from;
  const double n = std::hypot(d.x(), d.y());
  if (n < 1e-9) return 0;
  const double nx = -d.y() / n, ny = d.x() / n;
  double lo = 1e9, hi = -1e9;
  const QRect r = area.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (ink(img.pixel(x, y))) {
        const double k = x * nx + y * ny;
        lo = std::min(lo, k);
        hi = std::max(hi, k);
      }
  return hi < lo ? 0 : hi - lo + 1;
}

struct LabelPixels : ::testing::Test {
  std::unique_ptr<TMapping3DForm> mapping;
  std::unique_ptr<TMap3DForm> view;

  void SetUp() override {
    app();
    fill_controller_data();
    mapping = std::make_unique<TMapping3DForm>(nullptr);
    Mapping3DForm = mapping.get();
    mapping->broadcast_state().change_mask = change_bit::go_unconnected;
    mapping->update();
  }
  void TearDown() override {
    view.reset();
    mapping.reset();
    Mapping3DForm = nullptr;
  }
  bool ready(QWidget* w, std::initializer_list<TGLControl*> controls) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w, 60000)) return false;
    mapping->broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, 2, 12};
    mapping->tick();
    return QTest::qWaitFor(
        [&] {
          for (TGLControl* c : controls)
            if (!c || !c->GLInitSuccess()) return false;
          return true;
        },
        20000);
  }
  // The plot as it first shows and turned half round about its upright, the
  // surface then between the eye and the labels.
  void check_both_ways(gl_mouse_rotator_t& rotator, const std::function<plot_t()>& plot) {
    check(plot());
    rotator.rotate(180, 0, 0, 1);
    check(plot());
    rotator.rotate(180, 0, 0, 1);
  }
  // Every label the plot draws: whole over the surfaces, and tall enough.
  void check(const plot_t& p) {
    SCOPED_TRACE(p.name + " " + std::to_string(p.control->width()) + " x " + std::to_string(p.control->height()) +
                 (p.rotation[0] < 0 ? " turned" : ""));
    const QImage full = p.control->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    std::array<placed_axis_t, 3> placed;
    screen_view_t view;
    const QImage alone = labels_alone(p, placed, view);
    ASSERT_EQ(full.size(), alone.size());
    int glyph = 0, hidden = 0;
    for (int y = 0; y < alone.height(); ++y)
      for (int x = 0; x < alone.width(); ++x) {
        if (!ink(alone.pixel(x, y))) continue;
        ++glyph;
        if (full.pixel(x, y) != alone.pixel(x, y)) ++hidden;
      }
    EXPECT_GT(glyph, 200);
    EXPECT_EQ(hidden, 0) << "of " << glyph;
    // Each label in its own box on the screen (the boxes keep apart).
    for (std::size_t a = 0; a < 3; ++a) {
      EXPECT_GE(placed[a].labels.size(), 2u) << "axis " << a;
      for (const axis_label_t& l : placed[a].labels) {
        const screen_rect_t r = label_screen_rect(view, l, p.axes[a].axis, placed[a].face_away);
        const int h = alone.height();
        const QRect box(QPoint(static_cast<int>(std::floor(r.x0)) - 1, h - static_cast<int>(std::ceil(r.y1)) - 1),
                        QPoint(static_cast<int>(std::ceil(r.x1)) + 1, h - static_cast<int>(std::floor(r.y0)) + 1));
        const label_matrix_t m = label_pen_matrix(l, p.axes[a].axis, placed[a].face_away);
        const QPointF from = on_frame(view, m, l.run_lo, 0, h), to = on_frame(view, m, l.run_hi, 0, h);
        EXPECT_GE(height_across_line(alone, box, from, to), 9) << "axis " << a << " label " << l.text;
      }
    }
  }
};

TEST_F(LabelPixels, TheMappingWindowsSmallPlotsShowWholeReadableLabels) {
  if (!TGLControl::opengl_available()) GTEST_SKIP() << "no OpenGL on this display";
  mapping->resize(TMapping3DForm::design_width, TMapping3DForm::design_height);
  ASSERT_TRUE(ready(mapping.get(), {mapping->GLControlMPG, mapping->GLControlMDiff, mapping->GLControlEnr}));
  const mapping3d_model_t& m = mapping->model();
  const axis_units_t units = view3d_units();
  const bool turbo = mapping3d_model_t::turbo_index() != 0;
  const auto& plot = mapping->priv.plot;
  const auto check_plot = [&](const std::string& name, TGLControl* c, const meshplot3d_t& mesh,
                              const std::array<label_axis_t, 3>& axes) {
    check_both_ways(*plot.rotator_of.at(c), [&] {
      return plot_t{name, c, *plot.pan_zoom_of.at(c), plot.rotator_of.at(c)->current_matrix(), &mesh, axes};
    });
  };
  check_plot("petrol/gas", mapping->GLControlMPG, m.pg_mesh(), pg_label_axes(m.pg_mesh(), units, turbo));
  check_plot("difference", mapping->GLControlMDiff, m.diff_mesh(), pg_label_axes(m.diff_mesh(), units, turbo));
  check_plot("correction", mapping->GLControlEnr, m.enr_mesh(), enr_label_axes(m.enr_mesh(), units));
}

TEST_F(LabelPixels, AnEnlargedViewOf600x450ShowsWholeReadableLabels) {
  if (!TGLControl::opengl_available()) GTEST_SKIP() << "no OpenGL on this display";
  const mapping3d_model_t& m = mapping->model();
  const axis_units_t units = view3d_units();
  const bool turbo = mapping3d_model_t::turbo_index() != 0;
  for (int k = 0; k < 3; ++k) {
    view = std::make_unique<TMap3DForm>(nullptr, k);
    view->resize(600, 450);
    ASSERT_TRUE(ready(view.get(), {view->GLControl}));
    const meshplot3d_t& mesh = k == 0 ? m.enr_mesh() : k == 1 ? m.pg_mesh() : m.diff_mesh();
    check_both_ways(view->rotator(), [&] {
      return plot_t{"view " + std::to_string(k), view->GLControl, view->pan_zoom(), view->rotator().current_matrix(),
                    &mesh, k == 0 ? enr_label_axes(mesh, units) : pg_label_axes(mesh, units, turbo)};
    });
    view.reset();
  }
}

}  // namespace
