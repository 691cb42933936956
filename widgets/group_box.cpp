#include "widgets/group_box.h"

#include <QApplication>
#include <QDataStream>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QImage>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGroupBox>
#include <QRawFont>
#include <QStyleFactory>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/text_fit.h"

namespace {

// The frame's option as the Fusion style makes it for its group box.
QStyleOptionFrame frame_option(const QStyleOptionGroupBox& box, const QStyle* style, const QWidget* w) {
  QStyleOptionFrame frame;
  frame.QStyleOption::operator=(box);
  frame.features = box.features;
  frame.lineWidth = box.lineWidth;
  frame.midLineWidth = box.midLineWidth;
  frame.rect = style->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxFrame, w);
  return frame;
}

// Whether every pixel of `r` holds `value`.
bool all_of(const QImage& img, const QRect& r, QRgb value) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      if (row[x] != value) return false;
  }
  return true;
}

// The height of the line `text` takes in `f`: the tallest of the fonts that
// draw its letters.
double drawn_line_height(const QFont& f, const QString& text) {
  QTextLayout layout(text, f);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  return line.isValid() ? line.ascent() + line.descent() : 0;
}

// Where the ink of `text` lies in `f`, from the top of its line: the
// outlines of the glyphs of every font that draws its letters. A run's own
// rectangle is its line, with the room a Thai font keeps for stacked marks
// that most words do not use. Half a pixel below for the hinting.
QRectF drawn_ink(const QFont& f, const QString& text) {
  QTextLayout layout(text, f);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  QRectF ink;
  if (!line.isValid()) return ink;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
      const QRectF glyph = font.pathForGlyph(glyphs[i]).boundingRect();
      if (!glyph.isEmpty()) ink |= glyph.translated(at[i]);
    }
  }
  return ink.isEmpty() ? ink : ink.adjusted(0, 0, 0, 0.5);
}

// The line of a title in a font: as tall as its letters draw it, and the
// font's own height, exact and in whole pixels.
struct title_line_t {
  double drawn = 0, own = 0;
  int whole = 0;
};

title_line_t title_line(const QFont& f, const QString& title) {
  return {drawn_line_height(f, title), QFontMetricsF(f).height(), QFontMetrics(f).height()};
}

// Whether the line fits `room`. Drawn in the font alone, the line is the
// font's own, a fraction more than its height in whole pixels, which a room
// of that height holds.
bool line_fits(const title_line_t& line, int room) {
  const double limit = room >= line.whole ? std::max<double>(room, line.own) : room;
  return line.drawn <= limit + 1e-3;
}

bool line_fits(const QFont& f, const QString& title, int room) { return line_fits(title_line(f, title), room); }

// The lift of a title whose line does not fit `room`, from its ink.
int lift_of_ink(const QRectF& ink, int room) {
  if (ink.isEmpty() || ink.bottom() <= room) return 0;
  // Never above the line's top: what is over the title's ink stays clear.
  return std::clamp(static_cast<int>(std::ceil(ink.bottom() - room)), 0, std::max(0, static_cast<int>(ink.top())));
}

// The rows the title's ink takes once raised as far as group_title_lift may.
double raised_ink_height(const QRectF& ink) { return ink.bottom() - std::max(0.0, std::floor(ink.top())); }

