// The oscilloscope's pictures. The grid, the solid traces and the marker
// boxes are written straight into the 32-bit picture with the class library's
// geometry (a one-pixel line leaves out its end pixel, a box its right and
// bottom edges; a wider trace is a square of its width stamped along the
// line, ends included, as a round pen of width 3 covers); the traces are
// kept apart and moved along with their samples (readings/scope_traces.h)
// and laid over the grid; texts go through TCanvas.
#include "readings/multiscope.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "readings/scope_pixels.h"

namespace {

constexpr int dot_on = 3, dot_period = 6;  // TCanvas's dotted pen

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
    last_ink_ = nullptr;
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
    // A picture keeps the paint engine it was drawn with (a few KB) for as
    // long as it lives; the kept copy has none, and is only ever blended.
    pic.image = pic.image.copy();
    pic.offset = box.topLeft();
    // The pixels the glyphs touch, in strips of columns parted by columns
    // they leave bare: a moved label changes those alone.
    const int iw = pic.image.width();
    std::vector<int> tops(static_cast<std::size_t>(iw), INT_MAX), bottoms(static_cast<std::size_t>(iw), INT_MIN);
    for (int y = 0; y < pic.image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(pic.image.constScanLine(y));
      for (int x = 0; x < iw; ++x)
        if (qAlpha(row[x]) != 0) {
          tops[static_cast<std::size_t>(x)] = std::min(tops[static_cast<std::size_t>(x)], y);
          bottoms[static_cast<std::size_t>(x)] = y;
        }
    }
    QRect strip;
    for (int x = 0; x < iw; ++x) {
      const int top = tops[static_cast<std::size_t>(x)], bottom = bottoms[static_cast<std::size_t>(x)];
      if (top <= bottom) {
        strip |= QRect(x, top, 1, bottom - top + 1);
      } else if (!strip.isNull()) {
        pic.ink.push_back(strip);
        strip = QRect();
      }
    }
    if (!strip.isNull()) pic.ink.push_back(strip);
    // Each strip told apart by its pixels: a glyph drawn again where it
    // was changes nothing, whatever its label's other glyphs do.
    for (const QRect& r : pic.ink) {
      std::size_t h = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        h = qHashBits(pic.image.constScanLine(y) + r.left() * qsizetype(sizeof(QRgb)),
                      static_cast<std::size_t>(r.width()) * sizeof(QRgb), h + static_cast<std::size_t>(y - r.top()));
      pic.ink_keys.push_back(h);
    }
    it = kind->pictures.emplace(text, std::move(pic)).first;
  }
  const QPoint at = baseline + it->second.offset;
  last_at_ = at + QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  last_ink_ = &it->second.ink;
  last_keys_ = &it->second.ink_keys;
  p.drawImage(at, it->second.image);
}

namespace {

// The pixels a polyline of pen width w can touch: its points' bounds, w wider
// on every side.
QRect reach_of(const spoint2d_t* p, int n, int w) {
  int l = p[0].x(), t = p[0].y(), r = l, b = t;
  for (int i = 1; i < n; ++i) {
    l = std::min(l, p[i].x());
    r = std::max(r, p[i].x());
    t = std::min(t, p[i].y());
    b = std::max(b, p[i].y());
  }
  return QRect(QPoint(l - w, t - w), QPoint(r + w, b + w));
}

// Which cells of a picture a set of clip rectangles (not overlapping) covers:
// wholly, in part or not at all.
class clip_cells_t {
 public:
  enum reach_t { none, all, some };
  static constexpr int cell = scope_ink_t::cell;

  void reset(int width, int height, const std::vector<QRect>& clips) {
    w_ = width;
    h_ = height;
    cols_ = (width + cell - 1) / cell;
    rows_ = (height + cell - 1) / cell;
    covered_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0);
    for (const QRect& r0 : clips) {
      const QRect r = r0.intersected(QRect(0, 0, width, height));
      if (r.isEmpty()) continue;
      for (int row = r.top() / cell; row <= r.bottom() / cell; ++row) {
        const int t = std::max(r.top(), row * cell), b = std::min(r.bottom() + 1, (row + 1) * cell);
        for (int col = r.left() / cell; col <= r.right() / cell; ++col) {
          const int l = std::max(r.left(), col * cell), rr = std::min(r.right() + 1, (col + 1) * cell);
          covered_[static_cast<std::size_t>(row * cols_ + col)] += (rr - l) * (b - t);
        }
      }
    }
    whole_rows_.assign(static_cast<std::size_t>(rows_), 1);
    for (int row = 0; row < rows_; ++row)
      for (int col = 0; col < cols_; ++col) {
        int& c = covered_[static_cast<std::size_t>(row * cols_ + col)];
        const int area = (std::min(w_, (col + 1) * cell) - col * cell) * (std::min(h_, (row + 1) * cell) - row * cell);
        c = c == 0 ? none : c == area ? all : some;
        if (c != all) whole_rows_[static_cast<std::size_t>(row)] = 0;
      }
  }
  // How the clips cover pixels left .. right - 1, top .. bottom - 1 (those
  // inside the picture).
  reach_t reached(int left, int top, int right, int bottom) const {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w_);
    bottom = std::min(bottom, h_);
    if (right <= left || bottom <= top) return none;
    // Most paints repaint whole rows of cells.
    const int r0 = top / cell, r1 = (bottom - 1) / cell;
    if (whole_rows_[static_cast<std::size_t>(r0)] && whole_rows_[static_cast<std::size_t>(r1)] && r1 - r0 <= 1) return all;
    bool any = false, every = true;
    for (int row = top / cell; row <= (bottom - 1) / cell; ++row)
      for (int col = left / cell; col <= (right - 1) / cell; ++col) {
        const int c = covered_[static_cast<std::size_t>(row * cols_ + col)];
        any |= c != none;
        every &= c == all;
      }
    return every ? all : any ? some : none;
  }
  // How the clips cover cell k (row by row).
  reach_t at(std::size_t k) const { return static_cast<reach_t>(covered_[k]); }

 private:
  std::vector<int> covered_;
  std::vector<std::uint8_t> whole_rows_;  // rows of cells wholly covered
  int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
};

