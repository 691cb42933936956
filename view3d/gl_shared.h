// The one off-screen OpenGL context that every 3D control draws with, and
// the glyph lists of a font, built once for all the controls that use it.
// Software OpenGL spends tens of megabytes on each context (its scene
// buffers, its compiled shaders, its rasterizer threads): one serves all
// windows, each control drawing into a buffer of its own. The context is
// made when the first control needs it and goes when the last one lets go,
// so with every 3D window closed none is kept.
#pragma once

#include <QString>

#include <array>
#include <vector>

#include "view3d/glyph_outline.h"

class QFont;
class QOffscreenSurface;
class QOpenGLContext;

namespace gl_shared {

// The display lists of a font's glyphs (list base + code draws the glyph and
// moves the origin by its advance) with the metrics and triangles the plots
// place their labels by.
struct glyph_set_t {
  QString font_key;
  unsigned list_base = 0;
  std::array<glyph_metrics_t, 256> metrics{};
  std::array<std::vector<float>, 256> tris;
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

// The glyph set of `font`, built on first use; the context current.
const glyph_set_t* take_glyphs(const QFont& font);
// Gives a set back; the last user's give frees its lists. The context current.
void give_glyphs(const glyph_set_t* set);
// Builds the set's lists again from `font` in place (for measurements).
void rebuild_glyphs(const glyph_set_t* set, const QFont& font);
// How many glyph sets exist now.
int glyph_sets();

}  // namespace gl_shared
