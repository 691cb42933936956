#include "view3d/gl_control.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>

#include "view3d/gl_shared.h"
#include "widgets/ab_common.h"

#include <GL/gl.h>
#include <GL/glu.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int forced_available = -1;

// Qt's off-screen platform composes no OpenGL widgets into its windows.
bool offscreen_platform() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// One row of RGBA bytes as opaque 0xffRRGGBB words; in may be out.
void rgba_to_rgb32(const unsigned char* in, unsigned char* out, int n) {
  auto* o = reinterpret_cast<std::uint32_t*>(out);
  for (int x = 0; x < n; ++x) {
    std::uint32_t v;
    std::memcpy(&v, in + 4 * static_cast<std::size_t>(x), 4);
    o[x] = 0xff000000u | ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu);
  }
}

// Mesa's software rasterizer takes the memory of a frame's scene on the
// thread that bins it and frees it once the frame is read: glibc then gives
// the freed top of that thread's heap back to the kernel, and the next frame
// faults every page of it in again, a good part of a frame's time. The heaps
// keep up to 16 MB free instead (blocks from 4 MB on still come straight
// from the kernel); set once, when the first control takes the context.
void keep_frame_memory() {
#if defined(__GLIBC__)
  static const bool kept = [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    return true;
  }();
  (void)kept;
#endif
}

int given_back = 0;  // times, for tests

// A control's first frames make the driver compile the programs its
// drawing needs, and the compiler's working memory is freed into the heap
// in pieces that the heap keeps (see keep_frame_memory): given back once
// those frames are drawn, it does not stay on top of every window opened
// after. Later frames compile nothing new and are left alone, as trimming
// there would make the next frame fault its memory in again.
void give_back_compile_memory() {
  ++given_back;
  gl_shared::give_back_free_memory();
}

// What a frame may change of the shared context's state, read before the
// frame and set back after it. Pushing the whole state instead
// (glPushAttrib) costs the driver a block for every attribute group on
// first use, over 2.5 MB, kept for as long as the context lives; the
// frames change only these.
class frame_state_t {
 public:
  frame_state_t() {
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_SCISSOR_BOX, scissor_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour_);
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask_);
    glGetFloatv(GL_LINE_WIDTH, &line_width_);
    glGetFloatv(GL_CURRENT_COLOR, colour_);
    glGetFloatv(GL_CURRENT_NORMAL, normal_);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex_coords_);
    glGetIntegerv(GL_MATRIX_MODE, &matrix_mode_);
    for (std::size_t k = 0; k < switches.size(); ++k) on_[k] = glIsEnabled(switches[k]);
  }
  void restore() const {
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
    glClearColor(clear_colour_[0], clear_colour_[1], clear_colour_[2], clear_colour_[3]);
    glColorMask(colour_mask_[0], colour_mask_[1], colour_mask_[2], colour_mask_[3]);
    glDepthMask(depth_mask_);
    glLineWidth(line_width_);
    glColor4fv(colour_);
    glNormal3fv(normal_);
    glTexCoord4fv(tex_coords_);
    glMatrixMode(static_cast<GLenum>(matrix_mode_));
    for (std::size_t k = 0; k < switches.size(); ++k) (on_[k] ? glEnable : glDisable)(switches[k]);
  }

 private:
  static constexpr std::array<GLenum, 5> switches{GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_BLEND,
                                                  GL_LIGHTING};
  GLint viewport_[4]{}, scissor_[4]{}, matrix_mode_ = 0;
  GLfloat clear_colour_[4]{}, line_width_ = 1, colour_[4]{}, normal_[3]{}, tex_coords_[4]{};
  GLboolean colour_mask_[4]{}, depth_mask_ = GL_TRUE;
  std::array<GLboolean, switches.size()> on_{};
};

const std::array<glyph_metrics_t, 256> no_metrics{};
const std::vector<float> no_triangles;

}  // namespace

