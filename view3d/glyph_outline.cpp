#include "view3d/glyph_outline.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <algorithm>

glyph_outline_t glyph_outline(const QFont& base, unsigned c, double deviation) {
  glyph_outline_t g;
  if (c >= glyph_count) return g;
  // Metrics are taken at a large pixel size, where hinting moves them by
  // little; then the em is 1.0.
  const double em = std::max(64.0, 1.0 / std::max(deviation, 1e-4));
  QFont font(base);
  font.setPixelSize(static_cast<int>(em));
  font.setStyleStrategy(QFont::PreferOutline);
  const QString text(QChar(static_cast<char16_t>(c)));
  const QFontMetricsF fm(font);
  g.metrics.cell_inc_x = static_cast<float>(fm.horizontalAdvance(text) / em);
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    g.metrics.cell_inc_x = 0;  // control codes draw and advance nothing
    return g;
  }
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF box = path.boundingRect();
  if (!box.isEmpty()) {
    g.metrics.black_box_x = static_cast<float>(box.width() / em);
    g.metrics.black_box_y = static_cast<float>(box.height() / em);
    g.metrics.origin_x = static_cast<float>(box.left() / em);
    g.metrics.origin_y = static_cast<float>(-box.top() / em);
  }
  // Qt flattens curves to within about half a unit of the coordinates it
  // flattens in: the outline is flattened at the scale where half a unit is
  // the deviation, and only then scaled to the em.
  const double flat = 0.5 / std::max(deviation, 1e-4);
  for (const QPolygonF& poly : path.toSubpathPolygons(QTransform::fromScale(flat / em, flat / em))) {
    std::vector<std::array<double, 2>> contour;
    for (const QPointF& q : poly) {
      const std::array<double, 2> p{q.x() / flat, -q.y() / flat};
      if (contour.empty() || contour.back() != p) contour.push_back(p);
    }
    if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
    if (contour.size() >= 3) g.contours.push_back(std::move(contour));
  }
  return g;
}

std::array<float, 3> text_extent(const std::array<glyph_metrics_t, 256>& metrics, const std::string& latin1) {
  std::array<float, 3> e{0, 0, 0.01f};
  for (const char ch : latin1) {
    const glyph_metrics_t& m = metrics[static_cast<unsigned char>(ch)];
    e[0] += m.cell_inc_x;
    e[1] = std::max(e[1], m.black_box_y);
  }
  return e;
}

std::string to_glyph_codes(const std::string& utf8) {
  const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (const QChar ch : s) {
    const char16_t u = ch.unicode();
    out.push_back(u < glyph_count ? static_cast<char>(u) : '?');
  }
  return out;
}