// A device that keeps the pixmap pieces a style draws on it, where it
// draws nothing else: the pieces of a frame stretched from a picture.
class piece_recorder_t final : public QPaintDevice {
 public:
  struct drawn_t {
    QRectF to, from;
  };
  explicit piece_recorder_t(QSize size) : size_(size) {}
  ~piece_recorder_t() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<drawn_t>& drawn() const { return engine_.drawn; }
  const QPixmap& picture() const { return engine_.picture; }
  // Whether all it drew was pieces of one picture, untransformed.
  bool plain() const { return !engine_.other && !engine_.drawn.empty(); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return 0;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  class engine_t final : public QPaintEngine {
   public:
    engine_t() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
      if ((state.state() & QPaintEngine::DirtyTransform) && !state.transform().isIdentity()) other = true;
      if ((state.state() & QPaintEngine::DirtyOpacity) && state.opacity() != 1.0) other = true;
      if ((state.state() & QPaintEngine::DirtyCompositionMode) &&
          state.compositionMode() != QPainter::CompositionMode_SourceOver)
        other = true;
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
      if (!picture.isNull() && pm.cacheKey() != picture.cacheKey()) other = true;
      picture = pm;
      drawn.push_back({r, sr});
    }
    void drawRects(const QRect*, int) override { other = true; }
    void drawRects(const QRectF*, int) override { other = true; }
    void drawLines(const QLine*, int) override { other = true; }
    void drawLines(const QLineF*, int) override { other = true; }
    void drawEllipse(const QRectF&) override { other = true; }
    void drawEllipse(const QRect&) override { other = true; }
    void drawPath(const QPainterPath&) override { other = true; }
    void drawPoints(const QPointF*, int) override { other = true; }
    void drawPoints(const QPoint*, int) override { other = true; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { other = true; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { other = true; }
    void drawTextItem(const QPointF&, const QTextItem&) override { other = true; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { other = true; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { other = true; }
    Type type() const override { return QPaintEngine::User; }

    std::vector<drawn_t> drawn;
    QPixmap picture;
    bool other = false;
  };
  QSize size_;
  mutable engine_t engine_;
};

// `src` made `size` large as the style stretches a nine-part picture whose
// edges' middles are one pixel repeated: the `keep` ends as they are, the
// column and row just inside them repeated between. An axis of the same
// length is kept whole.
QImage stretched(const QImage& src, QSize size, const QMargins& keep) {
  const auto from = [](int at, int length, int src_length, int head, int tail) {
    if (length == src_length || at < head) return at;
    return at >= length - tail ? at - (length - src_length) : head;
  };
  const int w = size.width(), h = size.height();
  std::vector<int> columns(static_cast<std::size_t>(std::max(w, 0)));
  for (int x = 0; x < w; ++x) columns[static_cast<std::size_t>(x)] = from(x, w, src.width(), keep.left(), keep.right());
  QImage out(size, src.format());
  for (int y = 0; y < h; ++y) {
    const auto* in =
        reinterpret_cast<const QRgb*>(src.constScanLine(from(y, h, src.height(), keep.top(), keep.bottom())));
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = in[columns[static_cast<std::size_t>(x)]];
  }
  return out;
}

// The frame the style draws in `rect` over `img`, as a box's painter draws
// it (scaled pictures smoothly).
void draw_style_frame(QImage& img, const QStyle* style, const QStyleOptionFrame& frame, const QRect& rect,
                      const QWidget* w) {
  QStyleOptionFrame at(frame);
  at.rect = rect;
  QPainter p(&img);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  style->drawPrimitive(QStyle::PE_FrameGroupBox, &at, &p, w);
}

// A background whose every pixel differs from its neighbours', for
// comparing blends.
QImage speckled(QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  const int w = size.width(), h = size.height();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x ^ y) & 255);
  }
  return img;
}

}  // namespace

// The frame at any size from its ends and their middles: a drag of the
// window resizes every box at every step, and the style loads its picture
// and stretches its parts anew for each band of rows it draws. The style
// blends a smoothly stretched part as it blends the part's pixels drawn on
// transparency, so those pixels are kept, where stretched up: a part shrunk
// or left at its size is drawn otherwise.
struct group_frame_pieces_t {
  // What the frame's look comes from.
  const QStyle* style = nullptr;
  int title_height = -1;
  bool titled = false, checkable = false;
  qint64 palette = 0;
  // The smallest frame whose stretched parts the style stretches up.
  QSize upward;
  // The ring drawn around the inside (the inside's margins); the ends kept
  // whole, and the smallest frame: those ends with one column and one row of
  // the middles between.
  QMargins ring, keep;
  QImage least;
  // The ring's top and bottom rows, as wide as the widest frame drawn yet
  // (its right end at the right), and its sides' columns between them as in
  // a frame as tall as the tallest (its lower end at the bottom).
  QImage top, bottom, left, right;