bool TGLControl::opengl_available() {
  if (forced_available >= 0) return forced_available != 0;
  static const bool available = [] {
    if (offscreen_platform()) return false;
    QOpenGLContext ctx;
    if (!ctx.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(ctx.format());
    surface.create();
    if (!surface.isValid() || !ctx.makeCurrent(&surface)) return false;
    const bool ok = glGetString(GL_VERSION) != nullptr;
    ctx.doneCurrent();
    return ok;
  }();
  return available;
}

bool TGLControl::opengl_may_be_available() {
  if (forced_available >= 0) return forced_available != 0;
  return !offscreen_platform();
}

void TGLControl::force_opengl_available(int state) { forced_available = state; }

int TGLControl::memory_given_back() { return given_back; }

TGLControl::TGLControl(QWidget* parent, const QString& name) : QWidget(parent) {
  setObjectName(name);
  // Every pixel comes from the frame: the background is never erased.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);  // TabStop
}

TGLControl::~TGLControl() {
  // The lists and what the window made in OnInitGL are released with the
  // context current, before the control lets it go.
  release_gl();
}

void TGLControl::detach() {
  release_gl();
  gl_failed_ = true;  // nothing left to draw with
  OnInitGL = nullptr;
  OnSetProjection = nullptr;
  OnPaint = nullptr;
  OnPaintGDI = nullptr;
  OnDoneGL = nullptr;
  OnMouseDown = OnMouseMove = OnMouseUp = nullptr;
  OnMouseWheel = nullptr;
}

void TGLControl::release_gl() {
  if (!gl_init_ok_) return;
  if (gl_shared::context()->makeCurrent(gl_shared::surface())) {
    if (OnDoneGL) OnDoneGL(this);
    drop_cached_lists();
    if (glyphs_) gl_shared::give_glyphs(glyphs_);
    gl_shared::forget_buffer(this);
    gl_shared::context()->doneCurrent();
  }
  gl_init_ok_ = false;
  glyphs_ = nullptr;
  last_asked_.clear();
  frame_ = QImage();
  gl_shared::let_go();
}

QOpenGLContext* TGLControl::context() const { return gl_init_ok_ ? gl_shared::context() : nullptr; }

bool TGLControl::isValid() const { return gl_init_ok_ && gl_shared::context()->isValid(); }

void TGLControl::makeCurrent() {
  if (!gl_init_ok_ || !gl_shared::context()->makeCurrent(gl_shared::surface())) return;
  ensure_buffer();
}

void TGLControl::doneCurrent() {
  if (gl_init_ok_) gl_shared::context()->doneCurrent();
}

bool TGLControl::ensure_gl() {
  if (gl_init_ok_) return true;
  if (gl_failed_) return false;
  keep_frame_memory();
  if (!gl_shared::hold()) {
    gl_failed_ = true;
    return false;
  }
  QOpenGLContext* context = gl_shared::context();
  if (!context->makeCurrent(gl_shared::surface())) {
    gl_shared::let_go();
    gl_failed_ = true;
    return false;
  }
  initializeGL();
  if (!gl_init_ok_) {
    context->doneCurrent();
    gl_shared::let_go();
    gl_failed_ = true;
    return false;
  }
  ensure_buffer();
  context->doneCurrent();
  first_frames_ = compiling_frames;
  return true;
}

QSize TGLControl::device_size() const {
  const qreal dpr = devicePixelRatioF();
  return QSize(std::max(1, static_cast<int>(width() * dpr)), std::max(1, static_cast<int>(height() * dpr)));
}

bool TGLControl::ensure_buffer() { return gl_shared::bind_buffer(this, device_size()); }

void TGLControl::initializeGL() {
  gl_init_ok_ = false;
  if (glGetString(GL_VERSION) == nullptr) return;
  glyphs_ = gl_shared::take_glyphs(font());
  if (!glyphs_) return;
  gl_init_ok_ = true;
  if (OnInitGL) OnInitGL(this);
}

const std::array<glyph_metrics_t, 256>& TGLControl::glyph_metrics() const {
  return glyphs_ ? glyphs_->metrics : no_metrics;
}

const std::vector<float>& TGLControl::glyph_triangles(unsigned char c) const {
  return glyphs_ ? gl_shared::glyph_triangles(glyphs_, c) : no_triangles;
}

double TGLControl::glyph_build_ms() const { return glyphs_ ? glyphs_->build_ms : 0; }

void TGLControl::drop_cached_lists() {
  for (auto& [slot, c] : cached_lists_)
    if (c.list) glDeleteLists(c.list, 1);
  cached_lists_.clear();
}

void TGLControl::call_cached_list(int slot, const std::string& key, const std::function<void()>& compile) {
  cached_list_t& c = cached_lists_[slot];
  if (!c.list || c.key != key) {
    if (!c.list) c.list = glGenLists(1);
    if (!c.list) {  // no list to be had: draw directly
      compile();
      return;
    }
    glNewList(c.list, GL_COMPILE);
    compile();
    glEndList();
    c.key = key;
  }
  glCallList(c.list);
}

void TGLControl::drop_cached_list(int slot) {
  const auto it = cached_lists_.find(slot);
  if (it == cached_lists_.end()) return;
  if (it->second.list) glDeleteLists(it->second.list, 1);
  cached_lists_.erase(it);
}

bool TGLControl::asked_again(int slot, const std::string& key) {
  std::string& last = last_asked_[slot];
  if (last == key) return true;
  last = key;
  return false;
}

void TGLControl::rebuild_glyphs() {
  if (!gl_init_ok_) return;
  makeCurrent();
  drop_cached_lists();  // they may hold the old glyphs
  gl_shared::rebuild_glyphs(glyphs_, font());
  doneCurrent();
}

void TGLControl::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A new font takes the glyph set of that font; it does not repaint by itself.
  if (e->type() == QEvent::FontChange && gl_init_ok_) {
    makeCurrent();
    drop_cached_lists();  // they may hold the old font's glyphs
    const gl_shared::glyph_set_t* old = glyphs_;
    glyphs_ = gl_shared::take_glyphs(font());
    if (old) gl_shared::give_glyphs(old);
    doneCurrent();
  }
}

