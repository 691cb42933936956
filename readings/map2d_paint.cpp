// Drawing of the curve window: grid, axes, the current cell, the curve with
// its cell points, the mouse readout, ticks and unit labels, into an
// off-screen picture that is then copied onto the paint box in one go.
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "readings/map2d_form.h"
#include "platform/float_format.h"
#include "geometry/axis_walk.h"
#include "widgets/ab_common.h"
#include "widgets/text_fit.h"

namespace {

int whole(long double v) {
  if (!std::isfinite(static_cast<double>(v))) return 0;
  return static_cast<int>(std::clamp<long double>(std::trunc(v), -1e6L, 1e6L));
}

QPoint at(const spoint2d_t& p) { return {p.x(), p.y()}; }

constexpr int least_text_px = 9;

QPen pen(QRgb c, int width, Qt::PenStyle style = Qt::SolidLine) {
  QPen p{QColor(c)};
  p.setWidth(std::max(width, 1));
  p.setStyle(style);
  return p;
}

}  // namespace

bool TMap2DForm::render() {
  transform_ok_ = false;
  const int w = PaintBoxPlot->width();
  const int h = PaintBoxPlot->height();
  if (!laid_out_ || w <= 0 || h <= 0) return false;
  const auto& named = layout_.at(PaintBoxPlot).named("Settings");
  if (named.h().out().size() < 9 || named.v().out().size() < 9) return false;
  const auto ch = [&](int k) { return named.h().out()[static_cast<std::size_t>(k)]; };
  const auto cv = [&](int k) { return named.v().out()[static_cast<std::size_t>(k)]; };

  // 32-bit: the raster engine draws it natively, five times faster than 24-bit.
  if (bitmap_.width() != w || bitmap_.height() != h) bitmap_ = QImage(w, h, QImage::Format_RGB32);
  bitmap_.fill(Qt::white);

  curve_ = map2d_read(get_mode());
  const unsigned n = curve_.cells();
  if (n == 0) return true;
  const long double a0 = curve_.axis[0], an = curve_.axis[n];
  const long double ymin = range_.ymin, ymax = range_.ymax;
  const map2d_mode_t* mode = map2d_mode(get_mode());

  // Frame. Falling or equal axis points (a parameter file may hold them) or a
  // range not yet computed leave nothing to map: the picture stays blank.
  plot_.set_screen_origin({ch(0), cv(0)});
  plot_.set_screen_size({ch(1), cv(1)});
  plot_.set_world_min({a0, ymin});
  plot_.set_world_max({an, ymax});
  if (!(an > a0) || !(ymax > ymin) || !(ch(1) > 0) || !(cv(1) > 0)) return true;
  plot_.compute_transform();
  transform_ok_ = true;
  const auto pts = world_points(curve_);
  plot_.resize(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) plot_.world_points[i] = pts[i];
  plot_.compute_screen_points();
  const auto screen = [&](long double x, long double y) { return at(plot_.to_screen(rpoint2d_t(x, y))); };

  QPainter p(&bitmap_);

  // Grid.
  p.setPen(pen(colours_.grid, 1, Qt::DotLine));
  for (long double x : x_grid(a0, an, x_step_)) p.drawLine(screen(x, ymin), screen(x, ymax));
  const auto yt = y_ticks(ymin, ymax, range_.ystep);
  for (const tick_t& t : yt) p.drawLine(screen(a0, t.value), screen(an, t.value));

  // Axes and the current cell's stretch of the zero line.
  const int axis_w = whole(ch(3));
  const auto seg = plot_.axis_segments({a0, ymax}, {a0, 0}, {an, ymin});
  p.setPen(pen(colours_.axes, axis_w));
  p.drawLine(seg[0], seg[1], seg[2], seg[3]);
  p.drawLine(seg[4], seg[5], seg[6], seg[7]);
  const std::uint32_t cell = map2d_clamp_cell(cell_, n);
  p.setPen(pen(colours_.cell, axis_w));
  const long double zero = clip_to(0, ymin, ymax);
  p.drawLine(screen(clip_to(curve_.axis[cell - 1], a0, an), zero), screen(clip_to(curve_.axis[cell], a0, an), zero));

  // Curve and cell points, held to the plot's area and a point's reach past
  // it: points between falling axis points lie anywhere.
  const int reach = whole(ch(7)) + whole(ch(7) / 2) + 1;
  const QRect plot_area =
      QRect(whole(ch(0)), whole(cv(0)), whole(ch(1)) + 1, whole(cv(1)) + 1).adjusted(-reach, -reach, reach, reach);
  p.save();
  p.setClipRect(plot_area);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(pen(colours_.curve, whole(ch(6))));
  std::vector<QPoint> line(plot_.point_count());
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = at(plot_.screen_point(i));
  p.drawPolyline(line.data(), static_cast<int>(line.size()));
  const int r7 = whole(ch(7));
  p.setPen(pen(colours_.point_line, whole(ch(7) / 2)));
  p.setBrush(QColor(colours_.point_fill));
  for (unsigned i = 1; i <= n; ++i) p.drawEllipse(line[i], r7, r7);
  p.restore();

  // Texts.
  const int fh = whole(ch(2));
  if (fh != font_height_ || !(text_base_ == PaintBoxPlot->font())) {
    font_height_ = fh;
    text_base_ = PaintBoxPlot->font();
    text_font_ = ab_font_with_height(PaintBoxPlot->font(), fh, PaintBoxPlot->font());
    // Never under 9 pixels, whatever line height the language's typeface has.
    if (text_fit::pixel_size(text_font_) < least_text_px) text_font_.setPixelSize(least_text_px);
  }
  p.setFont(text_font_);
  const QFontMetrics fm(text_font_);
  const int th = fm.height();
  const auto draw_text = [&](int x, int y, const QString& s) { p.drawText(x, y + fm.ascent(), s); };
  const int gap = whole(2 * ch(5));
  const QPoint top_right = screen(an, ymax);

  // Mouse readout.
  if (mouse_seen_) {
    const rpoint2d_t m = plot_.to_world(mouse_point_.x(), mouse_point_.y());
    if (m.x() > a0 && m.y() > ymin) {
      const std::uint32_t c = map2d_clamp_cell(find_cell(m.x()), n);
      const int r8 = whole(ch(8));
      p.setPen(pen(colours_.mouse_line, whole(ch(8) / 2)));
      p.setBrush(QColor(colours_.mouse_fill));
      p.save();
      p.setClipRect(plot_area);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.drawEllipse(line[c], r8, r8);
      p.restore();
      const QString s = QString::fromStdString(map2d_readout(get_mode(), c, m.x(), m.y(), x_unit_.toStdString()));
      p.setPen(QColor(colours_.text));
      draw_text(top_right.x() - fm.horizontalAdvance(s) - gap, top_right.y() - th, s);
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);

  // x ticks and labels; those inside the current cell in the cell's colour.
  const int tick_w = whole(ch(4));
  const long double unit5 = ch(5);
  const long double lo = curve_.axis[cell - 1] - 0.01L, hi = curve_.axis[cell] + 0.01L;
  const int right = whole(ch(0) + ch(1));
  int last_left = right, last_width = 0, last_y = whole(cv(0));
  for (const tick_t& t : x_ticks(a0, an, x_step_, ymin, ymax)) {
    const QString s = QString::fromStdString(format_float(mode->x_format, t.value));
    const int tw = fm.horizontalAdvance(s);
    const int len = whole((t.labelled + 3) * unit5 * 0.25L);
    const QPoint o = screen(t.value, 0);
    const bool in_cell = lo < t.value && t.value < hi;
    p.setPen(pen(in_cell ? colours_.cell : colours_.axes, tick_w));
    const int ly = t.above ? o.y() + whole(-2 * unit5 - th) : o.y() + whole(2 * unit5);
    p.drawLine(o, o + QPoint(0, t.above ? -len : len));
    last_width = tw;
    last_y = ly;
    if (!t.labelled) continue;
    last_left = o.x() - tw / 2;
    p.setPen(QColor(in_cell ? colours_.cell_text : colours_.text));
    draw_text(last_left, ly, s);
  }
  const QString xu = " [" + x_unit_ + "]";
  p.setPen(QColor(colours_.text));
  draw_text(std::max(right, last_left + last_width), last_y, xu);

  // y ticks and labels.
  int last_label_y = whole(cv(0));
  for (const tick_t& t : yt) {
    const QString s = QString::fromStdString(format_float(mode->y_format, t.value));
    const int tw = fm.horizontalAdvance(s);
    const int len = whole((t.labelled + 3) * unit5 * 0.25L);
    const QPoint o = screen(a0, t.value);
    p.setPen(pen(colours_.axes, tick_w));
    p.drawLine(o, o - QPoint(len, 0));
    last_label_y = o.y() - th / 2;
    if (!t.labelled) continue;
    p.setPen(QColor(colours_.text));
    draw_text(o.x() + whole(-tw - 2 * unit5), last_label_y, s);
  }
  const QString yu = " [" + y_unit_ + "]";
  const QPoint top = screen(a0, ymax);
  p.setPen(QColor(colours_.text));
  // Kept inside the picture: at small sizes the top margin is less than a line.
  draw_text(top.x() - fm.horizontalAdvance(yu) - gap, std::max(0, std::min(last_label_y - th, top.y() - th)), yu);
  return true;
}

void TMap2DForm::PaintBoxPlotPaint() {
  if (!PaintBoxPlot->isVisible() || !render()) return;
  QPainter p(PaintBoxPlot);
  p.drawImage(0, 0, bitmap_);
  // Every paint draws the whole plot anew, and the window keeps what was
  // shown: a curve window left open holds no second copy of its picture.
  bitmap_ = QImage();
}