  bool same_look(const group_frame_pieces_t& o) const {
    return style == o.style && title_height == o.title_height && titled == o.titled && checkable == o.checkable &&
           palette == o.palette;
  }
  // The smallest frame whose ring these pieces draw.
  QSize smallest() const {
    return QSize(std::max({ring.left() + keep.right(), keep.left() + ring.right(), keep.left() + keep.right() + 1}),
                 std::max({ring.top() + keep.bottom(), keep.top() + ring.bottom(), keep.top() + keep.bottom() + 1}))
        .expandedTo(upward);
  }
  // Lengthens the kept rows and columns to a frame of `size` (rounded up,
  // as a drag grows a box a few pixels at a time).
  void reach(QSize size) {
    constexpr int grain = 128;
    const QSize least_frame = least.size();
    if (top.isNull() || top.width() < size.width()) {
      const int w = (size.width() + grain - 1) / grain * grain;
      const int h = std::max(least_frame.height(), ring.top() + ring.bottom() + keep.top() + keep.bottom());
      const QImage across = stretched(least, QSize(w, h), keep);
      top = across.copy(0, 0, w, ring.top());
      bottom = across.copy(0, h - ring.bottom(), w, ring.bottom());
    }
    if (left.isNull() || left.height() + ring.top() + ring.bottom() < size.height()) {
      const int h = (size.height() + grain - 1) / grain * grain;
      const int w = std::max(least_frame.width(), ring.left() + ring.right() + keep.left() + keep.right());
      const QImage down = stretched(least, QSize(w, h), keep);
      const int sides = h - ring.top() - ring.bottom();
      left = down.copy(0, ring.top(), ring.left(), sides);
      right = down.copy(w - ring.right(), ring.top(), ring.right(), sides);
    }
  }
  // Blends the ring of the frame of `f` where it meets `repainted`; false,
  // drawing nothing, for a frame smaller than smallest().
  bool draw(QPainter& p, const QRect& f, const QRegion& repainted) {
    const QSize least_frame = smallest();
    if (f.width() < least_frame.width() || f.height() < least_frame.height()) return false;
    reach(f.size());
    const auto blend = [&](const QRect& to, const QImage& from, const QPoint& at) {
      if (!to.isEmpty() && repainted.intersects(to)) p.drawImage(to.topLeft(), from, QRect(at, to.size()));
    };
    // Across: the left end and the middles, then the right end.
    const int x_split = f.width() - keep.right();
    for (const auto& [y, rows] : {std::pair{0, &top}, std::pair{f.height() - ring.bottom(), &bottom}}) {
      const int h = rows->height();
      blend(QRect(f.left(), f.top() + y, x_split, h), *rows, QPoint(0, 0));
      blend(QRect(f.left() + x_split, f.top() + y, keep.right(), h), *rows,
            QPoint(rows->width() - keep.right(), 0));
    }
    // Down: the top end and the middles, then the bottom end.
    const int y_split = f.height() - std::max(keep.bottom(), ring.bottom());
    const int upper = y_split - ring.top(), lower = f.height() - ring.bottom() - y_split;
    for (const auto& [x, columns] : {std::pair{0, &left}, std::pair{f.width() - ring.right(), &right}}) {
      const int w = columns->width();
      blend(QRect(f.left() + x, f.top() + ring.top(), w, upper), *columns, QPoint(0, 0));
      blend(QRect(f.left() + x, f.top() + y_split, w, lower), *columns, QPoint(0, columns->height() - lower));
    }
    return true;
  }
};

namespace {

// The pieces boxes share, while one of them holds them.
std::vector<std::weak_ptr<group_frame_pieces_t>>& shared_pieces() {
  static std::vector<std::weak_ptr<group_frame_pieces_t>> all;
  return all;
}

}  // namespace