// Where a label drawn at baseline (0, 0) may touch: the ink's box and the
// line's, as the kept label pictures hold them, and a pixel more.
QRect label_reach(const QFont& font, const QString& text) {
  // Measured as on the pictures the labels are drawn on (the resolution of
  // a picture made from bare pixels).
  static const QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(font, &probe);
  return fm.boundingRect(text)
      .united(QRect(0, -fm.ascent(), fm.horizontalAdvance(text), fm.height()))
      .adjusted(-3, -3, 3, 3);
}

// multiscope_t::draw's canvas over a TCanvas that paints on a picture, inside
// the clip rectangles only, and marks the cells each trace, marker and label
// reaches (drawn or not). The traces and markers are held until the first
// label (or flush()): then the picture is cleared where it has to be and the
// kept traces laid over it, or, without them, each trace is drawn in turn.
class scope_canvas_t {
 public:
  // compose(traces) clears the picture where it may show more than the grid
  // and lays `traces` (the kept picture of them, or null) over it.
  scope_canvas_t(TCanvas& c, QImage& target, const std::vector<QRect>& clips, scope_label_pictures_t& texts,
                 scope_ink_t& ink, std::function<QRect(const QFont&, const QString&)> reach, scope_traces_t& traces,
                 bool keep_traces, std::function<void(const QImage*)> compose, scope_sketch_t& sketch,
                 bool labels_anywhere)
      : c_(c),
        target_(target),
        clips_(clips),
        texts_(texts),
        ink_(ink),
        reach_(std::move(reach)),
        traces_(traces),
        keep_(keep_traces),
        compose_(std::move(compose)),
        labels_anywhere_(labels_anywhere),
        sketch_(sketch) {
    traces_.begin();
    sketch_.traces.clear();
    sketch_.items.clear();
    sketch_.whole = false;
    sketch_.width = target.width();
    sketch_.height = target.height();
  }

  // The traces held for the kept picture, as the sketch's.
  void sketch_traces() {
    sketch_.traces.resize(traces_.count());
    for (std::size_t k = 0; k < traces_.count(); ++k) {
      const scope_trace_t& t = traces_.trace(k);
      scope_trace_t& d = sketch_.traces[k];
      d.colour = t.colour;
      d.pen = t.pen;
      d.columns = t.columns;
      d.xs.assign(t.xs.begin(), t.xs.end());
      d.ys.assign(t.ys.begin(), t.ys.end());
      sketch_.whole |= !t.columns;
    }
  }

  TBrushStyle brushStyle() const { return c_.brushStyle(); }
  void setBrushStyle(TBrushStyle s) { c_.setBrushStyle(s); }
  void setBrushColor(std::uint32_t colour) { c_.setBrushColor(colour); }
  void setPenWidth(int w) { c_.setPenWidth(w); }
  void setPenColor(std::uint32_t colour) { c_.setPenColor(colour); }