void TGLControl::resizeGL(int w, int h) {
  if (!gl_init_ok_) return;
  const float width = static_cast<float>(w);
  const float height = static_cast<float>(h == 0 ? 1 : h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (OnSetProjection) OnSetProjection(this, width, height);
}

void TGLControl::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  ensure_gl();
}

void TGLControl::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // A closed window keeps nothing in OpenGL; a minimized one keeps its part.
  if (!e->spontaneous()) release_gl();
}

void TGLControl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!gl_init_ok_) return;
  makeCurrent();  // the shared buffer follows the new size
  doneCurrent();
}

void TGLControl::paintGL() {
  if (!gl_init_ok_) return;
  draw_frame(device_size(), Color);
}

void TGLControl::draw_frame(QSize device, const QColor& background) {
  // The context is every control's: the projection and the state are set
  // for this one on each frame, and what its paint changes (the state
  // frame_state_t keeps) is undone after.
  resizeGL(width(), height());
  const frame_state_t before;
  glViewport(0, 0, device.width(), device.height());
  // The shared buffer may be larger than this control: nothing outside its
  // corner is cleared or drawn.
  glScissor(0, 0, device.width(), device.height());
  glEnable(GL_SCISSOR_TEST);
  glClearColor(static_cast<float>(background.redF()), static_cast<float>(background.greenF()),
               static_cast<float>(background.blueF()), 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The frame is shown as an opaque picture: its alpha stays 1, so that
  // translucent markers blend into the scene.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (OnPaint) OnPaint(this);
  before.restore();
  glFlush();
  if (OnPaintGDI) OnPaintGDI(this);
}

void TGLControl::invalidate() { update(); }

bool TGLControl::render_to_image() {
  if (!gl_init_ok_) return false;
  // Drawn and read back in one go: the next control draws in the same buffer.
  if (!gl_shared::context()->makeCurrent(gl_shared::surface())) return false;
  bool ok = ensure_buffer();
  if (ok) {
    paintGL();
    ok = read_frame(devicePixelRatioF());
  }
  doneCurrent();
  return ok;
}

bool TGLControl::read_frame(qreal dpr) {
  // Read back in the buffer's own byte order (no conversion on the way),
  // bottom row first, then turned upright in the screen's pixel format in
  // the same picture (no second copy of the frame is kept): a picture in
  // any other format is converted by Qt on every paint.
  const QSize size = device_size();
  if (gl_shared::buffer_size().boundedTo(size) != size) return false;
  if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
  read_rows(frame_, 0, size.height());
  frame_.setDevicePixelRatio(dpr);
  return true;
}

void TGLControl::read_rows(QImage& into, int top, int rows) const {
  // The frame lies in the buffer's lower left corner, bottom row first:
  // rows top .. top + rows - 1 of the picture are buffer rows counted from
  // its height down.
  const int w = into.width(), h = device_size().height();
  const std::size_t row = static_cast<std::size_t>(w) * 4;  // RGB32 rows have no padding
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, h - top - rows, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, into.bits());
  for (int y = 0; y < rows / 2; ++y) {
    unsigned char* upper = into.scanLine(y);
    unsigned char* lower = into.scanLine(rows - 1 - y);
    std::swap_ranges(upper, upper + row, lower);
    rgba_to_rgb32(upper, upper, w);
    rgba_to_rgb32(lower, lower, w);
  }
  if (rows % 2) rgba_to_rgb32(into.scanLine(rows / 2), into.scanLine(rows / 2), w);
}

