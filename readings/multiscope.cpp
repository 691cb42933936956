// The oscilloscope's pictures. The grid, the solid traces and the marker
// boxes are written straight into the 32-bit picture with the class library's
// geometry (a one-pixel line leaves out its end pixel, a box its right and
// bottom edges; a wider trace is a square of its width stamped along the
// line, ends included, as a round pen of width 3 covers); texts go through
// TCanvas.
#include "readings/multiscope.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int dot_on = 3, dot_period = 6;  // TCanvas's dotted pen

// Direct access to the pixels of a 32-bit picture, clipped to it.
struct pixels_t {
  uchar* bits = nullptr;
  qsizetype bpl = 0;
  int w = 0;
  int h = 0;

  explicit pixels_t(QImage& image) : bits(image.bits()), bpl(image.bytesPerLine()), w(image.width()), h(image.height()) {}

  QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * bpl); }
  void set(int x, int y, QRgb c) const {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(w) && static_cast<unsigned>(y) < static_cast<unsigned>(h))
      row(y)[x] = c;
  }
  // Right and bottom excluded.
  void fill(int left, int top, int right, int bottom, QRgb c) const {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (right <= left) return;
    // A colour of four equal bytes (the white of every frame's clearing) is
    // a byte fill, which the C library does many pixels at a time; the
    // pixel loop is not vectorised at this optimisation level.
    const auto byte = static_cast<unsigned char>(c & 0xFF);
    if (c == byte * 0x01010101u) {
      const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
      for (int y = top; y < bottom; ++y) std::memset(row(y) + left, byte, bytes);
      return;
    }
    for (int y = top; y < bottom; ++y) std::fill(row(y) + left, row(y) + right, c);
  }
  // Bresenham from a towards b, b left out; a w x w square at every pixel
  // when w > 1 (the wide round pen, its corners filled).
  void line(int x, int y, int bx, int by, QRgb c, int w = 1) const {
    const int lo = (w - 1) / 2;
    const int dx = std::abs(bx - x), sx = x < bx ? 1 : -1;
    const int dy = -std::abs(by - y), sy = y < by ? 1 : -1;
    int err = dx + dy;
    while (x != bx || y != by) {
      if (w == 1)
        set(x, y, c);
      else
        fill(x - lo, y - lo, x - lo + w, y - lo + w, c);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
};

QRgb rgb32(tcolor c) { return to_qcolor(c).rgb() | 0xFF000000u; }

}  // namespace

void scope_label_pictures_t::draw(QPainter& p, QPoint baseline, const QString& text, const QFont& font) {
  const auto* image = dynamic_cast<const QImage*>(p.device());
  const QTransform& t = p.transform();
  // Blended pictures land on whole pixels of a plain picture only.
  if (!image || image->devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()) || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
      p.opacity() != 1) {
    p.drawText(baseline, text);
    return;
  }
  const QRgb colour = p.pen().color().rgba();
  const int dpm_x = image->dotsPerMeterX(), dpm_y = image->dotsPerMeterY();
  auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const kind_t& k) {
    return k.colour == colour && k.dpm_x == dpm_x && k.dpm_y == dpm_y && k.font == font;
  });
  // Four traces, each plain or bold: room for all of them.
  if (kind == kinds_.end()) {
    if (kinds_.size() >= 8) kinds_.erase(kinds_.begin());
    kinds_.push_back(kind_t{font, colour, dpm_x, dpm_y, {}});
    kind = kinds_.end() - 1;
  }
  auto it = kind->pictures.find(text);
  if (it == kind->pictures.end()) {
    if (kind->pictures.size() >= 64) kind->pictures.clear();
    const QFontMetrics fm(font, image);
    // The ink may reach past the advance and the line (bearings, accents).
    const QRect box = fm.boundingRect(text)
                          .united(QRect(0, -fm.ascent(), fm.horizontalAdvance(text), fm.height()))
                          .adjusted(-2, -2, 2, 2);
    picture_t pic;
    pic.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    pic.image.setDotsPerMeterX(dpm_x);
    pic.image.setDotsPerMeterY(dpm_y);
    pic.image.fill(Qt::transparent);
    {
      QPainter sp(&pic.image);
      sp.setRenderHints(p.renderHints());
      sp.setFont(font);
      sp.setPen(p.pen());
      sp.drawText(-box.topLeft(), text);
    }
    pic.offset = box.topLeft();
    it = kind->pictures.emplace(text, std::move(pic)).first;
  }
  p.drawImage(baseline + it->second.offset, it->second.image);
}