  void polyline(const spoint2d_t* p, int n) {
    if (n <= 0) return;
    past_flush_ |= flushed_ || c_.penStyle() != TPenStyle::psSolid;
    const int w = std::max(c_.penWidth(), 1);
    const int lo = (w - 1) / 2;
    if (c_.penStyle() != TPenStyle::psSolid) {
      // Not the scope's own traces: through the painter, clipped, over what
      // was drawn before.
      flush();
      const QRect box = reach_of(p, n, w);
      ink_.mark(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
      sketch_line(p, n, 1, box);
      scratch_.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) scratch_[static_cast<std::size_t>(i)] = QPoint(p[i].x(), p[i].y());
      QPainter* painter = c_.painter();
      each_clip(box.left(), box.top(), box.right() + 1, box.bottom() + 1, [&](const QRect& clip) {
        if (painter) painter->setClipRect(clip);
        c_.polyline(scratch_.data(), n);
      });
      if (painter) painter->setClipping(false);
      c_.moveTo(p[n - 1].x(), p[n - 1].y());
      return;
    }
    scope_traces_t one;
    scope_traces_t& held = flushed_ ? one : traces_;
    if (flushed_) {
      // Over the labels drawn so far: a thing of its own.
      sketch_line(p, n, 2, reach_of(p, n, w));
    }
    held.add(rgb32(c_.penColor()), w, p, n);
    const scope_trace_t& tr = held.trace(held.count() - 1);
    // The rows each column of cells is reached in (a segment covers the
    // squares of its pixels, its end left out); a wide pen's round cap
    // covers the square at the last point.
    if (tr.columns)
      reach_columns(tr);
    else
      for (int i = 1; i < n; ++i) {
        const int a = p[i - 1].y(), b = p[i].y();
        ink_.reach(std::min(p[i - 1].x(), p[i].x()) - lo, std::max(p[i - 1].x(), p[i].x()) - lo + w,
                   std::min(a, b) - lo, std::max(a, b) - lo + w);
      }
    if (w > 1) ink_.reach(p[n - 1].x() - lo, p[n - 1].x() - lo + w, p[n - 1].y() - lo, p[n - 1].y() - lo + w);
    ink_.mark_reached();
    if (flushed_) draw_direct(tr);
    c_.moveTo(p[n - 1].x(), p[n - 1].y());
  }
  void fillRect(int left, int top, int right, int bottom) {
    if (c_.brushStyle() != TBrushStyle::bsSolid) return;
    past_flush_ |= flushed_;
    ink_.mark(left, top, right, bottom);
    sketch_.items.push_back({QRect(left, top, right - left, bottom - top), rgb32(c_.brushColor()),
                             mix(mix(3, traces_.count()), flushed_)});
    const marker_t m{QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), rgb32(c_.brushColor()), traces_.count()};
    if (flushed_)
      draw_marker(m, false);
    else
      markers_.push_back(m);
  }

  int fontHeight() const { return QFontMetrics(c_.font()).height(); }
  int textWidth(const std::string& s) const { return c_.textWidth(std::string_view(s)); }
  int textHeight(const std::string& s) const { return c_.textHeight(std::string_view(s)); }
  void setFontBold(bool b) { c_.setFontBold(b); }
  void setFontColor(std::uint32_t colour) { c_.setFontColor(colour); }
  // TCanvas::textOut with the text's layout kept, in the clips it reaches.
  void textOut(int x, int y, const std::string& s) {
    flush();
    const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    const QRect reach = reach_(c_.font(), text).translated(x, y + QFontMetrics(c_.font()).ascent());
    ink_.mark(reach.left(), reach.top(), reach.left() + reach.width(), reach.top() + reach.height());
    const QFont& f = c_.font();
    // Where its glyphs touch once drawn, else where they may.
    const std::vector<QRect>* ink = nullptr;
    const std::vector<std::size_t>* keys = nullptr;
    QPoint at;
    const auto sketch = [&] {
      const std::size_t key = mix(mix(mix(4, qHash(text)), f.bold()),
                                  static_cast<std::size_t>(f.pointSizeF() * 64 + f.pixelSize()));
      if (!ink) {
        sketch_.items.push_back({reach, rgb32(c_.fontColor()), key});
        return;
      }
      for (std::size_t k = 0; k < ink->size(); ++k)
        sketch_.items.push_back({(*ink)[k].translated(at), rgb32(c_.fontColor()), mix(4, (*keys)[k]), true});
    };
    QPainter* painter = c_.painter();
    if (!painter) return sketch();
    bool drawn = false;
    const auto draw = [&] {
      c_.textOut(x, y, text, [&](QPainter& p, QPoint baseline, const QString& t, const QFont& font) {
        texts_.draw(p, baseline, t, font);
        if (!drawn) {
          ink = texts_.last_ink();
          keys = texts_.last_keys();
          at = texts_.last_at();
        }
        drawn = true;
      });
    };
    if (labels_anywhere_) {
      draw();
      return sketch();
    }
    each_clip(reach.left(), reach.top(), reach.left() + reach.width(), reach.top() + reach.height(), [&](const QRect& clip) {
      painter->setClipRect(clip);
      draw();
    });
    painter->setClipping(false);
    sketch();
  }

  // Whether anything but a label was drawn after the traces and markers.
  bool drew_past_flush() const { return past_flush_; }

  // The picture cleared and the traces and markers held so far drawn, as
  // drawing each in its turn would have drawn them.
  void flush() {
    if (flushed_) return;
    flushed_ = true;
    const bool kept = keep_ && traces_.count() > 0 && traces_.fits();
    if (kept)
      traces_.update(target_.width(), target_.height());
    else
      traces_.forget();
    // Sketched before anything is drawn: the clips may be narrowed by it.
    sketch_traces();
    compose_(kept ? &traces_.picture() : nullptr);
    banded_ = std::adjacent_find(clips_.begin(), clips_.end(), [](const QRect& a, const QRect& b) {
                return b.top() < a.top() || b.bottom() < a.bottom();
              }) == clips_.end();
    std::size_t drawn = 0;
    for (const marker_t& m : markers_) {
      if (!kept)
        for (; drawn < m.after; ++drawn) draw_direct(traces_.trace(drawn));
      draw_marker(m, kept);
    }
    if (!kept)
      for (; drawn < traces_.count(); ++drawn) draw_direct(traces_.trace(drawn));
  }

 private:
  // A marker box and the number of traces drawn before it.
  struct marker_t {
    QRect box;
    QRgb colour;
    std::size_t after;
  };

  // The marker, and with the kept traces, the traces drawn after it laid
  // over it again.
  void draw_marker(const marker_t& m, bool kept) {
    each_clip(m.box.left(), m.box.top(), m.box.right() + 1, m.box.bottom() + 1, [&](const QRect& clip) {
      const scope_pixels_t px(target_, clip & m.box);
      px.fill(px.left, px.top, px.right, px.bottom, m.colour);
      if (kept) traces_.draw_from(m.after, px);
    });
  }

  // f(clip) for each clip that meets pixels left .. right - 1, top ..
  // bottom - 1. Narrowed, the clips are hundreds of short rows, which run
  // from the top down as a region's do: only those of the box's rows are
  // looked at.
  template <class F>
  void each_clip(int left, int top, int right, int bottom, F&& f) const {
    auto it = clips_.begin();
    if (banded_) it = std::partition_point(clips_.begin(), clips_.end(), [&](const QRect& c) { return c.bottom() < top; });
    for (; it != clips_.end() && (!banded_ || it->top() < bottom); ++it)
      if (it->left() < right && it->left() + it->width() > left && it->top() < bottom && it->top() + it->height() > top)
        f(*it);
  }

  // The segments of a trace with a point per column, column of cells by
  // column of cells: the rows of the segments reaching each, from the
  // highest and lowest of their points.
  void reach_columns(const scope_trace_t& tr) {
    constexpr int cell = scope_ink_t::cell;
    const int n = static_cast<int>(tr.ys.size());
    if (n < 2) return;
    const int w = std::max(tr.pen, 1), lo = (w - 1) / 2, x0 = tr.xs[0];
    const int* ys = tr.ys.data();
    // Segment i (points i - 1 and i) covers columns x0 + i - 1 - lo ..
    // x0 + i - lo + w - 1.
    const int left = std::max(0, x0 - lo), right = std::min(target_.width(), x0 + n - 1 - lo + w);
    for (int c = left / cell; c * cell < right; ++c) {
      const int l = std::max(c * cell, left), r = std::min((c + 1) * cell, right);
      const int first = std::max(1, l - x0 + lo - w + 1), last = std::min(n - 1, r - x0 + lo);
      if (first > last) continue;
      int top = ys[first - 1], bottom = top;
      for (int i = first; i <= last; ++i) {
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
      }
      ink_.reach(l, r, top - lo, bottom - lo + w);
    }
  }

  static std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }
  // A line that is not one of the kept traces, for the sketch.
  void sketch_line(const spoint2d_t* p, int n, std::size_t kind, const QRect& box) {
    std::size_t key = mix(mix(kind, static_cast<std::size_t>(c_.penWidth())), static_cast<std::size_t>(c_.penStyle()));
    for (int i = 0; i < n; ++i)
      key = mix(key, static_cast<std::size_t>(static_cast<std::uint32_t>(p[i].x())) << 32 | static_cast<std::uint32_t>(p[i].y()));
    sketch_.items.push_back({box, rgb32(c_.penColor()), key});
  }

  // One trace straight onto the picture.
  void draw_direct(const scope_trace_t& tr) {
    const int n = static_cast<int>(tr.ys.size());
    if (n <= 0) return;
    if (!cells_ready_) {
      cells_.reset(target_.width(), target_.height(), clips_);
      cells_ready_ = true;
    }
    const int w = std::max(tr.pen, 1), lo = (w - 1) / 2;
    const QRgb colour = tr.colour;
    const int* xs = tr.xs.data();
    const int* ys = tr.ys.data();
    const scope_pixels_t whole(target_);
    // Each segment once: over the whole picture where all its cells are
    // repainted, not at all where none is, else clip by clip.
    for (int i = 1; i < n; ++i) {
      const int l = std::min(xs[i - 1], xs[i]) - lo, r = std::max(xs[i - 1], xs[i]) - lo + w;
      const int t = std::min(ys[i - 1], ys[i]) - lo, b = std::max(ys[i - 1], ys[i]) - lo + w;
      switch (cells_.reached(l, t, r, b)) {
        case clip_cells_t::none: break;
        case clip_cells_t::all: whole.line(xs[i - 1], ys[i - 1], xs[i], ys[i], colour, w); break;
        case clip_cells_t::some:
          each_clip(l, t, r, b, [&](const QRect& clip) {
            scope_pixels_t(target_, clip).line(xs[i - 1], ys[i - 1], xs[i], ys[i], colour, w);
          });
          break;
      }
    }
    if (w > 1)
      each_clip(xs[n - 1] - lo, ys[n - 1] - lo, xs[n - 1] - lo + w, ys[n - 1] - lo + w, [&](const QRect& clip) {
        scope_pixels_t(target_, clip).fill(xs[n - 1] - lo, ys[n - 1] - lo, xs[n - 1] - lo + w, ys[n - 1] - lo + w, colour);
      });
  }

  TCanvas& c_;
  QImage& target_;
  const std::vector<QRect>& clips_;
  scope_label_pictures_t& texts_;
  scope_ink_t& ink_;
  std::function<QRect(const QFont&, const QString&)> reach_;
  scope_traces_t& traces_;
  bool keep_;
  std::function<void(const QImage*)> compose_;
  bool labels_anywhere_;
  bool flushed_ = false, past_flush_ = false;
  bool banded_ = false;  // the clips run band by band from the top
  std::vector<marker_t> markers_;
  std::vector<QPoint> scratch_;
  clip_cells_t cells_;
  bool cells_ready_ = false;
  scope_sketch_t& sketch_;
};

}  // namespace

