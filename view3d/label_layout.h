// Where the plots' axis labels fall on the screen, and which of them are
// drawn so that no label covers another: worked out on the processor from
// the same matrices the labels' glyphs are placed with.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "geometry/points.h"
#include "view3d/meshplot.h"
#include "view3d/screen_cull.h"

// No axis carries more labels than this, nor more than the characters (each
// label's and a gap) an axis holds side by side: a wild range gets a wider step.
inline constexpr std::size_t max_axis_labels = 20;
inline constexpr std::size_t label_room_chars = 48;
struct label_axis_t {
  int axis;              // 0 x, 1 y, 2 z
  long double start, end, step;  // walked by axis_marks
  int decimals;          // 1: "#0.0", 0: "#0"
  long double shown_scale;  // the text shows v times this
  std::string suffix;    // after the last label
};
// A label text as the format "#0" or "#0.0" gives it.
std::string format_label(long double v, int decimals);
// The z labels' step: ceil(range / parts), at least 1.
long double z_label_step(long double range, long double parts);

struct axis_units_t {
  std::string pressure = "bar";
  std::string rpm = "rpm";
  std::string time = "ms";
};
// The axes of the learned-value plots (pressure, rpm, injection time) and of
// the correction plot (injection time, rpm, percent) over their meshes.
std::array<label_axis_t, 3> pg_label_axes(const meshplot3d_t& m, const axis_units_t& u, bool turbo);
std::array<label_axis_t, 3> enr_label_axes(const meshplot3d_t& m, const axis_units_t& u);

// A column-major 4 x 4 matrix built up as OpenGL builds the modelview.
struct label_matrix_t {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  void mul(const double b[16]);
  void translate(double x, double y, double z);
  void scale(double f);
  // glRotatef about one of the unit axes (0 x, 1 y, 2 z).
  void rotate(double degrees, int axis);
  void apply(const float* p, float* out) const;
};

// The turns that lay a label of the axis along it.
void turn_label(label_matrix_t& m, int axis);

// Whether the labels of an axis face away from the viewer under this
// modelview: the same for all of them, as only the view's rotation and the
// axis' own turns count. Such labels are turned to face the viewer.
bool labels_face_away(const float (&modelview)[16], int axis);

// The scene's size of a label's em (world units), as drawn where that is
// big enough to read; a label that would come out smaller on the screen
// grows, up to max_label_growth times, until its number stands
// label_least_px tall (drawn to whole pixels, at least 9).
inline constexpr float label_scale = 0.08f;
inline constexpr double label_least_px = 10;
inline constexpr float max_label_growth = 4;

// One label of an axis: its foot on the axis (world), its number, whether
// it is the last (which carries the unit), the extent of its number (em
// units: advance, height, depth; the number is centred on the foot by it)
// and the run of its whole text, unit included, from the pen's start (em
// units along the text).
struct axis_label_t {
  glfpoint3d_t at;
  std::string text;
  bool last = false;
  std::array<float, 3> extent{};
  float run_lo = 0, run_hi = 0;
  float scale = label_scale;  // world units per em
  // Turned to face the eye instead of lying on the axis' turns: the eye's
  // right, up and backward directions in world units.
  bool facing = false;
  std::array<float, 9> eye{};
};

// The extent (em units: advance, tallest glyph box, depth) of a UTF-8 text
// in the font the labels are drawn with.
using label_extent_t = std::function<std::array<float, 3>(const std::string& utf8)>;

// The unit as it stands before the number of a last label turned about its
// upright (it would read against the axis behind it): "bar ".
std::string leading_unit(const std::string& suffix);
// Whether the last label of the axis takes its unit before its number.
inline bool unit_leads(const label_axis_t& a, bool face_away) {
  return face_away && a.axis != 2 && a.suffix.find_first_not_of(' ') != std::string::npos;
}

// The labels of an axis on the mesh's floor edges: as many as the axis
// holds side by side (long texts, a wild range, get fewer of them).
std::vector<axis_label_t> axis_labels(const meshplot3d_t& mesh, const label_axis_t& a, bool face_away,
                                      const label_extent_t& extent);

// Where the label's glyphs are placed from, in world units: the tick's end,
// the label's scale, the number centred, turned to face the viewer if need be.
// A label facing the eye lies beyond its tick's end, the side or corner of
// its text's box the tick points at on the end.
label_matrix_t label_pen_matrix(const axis_label_t& l, int axis, bool face_away);

// How tall the label's number stands on the screen: its tallest glyph's
// height across its baseline, in pixels (0 with a corner behind the eye).
double label_pixel_height(const screen_view_t& view, const axis_label_t& l, int axis, bool face_away);
// The label's scale at which its number stands label_least_px tall in this
// view: label_scale where it already does, at most max_label_growth times it.
float readable_label_scale(const screen_view_t& view, axis_label_t l, int axis, bool face_away);

// How squarely the label's text shows: an em's length on the screen along
// its line over that across it, the smaller over the larger (1 square on,
// towards 0 seen edge on or running along an axis that goes away from the
// eye). Below least_squareness the glyphs read as a smear.
double label_squareness(const screen_view_t& view, const axis_label_t& l, int axis, bool face_away);
inline constexpr double least_squareness = 0.7;

// The eye's right, up and backward directions in the model's units, from
// the modelview's rotation.
std::array<float, 9> eye_directions(const float (&modelview)[16]);

// The labels of an axis as this view draws them: on the axis' turns, or
// all of them facing the eye where the turns show one of them too slanted
// to read; each at the scale that makes it readable. `face_away` tells how
// the axis' labels lie (false when they face the eye).
std::vector<axis_label_t> view_labels(const meshplot3d_t& mesh, const label_axis_t& a, const float (&modelview)[16],
                                      const screen_view_t& view, const label_extent_t& extent, bool& face_away);

struct screen_rect_t {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool intersects(const screen_rect_t& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The pixels the label's text box covers (its corners' bounding box). A
// label with a corner behind the eye covers the whole viewport.
screen_rect_t label_screen_rect(const screen_view_t& view, const axis_label_t& l, int axis, bool face_away);

// The labels a view draws of a plot's three axes (x, y, z): each axis as
// view_labels gives it, thinned by fitting_labels against itself and the
// axes before it.
struct placed_axis_t {
  std::vector<axis_label_t> labels;
  bool face_away = false;
};
std::array<placed_axis_t, 3> placed_labels(const meshplot3d_t& mesh, const std::array<label_axis_t, 3>& axes,
                                           const float (&modelview)[16], const screen_view_t& view,
                                           const label_extent_t& extent);

// Labels closer than this many pixels count as touching.
inline constexpr double label_gap_px = 2;

// The labels of an axis to draw, by index, ascending: the last, which
// carries the unit, and of the others every k-th counted back from it for
// the smallest k at which none comes near another, leaving out those that
// come near the last or any rectangle in `taken` (the labels of the axes
// drawn before). Their rectangles join `taken`.
std::vector<std::size_t> fitting_labels(const std::vector<screen_rect_t>& rects, std::vector<screen_rect_t>& taken);
