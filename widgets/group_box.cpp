#include "widgets/group_box.h"

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QRawFont>
#include <QStyleFactory>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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

// Whether the line of `title` in `f` fits `room`. Drawn in the font alone,
// the line is the font's own, a fraction more than its height in whole
// pixels, which a room of that height holds.
bool line_fits(const QFont& f, const QString& title, int room) {
  const double own = QFontMetricsF(f).height();
  const double limit = room >= QFontMetrics(f).height() ? std::max<double>(room, own) : room;
  return drawn_line_height(f, title) <= limit + 1e-3;
}

// The rows the title's ink takes once raised as far as group_title_lift may.
double raised_ink_height(const QRectF& ink) { return ink.bottom() - std::max(0.0, std::floor(ink.top())); }

}  // namespace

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
  const QRectF ink = drawn_ink(title_font, title);
  if (ink.isEmpty() || ink.bottom() <= room) return 0;
  // Never above the line's top: what is over the title's ink stays clear.
  return std::clamp(static_cast<int>(std::ceil(ink.bottom() - room)), 0, std::max(0, static_cast<int>(ink.top())));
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
  if (!title_known_ || title_seen_ != title() || !(title_for_ == font()) || room_seen_ != room) {
    title_known_ = true;
    title_seen_ = title();
    title_for_ = font();
    room_seen_ = room;
    title_font_ = group_title_font(font(), title(), room);
    title_lift_ = group_title_lift(title_font_, title(), room);
  }
  return title_font_;
}

int TGroupBox::title_lift() {
  title_font();
  return title_lift_;
}

const TGroupBox::inside_t* TGroupBox::inside_of(const QStyleOptionFrame& frame) {
  inside_t& in = inside_;
  const int title_height = fontMetrics().height();
  const bool titled = !title().isEmpty();
  if (in.style != style() || in.title_height != title_height || in.titled != titled || in.checkable != isCheckable() ||
      in.palette != frame.palette.cacheKey()) {
    in = inside_t{style(), title_height, titled, isCheckable(), frame.palette.cacheKey(), false, {}, 0, {}};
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
    if (inside.width() < drawn.width() / 2 || inside.height() < drawn.width() / 2 || !all_of(drawn, inside, fill))
      return nullptr;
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
  const QRegion around = QRegion(all) - inside - centred;
  for (int y = all.top(); y <= all.bottom(); y += frame_band_rows) {
    const QRegion band = around & QRect(all.left(), y, all.width(), std::min(frame_band_rows, all.bottom() + 1 - y));
    if (band.isEmpty() || !repainted.intersects(band)) continue;
    p.save();
    p.setClipRegion(band, Qt::IntersectClip);
    p.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
    p.restore();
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
  p.translate(0, -title_lift());
  if (!draw_plain_title(p, box)) p.drawComplexControl(QStyle::CC_GroupBox, box);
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