std::shared_ptr<group_frame_pieces_t> TGroupBox::frame_pieces(const QStyleOptionFrame& frame, QSize probe) {
  const inside_t& in = inside_;
  group_frame_pieces_t look;
  look.style = in.style;
  look.title_height = in.title_height;
  look.titled = in.titled;
  look.checkable = in.checkable;
  look.palette = in.palette;
  auto& all = shared_pieces();
  std::erase_if(all, [](const std::weak_ptr<group_frame_pieces_t>& w) { return w.expired(); });
  for (const auto& w : all)
    if (auto held = w.lock(); held->same_look(look)) return held;
  // The parts the style stretches, from what it draws: each must grow.
  piece_recorder_t recorder(probe);
  {
    QStyleOptionFrame at(frame);
    at.rect = QRect(QPoint(0, 0), probe);
    QPainter p(&recorder);
    style()->drawPrimitive(QStyle::PE_FrameGroupBox, &at, &p, this);
  }
  if (!recorder.plain()) return nullptr;
  const int mid_x = probe.width() / 2, mid_y = probe.height() / 2;
  for (const auto& [to, from] : recorder.drawn()) {
    const int x0 = qRound(to.left()), x1 = qRound(to.right()), y0 = qRound(to.top()), y1 = qRound(to.bottom());
    if (x0 < mid_x && x1 > mid_x)
      look.upward.setWidth(std::max(look.upward.width(), qCeil(from.width()) + 1 + probe.width() - (x1 - x0)));
    if (y0 < mid_y && y1 > mid_y)
      look.upward.setHeight(std::max(look.upward.height(), qCeil(from.height()) + 1 + probe.height() - (y1 - y0)));
  }
  if (probe.width() < look.upward.width() || probe.height() < look.upward.height()) return nullptr;
  QImage drawn(probe, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  draw_style_frame(drawn, style(), frame, drawn.rect(), this);
  // The ends: the columns and rows each the same as the probe's middle one
  // lie between them.
  const int w = drawn.width(), h = drawn.height();
  const int cx = w / 2, cy = h - w / 2;
  const auto same_column = [&](int x) {
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
      if (row[x] != row[cx]) return false;
    }
    return true;
  };
  const auto same_row = [&](int y) {
    const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    return std::equal(row, row + w, reinterpret_cast<const QRgb*>(drawn.constScanLine(cy)));
  };
  int l = cx, r = cx, t = cy, b = cy;
  while (l > 0 && same_column(l - 1)) --l;
  while (r < w - 1 && same_column(r + 1)) ++r;
  while (t > 0 && same_row(t - 1)) --t;
  while (b < h - 1 && same_row(b + 1)) ++b;
  look.ring = in.margins;
  look.keep = QMargins(l, t, w - 1 - r, h - 1 - b);
  look.least = stretched(drawn, QSize(l + look.keep.right() + 1, t + look.keep.bottom() + 1), look.keep);
  // The pieces must give the style's frame at the probe's size, and its
  // blend over a background at another.
  if (stretched(look.least, drawn.size(), look.keep) != drawn) return nullptr;
  const QSize other = probe + QSize(97, 61);
  QImage theirs = speckled(other + QSize(6, 6));
  QImage ours = theirs;
  draw_style_frame(theirs, style(), frame, QRect(QPoint(3, 3), other), this);
  {
    QPainter p(&ours);
    p.drawImage(3, 3, stretched(look.least, other, look.keep));
  }
  if (ours != theirs) return nullptr;
  auto made = std::make_shared<group_frame_pieces_t>(std::move(look));
  all.push_back(made);
  return made;
}

QFont group_title_font(const QFont& box_font, const QString& title, int room) {
  if (title.isEmpty() || line_fits(box_font, title, room)) return box_font;
  // A taller line (Thai's letters, with room above them for stacked marks)
  // is drawn raised into its own empty top (group_title_lift): only its ink
  // has to fit the room, so the title stays as large as it can.
  QFont f = box_font;
  for (int px = text_fit::pixel_size(box_font); px >= 1; --px) {
    f.setPixelSize(px);
    if (raised_ink_height(drawn_ink(f, title)) <= room) break;
  }
  return f;
}

int group_title_lift(const QFont& title_font, const QString& title, int room) {
  // A line that fits is drawn where the style puts it.
  if (title.isEmpty() || line_fits(title_font, title, room)) return 0;
  return lift_of_ink(drawn_ink(title_font, title), room);
}

struct group_title_fit_t::measured_t {
  QFont font;
  QString title;
  title_line_t line;
  std::optional<QRectF> ink;
};

// The title measured in `f`, found among the last few measured: a drag of
// the window makes the boxes' font a pixel larger or smaller at some of its
// steps, and the sizes a title is tried at in one font are mostly those of
// the next.
std::shared_ptr<group_title_fit_t::measured_t> group_title_fit_t::measured(const QFont& f, const QString& title) {
  static std::vector<std::shared_ptr<measured_t>> last;
  for (std::size_t k = 0; k < last.size(); ++k)
    if (last[k]->title == title && last[k]->font == f) {
      std::shared_ptr<measured_t> m = last[k];
      // The latest first.
      const auto at = last.begin() + static_cast<std::ptrdiff_t>(k);
      std::rotate(last.begin(), at, at + 1);
      return m;
    }
  constexpr std::size_t kept = 96;
  if (last.size() >= kept) last.pop_back();
  last.insert(last.begin(), std::make_shared<measured_t>(measured_t{f, title, title_line(f, title), {}}));
  return last.front();
}

group_title_fit_t::group_title_fit_t(const QFont& box_font, const QString& title) : title_(title) {
  box_ = measured(box_font, title);
  largest_ = text_fit::pixel_size(box_font);
  sizes_.resize(static_cast<std::size_t>(std::max(largest_, 0)) + 1);
}

group_title_fit_t::~group_title_fit_t() = default;

