/*
 * Clears the graph bitmap to plain white, creating a new one only when the requested size differs.
 */
#include <QPainter>

#include "mapping/mapping_paint.h"

void paint_adv_map_graph(map_23d_t& a, const map_2d_t&, const mapping_view_t&, const graph_metrics_t&,
                         const mapping_texts_t&, const QFont&, QSize size) {
  if (a.graph_bitmap.size() != size) a.graph_bitmap = QImage(size, QImage::Format_RGB32);
  a.graph_bitmap.fill(Qt::white);
}
