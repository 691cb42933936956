// The OpenGL drawing control of the 3D windows: legacy OpenGL with GLU in
// the one context all 3D controls share, and 255 display lists of
// outline-font glyphs (extruded 0.01 deep) made from the control's font,
// shared by every control with that font (view3d/gl_shared.h). The windows hand it their drawing
// through four events. The plots place their labels' glyphs themselves, from
// the triangles and metrics of the font's shared glyph set; TextOutA draws
// a text through the glyph lists at the current origin (compiled when it is
// first called) and TextExtent measures one. A frame is drawn into the
// off-screen buffer all controls share (view3d/gl_shared.h), in its lower
// left corner at the control's size, read back at once and put on the
// control as pictures, a band of rows at a time: the window then
// stays a plain raster window that the display takes as it is, with no
// composition of OpenGL textures on every paint. What a control holds in
// OpenGL (its buffer, its lists, its window's objects and its hold on the
// context, its share of the buffer) goes when it is hidden and is made
// again when it next draws.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/points.h"
#include "view3d/gl_color.h"
#include "view3d/glyph_outline.h"

class QOpenGLContext;
class QPainter;
namespace gl_shared {
struct glyph_set_t;
}

class TGLControl : public QWidget {
  Q_OBJECT
 public:
  using notify_t = std::function<void(TGLControl*)>;
  using projection_t = std::function<void(TGLControl*, float width, float height)>;
  using mouse_t = std::function<void(TGLControl*, Qt::MouseButton, int x, int y)>;

  explicit TGLControl(QWidget* parent, const QString& name = QString());
  ~TGLControl() override;

  notify_t OnInitGL;        // when the control takes its part of the context, the context current
  projection_t OnSetProjection;  // before each frame, the projection matrix selected and reset
  // The scene, buffers cleared and the modelview at identity. What it changes
  // of the viewport, scissor, clear colour, write masks, line width, current
  // colour, normal and texture coordinates, matrix mode, and the scissor,
  // cull-face, depth-test, blend and lighting switches is set back after.
  notify_t OnPaint;
  notify_t OnPaintGDI;      // after the scene
  notify_t OnDoneGL;        // when the control lets its part go, the context current: free what OnInitGL made
  mouse_t OnMouseDown, OnMouseMove, OnMouseUp;
  // The wheel over the control: delta (120 a notch) and the cursor's screen position.
  std::function<void(TGLControl*, int delta, QPoint global)> OnMouseWheel;

  // Background, cleared on every frame.
  QColor Color = Qt::white;

  bool GLInitSuccess() const { return gl_init_ok_; }
  // The current OpenGL colour; call with the context current.
  TGLFColor GetCurrColor() const;
  // Advance, tallest glyph box and 0.01 depth of a UTF-8 text in em units;
  // no OpenGL call.
  glfpoint3d_t TextExtent(const std::string& text) const;
  // Draws the text along +x from the current origin; call from OnPaint.
  void TextOutA(const std::string& text) const;
  const std::array<glyph_metrics_t, 256>& glyph_metrics() const;
  // The triangles (x, y, z per corner, in em units) that glyph list c
  // draws: front face, back face, then the side walls.
  const std::vector<float>& glyph_triangles(unsigned char c) const;

  // Calls the display list kept in `slot`, compiled by `compile` when the
  // slot was last filled for another key; for drawings that rarely change
  // and cost many calls to make. The lists go with the control's part of
  // the context.
  void call_cached_list(int slot, const std::string& key, const std::function<void()>& compile);
  // Whether the last call for `slot` asked with the same key; remembers
  // this one. A drawing worth making only for what stays (a view that is
  // not turning) is made when it is asked for the second time in a row.
  bool asked_again(int slot, const std::string& key);
  // Frees the list kept in `slot`, if any; call with the context current.
  void drop_cached_list(int slot);
  // Whether a list is kept in `slot`.
  bool holds_cached_list(int slot) const { return cached_lists_.count(slot) != 0; }

  // Draws one frame now into the shared buffer and waits for it (for
  // measurements). False when OpenGL is not ready.
  bool render_frame();
  // A frame drawn now, as it would be shown; null when OpenGL is not ready.
  QImage grabFramebuffer();
  // Asks for a repaint.
  void invalidate();

  // The shared context while this control holds it (from its first showing
  // until it is hidden); null otherwise.
  QOpenGLContext* context() const;
  bool isValid() const;
  // The context current with the shared buffer bound at least at the
  // control's size, and back.
  void makeCurrent();
  void doneCurrent();
  // Milliseconds the last build of the glyph lists took.
  double glyph_build_ms() const;
  // Rebuilds the glyph lists now (the context is made current here).
  void rebuild_glyphs();

  // Frees the lists, the window's GL objects and the control's share of the buffer now, with the context
  // current, and drops every handler: the window that set them is going
  // before its child controls are.
  void detach();
  // Whether the control holds its part of the context now (its share of the
  // buffer, lists, the window's objects).
  bool holds_gl() const { return gl_init_ok_; }

  // Whether this machine gives an OpenGL context at all, probed once.
  static bool opengl_available();
  // What can be told without making a context (which loads the driver):
  // false only where OpenGL is surely missing (the off-screen platform, or
  // forced so); the probe above has the last word when a control shows.
  static bool opengl_may_be_available();
  // For tests: pretend OpenGL is missing (true) or present (false); reset with std::nullopt-like -1.
  static void force_opengl_available(int state);
  // How many of a control's frames, from when it takes its part of the
  // context, may compile new programs in the driver (the first view, the
  // view seen again and kept in display lists): the heap's free memory is
  // given back after each of them.
  static constexpr int compiling_frames = 3;
  // How many times a control gave the heap's free memory back (for tests).
  static int memory_given_back();

 protected:
  void initializeGL();
  void resizeGL(int w, int h);
  void paintGL();
  // One frame at the given size in device pixels; the context current.
  void draw_frame(QSize device, const QColor& background);
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  // Frees what the control holds in the context and lets the context go.
  void release_gl();
  // Takes a hold on the context and makes the lists on first need; false
  // when OpenGL cannot be had.
  bool ensure_gl();
  // The control's size in device pixels, at least 1 x 1.
  QSize device_size() const;
  // Binds the shared buffer at the control's size; the context current.
  bool ensure_buffer();
  // Draws a frame into the shared buffer and reads it into frame_.
  bool render_to_image();
  // Reads the control's corner of the bound buffer into frame_; the context current.
  bool read_frame(qreal dpr);
  // Reads `rows` rows of the frame from row `top` (counted from the top,
  // device pixels) upright into the first rows of `into`, which is as wide
  // as the control; the context current.
  void read_rows(QImage& into, int top, int rows) const;
  // Draws a frame and puts it on `p` band by band (one device pixel a
  // pixel); false when OpenGL is not ready.
  bool paint_in_bands(QPainter& p);

  void drop_cached_lists();
  // After a frame put on the control: the memory its first frames' compiles
  // left in the heap goes back to the system.
  void after_frame();

  const gl_shared::glyph_set_t* glyphs_ = nullptr;
  struct cached_list_t {
    std::string key;
    unsigned list = 0;
  };
  std::map<int, cached_list_t> cached_lists_;
  std::map<int, std::string> last_asked_;
  bool gl_init_ok_ = false;
  bool gl_failed_ = false;  // no context to be had, or detached: never tried again
  int first_frames_ = 0;  // of the compiling frames, those still to come
  QImage frame_;
};