const QFont& group_title_fit_t::box_font() const { return box_->font; }

const QRectF& group_title_fit_t::ink_of(measured_t& m) const {
  if (!m.ink) m.ink = drawn_ink(m.font, title_);
  return *m.ink;
}

group_title_fit_t::measured_t& group_title_fit_t::at_pixel_size(int px) {
  std::shared_ptr<measured_t>& m = sizes_[static_cast<std::size_t>(px)];
  if (!m) {
    QFont f = box_->font;
    f.setPixelSize(px);
    m = measured(f, title_);
  }
  return *m;
}

// As group_title_font: the largest pixel size whose raised ink fits, else
// the smallest.
group_title_fit_t::measured_t& group_title_fit_t::fitted(int room) {
  if (title_.isEmpty() || line_fits(box_->line, room) || largest_ < 1) return *box_;
  for (int px = largest_; px > 1; --px) {
    measured_t& m = at_pixel_size(px);
    if (raised_ink_height(ink_of(m)) <= room) return m;
  }
  return at_pixel_size(1);
}

const QFont& group_title_fit_t::font(int room) { return fitted(room).font; }

int group_title_fit_t::lift(int room) {
  measured_t& m = fitted(room);
  if (title_.isEmpty() || line_fits(m.line, room)) return 0;
  return lift_of_ink(ink_of(m), room);
}

int TGroupBox::title_room() const {
  // Asked at every paint; the style measures the title to answer, so the
  // answer is kept for what it is worked out from. The style puts the title
  // and the frame at the same heights in a box of any size (only across does
  // the title move), so a drag of the window, which resizes the box at every
  // step, measures nothing again.
  room_key_t key{title(), font(), style(), alignment(), layoutDirection(), isCheckable(), isFlat()};
  if (!room_known_ || !(room_key_ == key)) {
    room_ = style_title_room();
    room_key_ = std::move(key);
    room_known_ = true;
  }
  return room_;
}

int TGroupBox::style_title_room() const {
  // The style may put its frame lower than a line of the box's font (under
  // a check box's height): the title has all the room above it.
  QStyleOptionGroupBox box;
  initStyleOption(&box);
  box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this);
  const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxFrame, this);
  return std::max(fontMetrics().height(), frame.top() - label.top());
}

const QFont& TGroupBox::title_font() {
  const int room = title_room();
  if (!title_known_ || fit_->title() != title() || !(fit_->box_font() == font()) || room_seen_ != room) {
    if (!title_known_ || fit_->title() != title() || !(fit_->box_font() == font()))
      fit_ = std::make_unique<group_title_fit_t>(font(), title());
    title_known_ = true;
    room_seen_ = room;
    title_font_ = fit_->font(room);
    title_lift_ = fit_->lift(room);
  }
  return title_font_;
}

int TGroupBox::title_lift() {
  title_font();
  return title_lift_;
}

namespace {

// What a frame's inside and pieces were found for, by value: boxes alike
// hold palettes alike under keys of their own.
struct frame_look_t {
  const QStyle* style = nullptr;
  int title_height = -1;
  bool titled = false, checkable = false;
  QPalette palette;
  int state = 0, features = 0, direction = 0, line_width = 0, mid_line_width = 0;
  bool operator==(const frame_look_t&) const = default;
};

}  // namespace

// The insides and pieces found for the last few looks, for all boxes: a
// drag of the window changes the boxes' font at some of its steps, and
// each box probed the style's frame anew for each font met again.
struct TGroupBox::found_inside_t {
  frame_look_t look;
  // Null once the style is gone (another may come at its address).
  QPointer<const QStyle> style;
  inside_t inside;
  std::shared_ptr<group_frame_pieces_t> pieces;
};

std::vector<TGroupBox::found_inside_t>& TGroupBox::found_insides() {
  static std::vector<found_inside_t> found;
  return found;
}