bool TGLControl::paint_in_bands(QPainter& p) {
  // The frame goes onto the window a band of rows at a time through one
  // band-sized picture, the bands ab_blit would draw at one device pixel a
  // pixel: the same pixels, without a picture of the whole frame in memory
  // beside the window's own.
  if (!gl_shared::context()->makeCurrent(gl_shared::surface())) return false;
  bool ok = ensure_buffer();
  if (ok) {
    paintGL();
    const QSize size = device_size();
    ok = gl_shared::buffer_size().boundedTo(size) == size;
    if (ok) {
      QImage band(size.width(), std::min(ab_blit_band_rows, size.height()), QImage::Format_RGB32);
      for (int y = 0; y < size.height(); y += band.height()) {
        const int rows = std::min(band.height(), size.height() - y);
        read_rows(band, y, rows);
        p.drawImage(QRectF(0, y, size.width(), rows), band, QRectF(0, 0, size.width(), rows));
      }
    }
  }
  doneCurrent();
  return ok;
}

void TGLControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (ensure_gl()) {
    bool drawn = false;
    if (devicePixelRatioF() == 1) {
      drawn = paint_in_bands(p);
    } else if (render_to_image()) {
      ab_blit(p, QRectF(rect()), frame_);
      // The window's backing store holds what was shown; the next paint
      // reads a new frame anyway.
      frame_ = QImage();
      drawn = true;
    }
    if (drawn) {
      after_frame();
      return;
    }
  }
  p.fillRect(rect(), Color);
}

void TGLControl::after_frame() {
  if (first_frames_ == 0) return;
  --first_frames_;
  give_back_compile_memory();
}

bool TGLControl::render_frame() {
  if (!ensure_gl()) return false;
  makeCurrent();
  if (!ensure_buffer()) {
    doneCurrent();
    return false;
  }
  paintGL();
  glFinish();
  doneCurrent();
  return true;
}

QImage TGLControl::grabFramebuffer() {
  if (!ensure_gl() || !render_to_image()) return QImage();
  return std::exchange(frame_, QImage());
}

TGLFColor TGLControl::GetCurrColor() const {
  TGLFColor c(0u, 255);
  glGetFloatv(GL_CURRENT_COLOR, c.data());
  return c;
}

glfpoint3d_t TGLControl::TextExtent(const std::string& text) const {
  const auto e = text_extent(glyph_metrics(), to_glyph_codes(text));
  return glfpoint3d_t(e[0], e[1], e[2]);
}

void TGLControl::TextOutA(const std::string& text) const {
  if (text.empty() || !glyphs_) return;
  const unsigned base = gl_shared::glyph_lists(glyphs_);
  if (!base) return;
  // The lists are named outright, on the list base this program leaves at
  // 0: setting the base would take a push of the list state, and a push
  // costs the driver a copy of the whole state (see frame_state_t).
  const std::string codes = to_glyph_codes(text);
  std::vector<GLuint> lists(codes.size());
  for (std::size_t k = 0; k < codes.size(); ++k) lists[k] = base + static_cast<unsigned char>(codes[k]);
  glCallLists(static_cast<GLsizei>(lists.size()), GL_UNSIGNED_INT, lists.data());
}

void TGLControl::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, e->button(), p.x(), p.y());
}

void TGLControl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, Qt::NoButton, p.x(), p.y());
}

void TGLControl::wheelEvent(QWheelEvent* e) {
  if (!OnMouseWheel) {
    e->ignore();
    return;
  }
  OnMouseWheel(this, e->angleDelta().y(), e->globalPosition().toPoint());
  e->accept();
}

void TGLControl::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (OnMouseUp) OnMouseUp(this, e->button(), p.x(), p.y());
}