// ---- scope_ink_t ----

void scope_ink_t::reset(int width, int height, bool set) {
  w_ = std::max(width, 0);
  h_ = std::max(height, 0);
  cols_ = (w_ + cell - 1) / cell;
  rows_ = (h_ + cell - 1) / cell;
  cells_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), set ? 1 : 0);
  reach_top_.assign(static_cast<std::size_t>(cols_), INT_MAX);
  reach_bottom_.assign(static_cast<std::size_t>(cols_), INT_MIN);
}

void scope_ink_t::mark(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, w_);
  bottom = std::min(bottom, h_);
  if (right <= left || bottom <= top) return;
  const int c0 = left / cell, c1 = (right - 1) / cell;
  for (int r = top / cell, r1 = (bottom - 1) / cell; r <= r1; ++r)
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(r) * cols_ + c0, c1 - c0 + 1, std::uint8_t{1});
}

void scope_ink_t::mark_reached() {
  for (int c = 0; c < static_cast<int>(reach_top_.size()); ++c) {
    int& t = reach_top_[static_cast<std::size_t>(c)];
    int& b = reach_bottom_[static_cast<std::size_t>(c)];
    if (t < b) mark(c * cell, t, c * cell + 1, b);
    t = INT_MAX;
    b = INT_MIN;
  }
}

void scope_ink_t::repainted(const std::vector<QRect>& repainted, const scope_ink_t& drawn) {
  if (!drawn.fits(w_, h_)) {
    reset(drawn.w_, drawn.h_, true);
    return;
  }
  // The same rectangles paint after paint: which cells they cover wholly is
  // worked out once for them.
  if (whole_w_ != w_ || whole_h_ != h_ || whole_for_ != repainted) {
    clip_cells_t reached;
    reached.reset(w_, h_, repainted);
    whole_.resize(cells_.size());
    for (std::size_t k = 0; k < cells_.size(); ++k) whole_[k] = reached.at(k) == clip_cells_t::all;
    whole_for_ = repainted;
    whole_w_ = w_;
    whole_h_ = h_;
  }
  for (std::size_t k = 0; k < cells_.size(); ++k)
    cells_[k] = whole_[k] ? drawn.cells_[k] : static_cast<std::uint8_t>(cells_[k] | drawn.cells_[k]);
}

scope_picture_t::scope_picture_t() = default;

scope_picture_t::grid_key_t scope_picture_t::grid_key(const multiscope_t& scope, int width, int height) {
  return grid_key_t{width, height, scope.origin.y(), scope.size.y()};
}