const TGroupBox::inside_t* TGroupBox::inside_of(const QStyleOptionFrame& frame) {
  inside_t& in = inside_;
  const int title_height = fontMetrics().height();
  const bool titled = !title().isEmpty();
  if (in.style != style() || in.title_height != title_height || in.titled != titled || in.checkable != isCheckable() ||
      in.palette != frame.palette.cacheKey()) {
    frame_look_t look{style(),           title_height,       titled,
                      isCheckable(),     frame.palette,      static_cast<int>(frame.state),
                      static_cast<int>(frame.features),      static_cast<int>(frame.direction),
                      frame.lineWidth,   frame.midLineWidth};
    std::vector<found_inside_t>& found = found_insides();
    for (const found_inside_t& f : found)
      if (f.style && f.look == look) {
        in = f.inside;
        in.palette = frame.palette.cacheKey();
        pieces_ = f.pieces;
        return in.usable ? &in : nullptr;
      }
    // A few looks: a drag meets the fonts of its sizes, a page its boxes'.
    constexpr std::size_t kept_looks = 8;
    if (found.size() >= kept_looks) found.erase(found.begin());
    found.push_back({std::move(look), style(), {}, {}});
    in = inside_t{style(), title_height, titled, isCheckable(), frame.palette.cacheKey(), false, {}, 0, {}};
    pieces_.reset();
    found_inside_t& noted = found.back();
    // The frame of a box well larger than its edges, on transparency: the
    // inside is what stays clear around the middle.
    QImage drawn(160, 160 + 2 * title_height, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QStyleOptionFrame probe(frame);
    probe.rect = drawn.rect();
    {
      QPainter p(&drawn);
      style()->drawPrimitive(QStyle::PE_FrameGroupBox, &probe, &p, this);
    }
    const int cx = drawn.width() / 2, cy = drawn.height() - drawn.width() / 2;
    const QRgb fill = drawn.pixel(cx, cy);
    const auto same = [&](int x, int y) { return all_of(drawn, QRect(x, y, 1, 1), fill); };
    int left = cx, right = cx, top = cy, bottom = cy;
    while (left > 0 && same(left - 1, cy)) --left;
    while (right < drawn.width() - 1 && same(right + 1, cy)) ++right;
    while (top > 0 && same(cx, top - 1)) --top;
    while (bottom < drawn.height() - 1 && same(cx, bottom + 1)) ++bottom;
    // A pixel short of the edges' own pixels on every side.
    const QRect inside = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(1, 1, -1, -1);
    if (inside.width() < drawn.width() / 2 || inside.height() < drawn.width() / 2 || !all_of(drawn, inside, fill)) {
      noted.inside = in;
      return nullptr;
    }
    in.fill = fill;
    // A plain colour blends as fast as a fill can, where it gives the very
    // pixel value; else a tile of it.
    const QColor plain = QColor::fromRgba(qUnpremultiply(fill));
    if (qPremultiply(plain.rgba()) == fill) {
      in.brush = QBrush(plain);
    } else {
      QImage tile(32, 32, QImage::Format_ARGB32_Premultiplied);
      tile.fill(fill);
      in.brush = QBrush(tile);
    }
    in.margins = QMargins(inside.left(), inside.top(), drawn.width() - 1 - inside.right(),
                          drawn.height() - 1 - inside.bottom());
    in.usable = true;
    pieces_ = frame_pieces(frame, drawn.size());
    noted.inside = in;
    noted.pieces = pieces_;
  }
  return in.usable ? &in : nullptr;
}

const QRect& TGroupBox::title_reach(const QStyleOptionGroupBox& box) {
  reach_key_t key{box.text,
                  title_font(),
                  box.rect,
                  style(),
                  title_lift(),
                  static_cast<int>(box.state),
                  static_cast<int>(box.features),
                  static_cast<int>(box.subControls),
                  static_cast<int>(box.textAlignment),
                  static_cast<int>(box.direction),
                  box.palette.cacheKey(),
                  title_centred_};
  if (reach_known_ && reach_key_ == key) return reach_;
  // The rooms the style lays the title and check box out in, with a line's
  // height around them for letters reaching out of their room (marks above
  // and below, overhangs): found without drawing, as the box's size changes
  // at every step of a window's resize.
  QRect room = style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this);
  if (box.subControls & QStyle::SC_GroupBoxCheckBox)
    room |= style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxCheckBox, this);
  room.translate(0, -key.lift);
  room |= centred_title_room(box);
  const int line = std::max(QFontMetrics(key.font).height(), box.fontMetrics.height());
  reach_ = room.isEmpty() ? QRect() : room.adjusted(-line, -line, line, line);
  reach_key_ = std::move(key);
  reach_known_ = true;
  return reach_;
}

void TGroupBox::set_title_centred(bool on) {
  if (on == title_centred_) return;
  title_centred_ = on;
  update();
}

