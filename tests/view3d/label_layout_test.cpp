// The plots' axis labels on the screen: the single-plot window's first view
// draws no label near another, and a view that crowds them thins them.
#include "view3d/label_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "link/param_image.h"
#include "link/learned.h"
#include "view3d/mapping3d_model.h"
#include "view3d/start_view.h"

namespace {

// Digits and units in a plain sans face, in em: about as wide as the
// glyphs the windows draw with, a little wider rather than narrower.
std::array<float, 3> plain_extent(const std::string& utf8) {
  return {0.6f * static_cast<float>(utf8.size()), 0.72f, 0.01f};
}

// The view a window of this size shows: gluPerspective(45, w / h, 1, 500)
// after the window's translation and rotation.
struct view_t {
  float modelview[16];
  screen_view_t screen;
};

view_t window_view(int width, int height, const matrix4f_t& rotation) {
  view_t v{};
  label_matrix_t mv;
  mv.translate(start_view_pan_zoom.x(), start_view_pan_zoom.y(), start_view_pan_zoom.z());
  double r[16];
  std::copy(rotation.begin(), rotation.end(), r);
  mv.mul(r);
  for (int k = 0; k < 16; ++k) v.modelview[k] = static_cast<float>(mv.m[k]);
  const double f = 1 / std::tan(45.0 * 3.14159265358979323846 / 360), n = 1, fa = 500;
  float projection[16] = {};
  projection[0] = static_cast<float>(f * height / width);
  projection[5] = static_cast<float>(f);
  projection[10] = static_cast<float>((fa + n) / (n - fa));
  projection[11] = -1;
  projection[14] = static_cast<float>(2 * fa * n / (n - fa));
  const int viewport[4] = {0, 0, width, height};
  v.screen = make_screen_view(v.modelview, projection, viewport);
  return v;
}

struct drawn_t {
  std::vector<screen_rect_t> rects;   // every label drawn, all axes
  bool crowded = false;               // some labels of an axis would meet, all drawn
  std::array<std::size_t, 3> kept{};  // per axis
  std::array<std::size_t, 3> all{};
};

// The labels the plot draws in this view, as the painter picks them.
drawn_t drawn(const meshplot3d_t& mesh, const std::array<label_axis_t, 3>& axes, const view_t& v) {
  drawn_t d;
  std::vector<screen_rect_t> taken;
  for (const label_axis_t& a : axes) {
    bool away = false;
    std::vector<screen_rect_t> rects;
    for (const axis_label_t& l : view_labels(mesh, a, v.modelview, v.screen, plain_extent, away))
      rects.push_back(label_screen_rect(v.screen, l, a.axis, away));
    const auto a_index = static_cast<std::size_t>(a.axis);
    std::vector<screen_rect_t> none;
    d.crowded = d.crowded || fitting_labels(rects, none).size() < rects.size();
    d.all[a_index] = rects.size();
    d.kept[a_index] = fitting_labels(rects, taken).size();
  }
  d.rects = taken;
  return d;
}

bool all_apart(const std::vector<screen_rect_t>& r) {
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t j = i + 1; j < r.size(); ++j)
      if (r[i].intersects(r[j])) return false;
  return true;
}

struct LabelLayout : ::testing::Test {
  mapping3d_model_t model;
  void SetUp() override {
    drv::load_defaults(1);
    drv::mapping_grid.fill(0);
    model.init();
    model.reset();
    model.rebuild_axes(true);
    model.rebuild_load_axis(true);
    model.rebuild_corrections();
  }
};