const QImage& scope_picture_t::paint(multiscope_t& scope, int width, int height, const QFont& font,
                                     std::uint32_t selected) {
  if (width < 1 || height < 1) return bitmap_;
  if (bitmap_.width() != width || bitmap_.height() != height) bitmap_ = QImage(width, height, QImage::Format_RGB32);
  clips_.assign(1, bitmap_.rect());
  draw(bitmap_, scope, font, selected, clips_, nullptr, frame_ink_);
  // Copied onto the screen where the caller's clip lets it, or elsewhere:
  // nothing is known of what the box shows now.
  forget_shown();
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
  if (!pixels->rect().contains(box)) return false;
  // Only what the paint may touch is drawn: the rest of the box keeps its
  // pixels.
  const QRegion clip =
      (engine->systemClip().isEmpty() ? QRegion(box) : engine->systemClip() & box).translated(-box.topLeft());
  clips_.assign(clip.begin(), clip.end());
  if (clips_.empty()) return true;
  // The pixels of the last frame are still there where the same picture
  // holds the box at the same place and the window has not cleared what it
  // repaints (a window with a see-through background makes the pixels
  // transparent first; every pixel drawn here is opaque): there only the
  // cells the last frame drew in are cleared and the grid drawn again, and
  // the new frame's ink goes over the rest as over a cleared box.
  const grid_key_t grid = grid_key(scope, width, height);
  const store_key_t store{pixels->cacheKey() >> 32, box, pixels->bytesPerLine(), pixels->format()};
  const QPoint probe = clips_.front().topLeft() + box.topLeft();
  const bool cleared_by_window =
      pixels->format() == QImage::Format_ARGB32_Premultiplied && qAlpha(pixels->pixel(probe)) != 255;
  if (!shown_.fits(width, height) || shown_grid_ != grid || !(shown_store_ == store) || cleared_by_window) {
    shown_.reset(width, height, true);
    shown_grid_ = grid;
    shown_store_ = store;
  }
  // What other widgets stand over holds their pixels, not the grid's.
  for (const QRect& r : covered_) shown_.mark(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  uchar* const bits = pixels->bits();
  const qsizetype bpl = pixels->bytesPerLine();
  QImage view(bits + box.y() * bpl + box.x() * qsizetype(sizeof(QRgb)), width, height, bpl, pixels->format());
  draw(view, scope, font, selected, clips_, &shown_, frame_ink_);
  shown_.repainted(clips_, frame_ink_);
  return true;
}

void scope_picture_t::forget_shown() {
  shown_ = scope_ink_t{};
  frame_ = QImage();
}

const QRegion& scope_picture_t::render(multiscope_t& scope, int width, int height, const QFont& font,
                                       std::uint32_t selected) {
  if (width < 1 || height < 1) {
    frame_ = QImage();
    changed_ = QRegion();
    return changed_;
  }
  // One picture, each frame drawn over the last only where the two may
  // differ, as told by what each drew (the traces moved along, the markers,
  // the labels), not by comparing them: where the traces alone changed, a
  // poll's pixels are a few rows of each column, not the whole box.
  const bool kept = has_frame(width, height);
  if (!kept) frame_ = QImage(width, height, QImage::Format_RGB32);
  const grid_key_t grid = grid_key(scope, width, height);
  const bool over_last = kept && grid == frame_grid_;
  frame_grid_ = grid;
  std::swap(sketch_, last_sketch_);
  narrowed_ = false;
  const std::function<void()> narrow = [this] { narrow_clips(); };
  clips_.assign(1, frame_.rect());
  const bool followed = draw(frame_, scope, font, selected, clips_, nullptr, frame_ink_, over_last ? &narrow : nullptr);
  if (narrowed_ && followed) {
    // The labels that came, went or moved.
    scope_mark_items(last_sketch_, sketch_, marks_, scope_items_t::labels);
    scope_mark_items(sketch_, last_sketch_, marks_, scope_items_t::labels);
    rects_.clear();
    marks_.rects(rects_);
    changed_ = QRegion();
    if (!rects_.empty()) changed_.setRects(rects_.data(), static_cast<int>(rects_.size()));
    return changed_;
  }
  if (narrowed_) {
    // Something the narrowing did not foresee: the whole frame again.
    clips_.assign(1, frame_.rect());
    draw(frame_, scope, font, selected, clips_, nullptr, frame_ink_);
  }
  changed_ = QRegion(frame_.rect());
  return changed_;
}

void scope_picture_t::narrow_clips() {
  const int width = frame_.width(), height = frame_.height();
  if (scope_whole_change(last_sketch_, sketch_)) return;
  narrowed_ = true;
  // Beneath the labels: the traces and markers that changed, and the last
  // labels, which are drawn over.
  marks_.reset(width, height);
  scope_mark_items(last_sketch_, sketch_, marks_, scope_items_t::others);
  scope_mark_items(sketch_, last_sketch_, marks_, scope_items_t::others);
  scope_mark_traces(last_sketch_, sketch_, marks_, &sketch_rows_);
  clip_marks_ = marks_;
  for (const scope_sketch_t::item_t& it : last_sketch_.items)
    if (it.label) clip_marks_.mark(it.box.left(), it.box.left() + it.box.width(), it.box.top(), it.box.top() + it.box.height());
  clips_.clear();
  clip_marks_.rects(clips_);
}

void scope_picture_t::show_frame(QPainter& p) const {
  if (frame_.isNull() || !p.isActive()) return;
  QPaintEngine* engine = p.paintEngine();
  auto* pixels = engine && engine->type() == QPaintEngine::Raster ? dynamic_cast<QImage*>(engine->paintDevice()) : nullptr;
  const QTransform t = p.deviceTransform();
  const bool plain = pixels && !p.hasClipping() && pixels->devicePixelRatio() == 1 && pixels->depth() == 32 &&
                     (pixels->format() == QImage::Format_RGB32 || pixels->format() == QImage::Format_ARGB32_Premultiplied) &&
                     t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
  const QRect box(plain ? static_cast<int>(t.dx()) : 0, plain ? static_cast<int>(t.dy()) : 0, frame_.width(),
                  frame_.height());
  if (plain && pixels->rect().contains(box)) {
    // Every pixel of the frame is opaque: copied as it is, row by row, where
    // the paint may touch.
    const QRegion clip = engine->systemClip().isEmpty() ? QRegion(box) : engine->systemClip() & box;
    uchar* const bits = pixels->bits();
    const qsizetype bpl = pixels->bytesPerLine();
    for (const QRect& r : clip) {
      const std::size_t bytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
      for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(bits + y * bpl + r.left() * qsizetype(sizeof(QRgb)),
                    frame_.constScanLine(y - box.top()) + (r.left() - box.left()) * qsizetype(sizeof(QRgb)), bytes);
    }
    return;
  }
  p.drawImage(QPoint(0, 0), frame_);
}

namespace {

// The rows a trace's pixels take in each column of a box `width` wide, as
// scope_pixels_t::line draws its segments: a column's pixels of a trace run
// unbroken, each segment's holding its point there. top >= bottom: none.
void trace_rows(const scope_trace_t& t, int width, std::vector<std::pair<int, int>>& rows) {
  rows.assign(static_cast<std::size_t>(std::max(width, 0)), {INT_MAX, INT_MIN});
  const int n = static_cast<int>(t.ys.size());
  const int w = std::max(t.pen, 1), lo = (w - 1) / 2;
  const auto put = [&](int x, int y) {
    for (int c = std::max(x - lo, 0), c1 = std::min(x - lo + w, width); c < c1; ++c) {
      auto& [top, bottom] = rows[static_cast<std::size_t>(c)];
      top = std::min(top, y - lo);
      bottom = std::max(bottom, y - lo + w);
    }
  };
  for (int i = 0; i + 1 < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int x0 = t.xs[k], x1 = t.xs[k + 1];
    if (std::max(x0, x1) - lo + w <= 0 || std::min(x0, x1) - lo >= width) continue;
    widgets::walk_line(x0, t.ys[k], x1, t.ys[k + 1], put);
  }
  if (w > 1 && n > 0) put(t.xs[static_cast<std::size_t>(n - 1)], t.ys[static_cast<std::size_t>(n - 1)]);
}

}  // namespace

namespace {

bool same_trace(const scope_trace_t& a, const scope_trace_t& b) {
  return a.colour == b.colour && a.pen == b.pen && a.columns == b.columns && a.xs == b.xs && a.ys == b.ys;
}

}  // namespace

void scope_marks_t::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  words_ = (width_ + 63) / 64;
  bits_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>((height_ + rows - 1) / rows), 0);
}