QRect TGroupBox::centred_title_room(const QStyleOptionGroupBox& box) const {
  if (!title_centred_ || ((box.subControls & QStyle::SC_GroupBoxCheckBox) == 0 && box.text.isEmpty())) return {};
  // The style-sheet style widens this style's room for the title to its
  // own base's, the Windows style's, where that is larger.
  static QStyle* const windows = [] {
    QStyle* s = QStyleFactory::create(QStringLiteral("Windows"));
    if (s) s->setParent(qApp);
    return s;
  }();
  QRect room = style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this);
  if (windows)
    room.setSize(room.size().expandedTo(
        windows->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this).size()));
  return room;
}

void TGroupBox::draw_centred_title(QPainter& p, const QStyleOptionGroupBox& box, const QRect& room) const {
  if (box.text.isEmpty()) return;
  int alignment = Qt::AlignCenter | Qt::TextShowMnemonic;
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &box, this)) alignment |= Qt::TextHideMnemonic;
  QPalette pal = box.palette;
  if (box.textColor.isValid()) pal.setColor(QPalette::WindowText, box.textColor);
  style()->drawItemText(&p, room, alignment, pal, box.state & QStyle::State_Enabled, box.text, QPalette::WindowText);
}

void TGroupBox::paintEvent(QPaintEvent* e) {
  QStylePainter p(this);
  // The frame lies where the box's own font puts it; the title is drawn in
  // the font that keeps above it.
  p.setFont(title_font());
  QStyleOptionGroupBox box;
  initStyleOption(&box);
  strips_ = false;
  from_pieces_ = false;
  const QRect centred = centred_title_room(box);
  // The frame around a centred title's room; then the title.
  const auto whole_frame_around_centred_title = [&] {
    if (box.subControls & QStyle::SC_GroupBoxFrame) {
      p.save();
      p.setClipRegion(QRegion(box.rect) - centred, Qt::IntersectClip);
      p.drawPrimitive(QStyle::PE_FrameGroupBox, frame_option(box, style(), this));
      p.restore();
    }
    draw_centred_title(p, box, centred);
  };
  // Only the Fusion style is known to draw its frame this way, on a plain
  // pixel grid.
  if (!(box.subControls & QStyle::SC_GroupBoxFrame) || devicePixelRatioF() != 1.0 ||
      style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
    if (centred.isNull())
      p.drawComplexControl(QStyle::CC_GroupBox, box);
    else
      whole_frame_around_centred_title();
    return;
  }
  const QStyleOptionFrame frame = frame_option(box, style(), this);
  const inside_t* in = inside_of(frame);
  // A box not well larger than the picture's edges gets them shrunk.
  const QRect inside = in ? frame.rect.marginsRemoved(in->margins) : QRect();
  if (inside.width() < min_inside || inside.height() < min_inside) {
    if (centred.isNull())
      p.drawComplexControl(QStyle::CC_GroupBox, box);
    else
      whole_frame_around_centred_title();
    return;
  }
  // As the style's own group box: its state kept around the frame, then the
  // title and check box over it.
  const QRect all = rect().united(frame.rect);
  // A live reading in the box repaints a small part of it, many times a
  // second: what lies wholly outside the repaint is not drawn at all, as
  // the style lays the title out and draws the frame's picture even where
  // the clip leaves no pixel of them.
  const QRegion& repainted = e->region();
  // The frame around the inside (and a centred title's room), drawn band by
  // band: the sides' columns clipped whole would make a blend of a row each
  // down the box, which Qt hands to its painting threads.
  from_pieces_ = pieces_ && centred.isNull() && p.renderHints().testFlag(QPainter::SmoothPixmapTransform) &&
                 pieces_->draw(p, frame.rect, repainted);
  if (!from_pieces_) {
    const QRegion around = QRegion(all) - inside - centred;
    for (int y = all.top(); y <= all.bottom(); y += frame_band_rows) {
      const QRegion band =
          around & QRect(all.left(), y, all.width(), std::min(frame_band_rows, all.bottom() + 1 - y));
      if (band.isEmpty() || !repainted.intersects(band)) continue;
      p.save();
      p.setClipRegion(band, Qt::IntersectClip);
      p.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
      p.restore();
    }
  }
  // The inside is the middle part's one colour blended over what lies below,
  // from the same pixel values; in bands, as the page frames.
  if (in->fill != 0) {
    for (int y = inside.top(); y <= inside.bottom(); y += band_rows) {
      const QRect band(inside.left(), y, inside.width(), std::min(band_rows, inside.bottom() + 1 - y));
      if (!repainted.intersects(band)) continue;
      // A centred title's room may reach into the inside (a tall script).
      if (band.intersects(centred)) {
        for (const QRect& r : QRegion(band) - centred) p.fillRect(r, in->brush);
      } else {
        p.fillRect(band, in->brush);
      }
    }
  }
  strips_ = true;
  box.subControls &= ~QStyle::SC_GroupBoxFrame;
  // A title drawn outside the repaint touches no pixel, so skipping it only
  // saves time: worth a look where it reaches for a part repaint (a reading),
  // not for a repaint across the whole box (each step of a window's resize),
  // where the look would cost about what the drawing does.
  const bool whole = repainted.boundingRect().contains(rect());
  if (!whole && !repainted.intersects(title_reach(box))) return;
  if (!centred.isNull()) {
    draw_centred_title(p, box, centred);
    return;
  }
  draw_title(p, box, repainted);
}