// At its first size and view, and at its least size, the window draws each
// plot's labels apart, and most of them: at least three an axis.
TEST_F(LabelLayout, TheFirstViewDrawsLabelsApart) {
  gl_mouse_rotator_t rotator(start_view_width, start_view_height);
  start_view_rotation(rotator);
  const struct {
    const char* plot;
    const meshplot3d_t* mesh;
    std::array<label_axis_t, 3> axes;
  } plots[] = {
      {"correction", &model.enr_mesh(), enr_label_axes(model.enr_mesh(), {})},
      {"petrol/gas", &model.pg_mesh(), pg_label_axes(model.pg_mesh(), {}, false)},
      {"difference", &model.diff_mesh(), pg_label_axes(model.diff_mesh(), {}, false)},
  };
  struct window_size_t {
    int w, h;
  };
  for (const window_size_t size : {window_size_t{start_view_width, start_view_height}, window_size_t{400, 300}}) {
    const view_t v = window_view(size.w, size.h, rotator.current_matrix());
    for (const auto& p : plots) {
      const drawn_t d = drawn(*p.mesh, p.axes, v);
      EXPECT_TRUE(all_apart(d.rects)) << p.plot << " at " << size.w << "x" << size.h;
      for (std::size_t a = 0; a < 3; ++a)
        EXPECT_GE(d.kept[a], std::min<std::size_t>(3, d.all[a]))
            << p.plot << " axis " << a << " of " << d.all[a] << " at " << size.w << "x" << size.h;
    }
  }
}

// Small windows grow the labels to a readable height, up to a bound; a large
// one draws them at the scene's own size, on their axis' turns where those
// show them squarely enough.
TEST_F(LabelLayout, LabelsGrowToAReadableHeightOnlyWhereTheyWouldBeSmaller) {
  gl_mouse_rotator_t rotator(start_view_width, start_view_height);
  start_view_rotation(rotator);
  const meshplot3d_t& mesh = model.enr_mesh();
  const auto axes = enr_label_axes(mesh, {});
  struct case_t {
    int w, h;
    bool grown;
  };
  for (const case_t c : {case_t{260, 200, true}, case_t{400, 300, true}, case_t{1600, 1200, false}}) {
    const view_t v = window_view(c.w, c.h, rotator.current_matrix());
    bool any_grown = false;
    for (const label_axis_t& a : axes) {
      bool away = false;
      for (const axis_label_t& l : view_labels(mesh, a, v.modelview, v.screen, plain_extent, away)) {
        SCOPED_TRACE(std::to_string(c.w) + " axis " + std::to_string(a.axis) + " label " + l.text);
        EXPECT_GE(l.scale, label_scale);
        EXPECT_LE(l.scale, label_scale * max_label_growth * 1.0001f);
        EXPECT_GE(label_pixel_height(v.screen, l, a.axis, away), label_least_px * 0.99);
        EXPECT_GE(label_squareness(v.screen, l, a.axis, away), least_squareness);
        any_grown = any_grown || l.scale > label_scale;
        if (l.facing) {
          EXPECT_FALSE(away);  // facing the eye, never turned about
        }
      }
    }
    EXPECT_EQ(any_grown, c.grown) << c.w;
  }
  // The injection-time axis across the first view reads squarely on its turns.
  const view_t v = window_view(start_view_width, start_view_height, rotator.current_matrix());
  bool away = false;
  for (const axis_label_t& l : view_labels(mesh, axes[0], v.modelview, v.screen, plain_extent, away))
    EXPECT_FALSE(l.facing) << l.text;
}

// Turned so that the pressure axis runs almost at the eye, its labels would
// stack: every other one goes, or more, until none meets another.
TEST_F(LabelLayout, ACrowdedViewThinsItsLabels) {
  gl_mouse_rotator_t rotator(start_view_width, start_view_height);
  rotator.rotate(75, 1, 0, 0);
  rotator.rotate(-85, 0, 0, 1);
  const view_t v = window_view(start_view_width, start_view_height, rotator.current_matrix());
  const drawn_t d = drawn(model.pg_mesh(), pg_label_axes(model.pg_mesh(), {}, false), v);
  EXPECT_TRUE(d.crowded);
  EXPECT_LT(d.kept[0], d.all[0]);
  EXPECT_GE(d.kept[0], 1u);
  EXPECT_TRUE(all_apart(d.rects));
}

}  // namespace