void scope_marks_t::rects(std::vector<QRect>& out) const {
  std::size_t above = out.size(), above_end = out.size();  // the last band's rectangles
  for (int b = 0; b * rows < height_; ++b) {
    const std::uint64_t* row = bits_.data() + static_cast<std::ptrdiff_t>(b) * words_;
    const int y = b * rows, h = std::min(rows, height_ - y);
    const std::size_t start = out.size();
    // Runs a word at a time: the first bit set, then the first clear after it.
    int x = 0;
    const int end = words_ * 64;
    while (x < end) {
      int w = x >> 6;
      std::uint64_t bits = row[w] & (~std::uint64_t{0} << (x & 63));
      while (!bits && ++w < words_) bits = row[w];
      if (!bits) break;
      const int run = w * 64 + __builtin_ctzll(bits);
      std::uint64_t gaps = ~row[w] & (~std::uint64_t{0} << (run & 63));
      while (!gaps && ++w < words_) gaps = ~row[w];
      x = gaps ? w * 64 + __builtin_ctzll(gaps) : end;
      const int right = std::min(x, width_);
      if (out.size() > start && run - (out.back().left() + out.back().width()) <= join)
        out.back().setRight(right - 1);
      else
        out.emplace_back(run, y, right - run, h);
    }
    const auto same = [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.width() == b.width(); };
    if (out.size() == start) continue;
    if (above_end > above && out[above].top() + out[above].height() == y && out.size() - start == above_end - above &&
        std::equal(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                   out.begin() + static_cast<std::ptrdiff_t>(above), same)) {
      for (std::size_t k = above; k < above_end; ++k) out[k].setHeight(out[k].height() + h);
      out.resize(start);
    } else {
      above = start;
      above_end = out.size();
    }
  }
}

bool scope_whole_change(const scope_sketch_t& before, const scope_sketch_t& now) {
  return before.whole || now.whole || before.width != now.width || before.height != now.height;
}

void scope_mark_items(const scope_sketch_t& from, const scope_sketch_t& other, scope_marks_t& marks,
                      scope_items_t which) {
  for (const scope_sketch_t::item_t& it : from.items)
    if ((which == scope_items_t::all || it.label == (which == scope_items_t::labels)) &&
        std::find(other.items.begin(), other.items.end(), it) == other.items.end())
      marks.mark(it.box.left(), it.box.left() + it.box.width(), it.box.top(), it.box.top() + it.box.height());
}