namespace {

// multiscope_t::draw's canvas over a TCanvas that paints on `px`'s picture.
class scope_canvas_t {
 public:
  scope_canvas_t(TCanvas& c, const pixels_t& px, scope_label_pictures_t& texts)
      : c_(c), px_(px), texts_(texts) {}

  TBrushStyle brushStyle() const { return c_.brushStyle(); }
  void setBrushStyle(TBrushStyle s) { c_.setBrushStyle(s); }
  void setBrushColor(std::uint32_t colour) { c_.setBrushColor(colour); }
  void setPenWidth(int w) { c_.setPenWidth(w); }
  void setPenColor(std::uint32_t colour) { c_.setPenColor(colour); }

  void polyline(const spoint2d_t* p, int n) {
    if (n <= 0) return;
    if (c_.penStyle() == TPenStyle::psSolid) {
      const QRgb colour = rgb32(c_.penColor());
      const int w = std::max(c_.penWidth(), 1);
      for (int i = 1; i < n; ++i) px_.line(p[i - 1].x(), p[i - 1].y(), p[i].x(), p[i].y(), colour, w);
      if (w > 1) {  // round caps: the end point too
        const int lo = (w - 1) / 2;
        px_.fill(p[n - 1].x() - lo, p[n - 1].y() - lo, p[n - 1].x() - lo + w, p[n - 1].y() - lo + w, colour);
      }
      c_.moveTo(p[n - 1].x(), p[n - 1].y());
      return;
    }
    scratch_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) scratch_[static_cast<std::size_t>(i)] = QPoint(p[i].x(), p[i].y());
    c_.polyline(scratch_.data(), n);
  }
  void fillRect(int left, int top, int right, int bottom) {
    if (c_.brushStyle() == TBrushStyle::bsSolid) px_.fill(left, top, right, bottom, rgb32(c_.brushColor()));
  }

  int fontHeight() const { return QFontMetrics(c_.font()).height(); }
  int textWidth(const std::string& s) const { return c_.textWidth(std::string_view(s)); }
  int textHeight(const std::string& s) const { return c_.textHeight(std::string_view(s)); }
  void setFontBold(bool b) { c_.setFontBold(b); }
  void setFontColor(std::uint32_t colour) { c_.setFontColor(colour); }
  // TCanvas::textOut with the text's layout kept.
  void textOut(int x, int y, const std::string& s) {
    c_.textOut(x, y, QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())),
               [this](QPainter& p, QPoint baseline, const QString& t, const QFont& f) { texts_.draw(p, baseline, t, f); });
  }

 private:
  TCanvas& c_;
  const pixels_t& px_;
  scope_label_pictures_t& texts_;
  std::vector<QPoint> scratch_;
};

void draw_traces(multiscope_t& scope, QImage& image, TCanvas& canvas, const pixels_t& px, std::uint32_t selected,
                 scope_label_pictures_t& texts) {
  scope_canvas_t sc(canvas, px, texts);
  scope.draw(sc, image.height(), selected);
}

}  // namespace

scope_picture_t::scope_picture_t() = default;

const QImage& scope_picture_t::paint(multiscope_t& scope, int width, int height, const QFont& font,
                                     std::uint32_t selected) {
  if (width < 1 || height < 1) return bitmap_;
  if (bitmap_.width() != width || bitmap_.height() != height) bitmap_ = QImage(width, height, QImage::Format_RGB32);
  draw(bitmap_, scope, font, selected);
  return bitmap_;
}

bool scope_picture_t::paint_in_place(QPainter& p, multiscope_t& scope, int width, int height, const QFont& font,
                                     std::uint32_t selected) {
  // Copying the picture cost as much as drawing it and took a second
  // picture's worth of the processor's cache at every frame.
  if (width < 1 || height < 1 || !p.isActive() || p.hasClipping()) return false;
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  auto* pixels = dynamic_cast<QImage*>(engine->paintDevice());
  if (!pixels || pixels->devicePixelRatio() != 1 || !pixels->isDetached() ||
      (pixels->format() != QImage::Format_RGB32 && pixels->format() != QImage::Format_ARGB32_Premultiplied))
    return false;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QRect box(static_cast<int>(t.dx()), static_cast<int>(t.dy()), width, height);
  const QRegion clip = engine->systemClip();
  if (!pixels->rect().contains(box) || clip.isEmpty()) return false;
  // What the paint may not touch: kept aside and put back after.
  const QRegion kept = QRegion(box) - clip;
  qint64 kept_area = 0;
  for (const QRect& r : kept) kept_area += qint64(r.width()) * r.height();
  if (kept_area * 8 > qint64(width) * height) return false;
  uchar* const bits = pixels->bits();
  const qsizetype bpl = pixels->bytesPerLine();
  const auto at = [&](int x, int y) { return bits + y * bpl + x * qsizetype(sizeof(QRgb)); };
  // Kept in one buffer from paint to paint: a new one at each paint took
  // fresh pages from the system.
  put_back_.resize(static_cast<std::size_t>(kept_area));
  QRgb* out = put_back_.data();
  for (const QRect& r : kept)
    for (int y = r.top(); y <= r.bottom(); ++y, out += r.width())
      std::memcpy(out, at(r.x(), y), std::size_t(r.width()) * sizeof(QRgb));

  QImage view(at(box.x(), box.y()), width, height, bpl, pixels->format());
  draw(view, scope, font, selected);

  const QRgb* in = put_back_.data();
  for (const QRect& r : kept)
    for (int y = r.top(); y <= r.bottom(); ++y, in += r.width())
      std::memcpy(at(r.x(), y), in, std::size_t(r.width()) * sizeof(QRgb));
  return true;
}

