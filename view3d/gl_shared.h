// The one off-screen OpenGL context that every 3D control draws with, and
// the display lists they all draw with: the glyph lists of a font, built
// once for all the controls that use it, and the point markers' spheres.
// Software OpenGL spends tens of megabytes on each context (its scene
// buffers, its compiled shaders, its rasterizer threads): one serves all
// windows. The controls draw on this thread one after another, each reading
// its frame back before the next draws, so they share one off-screen buffer
// (colour and depth) too, the size of the largest control drawing: the
// driver keeps one frame's buffers instead of one for each control. The
// context is made when the first control needs it and goes when the last
// one lets go, so with every 3D window closed none is kept.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <array>
#include <bitset>
#include <cstddef>
#include <vector>

#include "view3d/glyph_outline.h"

class QOffscreenSurface;
class QOpenGLContext;

namespace gl_shared {

// A font's glyphs: the metrics and triangles the plots place their labels
// by, and the display lists that draw them (list base + code draws the glyph
// and moves the origin by its advance). The metrics of every code are made
// with the set; a glyph's triangles when it is first asked for (labels use
// a few dozen of the codes). The plots draw from the triangles, so the
// lists, which hold every glyph's vertices a second time inside the driver,
// are compiled only when a text is first drawn through them.
struct glyph_set_t {
  QString font_key;
  QFont font;  // what the triangles are made from
  unsigned list_base = 0;  // 0 until the lists are first needed
  std::array<glyph_metrics_t, 256> metrics{};
  std::array<std::vector<float>, 256> tris;
  std::array<std::size_t, 256> front{};  // corners of each glyph's front face in tris
  std::bitset<256> made;                 // whose triangles are made
  double build_ms = 0;
  int users = 0;
};

// A hold on the context, made by the first hold; false (and no hold) when
// this machine gives none.
bool hold();
// Lets a hold go; the last one frees every glyph set and the context.
void let_go();
// The context and the surface it is made current on; null while nobody holds it.
QOpenGLContext* context();
QOffscreenSurface* surface();
// How many controls hold the context now.
int holders();

// Binds the shared buffer, at least `size` (device pixels) big: `who`
// draws at that size from now on, and the buffer grows to the largest size
// asked for by a control not yet forgotten. False when no buffer can be
// had. The context current.
bool bind_buffer(const void* who, QSize size);
// `who` draws no more: the buffer shrinks to the largest size still asked
// for (made again at the next bind), or goes with the last. The context current.
void forget_buffer(const void* who);
// The shared buffer's size now; empty while there is none.
QSize buffer_size();

// The glyph set of `font`, built on first use; the context current.
const glyph_set_t* take_glyphs(const QFont& font);
// Gives a set back; the last user's give frees its lists. The context current.
void give_glyphs(const glyph_set_t* set);
// The triangles of glyph `c` in the set (see glyph_set_t), made on first ask.
const std::vector<float>& glyph_triangles(const glyph_set_t* set, unsigned char c);
// The set's list base, its lists compiled on first need; 0 when no lists
// can be had. The context current.
unsigned glyph_lists(const glyph_set_t* set);
// Builds the set again from `font` in place, its lists too where they were
// made (for measurements). The context current.
void rebuild_glyphs(const glyph_set_t* set, const QFont& font);
// How many glyph sets exist now.
int glyph_sets();

// The filled spheres the plots mark points with (a learned gas point, the
// live point), as display lists made once for every control on first need
// and freed with the context; 0 when no lists can be had. The context current.
struct sphere_lists_t {
  unsigned point = 0, live = 0;
};
sphere_lists_t sphere_lists();

// Gives the heap's free memory back to the system.
void give_back_free_memory();

}  // namespace gl_shared