QRegion scope_changes(const scope_sketch_t& before, const scope_sketch_t& now, scope_trace_rows_t* kept) {
  const QRect all(0, 0, std::max(now.width, 0), std::max(now.height, 0));
  if (scope_whole_change(before, now)) return QRegion(all);
  scope_marks_t marks;
  marks.reset(now.width, now.height);
  // The other things that came, went or changed.
  scope_mark_items(before, now, marks, scope_items_t::all);
  scope_mark_items(now, before, marks, scope_items_t::all);
  scope_mark_traces(before, now, marks, kept);
  std::vector<QRect> rects;
  marks.rects(rects);
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

void scope_mark_traces(const scope_sketch_t& before, const scope_sketch_t& now, scope_marks_t& marks,
                       scope_trace_rows_t* kept) {
  const int width = now.width, height = now.height;
  // Traces by colour.
  const std::size_t na = before.traces.size(), nb = now.traces.size();
  std::vector<int> match(nb, -1);
  std::vector<bool> taken(na, false);
  int last = -1;
  bool in_order = true;
  for (std::size_t k = 0; k < nb; ++k)
    for (std::size_t j = 0; j < na; ++j)
      if (!taken[j] && before.traces[j].colour == now.traces[k].colour) {
        taken[j] = true;
        match[k] = static_cast<int>(j);
        in_order &= static_cast<int>(j) > last;
        last = static_cast<int>(j);
        break;
      }
  std::vector<std::pair<int, int>> a;
  // Out of order, a trace's unchanged rows may still change colour where
  // another trace crosses them.
  std::vector<std::vector<std::pair<int, int>>> others;
  if (!in_order) {
    others.resize(nb);
    for (std::size_t k = 0; k < nb; ++k) trace_rows(now.traces[k], width, others[k]);
  }
  const auto clamp = [&](std::pair<int, int> r) {
    return std::pair<int, int>{std::max(r.first, 0), std::min(r.second, height)};
  };
  // The new traces' rows, worked out once each; the old ones' kept from
  // the last call where they are the same traces.
  std::vector<std::vector<std::pair<int, int>>> own_rows;
  std::vector<std::vector<std::pair<int, int>>>& now_rows = kept ? kept->spare : own_rows;
  now_rows.resize(std::max(now_rows.size(), nb));
  const auto rows_before = [&](const scope_trace_t& t) -> const std::vector<std::pair<int, int>>& {
    if (kept && kept->width == width)
      for (std::size_t j = 0; j < kept->traces.size() && j < kept->rows.size(); ++j)
        if (same_trace(kept->traces[j], t)) return kept->rows[j];
    trace_rows(t, width, a);
    return a;
  };
  const auto each = [&](const scope_trace_t* old_trace, const scope_trace_t* new_trace) {
    const auto add = [&](int x, int top, int bottom) { marks.mark(x, x + 1, top, bottom); };
    const std::vector<std::pair<int, int>>* old_rows = old_trace ? &rows_before(*old_trace) : nullptr;
    const std::vector<std::pair<int, int>>* new_rows = nullptr;
    if (new_trace) {
      std::vector<std::pair<int, int>>& r = now_rows[static_cast<std::size_t>(new_trace - now.traces.data())];
      trace_rows(*new_trace, width, r);
      new_rows = &r;
    }
    const bool both = old_trace && new_trace && old_trace->colour == new_trace->colour;
    for (int x = 0; x < width; ++x) {
      const auto ra = old_rows ? clamp((*old_rows)[static_cast<std::size_t>(x)]) : std::pair<int, int>{0, 0};
      const auto rb = new_rows ? clamp((*new_rows)[static_cast<std::size_t>(x)]) : std::pair<int, int>{0, 0};
      const bool ea = ra.first >= ra.second, eb = rb.first >= rb.second;
      if (ea && eb) continue;
      if (both && ra == rb) {
        for (std::size_t k = 0; k < others.size(); ++k) {
          if (&now.traces[k] == new_trace) continue;
          const auto ro = clamp(others[k][static_cast<std::size_t>(x)]);
          add(x, std::max(ro.first, rb.first), std::min(ro.second, rb.second));
        }
        continue;
      }
      if (ea || eb) {
        const auto r = ea ? rb : ra;
        add(x, r.first, r.second);
      } else if (ra.second < rb.first || rb.second < ra.first) {
        add(x, ra.first, ra.second);
        add(x, rb.first, rb.second);
      } else if (both) {
        // Overlapping runs of one colour: the rows in one of them only.
        add(x, std::min(ra.first, rb.first), std::max(ra.first, rb.first));
        add(x, std::min(ra.second, rb.second), std::max(ra.second, rb.second));
      } else {
        add(x, std::min(ra.first, rb.first), std::max(ra.second, rb.second));
      }
    }
  };
  for (std::size_t k = 0; k < nb; ++k)
    each(match[k] >= 0 ? &before.traces[static_cast<std::size_t>(match[k])] : nullptr, &now.traces[k]);
  for (std::size_t j = 0; j < na; ++j)
    if (!taken[j]) each(&before.traces[j], nullptr);
  if (kept) {
    std::swap(kept->rows, kept->spare);
    kept->rows.resize(nb);
    kept->traces.resize(nb);
    for (std::size_t k = 0; k < nb; ++k) {
      scope_trace_t& t = kept->traces[k];
      t.colour = now.traces[k].colour;
      t.pen = now.traces[k].pen;
      t.columns = now.traces[k].columns;
      t.xs.assign(now.traces[k].xs.begin(), now.traces[k].xs.end());
      t.ys.assign(now.traces[k].ys.begin(), now.traces[k].ys.end());
    }
    kept->width = width;
  }
}

QRect scope_picture_t::label_box(const QFont& font, const QString& text) {
  if (!(boxes_font_ == font)) {
    boxes_.clear();
    boxes_font_ = font;
  }
  auto it = boxes_.find(text);
  if (it == boxes_.end()) {
    if (boxes_.size() >= 256) boxes_.clear();
    it = boxes_.emplace(text, label_reach(font, text)).first;
  }
  return it->second;
}

namespace {

using rgb8_t = std::uint32_t __attribute__((vector_size(32)));

// The traces cover most of the box when every reading changes at every
// poll, and this loop is then most of the box's paint: eight pixels to a
// vector where the processor has the wide ones (two halves elsewhere). A
// choice of pixels, the same either way.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define TALVOR_SCOPE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TALVOR_SCOPE_CLONES
#endif

// out := the trace pixel where there is one, else the background's (or
// out's own when bg is out).
TALVOR_SCOPE_CLONES
void lay_traces(QRgb* out, const QRgb* traces, const QRgb* bg, int n) {
  int i = 0;
  // No trace pixel is 0: each is opaque.
  for (; i + 16 <= n; i += 16) {
    rgb8_t t0, t1, b0, b1;
    std::memcpy(&t0, traces + i, sizeof t0);
    std::memcpy(&t1, traces + i + 8, sizeof t1);
    std::memcpy(&b0, bg + i, sizeof b0);
    std::memcpy(&b1, bg + i + 8, sizeof b1);
    const rgb8_t r0 = t0 | (b0 & reinterpret_cast<rgb8_t>(t0 == 0));
    const rgb8_t r1 = t1 | (b1 & reinterpret_cast<rgb8_t>(t1 == 0));
    std::memcpy(out + i, &r0, sizeof r0);
    std::memcpy(out + i + 8, &r1, sizeof r1);
  }
  for (; i + 8 <= n; i += 8) {
    rgb8_t t, b;
    std::memcpy(&t, traces + i, sizeof t);
    std::memcpy(&b, bg + i, sizeof b);
    const rgb8_t r = t | (b & reinterpret_cast<rgb8_t>(t == 0));
    std::memcpy(out + i, &r, sizeof r);
  }
  for (; i < n; ++i) out[i] = traces[i] ? traces[i] : bg[i];
}

}  // namespace

void scope_picture_t::set_background(const multiscope_t& scope, int width, int height) {
  const QRgb on = rgb32(clSilver), off = 0xFFFFFFFFu;
  if (background_width_ != width) {
    background_width_ = width;
    // Plain or a grid row (dotted), with the columns at x = 39, 79, ... on
    // or off: every row of the box is one of the four.
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<QRgb>& row = backgrounds_[static_cast<std::size_t>(kind)];
      row.assign(static_cast<std::size_t>(width), off);
      if (kind & 2)
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = (x % dot_period) < dot_on ? on : off;
      for (int x = 39; x < width; x += 40) row[static_cast<std::size_t>(x)] = (kind & 1) ? on : off;
    }
  }
  row_kinds_.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) row_kinds_[static_cast<std::size_t>(y)] = (y % dot_period) < dot_on ? 1 : 0;
  for (int i = 0; i <= 10; ++i) {
    const int y = static_cast<int>((static_cast<std::int64_t>(scope.size.y()) * i) / 10) + scope.origin.y();
    if (y >= 0 && y < height) row_kinds_[static_cast<std::size_t>(y)] |= 2;
  }
}