void scope_picture_t::draw(QImage& target, multiscope_t& scope, const QFont& font, std::uint32_t selected) {
  const int width = target.width(), height = target.height();
  if (size_ != target.size()) {
    size_ = target.size();
    QFont f = canvas_.font();
    if (font.pixelSize() > 0)
      f.setPixelSize(font.pixelSize());
    else if (font.pointSizeF() > 0)
      f.setPointSizeF(font.pointSizeF());
    canvas_.setFont(f);
    scope.set_column_count(width);
    scope.layout_columns();
  }
  const pixels_t px(target);

  // White fill.
  canvas_.setBrushColor(clWhite);
  canvas_.setBrushStyle(TBrushStyle::bsSolid);
  px.fill(0, 0, width, height, 0xFFFFFFFFu);

  // Grid: dotted silver, the gaps in the (solid, white) brush colour; each
  // line starts its own pattern.
  canvas_.setPenWidth(1);
  canvas_.setPenStyle(TPenStyle::psDot);
  canvas_.setPenColor(clSilver);
  const QRgb on = rgb32(clSilver), off = 0xFFFFFFFFu;
  // Every grid row is the same dotted line: made once, copied.
  if (static_cast<int>(grid_row_.size()) != width) {
    grid_row_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) grid_row_[static_cast<std::size_t>(x)] = (x % dot_period) < dot_on ? on : off;
  }
  for (int i = 0; i <= 10; ++i) {
    const int y = static_cast<int>((static_cast<std::int64_t>(scope.size.y()) * i) / 10) + scope.origin.y();
    if (y < 0 || y >= height) continue;
    std::memcpy(px.row(y), grid_row_.data(), static_cast<std::size_t>(width) * sizeof(QRgb));
  }
  for (int x = 39; x < width; x += 40)
    for (int y = 0, phase = 0; y < height; ++y, phase = phase + 1 == dot_period ? 0 : phase + 1)
      px.row(y)[x] = phase < dot_on ? on : off;

  // Traces, markers and labels.
  canvas_.setPenStyle(TPenStyle::psSolid);
  QPainter p(&target);
  canvas_.begin(&p);
  draw_traces(scope, target, canvas_, px, selected, texts_);
  canvas_.end();
}

void scope_paint_axis(QPaintDevice& box, const QFont& font, multiscope_t& scope, bool second_pair) {
  const int w = box.width(), h = box.height();
  if (w < 1 || h < 1) return;
  QPainter p(&box);
  TCanvas c;
  c.begin(&p);
  c.setPenWidth(1);
  c.setPenColor(clWhite);
  c.setBrushColor(clWhite);
  c.setBrushStyle(TBrushStyle::bsSolid);
  c.rectangle(0, 0, w, h);
  c.setBrushStyle(TBrushStyle::bsClear);
  c.setFont(font);
  const auto measure = [&](const std::string& t) -> std::array<std::int32_t, 2> {
    return {c.textWidth(std::string_view(t)), c.textHeight(std::string_view(t))};
  };
  for (const scope_axis_t& a : scope_axes(scope, w, second_pair, measure)) {
    c.setFontColor(a.colour);
    c.setPenColor(a.colour);
    for (const scope_axis_tick_t& t : a.ticks) {
      c.moveTo(t.tick_from.x(), t.tick_from.y());
      c.lineTo(t.tick_to.x(), t.tick_to.y());
      c.textOut(t.label.x(), t.label.y(), std::string_view(t.text));
    }
    c.setPenWidth(3);
    c.moveTo(a.line_x, a.line_y0);
    c.lineTo(a.line_x, a.line_y1);
    c.setPenWidth(1);
  }
  c.end();
}
