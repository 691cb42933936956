#include <QPainter>

#include "mapping/mapping_paint.h"

void paint_mapping_graphs(map_2d_t& d, const mapping_view_t&, const graph_metrics_t&, const graph_metrics_t&,
                          const mapping_texts_t&, const QFont&, QSize size) {
  if (d.graph_bitmap.size() != size) d.graph_bitmap = QImage(size, QImage::Format_RGB32);
  d.graph_bitmap.fill(Qt::white);
}