void scope_picture_t::compose(QImage& target, const std::vector<QRect>& clips, const scope_ink_t* shown,
                              const scope_ink_t& ink, const QImage* traces) {
  constexpr int cell = scope_ink_t::cell;
  enum : std::uint8_t { keep, lay, clear };
  struct run_t {
    int left, right;
    std::uint8_t kind;
  };
  std::vector<run_t> runs;
  const QRect all = target.rect();
  uchar* const out_bits = target.bits();
  const qsizetype out_bpl = target.bytesPerLine();
  const uchar* const trace_bits = traces ? traces->constBits() : nullptr;
  const qsizetype trace_bpl = traces ? traces->bytesPerLine() : 0;
  for (const QRect& clip : clips) {
    const QRect r = clip & all;
    if (r.isEmpty()) continue;
    const int right = r.left() + r.width(), bottom = r.top() + r.height();
    if (!shown) {
      // Every cell cleared: the clip's rows as they are.
      const int n = r.width();
      for (int y = r.top(); y < bottom; ++y) {
        auto* out = reinterpret_cast<QRgb*>(out_bits + y * out_bpl) + r.left();
        const QRgb* bg = backgrounds_[row_kinds_[static_cast<std::size_t>(y)]].data() + r.left();
        if (trace_bits)
          lay_traces(out, reinterpret_cast<const QRgb*>(trace_bits + y * trace_bpl) + r.left(), bg, n);
        else
          std::memcpy(out, bg, static_cast<std::size_t>(n) * sizeof(QRgb));
      }
      continue;
    }
    for (int row = r.top() / cell; row <= (bottom - 1) / cell; ++row) {
      // Along the row of cells: the cells that may show more than the grid
      // are cleared, with the traces over them; those the traces reach only
      // get the traces; the others hold the grid already.
      runs.clear();
      for (int col = r.left() / cell; col <= (right - 1) / cell; ++col) {
        const std::uint8_t kind = !shown || shown->at(col, row) ? clear : traces && ink.at(col, row) ? lay : keep;
        const int l = std::max(col * cell, r.left()), rr = std::min((col + 1) * cell, right);
        if (!runs.empty() && runs.back().kind == kind)
          runs.back().right = rr;
        else
          runs.push_back(run_t{l, rr, kind});
      }
      for (int y = std::max(r.top(), row * cell), y1 = std::min(bottom, (row + 1) * cell); y < y1; ++y) {
        auto* out = reinterpret_cast<QRgb*>(out_bits + y * out_bpl);
        const QRgb* bg = backgrounds_[row_kinds_[static_cast<std::size_t>(y)]].data();
        const auto* t = trace_bits ? reinterpret_cast<const QRgb*>(trace_bits + y * trace_bpl) : nullptr;
        for (const run_t& run : runs) {
          const int n = run.right - run.left;
          if (run.kind == clear) {
            if (t)
              lay_traces(out + run.left, t + run.left, bg + run.left, n);
            else
              std::memcpy(out + run.left, bg + run.left, static_cast<std::size_t>(n) * sizeof(QRgb));
          } else if (run.kind == lay) {
            lay_traces(out + run.left, t + run.left, out + run.left, n);
          }
        }
      }
    }
  }
}

bool scope_picture_t::draw(QImage& target, multiscope_t& scope, const QFont& font, std::uint32_t selected,
                           const std::vector<QRect>& clips, const scope_ink_t* shown, scope_ink_t& ink,
                           const std::function<void()>* narrow) {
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

  // White fill, then the grid: dotted silver, the gaps in the (solid,
  // white) brush colour; each line starts its own pattern.
  canvas_.setBrushColor(clWhite);
  canvas_.setBrushStyle(TBrushStyle::bsSolid);
  canvas_.setPenWidth(1);
  canvas_.setPenStyle(TPenStyle::psDot);
  canvas_.setPenColor(clSilver);
  set_background(scope, width, height);

  // Traces, markers and labels; the clearing is done with the traces.
  canvas_.setPenStyle(TPenStyle::psSolid);
  QPainter p(&target);
  canvas_.begin(&p);
  ink.reset(width, height, false);
  const auto reach = [this](const QFont& f, const QString& text) { return label_box(f, text); };
  const auto compose_traces = [&](const QImage* traces) {
    if (narrow) (*narrow)();  // may change `clips`
    compose(target, clips, shown, ink, traces);
  };
  scope_canvas_t sc(canvas_, target, clips, texts_, ink, reach, traces_, keep_traces_, compose_traces, sketch_,
                    narrow != nullptr);
  scope.draw(sc, height, selected);
  sc.flush();
  canvas_.end();
  return !sc.drew_past_flush();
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
