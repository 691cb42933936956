/*
 * Keeps one OpenGL context alive for as long as somebody holds it, with the glyph sets, sphere
 * lists and frame buffer that live in it. All of this sits in one record, which every function
 * reaches through shared(). A caller first gets a hold, then makes the context current, and only
 * then binds the buffer or asks for display lists. Glyph sets count their own users and the buffer
 * follows the sizes its users registered, so both can go earlier than the context; the last
 * let_go() frees what remains.
 */
#include "view3d/gl_shared.h"

#include <QElapsedTimer>
#include <QFont>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glu.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "view3d/glyph_solid.h"

namespace gl_shared {
namespace {

// Members are destroyed in reverse order, so the buffer goes before the surface and the context it
// was made with.
struct shared_t {
  std::unique_ptr<QOpenGLContext> context;
  std::unique_ptr<QOffscreenSurface> surface;
  int holders = 0;
  std::list<glyph_set_t> glyphs;  // stable addresses: the controls keep pointers
  std::unique_ptr<QOpenGLFramebufferObject> buffer;
  std::map<const void*, QSize> buffer_sizes;  // what each drawing control asked for
  sphere_lists_t spheres;
};

shared_t& shared() {
  static shared_t s;
  return s;
}

// Makes the metrics of every code below glyph_count now but only empties the triangles, which
// made_triangles() fills again on demand. The key, the user count and the list base stay as they
// are, so a set in use can be built again in place.
void build(glyph_set_t& set, const QFont& font) {
  QElapsedTimer timer;
  timer.start();
  set.font = font;
  set.metrics = {};
  for (unsigned c = 0; c < glyph_count; ++c) set.metrics[c] = glyph_outline(font, c, 0.01).metrics;
  set.tris = {};
  set.front = {};
  set.made.reset();
  set.build_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Works out a glyph's triangles once and then answers from the set. A code from glyph_count up is
// marked as made too and keeps an empty vector.
const std::vector<float>& made_triangles(glyph_set_t& set, unsigned char c) {
  if (!set.made[c]) {
    set.made[c] = true;
    if (c < glyph_count) {
      constexpr double depth = 0.01;
      glyph_solid_t solid = glyph_solid(glyph_outline(set.font, c, 0.01), depth);
      set.tris[c] = std::move(solid.corners);
      set.front[c] = solid.front;
    }
  }
  return set.tris[c];
}

void compile_lists(glyph_set_t& set) {
  for (unsigned c = 0; c < glyph_count; ++c) {
    const std::vector<float>& tris = made_triangles(set, static_cast<unsigned char>(c));
    // Counted in corners, while tris holds three floats a corner: with 6 front corners, floats 0
    // to 17 are the front face and the back face and walls start at float 18.
    const std::size_t faces = set.front[c];
    glNewList(set.list_base + c, GL_COMPILE);
    if (faces) {
      // One batch: the normals of the faces stay with the list as they were.
      glBegin(GL_TRIANGLES);
      glNormal3f(0, 0, 1);
      for (std::size_t k = 0; k < faces; ++k) glVertex3fv(&tris[3 * k]);
      glNormal3f(0, 0, -1);
      for (std::size_t k = faces; k < tris.size() / 3; ++k) glVertex3fv(&tris[3 * k]);
      glEnd();
    }
    // Stands outside the test above, so a glyph without a front face, such as a blank, still moves
    // the origin on for the next one.
    glTranslatef(set.metrics[c].cell_inc_x, set.metrics[c].cell_inc_y, 0);
    glEndList();
  }
  glNewList(set.list_base + 255, GL_COMPILE);
  glEndList();
}

// The smallest size that holds every size asked for.
QSize largest_asked() {
  QSize all(0, 0);
  for (const auto& [who, size] : shared().buffer_sizes) all = all.expandedTo(size);
  return all;
}

// Turns a caller's const pointer into the set that may be changed, by address; null or a set
// already erased finds nothing.
glyph_set_t* find(const glyph_set_t* given) {
  for (glyph_set_t& set : shared().glyphs)
    if (&set == given) return &set;
  return nullptr;
}

}  // namespace

bool hold() {
  shared_t& s = shared();
  if (!s.context) {
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    // Both objects stay local until both work, so a failed attempt stores nothing, adds no holder
    // and can be tried again.
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(f);
    if (!context->create()) return false;
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(context->format());
    surface->create();
    if (!surface->isValid()) return false;
    s.context = std::move(context);
    s.surface = std::move(surface);
  }
  ++s.holders;
  return true;
}

void let_go() {
  shared_t& s = shared();
  // A call without any hold does nothing, and only the last holder gets past this line.
  if (s.holders == 0 || --s.holders > 0) return;
  // Whatever a control left is freed with the context current.
  if ((!s.glyphs.empty() || s.buffer || s.spheres.point) && s.context->makeCurrent(s.surface.get())) {
    for (const glyph_set_t& set : s.glyphs)
      if (set.list_base) glDeleteLists(set.list_base, 256);
    if (s.spheres.point) glDeleteLists(s.spheres.point, 2);
    s.buffer.reset();
    s.context->doneCurrent();
  }
  s.glyphs.clear();
  s.spheres = {};
  s.buffer_sizes.clear();
  s.buffer.reset();
  s.context.reset();
  s.surface.reset();
  give_back_free_memory();
}

QOpenGLContext* context() { return shared().context.get(); }
QOffscreenSurface* surface() { return shared().surface.get(); }
int holders() { return shared().holders; }
int glyph_sets() { return static_cast<int>(shared().glyphs.size()); }

bool bind_buffer(const void* who, QSize size) {
  shared_t& s = shared();
  // Registered before the largest size is worked out, so this request counts in it.
  s.buffer_sizes[who] = size;
  const QSize want = largest_asked();
  if (!s.buffer || s.buffer->size() != want) {
    // The old buffer goes before its successor is made, so the two never take up memory together.
    s.buffer.reset();
    s.buffer = std::make_unique<QOpenGLFramebufferObject>(want, QOpenGLFramebufferObject::Depth);
    if (!s.buffer->isValid()) {
      s.buffer.reset();
      return false;
    }
  }
  return s.buffer->bind();
}

void forget_buffer(const void* who) {
  shared_t& s = shared();
  if (s.buffer_sizes.erase(who) == 0) return;
  // A closed window's share goes now, not at the next frame drawn.
  if (s.buffer && s.buffer->size() != largest_asked()) s.buffer.reset();
}

QSize buffer_size() {
  const shared_t& s = shared();
  return s.buffer ? s.buffer->size() : QSize();
}

const glyph_set_t* take_glyphs(const QFont& font) {
  shared_t& s = shared();
  const QString key = font.key();
  for (glyph_set_t& set : s.glyphs)
    if (set.font_key == key) {
      ++set.users;
      return &set;
    }
  glyph_set_t& set = s.glyphs.emplace_back();
  set.font_key = key;
  set.users = 1;
  build(set, font);
  return &set;
}

void give_glyphs(const glyph_set_t* given) {
  shared_t& s = shared();
  for (auto it = s.glyphs.begin(); it != s.glyphs.end(); ++it)
    if (&*it == given) {
      if (--it->users > 0) return;
      if (it->list_base) glDeleteLists(it->list_base, 256);
      s.glyphs.erase(it);
      return;
    }
}

const std::vector<float>& glyph_triangles(const glyph_set_t* given, unsigned char c) {
  // Static, so the reference returned for an unknown set stays valid after the call.
  static const std::vector<float> none;
  glyph_set_t* set = find(given);
  return set ? made_triangles(*set, c) : none;
}

unsigned glyph_lists(const glyph_set_t* given) {
  glyph_set_t* set = find(given);
  if (!set) return 0;
  if (!set->list_base) {
    // glGenLists gives 0 when it fails; the base then stays 0 and the next call tries again.
    set->list_base = glGenLists(256);
    if (set->list_base) compile_lists(*set);
  }
  return set->list_base;
}

void rebuild_glyphs(const glyph_set_t* given, const QFont& font) {
  glyph_set_t* set = find(given);
  if (!set) return;
  build(*set, font);
  // Compiling into the same list numbers replaces their contents, so a base handed out earlier
  // still draws.
  if (set->list_base) compile_lists(*set);
}

sphere_lists_t sphere_lists() {
  shared_t& s = shared();
  if (!s.spheres.point) {
    const unsigned base = glGenLists(2);
    GLUquadric* fill = base ? gluNewQuadric() : nullptr;
    // One test covers both failures, no lists or no quadric; nothing is stored, so a later call
    // starts afresh.
    if (!fill) {
      if (base) glDeleteLists(base, 2);
      return {};
    }
    gluQuadricDrawStyle(fill, GLU_FILL);
    glNewList(base, GL_COMPILE);
    gluSphere(fill, 0.01732, 15, 15);
    glEndList();
    glNewList(base + 1, GL_COMPILE);
    gluSphere(fill, 0.05, 30, 30);
    glEndList();
    gluDeleteQuadric(fill);
    s.spheres = {base, base + 1};
  }
  return s.spheres;
}

// The driver's buffers and scenes are freed into the heap, which the frames'
// settings (see keep_frame_memory in gl_control.cpp) keep from shrinking by
// itself: given back when the context is gone and after a control's first
// frames.
void give_back_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace gl_shared