void TGroupBox::draw_title(QPainter& p, const QStyleOptionGroupBox& box, const QRegion& repainted) {
  // A plain title is drawn over what lies under it alone, in its reach:
  // that part's last paint is put back over the same pixels while the title
  // looks the same, as it does at every step of a window's resize.
  const bool plain = style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 &&
                     (box.subControls & QStyle::SC_GroupBoxLabel) && !box.text.isEmpty() && plain_label(box);
  QByteArray key;
  QRect part;
  if (plain) {
    // The title's reach (title_reach) from the label's room kept, which
    // the box's size leaves where it is: the style's measure of it at every
    // step would cost about what the drawing does.
    const QRect room = plain_label(box)->translated(0, -title_lift());
    const int line = std::max(QFontMetrics(title_font()).height(), box.fontMetrics.height());
    part = room.isEmpty() ? QRect() : room.adjusted(-line, -line, line, line) & rect();
    QDataStream s(&key, QIODevice::WriteOnly);
    s << box.text << title_font() << title_lift() << *plain_label(box) << part << box.palette.cacheKey()
      << static_cast<int>(box.state) << static_cast<int>(box.textAlignment) << static_cast<int>(box.features)
      << static_cast<int>(box.subControls) << quintptr(style())
      << style()->styleHint(QStyle::SH_UnderlineShortcut, &box, this) << static_cast<int>(p.renderHints())
      << p.font() << devicePixelRatioF();
    if (title_memo_.replay(p, *this, part, repainted, key == title_look_)) return;
    title_memo_.before(*this, repainted);
  }
  p.save();
  p.translate(0, -title_lift());
  if (!draw_plain_title(p, box)) style()->drawComplexControl(QStyle::CC_GroupBox, &box, &p, this);
  p.restore();
  if (plain && title_memo_.after()) title_look_ = key;
}

const QRect* TGroupBox::plain_label(const QStyleOptionGroupBox& box) {
  // A title at the left of a left-to-right box without a check box or
  // focus: the style puts it at the same place in a box of any size, and
  // draws it alone as its own group box does, text over whatever lies below.
  const Qt::Alignment across = box.textAlignment & Qt::AlignHorizontal_Mask;
  if ((box.subControls & QStyle::SC_GroupBoxCheckBox) || (box.state & QStyle::State_HasFocus) ||
      box.direction != Qt::LeftToRight || (across != 0 && across != Qt::AlignLeft))
    return nullptr;
  label_key_t key{box.text, font(), style(), box.textAlignment, static_cast<int>(box.features)};
  if (!label_known_ || !(label_key_ == key)) {
    label_ = style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this);
    label_key_ = std::move(key);
    label_known_ = true;
  }
  return &label_;
}

bool TGroupBox::draw_plain_title(QPainter& p, const QStyleOptionGroupBox& box) {
  // The style's group box, frame left out, measures the title twice before
  // it draws it: at every step of a window's resize, as the box's size
  // changes. Only the Fusion style's way of drawing it is known.
  if (style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return false;
  const QRect* label = plain_label(box);
  if (!label) return false;
  if (!(box.subControls & QStyle::SC_GroupBoxLabel) || box.text.isEmpty()) return true;
  p.save();
  p.setPen(QPen(box.palette.windowText(), 1));
  int alignment = static_cast<int>(box.textAlignment);
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &box, this)) alignment |= Qt::TextHideMnemonic;
  style()->drawItemText(&p, *label, Qt::TextShowMnemonic | Qt::AlignLeft | alignment, box.palette,
                        box.state & QStyle::State_Enabled, box.text, QPalette::NoRole);
  p.restore();
  return true;
}
