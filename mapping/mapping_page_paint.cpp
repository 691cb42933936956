// The paint handlers of the two graphs: the painters draw into their
// pictures at the paint box's size from the named layout streams, and the
// picture is copied onto the part of the box being repainted.
#include <QPainter>

#include <vector>

#include "mapping/mapping_page.h"
#include "widgets/paint_box.h"

namespace {

// The metrics a paint box's stream gives, or the design values scaled to the
// box when the window laid out no such stream (a page without the window).
graph_metrics_t metrics_of(const mapping_page_hooks_t& hooks, TPaintBox* box, const char* name, bool legend,
                           bool small) {
  if (hooks.metrics) return hooks.metrics(box, name);
  if (legend) return mapping_legend_metrics(box->width(), box->height());
  return small ? adv_settings_metrics(box->width(), box->height())
               : mapping_settings_metrics(box->width(), box->height());
}

// One rectangle of the repaint at a time: under a clip of several
// rectangles Qt blends the picture span by span and hands a blend of many
// rows to its painting threads and waits for them; under one rectangle it is
// a plain copy on this thread.
// A region keeps its rectangles in bands of rows, and a graph's scattered
// changes cut each other's rectangles into many bands; the pieces of one
// column of pixels in bands one under the other are copied as one.
std::vector<QRect> unbanded(const QRegion& region) {
  std::vector<QRect> rects;
  rects.reserve(static_cast<std::size_t>(region.rectCount()));
  std::size_t band_start = 0;  // rects from here on may still grow
  int band_top = -1;
  for (const QRect& r : region) {
    if (r.top() != band_top) {
      band_top = r.top();
      band_start = rects.size();
    }
    bool grown = false;
    for (std::size_t k = 0; k < band_start && !grown; ++k) {
      QRect& o = rects[k];
      if (o.left() == r.left() && o.right() == r.right() && o.bottom() + 1 == r.top()) {
        o.setBottom(r.bottom());
        grown = true;
      }
    }
    if (!grown) rects.push_back(r);
  }
  return rects;
}

void blit(TPaintBox* box, const QImage& picture) {
  QPainter p(box);
  const QRegion& repainted = box->repainted();
  if (repainted.rectCount() < 2) {
    p.drawImage(0, 0, picture);
    return;
  }
  // The painter has no clip of its own: each rectangle replaces the last,
  // with no state saved and restored around it.
  for (const QRect& r : unbanded(repainted)) {
    p.setClipRect(r, Qt::ReplaceClip);
    p.drawImage(r.topLeft(), picture, r);
  }
}

}  // namespace

QRegion mapping_page_t::compose_mapping_graph() {
  const bool loaded = hooks.trip_flags && (hooks.trip_flags() & trip_flag::loaded);
  return paint_mapping_graphs(map_2d, mapping_view_from_link(loaded, live_inj_cell),
                              metrics_of(hooks, PaintBoxMapowanie, "Settings", false, false),
                              metrics_of(hooks, PaintBoxMapowanie, "LegendCor-", true, false), graph_texts,
                              PaintBoxMapowanie->font(), PaintBoxMapowanie->size());
}

void mapping_page_t::refresh_mapping_graph() {
  if (!PaintBoxMapowanie->isVisible()) return;  // drawn whole when shown
  const QRegion changed = mapping_shown_.narrow(*PaintBoxMapowanie, map_2d.graph_bitmap, compose_mapping_graph());
  if (!changed.isEmpty()) PaintBoxMapowanie->update(changed);
}

void mapping_page_t::PaintBoxMapowaniePaint() {
  if (!PaintBoxMapowanie->isVisible()) return;
  // Whatever changed since the last picture is drawn now. After a poll's
  // refresh_mapping_graph nothing has: the compose finds its inputs as they
  // were and returns at once, and only the repainted part is copied.
  compose_mapping_graph();
  blit(PaintBoxMapowanie, map_2d.graph_bitmap);
  mapping_shown_.painted(*PaintBoxMapowanie, PaintBoxMapowanie->painting_to_window(), map_2d.graph_bitmap,
                         PaintBoxMapowanie->repainted());
}

QRegion mapping_page_t::compose_adv_graph() {
  const bool loaded = hooks.trip_flags && (hooks.trip_flags() & trip_flag::loaded);
  return paint_adv_map_graph(map_23d, map_2d, mapping_view_from_link(loaded, live_inj_cell),
                             metrics_of(hooks, PaintBoxMap2Din3D, "Settings", false, true), graph_texts,
                             PaintBoxMap2Din3D->font(), PaintBoxMap2Din3D->size());
}

void mapping_page_t::refresh_adv_graph() {
  if (!PaintBoxMap2Din3D->isVisible()) return;  // drawn whole when shown
  const QRegion changed = adv_shown_.narrow(*PaintBoxMap2Din3D, map_23d.graph_bitmap, compose_adv_graph());
  if (!changed.isEmpty()) PaintBoxMap2Din3D->update(changed);
}

void mapping_page_t::PaintBoxMap2Din3DPaint() {
  if (!PaintBoxMap2Din3D->isVisible()) return;
  // After a poll's refresh nothing has changed and the picture stands; what
  // changed since without a refresh and lies outside this paint is asked for.
  const QRegion missed = compose_adv_graph() - PaintBoxMap2Din3D->repainted();
  blit(PaintBoxMap2Din3D, map_23d.graph_bitmap);
  adv_shown_.painted(*PaintBoxMap2Din3D, PaintBoxMap2Din3D->painting_to_window(), map_23d.graph_bitmap,
                     PaintBoxMap2Din3D->repainted());
  if (!missed.isEmpty()) PaintBoxMap2Din3D->update(missed);
}
