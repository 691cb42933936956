#include "widgets/ab_controls.h"

#include <QBackingStore>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "widgets/changed_area.h"
#include "widgets/kept_text.h"

namespace {

// Per row of a layer, the run of opaque pixels about its middle column
// (first > last where that column is not opaque): one pass per layer, and
// a repaint then asks only for its rows.
std::vector<std::pair<int, int>> opaque_runs_about(const QImage& under, int middle_x) {
  middle_x = std::clamp(middle_x, 0, under.width() - 1);
  std::vector<std::pair<int, int>> runs(static_cast<std::size_t>(under.height()));
  for (int y = 0; y < under.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(under.constScanLine(y));
    int first = middle_x;
    int last = middle_x - 1;
    if (qAlpha(row[middle_x]) == 255) {
      while (first > 0 && qAlpha(row[first - 1]) == 255) --first;
      last = middle_x;
      while (last + 1 < under.width() && qAlpha(row[last + 1]) == 255) ++last;
    }
    runs[static_cast<std::size_t>(y)] = {first, last};
  }
  return runs;
}

constexpr double k_deg = std::numbers::pi / 180.0;

// The least pixel size of any text a dial draws.
constexpr int least_text_px = 9;

QPointF polar(const QPointF& c, double radius, double angle_deg) {
  return {c.x() + radius * std::cos(angle_deg * k_deg), c.y() - radius * std::sin(angle_deg * k_deg)};
}

// Font of a dial: as set by the program, else sized to the dial.
QFont dial_font(const QFont& f, bool set, double px) {
  if (set) return f;
  QFont d = f;
  d.setPixelSize(std::max(least_text_px, static_cast<int>(std::lround(px))));
  return d;
}

void dial_face(QPainter& p, const QRectF& face, bool round) {
  QRadialGradient g(face.center() - QPointF(0, face.height() * 0.15), std::max(face.width(), face.height()) * 0.7);
  g.setColorAt(0.0, QColor(253, 252, 247));
  g.setColorAt(0.8, QColor(238, 236, 228));
  g.setColorAt(1.0, QColor(212, 209, 198));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  if (round) {
    p.drawEllipse(face);
  } else {
    p.drawRoundedRect(face, 4, 4);
  }
}

// Coloured sector bands along an arc between two radii.
void sector_bands(QPainter& p, const QPointF& c, double r_in, double r_out, double start_deg,
                  double sweep_deg, const std::vector<ab_sector_t>& sectors) {
  for (const ab_sector_t& s : sectors) {
    const double a = std::clamp(s.from_digit / 1000.0, 0.0, 1.0);
    const double b = std::clamp(s.to_digit / 1000.0, 0.0, 1.0);
    if (b <= a) continue;
    const double a0 = start_deg + sweep_deg * a;
    const double a1 = start_deg + sweep_deg * b;
    QPainterPath path;
    const QRectF outer(c.x() - r_out, c.y() - r_out, 2 * r_out, 2 * r_out);
    const QRectF inner(c.x() - r_in, c.y() - r_in, 2 * r_in, 2 * r_in);
    path.arcMoveTo(outer, a0);
    path.arcTo(outer, a0, a1 - a0);
    path.arcTo(inner, a1, a0 - a1);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(s.color);
    p.drawPath(path);
  }
}

// Ticks and numbers of a circular scale; labels sit inside the ticks.
// Gives where the numbers' ink stands.
std::vector<QRectF> arc_scale(QPainter& p, const QPointF& c, double r_ticks, double tick_len, double r_labels,
                              double start_deg, double sweep_deg, const instr::scale_t& sc, const QFont& font) {
  std::vector<QRectF> numbers;
  const QRectF arc(c.x() - r_ticks, c.y() - r_ticks, 2 * r_ticks, 2 * r_ticks);
  p.setPen(QPen(QColor(25, 25, 25), std::max(1.0, tick_len * 0.12)));
  p.setBrush(Qt::NoBrush);
  p.drawArc(arc, static_cast<int>(std::lround(start_deg * 16)),
            static_cast<int>(std::lround(sweep_deg * 16)));
  p.setFont(font);
  const QFontMetricsF fm(font);
  for (const instr::scale_tick_t& t : sc.ticks) {
    const double ang = start_deg + sweep_deg * t.fraction;
    const double len = t.major ? tick_len : tick_len * 0.5;
    p.setPen(QPen(QColor(25, 25, 25), t.major ? std::max(1.2, tick_len * 0.16) : std::max(0.8, tick_len * 0.08),
                  Qt::SolidLine, Qt::FlatCap));
    p.drawLine(polar(c, r_ticks, ang), polar(c, r_ticks - len, ang));
    if (!t.major) continue;
    const QString s = QString::fromStdString(instr::scale_label(t.value, sc.decimals));
    const QPointF at = polar(c, r_labels, ang);
    const double w = fm.horizontalAdvance(s) + 2;
    const QRectF box(at.x() - w / 2, at.y() - fm.height() / 2, w, fm.height());
    p.drawText(box, Qt::AlignCenter, s);
    numbers.push_back(fm.tightBoundingRect(s).translated(box.left() + 1, box.top() + fm.ascent()));
  }
  return numbers;
}

// How wide a text centred on x `centre_x` may be (at most `room`) and keep a
// few pixels clear of the numbers beside the rows `top` to `bottom`.
double unit_room(double room, double centre_x, double top, double bottom, const std::vector<QRectF>& numbers) {
  constexpr double gap = 3;
  for (const QRectF& n : numbers) {
    if (n.bottom() + gap <= top || n.top() - gap >= bottom) continue;
    if (n.left() >= centre_x)
      room = std::min(room, 2 * (n.left() - gap - centre_x));
    else if (n.right() <= centre_x)
      room = std::min(room, 2 * (centre_x - n.right() - gap));
  }
  return std::max(room, 0.0);
}

// A dial's unit as drawn: its font and its lines.
struct unit_text_t {
  QFont font;
  QString text;  // lines broken by '\n'
  int lines = 1;
};

// The unit centred on `centre` in the largest font from its own size down to
// two thirds of the scale's numbers' (`scale`) in which it keeps clear of
// those numbers: on one line, or else broken at its spaces onto as few lines
// as fit; two lines in a larger font rather than one in a smaller. Only a
// unit too long even so is made smaller still on one line, never below
// `least_text_px`.
unit_text_t fit_unit(const QFont& own, const QFont& scale, const QString& unit, double room, const QPointF& centre,
                     const std::vector<QRectF>& numbers) {
  const int size = QFontInfo(own).pixelSize();
  const int least = std::min(size, std::max(least_text_px, (2 * QFontInfo(scale).pixelSize() + 2) / 3));
  const QStringList words = unit.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QFont f = own;
  for (int pass = 0; pass < 2; ++pass) {
    const int from = pass == 0 ? size : least - 1;
    const int to = pass == 0 ? least : std::min(least, least_text_px);
    for (int px = from; px >= to; --px) {
      f.setPixelSize(px);
      const QFontMetricsF fm(f);
      // One line: the rows its ink takes.
      const QRectF ink = fm.tightBoundingRect(unit);
      const double baseline = centre.y() - fm.height() / 2 + fm.ascent();
      if (fm.horizontalAdvance(unit) <= unit_room(room, centre.x(), baseline + ink.top(), baseline + ink.bottom(), numbers))
        return {f, unit, 1};
      if (pass == 1) continue;
      // Lines at word breaks, each as wide as the room beside its own rows.
      for (int count = 2; count <= words.size(); ++count) {
        const double top = centre.y() - count * fm.height() / 2;
        const auto width = [&](int k) {
          const double baseline = top + k * fm.height() + fm.ascent();
          return unit_room(room, centre.x(), baseline - fm.capHeight(), baseline + fm.descent(), numbers);
        };
        QStringList lines;
        for (const QString& w : words) {
          const int k = static_cast<int>(lines.size()) - 1;
          if (k >= 0 && fm.horizontalAdvance(lines.back() + QLatin1Char(' ') + w) <= width(k))
            lines.back() += QLatin1Char(' ') + w;
          else
            lines.push_back(w);
        }
        if (lines.size() != count) continue;
        bool fits = true;
        for (int k = 0; k < count; ++k) fits = fits && fm.horizontalAdvance(lines[k]) <= width(k);
        if (fits) return {f, lines.join(QLatin1Char('\n')), count};
      }
    }
  }
  f.setPixelSize(std::min(least, least_text_px));
  return {f, unit, 1};
}

// The needle pointing along +x from its pivot, and where it and its shadow
// fall on the widget at `angle_deg` about `c` under `base`.
struct needle_shape_t {
  QPolygonF outline;
  QPainterPath path;
  double width = 0;

  needle_shape_t(double length, double tail, double w)
      : outline({{-tail, -w * 0.75}, {length * 0.82, -w * 0.4}, {length, 0}, {length * 0.82, w * 0.4},
                 {-tail, w * 0.75}}),
        width(w) {
    path.addPolygon(outline);
    path.closeSubpath();
  }
  QRectF reach(const QTransform& base, const QPointF& c, double angle_deg) const {
    QTransform placed = base;
    placed.translate(c.x(), c.y());
    placed.rotate(-angle_deg);
    QTransform shadow_placed = placed;
    shadow_placed.translate(width * 0.5, width * 0.7);
    // The outline's corners bound the path (of straight lines) as well.
    return placed.map(outline).boundingRect().united(shadow_placed.map(outline).boundingRect());
  }
};

void needle(QPainter& p, const QPointF& c, double length, double tail, double width, double angle_deg) {
  const needle_shape_t shape(length, tail, width);
  QLinearGradient g(0, -width, 0, width);
  g.setColorAt(0.0, QColor(240, 60, 50));
  g.setColorAt(0.5, QColor(205, 20, 15));
  g.setColorAt(1.0, QColor(140, 10, 8));
  p.save();
  p.translate(c);
  p.rotate(-angle_deg);
  // The shadow cast on the face and the needle's body go in bands; the
  // outline does not (a stroke cut to bands is laid out differently).
  p.save();
  p.translate(width * 0.5, width * 0.7);
  ab_paint::fill_in_bands(p, shape.outline, QColor(0, 0, 0, 55));
  p.restore();
  ab_paint::fill_in_bands(p, shape.outline, g);
  p.setPen(QPen(QColor(110, 10, 8), 0.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape.path);
  p.restore();
}

void hub(QPainter& p, const QPointF& c, double r) {
  QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.3);
  g.setColorAt(0.0, QColor(250, 250, 252));
  g.setColorAt(0.5, QColor(150, 152, 158));
  g.setColorAt(1.0, QColor(45, 46, 50));
  p.setPen(QPen(QColor(30, 30, 32), 0.8));
  p.setBrush(g);
  p.drawEllipse(c, r, r);
}

// How wide a reading's text is. A new value is measured for the area it
// repaints, again for its paint and once more as the old value at the next
// one; shaping it each time cost more than the rest of the reading. The last
// few are kept (on the window thread only, past the application's end: a
// font may not outlive Qt's font caches).
double reading_width(const QString& text, const QFont& font) {
  struct kept_t {
    QString text;
    QFont font;
    double width = 0;
  };
  static auto* kept = new std::array<kept_t, 8>;
  static std::size_t next = 0;
  for (const kept_t& k : *kept)
    if (k.text == text && k.font == font) return k.width;
  kept_t& k = (*kept)[next];
  next = (next + 1) % kept->size();
  k = {text, font, QFontMetricsF(font).horizontalAdvance(text)};
  return k.width;
}

// The small dark window of a digital reading.
QRectF readout_box(const QPointF& centre, const QString& text, const QFont& font) {
  const QFontMetricsF fm(font);
  const double w = reading_width(text, font) + fm.height() * 0.8;
  const double h = fm.height() + 2;
  return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

// Where a reading's window paints, its antialiased edges included.
QRect readout_reach(const QRectF& box) { return box.toAlignedRect().adjusted(-2, -2, 2, 2); }

constexpr QColor k_readout_fill{22, 30, 24};

// Digital reading in a small dark window (its text is clipped to it). Left
// out when `region`, the paint's, does not reach the window: a path is laid
// out whole however little of it the clip lets through. `kept_box`(window,
// reach) draws the window from a kept picture where it can (true).
template <typename KeptBox>
void readout(QPainter& p, const QPointF& centre, const QString& text, const QFont& font, const QRegion* region,
             kept_texts_t& texts, KeptBox&& kept_box) {
  if (text.isEmpty()) return;
  const QRectF r = readout_box(centre, text, font);
  const QRect reach = readout_reach(r);
  if (region && !region->intersects(reach)) return;
  if (!kept_box(r, reach)) ab_paint::sunken(p, r, 2, k_readout_fill);
  p.setFont(font);
  p.setPen(QColor(140, 255, 150));
  texts.draw_centred(p, r, text);
}

// Whether every pixel of `part` of a premultiplied picture covers what lies
// beneath it: there a copy of the picture drawn over itself changes nothing.
bool opaque(const QImage& image, const QRect& part) {
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = part.left(); x <= part.right(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

}  // namespace

bool ab_dial_base_t::draw_readout_box(QPainter& p, const QRectF& box, const QRect& reach, const QString& layer_key) {
  const QImage& under = under_.image();
  // The layer's pixels are the device's at a device pixel ratio of 1, through
  // a painter that neither turns nor scales. The kept picture holds the
  // layer's pixels round the window too, so it is only made where the layer
  // covers what lies beneath it (the face).
  if (!keep_reading_windows || !under_.ready(*this, layer_key) || under.devicePixelRatio() != 1 ||
      !p.transform().isIdentity())
    return false;
  readout_boxes_t& k = readout_boxes_;
  if (k.under_key != under.cacheKey()) {
    k = readout_boxes_t{};
    k.under_key = under.cacheKey();
  }
  auto kept = std::find_if(k.kept.begin(), k.kept.end(), [&](const readout_boxes_t::kept_t& e) {
    return !e.picture.isNull() && e.box == box;
  });
  if (kept == k.kept.end()) {
    const QRect part = reach.intersected(under.rect());
    if (part.isEmpty() || !opaque(under, part)) return false;
    kept = k.kept.begin() + static_cast<std::ptrdiff_t>(k.next);
    k.next = (k.next + 1) % k.kept.size();
    kept->box = box;
    kept->at = part.topLeft();
    kept->picture = under.copy(part);
    QPainter q(&kept->picture);
    q.setRenderHint(QPainter::Antialiasing);
    q.translate(-part.topLeft());
    ab_paint::sunken(q, box, 2, k_readout_fill);
  }
  p.drawImage(kept->at, kept->picture);
  return true;
}

bool ab_dial_base_t::draw_kept_needle(QPainter& p, double angle, const QRect& reach, const QRegion& body,
                                      const QString& beneath, int middle_x, const QString& layer_key,
                                      const std::function<void(QPainter&)>& draw) {
  const QImage& under = under_.image();
  if (!keep_needles || !under_.ready(*this, layer_key) || under.devicePixelRatio() != 1 ||
      !p.transform().isIdentity() || p.hasClipping() || reach.isEmpty() || !under.rect().contains(reach))
    return false;
  // The needle is kept as the device's own pixels after it was drawn there:
  // a needle drawn at another place in the device may round its shading a
  // step apart. So only on the window's own store (a grab or a print draws
  // anew), at whole pixels, and for as long as the dial stays where it was
  // on it.
  QPaintEngine* engine = p.paintEngine();
  const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  QBackingStore* store = window()->backingStore();
  if (!device || !store || device != store->paintDevice() || engine->type() != QPaintEngine::Raster ||
      device->devType() != QInternal::Image)
    return false;
  const auto* image = static_cast<const QImage*>(device);
  const QTransform t = p.deviceTransform();
  if (image->devicePixelRatio() != 1 || image->depth() != 32 || t.type() > QTransform::TxTranslate ||
      t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QPoint at(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  const QRect on_device = reach.translated(at);
  if (!image->rect().contains(on_device)) return false;

  needles_t& k = needles_;
  if (k.under_key != under.cacheKey() || k.at != at || k.format != image->format()) {
    k = needles_t{};
    k.under_key = under.cacheKey();
    k.at = at;
    k.format = image->format();
    // Per row, the run of opaque pixels about the face's middle column: one
    // pass over the layer per size and look, and a new picture then only
    // asks for its rows.
    k.opaque_rows = opaque_runs_about(under, middle_x);
  }
  ++k.clock;
  auto kept = std::find_if(k.kept.begin(), k.kept.end(), [&](const needles_t::kept_t& e) {
    return !e.picture.isNull() && e.angle == angle && e.reach == reach && e.beneath == beneath;
  });
  if (kept != k.kept.end()) {
    kept->used = k.clock;
    // The pixels as they were: a plain copy, of the needle's body alone
    // (what lies about it was painted as it is now).
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (body.isEmpty()) {
      ab_blit(p, QRectF(reach), kept->picture);
    } else {
      for (const QRect& r : body) p.drawImage(r.topLeft(), kept->picture, r.translated(-reach.topLeft()));
    }
    p.setCompositionMode(mode);
    ++needles_reused_;
    return true;
  }
  draw(p);
  // Kept where the layer covers what lies beneath the needle, so that the
  // same needle over it gives the same pixels again, and where this paint
  // drew all of its reach.
  for (int y = reach.top(); y <= reach.bottom(); ++y) {
    const auto [first, last] = k.opaque_rows[static_cast<std::size_t>(y)];
    if (reach.left() < first || reach.right() > last) return true;
  }
  // A new value repaints the needle's body, not all of its reach: the body
  // is what is kept and drawn again.
  const QRegion clip = engine->systemClip();
  const QRegion kept_part = body.isEmpty() ? QRegion(reach) : body;
  if (!clip.isEmpty() && !kept_part.translated(at).subtracted(clip).isEmpty()) return true;
  kept = std::min_element(k.kept.begin(), k.kept.end(),
                          [](const needles_t::kept_t& a, const needles_t::kept_t& b) { return a.used < b.used; });
  kept->angle = angle;
  kept->reach = reach;
  kept->beneath = beneath;
  kept->used = k.clock;
  kept->picture = image->copy(on_device);
  return true;
}

ab_dial_base_t::ab_dial_base_t(QWidget* parent)
    : ab_ranged_base_t(parent, QString()), unit_font_(font()), scale_font_(font()) {}

void ab_dial_base_t::setUnitFont(const QFont& f) {
  unit_font_ = f;
  unit_font_set_ = true;
  look_changed();
}

void ab_dial_base_t::setUnitFontFamily(const QString& family) {
  if (unit_font_.family() == family) return;
  unit_font_.setFamily(family);
  look_changed();
}

void ab_dial_base_t::setUnitFontHeight(int height) {
  setUnitFont(ab_font_with_height(unit_font_, height, font()));
}

void ab_dial_base_t::setScaleFont(const QFont& f) {
  scale_font_ = f;
  scale_font_set_ = true;
  look_changed();
}

void ab_dial_base_t::setScaleFontHeight(int height) {
  setScaleFont(ab_font_with_height(scale_font_, height, font()));
}

void ab_dial_base_t::setMaxMajorTicks(int n) {
  max_major_ = std::max(1, n);
  look_changed();
}

// ---- TAb270Meter -----------------------------------------------------------

namespace {
constexpr double k270_start = 225;
constexpr double k270_sweep = -270;
constexpr double k180_start = 180;
constexpr double k180_sweep = -180;
}  // namespace

TAb270Meter::TAb270Meter(QWidget* parent) : ab_dial_base_t(parent) {}

double TAb270Meter::needleAngle() const { return k270_start + k270_sweep * fraction(); }

namespace {

// Where the parts of a dial stand at its size; `ok` false when it is too
// small to draw.
struct dial_layout_t {
  bool ok = false;
  QRectF outline;  // the bezel's square, or the housing's rectangle
  QRectF face;
  QPointF c;
  double R = 0;
  QFont scale_font, unit_font;
  QPointF readout_at;
  QFont readout_font;
  double needle_length = 0, needle_tail = 0, needle_width = 0, hub_r = 0;
};

dial_layout_t layout_270(int width, int height, const QFont& scale_font, bool scale_set, const QFont& unit_font,
                         bool unit_set) {
  dial_layout_t g;
  const double d = std::min(width, height) - 1.0;
  if (d < 20) return g;
  g.ok = true;
  g.outline = QRectF((width - d) / 2, (height - d) / 2, d, d);
  g.face = ab_paint::round_bezel_face(g.outline);
  g.c = g.face.center();
  g.R = g.face.width() / 2;
  g.scale_font = dial_font(scale_font, scale_set, g.R * 0.17);
  g.unit_font = dial_font(unit_font, unit_set, g.R * 0.13);
  g.readout_at = QPointF(g.c.x(), g.c.y() + g.R * 0.66);
  g.readout_font = dial_font(g.unit_font, false, g.R * 0.13);
  g.needle_length = g.R * 0.86;
  g.needle_tail = g.R * 0.2;
  g.needle_width = std::max(1.5, g.R * 0.045);
  g.hub_r = std::max(3.0, g.R * 0.09);
  return g;
}

dial_layout_t layout_180(int width, int height, const QFont& scale_font, bool scale_set, const QFont& unit_font,
                         bool unit_set) {
  dial_layout_t g;
  if (width < 30 || height < 20) return g;
  g.ok = true;
  g.outline = QRectF(0, 0, width, height);
  const double radius = std::min(g.outline.width(), g.outline.height()) * 0.08;
  g.face = ab_paint::housing_face(g.outline, radius);
  // The pivot stands above the bottom edge: the reading sits below it, clear
  // of the needle's path.
  g.c = QPointF(g.face.center().x(), g.face.bottom() - g.face.height() * 0.22);
  g.R = std::min(g.face.width() / 2 * 0.92, (g.c.y() - g.face.top()) * 0.94);
  g.scale_font = dial_font(scale_font, scale_set, g.R * 0.17);
  g.unit_font = dial_font(unit_font, unit_set, g.R * 0.2);
  const double below = g.face.bottom() - g.c.y();
  g.readout_at = QPointF(g.c.x(), g.c.y() + below * 0.6);
  g.readout_font = dial_font(g.scale_font, false, std::min(g.R * 0.16, below * 0.55));
  g.needle_length = g.R * 0.92;
  g.needle_tail = g.R * 0.08;
  g.needle_width = std::max(1.5, g.R * 0.04);
  g.hub_r = std::max(3.0, g.R * 0.08);
  return g;
}

// Where a needle at `angle` paints, with its shadow and outline.
QRect needle_reach(const dial_layout_t& g, double angle) {
  const needle_shape_t shape(g.needle_length, g.needle_tail, g.needle_width);
  return shape.reach(QTransform(), g.c, angle).toAlignedRect().adjusted(-3, -3, 3, 3);
}

// Where the needle at `angle` and its shadow reach, cut along its length: a
// slanted needle covers a small part of its bounding box.
std::vector<QRect> needle_pieces(const dial_layout_t& g, double angle) {
  const double a = -angle * std::numbers::pi / 180;
  const double co = std::cos(a), si = std::sin(a);
  const auto at = [&](double x, double y) {
    return widgets::pixel_point_t{g.c.x() + x * co - y * si, g.c.y() + x * si + y * co};
  };
  const widgets::pixel_point_t tail = at(-g.needle_tail, 0), tip = at(g.needle_length, 0);
  const double w = g.needle_width;
  const widgets::pixel_point_t shift{0.5 * w * co - 0.7 * w * si, 0.5 * w * si + 0.7 * w * co};
  // Stretches some four needle widths long, at most six of them.
  const int pieces = std::clamp(static_cast<int>(std::ceil((g.needle_tail + g.needle_length) / (4 * w))), 1, 6);
  std::vector<QRect> rects;
  // Each stretch as wide as the outline is at its wider end (0.75 of the
  // width at the tail, narrowing to the tip), with its pen and the
  // antialiased edge beyond.
  const double length = g.needle_tail + g.needle_length;
  for (int i = 0; i < pieces; ++i) {
    const double a = static_cast<double>(i) / pieces, b = static_cast<double>(i + 1) / pieces;
    const double x = -g.needle_tail + a * length;
    const double half = x <= g.needle_length * 0.82
                            ? 0.75 * w + (0.4 - 0.75) * w * (x + g.needle_tail) / (g.needle_length * 0.82 + g.needle_tail)
                            : 0.4 * w * (g.needle_length - x) / (g.needle_length * 0.18);
    const widgets::pixel_point_t from{tail.x + a * (tip.x - tail.x), tail.y + a * (tip.y - tail.y)};
    const widgets::pixel_point_t to{tail.x + b * (tip.x - tail.x), tail.y + b * (tip.y - tail.y)};
    for (const widgets::pixel_rect_t& r : widgets::stretch_rects(from, to, shift, std::max(half, 0.0), 2, 1))
      rects.emplace_back(r.left, r.top, r.width, r.height);
  }
  return rects;
}

// The columns of a reading's window in which its old and new text differ,
// where both are as wide (their window the same): the characters between
// the first and the last that changed. None where they are not.
// The widths of a reading's beginnings at a layout: a new value measures
// four, and a live reading comes back to the same few dozen figures.
struct prefix_widths_t {
  QHash<QString, double> width;
  double operator()(const QFontMetricsF& fm, const QString& text, qsizetype length) {
    const QString prefix = text.left(length);
    if (const auto known = width.constFind(prefix); known != width.cend()) return *known;
    if (width.size() >= 512) width.clear();
    return width[prefix] = fm.horizontalAdvance(prefix);
  }
};

std::optional<QRect> changed_figures(const dial_layout_t& g, const QString& old_text, const QString& text,
                                     prefix_widths_t& prefix_width) {
  if (old_text.size() != text.size() || old_text.isEmpty()) return std::nullopt;
  const double width = reading_width(text, g.readout_font);
  if (reading_width(old_text, g.readout_font) != width) return std::nullopt;
  qsizetype first = 0, last = text.size() - 1;
  while (first < text.size() && old_text[first] == text[first]) ++first;
  if (first == text.size()) return QRect();
  while (last > first && old_text[last] == text[last]) --last;
  const QFontMetricsF fm(g.readout_font);
  // Each text's own prefixes: a figure as wide as another lies as it does.
  double from = 1e9, to = -1e9;
  for (const QString* t : {&old_text, &text}) {
    from = std::min(from, prefix_width(fm, *t, first));
    to = std::max(to, prefix_width(fm, *t, last + 1));
  }
  const QRectF box = readout_box(g.readout_at, text, g.readout_font);
  const double left = box.center().x() - width / 2;
  // A glyph's ink may reach a little past its advance either side.
  const double overhang = fm.height() * 0.25;
  return QRectF(left + from - overhang, box.top() + 1, to - from + 2 * overhang, box.height() - 2).toAlignedRect() &
         readout_reach(box);
}

// Where the needle reaches at the angles of late, at one layout: a new value
// needs the old and the new angle's, and its paint the new one's again.
struct needle_geometry_t {
  struct at_t {
    double angle = std::numeric_limits<double>::quiet_NaN();  // none
    QRect reach;
    std::vector<QRect> pieces;
    QRegion body;  // the pieces inside the reach
    std::uint64_t used = 0;
  };
  std::array<at_t, 4> at;
  std::uint64_t clock = 0;

  // The least recently asked for goes: the angle asked for just before
  // stays while the next is worked out.
  const at_t& operator()(const dial_layout_t& g, double angle) {
    ++clock;
    for (at_t& a : at)
      if (a.angle == angle) {
        a.used = clock;
        return a;
      }
    at_t& a = *std::min_element(at.begin(), at.end(), [](const at_t& x, const at_t& y) { return x.used < y.used; });
    a.used = clock;
    a.angle = angle;
    a.reach = needle_reach(g, angle);
    a.pieces = needle_pieces(g, angle);
    a.body = QRegion();
    for (const QRect& r : a.pieces) a.body += r & a.reach;
    return a;
  }
};

// What a dial's new value repaints: where the needle stood and stands, with
// its shadow, and in the reading's window the figures that changed (or the
// old and new window, where its width changed). The rest of the dial does
// not move with the value.
QRegion moved_region(const dial_layout_t& g, double old_angle, double angle, const QString& old_text,
                     const QString& text, needle_geometry_t& needles, prefix_widths_t& prefix_width) {
  QRegion r;
  if (old_angle != angle) {
    const std::vector<QRect>& was = needles(g, old_angle).pieces;
    const std::vector<QRect>& is = needles(g, angle).pieces;
    // A stretch of the needle moved a little overlaps where it was: one
    // rectangle for both.
    for (std::size_t i = 0; i < was.size(); ++i) {
      if (i < is.size() && was[i].intersects(is[i]))
        r += was[i].united(is[i]);
      else
        r += was[i];
    }
    for (std::size_t i = 0; i < is.size(); ++i)
      if (i >= was.size() || !was[i].intersects(is[i])) r += is[i];
  }
  if (old_text != text) {
    if (const std::optional<QRect> figures = changed_figures(g, old_text, text, prefix_width)) {
      r += *figures;
    } else {
      for (const QString* t : {&old_text, &text})
        if (!t->isEmpty()) r += readout_reach(readout_box(g.readout_at, *t, g.readout_font));
    }
  }
  return r;
}

// The needle at `angle`, from the picture `kept_needle`(painter, reach,
// body, beneath) keeps where it can (true); `body` is where the needle and
// its shadow lie. `beneath` tells what the picture holds under the needle
// besides the face: the reading's window, drawn before the needle, where
// its reach meets the needle's body (`window` is how it was drawn).
template <typename KeptNeedle>
void draw_needle(QPainter& p, const dial_layout_t& g, double angle, const QString& text, const QString& window,
                 needle_geometry_t& needles, KeptNeedle&& kept_needle) {
  const needle_geometry_t::at_t& at = needles(g, angle);
  const QRect& reach = at.reach;
  const QRegion& body = at.body;
  const bool meets_reading =
      !text.isEmpty() && body.intersects(readout_reach(readout_box(g.readout_at, text, g.readout_font)));
  if (kept_needle(p, reach, body, meets_reading ? text + '|' + window : QString())) return;
  needle(p, g.c, g.needle_length, g.needle_tail, g.needle_width, angle);
}

}  // namespace

struct ab_dial_base_t::memo_t {
  kept_texts_t texts;
  // The round or half-round dial's layout, and what hangs on it.
  int look = -1;
  QSize size;
  dial_layout_t layout;
  needle_geometry_t needles;
  prefix_widths_t prefix_widths;
  // The thermometer's layer key, with the reading shown and without.
  int key_look = -1;
  std::array<QString, 2> keys;
  // Per row of the under layer `opaque_key` names, the run of opaque pixels
  // about the face's middle column (first, last; empty when first > last).
  qint64 opaque_key = 0;
  std::vector<std::pair<int, int>> opaque_rows;

  // The part of `region` where the under layer, drawn over it whole, does
  // not cover what lies beneath: the backdrop is only painted there. A new
  // value repaints the needle and the reading, which lie on the face.
  QRegion beneath_face(const QImage& under, int middle_x, const QRegion& region) {
    if (under.isNull() || under.devicePixelRatio() != 1) return region;
    if (opaque_key != under.cacheKey()) {
      opaque_key = under.cacheKey();
      opaque_rows = opaque_runs_about(under, middle_x);
    }
    QRegion beneath;
    for (const QRect& r : region) {
      bool covered = r.top() >= 0 && r.bottom() < under.height();
      for (int y = r.top(); covered && y <= r.bottom(); ++y) {
        const auto [first, last] = opaque_rows[static_cast<std::size_t>(y)];
        covered = r.left() >= first && r.right() <= last;
      }
      if (!covered) beneath += r;
    }
    return beneath;
  }

  // The layout `make` gives for the dial's size and fonts, worked out again
  // only for another size or look (the fonts change with the look).
  using make_t = dial_layout_t (*)(int, int, const QFont&, bool, const QFont&, bool);
  const dial_layout_t& dial_layout(const ab_dial_base_t& d, make_t make) {
    if (look != d.look_gen_ || size != d.size()) {
      look = d.look_gen_;
      size = d.size();
      layout = make(d.width(), d.height(), d.scale_font_, d.scale_font_set_, d.unit_font_, d.unit_font_set_);
      needles = needle_geometry_t{};
      prefix_widths = prefix_widths_t{};
    }
    return layout;
  }
};

ab_dial_base_t::~ab_dial_base_t() = default;

ab_dial_base_t::memo_t& ab_dial_base_t::memo() {
  if (!memo_) memo_ = std::make_unique<memo_t>();
  return *memo_;
}

void TAb270Meter::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  memo_t& m = memo();
  const dial_layout_t& g = m.dial_layout(*this, layout_270);
  const QString& key = look_key();
  if (g.ok && under_.ready(*this, key)) {
    const QRegion beneath = m.beneath_face(under_.image(), static_cast<int>(g.c.x()), e->region());
    if (!beneath.isEmpty()) paint_own_backdrop(p, beneath);
  } else {
    paint_own_backdrop(p, e->region());
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (!g.ok) return;
  const QRectF& face = g.face;
  const QPointF c = g.c;
  const double R = g.R;

  under_.draw(p, *this, key, [&](QPainter& q) {
    ab_paint::round_bezel(q, g.outline);
    dial_face(q, face, true);
    sector_bands(q, c, R * 0.78, R * 0.90, k270_start, k270_sweep, sectors_);
    const instr::scale_t sc = instr::make_scale(from_, to_, max_major_);
    const std::vector<QRectF> numbers =
        arc_scale(q, c, R * 0.90, R * 0.12, R * 0.62, k270_start, k270_sweep, sc, g.scale_font);
    // The unit sits above the hub, between the numbers beside it.
    const QPointF unit_at(c.x(), c.y() - R * 0.3);
    const unit_text_t u = fit_unit(g.unit_font, g.scale_font, unit_, R * 1.1, unit_at, numbers);
    shown_unit_font_ = u.font;
    shown_scale_font_ = g.scale_font;
    q.setFont(u.font);
    q.setPen(QColor(40, 40, 44));
    const double uh = QFontMetricsF(u.font).height() * u.lines;
    q.drawText(QRectF(c.x() - R, unit_at.y() - uh / 2, 2 * R, uh), Qt::AlignCenter, u.text);
  });
  QString window = QStringLiteral("none");
  readout(p, g.readout_at, valueText(), g.readout_font, &e->region(), m.texts, [&](const QRectF& box, const QRect& reach) {
    const bool kept = draw_readout_box(p, box, reach, key);
    window = kept ? QStringLiteral("kept") : QStringLiteral("drawn");
    return kept;
  });
  draw_needle(p, g, needleAngle(), valueText(), window, m.needles, [&](QPainter& q, const QRect& reach, const QRegion& body, const QString& beneath) {
    return draw_kept_needle(q, needleAngle(), reach, body, beneath, static_cast<int>(c.x()), key, [&](QPainter& kq) {
      needle(kq, c, g.needle_length, g.needle_tail, g.needle_width, needleAngle());
    });
  });
  over_.draw(p, *this, key, [&](QPainter& q) {
    hub(q, c, g.hub_r);
    ab_paint::glass(q, face, true);
  });
}

void TAb270Meter::value_moved(double old_value) {
  memo_t& m = memo();
  const dial_layout_t& g = m.dial_layout(*this, layout_270);
  if (!g.ok || !isVisible()) {
    update();
    return;
  }
  const double old_angle = k270_start + k270_sweep * instr::range_fraction(old_value, from_, to_);
  update(moved_region(g, old_angle, needleAngle(), formatted_value(old_value), valueText(), m.needles, m.prefix_widths));
}

// ---- TAb180Meter -----------------------------------------------------------

TAb180Meter::TAb180Meter(QWidget* parent) : ab_dial_base_t(parent) {}

double TAb180Meter::needleAngle() const { return k180_start + k180_sweep * fraction(); }

void TAb180Meter::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  memo_t& m = memo();
  const dial_layout_t& g = m.dial_layout(*this, layout_180);
  const QString& key = look_key();
  if (g.ok && under_.ready(*this, key)) {
    const QRegion beneath = m.beneath_face(under_.image(), static_cast<int>(g.c.x()), e->region());
    if (!beneath.isEmpty()) paint_own_backdrop(p, beneath);
  } else {
    paint_own_backdrop(p, e->region());
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (!g.ok) return;
  const QRectF& r = g.outline;
  const double radius = std::min(r.width(), r.height()) * 0.08;
  const QRectF& face = g.face;
  const QPointF c = g.c;
  const double R = g.R;

  under_.draw(p, *this, key, [&](QPainter& q) {
    ab_paint::housing(q, r, radius);
    dial_face(q, face, false);
    sector_bands(q, c, R * 0.84, R * 0.96, k180_start, k180_sweep, sectors_);
    const instr::scale_t sc = instr::make_scale(from_, to_, max_major_);
    const std::vector<QRectF> numbers =
        arc_scale(q, c, R * 0.96, R * 0.13, R * 0.70, k180_start, k180_sweep, sc, g.scale_font);
    const QPointF unit_at(c.x(), c.y() - R * 0.36);
    const unit_text_t u = fit_unit(g.unit_font, g.scale_font, unit_, R * 1.0, unit_at, numbers);
    shown_unit_font_ = u.font;
    shown_scale_font_ = g.scale_font;
    q.setFont(u.font);
    q.setPen(QColor(40, 40, 44));
    const double uh = QFontMetricsF(u.font).height() * u.lines;
    q.drawText(QRectF(c.x() - R * 0.6, unit_at.y() - uh / 2, R * 1.2, uh), Qt::AlignCenter, u.text);
    // Pivot cover plate (the reading below it never reaches it).
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(60, 62, 66));
    q.drawPie(QRectF(c.x() - R * 0.16, c.y() - R * 0.16, R * 0.32, R * 0.32), 0, 180 * 16);
  });
  QString window = QStringLiteral("none");
  readout(p, g.readout_at, valueText(), g.readout_font, &e->region(), m.texts, [&](const QRectF& box, const QRect& reach) {
    const bool kept = draw_readout_box(p, box, reach, key);
    window = kept ? QStringLiteral("kept") : QStringLiteral("drawn");
    return kept;
  });
  draw_needle(p, g, needleAngle(), valueText(), window, m.needles, [&](QPainter& q, const QRect& reach, const QRegion& body, const QString& beneath) {
    return draw_kept_needle(q, needleAngle(), reach, body, beneath, static_cast<int>(c.x()), key, [&](QPainter& kq) {
      needle(kq, c, g.needle_length, g.needle_tail, g.needle_width, needleAngle());
    });
  });
  over_.draw(p, *this, key, [&](QPainter& q) {
    hub(q, c, g.hub_r);
    ab_paint::glass(q, face, false);
  });
}

void TAb180Meter::value_moved(double old_value) {
  memo_t& m = memo();
  const dial_layout_t& g = m.dial_layout(*this, layout_180);
  if (!g.ok || !isVisible()) {
    update();
    return;
  }
  const double old_angle = k180_start + k180_sweep * instr::range_fraction(old_value, from_, to_);
  update(moved_region(g, old_angle, needleAngle(), formatted_value(old_value), valueText(), m.needles, m.prefix_widths));
}

// ---- TAbThermometer -------------------------------------------------------

TAbThermometer::TAbThermometer(QWidget* parent) : ab_dial_base_t(parent) {}

void TAbThermometer::setColumnColor(const QColor& c) {
  column_ = c;
  look_changed();
}

// Where a thermometer's parts lie at its size and fonts: the same for every
// value, but for whether the value shows at all.
struct TAbThermometer::layout_t {
  bool ok = false;  // big enough to draw anything
  QRectF r, face, unit_r, tube;
  double radius = 0, tube_w = 0, bulb_r = 0;
  QFont sf, uf;
  instr::scale_t sc;
  double y0 = 0, y1 = 0;  // where the scale starts and ends
  QPointF bulb_c;
  bool scale_fits = false;
  QPointF readout_at;
  // The liquid's top at `f` of the range.
  double liquid_top(double f) const { return y0 - f * (y0 - y1); }
  // What the liquid may cover, its antialiased edges included: the bulb's
  // width all the way up, so that a part of it repainted holds whole rows.
  QRectF liquid_reach() const {
    return QRectF(bulb_c.x() - bulb_r - 2, y1 - 2, 2 * bulb_r + 4, bulb_c.y() + bulb_r + 2 - (y1 - 2));
  }
};

namespace {

TAbThermometer::layout_t layout_thermometer(int width, int height, double from, double to,
                                            const QFont& scale_font, bool scale_set, const QFont& unit_font,
                                            bool unit_set, int max_major, bool shows_value) {
  TAbThermometer::layout_t g;
  if (width < 16 || height < 40) return g;
  g.ok = true;
  g.r = QRectF(0, 0, width, height);
  const QRectF& r = g.r;
  g.radius = std::min(r.width(), r.height()) * 0.12;
  g.face = ab_paint::housing_face(r, g.radius);
  const QRectF& face = g.face;

  g.tube_w = std::clamp(face.width() * 0.16, 5.0, 16.0);
  const double tube_w = g.tube_w;
  g.bulb_r = tube_w * 0.95;
  const double bulb_r = g.bulb_r;
  QFont sf = dial_font(scale_font, scale_set, std::clamp(face.width() * 0.2, 7.0, 16.0));
  g.uf = dial_font(unit_font, unit_set, std::clamp(face.width() * 0.24, 7.0, 18.0));
  const QFontMetricsF ufm(g.uf);
  g.unit_r = QRectF(face.left(), face.top() + 2, face.width(), ufm.height());

  // Tube, ticks and numbers side by side, centred; a scale font of the dial's
  // own choosing shrinks until the numbers fit.
  const auto widest = [](const QFont& f, const instr::scale_t& sc) {
    const QFontMetricsF fm(f);
    double w = 0;
    for (const instr::scale_tick_t& t : sc.ticks)
      if (t.major) w = std::max(w, fm.horizontalAdvance(QString::fromStdString(instr::scale_label(t.value, sc.decimals))));
    return w;
  };
  const double ticks_w = tube_w / 2 + 2 + tube_w * 0.9 + 3;
  const double room = face.width() - 6 - bulb_r;
  double label_w = 0;
  double top = 0;
  for (int tries = 0; tries < 12; ++tries) {
    const QFontMetricsF fm(sf);
    const double bottom_room = shows_value ? fm.height() + 6 : 4;
    g.bulb_c = QPointF(0, face.bottom() - bottom_room - bulb_r);
    top = g.unit_r.bottom() + fm.height() * 0.6;
    g.y0 = g.bulb_c.y() - bulb_r - tube_w * 0.4;  // scale start
    g.y1 = top + tube_w * 0.5;                     // scale end
    const int majors = std::clamp(static_cast<int>((g.y0 - g.y1) / (fm.height() * 1.3)), 2, max_major);
    g.sc = instr::make_scale(from, to, majors);
    label_w = widest(sf, g.sc);
    if (scale_set || ticks_w + label_w <= room || sf.pixelSize() <= least_text_px) break;
    sf.setPixelSize(sf.pixelSize() - 1);
  }
  g.sf = sf;
  g.scale_fits = g.y0 - g.y1 >= 10;
  const QFontMetricsF sfm(sf);
  const double group_w = bulb_r + std::max(bulb_r, ticks_w + label_w);
  const double left = face.left() + std::max(3.0, (face.width() - group_w) / 2);
  g.bulb_c.setX(left + bulb_r);
  g.tube = QRectF(g.bulb_c.x() - tube_w / 2, top, tube_w, g.bulb_c.y() - top);
  g.readout_at = QPointF(face.center().x(), face.bottom() - sfm.height() / 2 - 3);
  return g;
}

}  // namespace

struct TAbThermometer::kept_layout_t {
  int look = -1;
  QSize size;
  bool shows_value = false;
  layout_t layout;
};

TAbThermometer::~TAbThermometer() = default;

const TAbThermometer::layout_t& TAbThermometer::layout(bool shows_value) {
  if (!layout_) layout_ = std::make_unique<kept_layout_t>();
  kept_layout_t& k = *layout_;
  if (k.look != look_gen_ || k.size != size() || k.shows_value != shows_value) {
    k.look = look_gen_;
    k.size = size();
    k.shows_value = shows_value;
    k.layout = layout_thermometer(width(), height(), from_, to_, scale_font_, scale_font_set_, unit_font_,
                                  unit_font_set_, max_major_, shows_value);
  }
  return k.layout;
}

void TAbThermometer::value_moved(double old_value) {
  const QString text = valueText();
  const QString old_text = formatted_value(old_value);
  if (!isVisible() || text.isEmpty() != old_text.isEmpty()) {
    update();
    return;
  }
  const layout_t& g = layout(!text.isEmpty());
  if (!g.ok || !g.scale_fits) {
    update();
    return;
  }
  const QRectF reach = g.liquid_reach();
  const double was = g.liquid_top(instr::range_fraction(old_value, from_, to_));
  const double is = g.liquid_top(fraction());
  QRegion moved;
  if (was != is)
    moved += QRectF(reach.left(), std::min(was, is) - 2, reach.width(), std::abs(was - is) + 4).toAlignedRect();
  if (old_text != text)
    for (const QString* t : {&old_text, &text})
      if (!t->isEmpty()) moved += readout_reach(readout_box(g.readout_at, *t, g.sf));
  update(moved);
}

void TAbThermometer::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  paint_own_backdrop(p, e->region());
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QString vt = valueText();
  const layout_t& g = layout(!vt.isEmpty());
  if (!g.ok) return;
  const QRectF& r = g.r;
  const double radius = g.radius;
  const QRectF& face = g.face;
  const double tube_w = g.tube_w;
  const double bulb_r = g.bulb_r;
  const QFont& sf = g.sf;
  const QFont& uf = g.uf;
  const QRectF& unit_r = g.unit_r;
  const double y0 = g.y0;
  const double y1 = g.y1;
  const QPointF bulb_c = g.bulb_c;
  const bool scale_fits = g.scale_fits;
  const QFontMetricsF sfm(sf);
  const QRectF& tube = g.tube;
  const instr::scale_t& sc = g.sc;

  memo_t& m = memo();
  if (m.key_look != look_gen_) {
    m.key_look = look_gen_;
    for (int empty = 0; empty < 2; ++empty) m.keys[empty] = look_key() + '|' + QString::number(empty);
  }
  const QString& key = m.keys[vt.isEmpty()];
  under_.draw(p, *this, key, [&](QPainter& q) {
    ab_paint::housing(q, r, radius);
    dial_face(q, face, false);
    shown_unit_font_ = uf;
    shown_scale_font_ = sf;
    q.setFont(uf);
    q.setPen(QColor(40, 40, 44));
    q.drawText(unit_r, Qt::AlignCenter, unit_);
    if (!scale_fits) return;
    // Glass tube and bulb.
    QPainterPath glass;
    glass.addRoundedRect(tube, tube_w / 2, tube_w / 2);
    glass.addEllipse(bulb_c, bulb_r, bulb_r);
    glass = glass.simplified();
    q.setPen(QPen(QColor(120, 124, 130), 1));
    q.setBrush(QColor(246, 248, 250));
    q.drawPath(glass);
    // Scale to the right of the tube.
    const double tx = tube.right() + 2;
    q.setFont(sf);
    for (const instr::scale_tick_t& t : sc.ticks) {
      const double y = y0 - t.fraction * (y0 - y1);
      const double len = t.major ? tube_w * 0.9 : tube_w * 0.45;
      q.setPen(QPen(QColor(30, 30, 32), t.major ? 1.3 : 0.8));
      q.drawLine(QPointF(tx, y), QPointF(tx + len, y));
      if (!t.major) continue;
      const QString s = QString::fromStdString(instr::scale_label(t.value, sc.decimals));
      q.drawText(QRectF(tx + tube_w + 3, y - sfm.height() / 2, face.right() - tx - tube_w - 4, sfm.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, s);
    }
  });
  if (!scale_fits) return;

  // Liquid column.
  const double ly = g.liquid_top(fraction());
  const double lw = tube_w * 0.5;
  // Column and bulb one after the other in the same opaque, horizontal
  // gradient: the same picture as their union, without merging the outlines
  // on every paint.
  QLinearGradient lg(bulb_c.x() - bulb_r, 0, bulb_c.x() + bulb_r, 0);
  lg.setColorAt(0.0, ab_paint::shade(column_, 0.3));
  lg.setColorAt(0.4, ab_paint::tint(column_, 0.35));
  lg.setColorAt(1.0, ab_paint::shade(column_, 0.35));
  p.setPen(Qt::NoPen);
  p.setBrush(lg);
  const QRectF column(bulb_c.x() - lw / 2, ly, lw, bulb_c.y() - ly);
  const QRectF bulb(bulb_c.x() - bulb_r * 0.78, bulb_c.y() - bulb_r * 0.78, 2 * bulb_r * 0.78, 2 * bulb_r * 0.78);
  const QRectF liquid = column.united(bulb);
  const QRect dirty = e->region().boundingRect();
  if (column_.alpha() == 255) {
    // In bands: a column as tall as the tube fills too many spans at once
    // for the window thread, and waking Qt's painting threads at every
    // reading costs more than the fill. Only the bands of the rows the
    // repaint covers, each across the liquid's whole width as always.
    QRectF rows = liquid;
    rows.setTop(std::max(liquid.top(), double(dirty.top()) - 1));
    rows.setBottom(std::min(liquid.bottom(), double(dirty.bottom()) + 2));
    // A band the bulb does not reach leaves it out: an antialiased ellipse
    // is laid out whole however little of it the band lets through, and a
    // reading's step repaints a band or two near the liquid's top.
    const QRectF bulb_reach = bulb.adjusted(-2, -2, 2, 2);
    if (rows.height() > 0)
      ab_paint::draw_in_bands(p, rows, [&](QPainter& q) {
        q.drawRect(column);
        if (!q.hasClipping() || q.clipBoundingRect().intersects(bulb_reach))
          q.drawEllipse(bulb_c, bulb_r * 0.78, bulb_r * 0.78);
      });
  } else {
    QPainterPath liquid_path;
    liquid_path.addRect(column);
    liquid_path.addEllipse(bulb_c, bulb_r * 0.78, bulb_r * 0.78);
    p.drawPath(liquid_path.simplified());
  }
  if (!vt.isEmpty())
    readout(p, g.readout_at, vt, sf, &e->region(), m.texts, [](const QRectF&, const QRect&) { return false; });
  over_.draw(p, *this, key, [&](QPainter& q) {
    // Shine on the glass.
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(255, 255, 255, 120));
    q.drawRoundedRect(QRectF(tube.left() + tube_w * 0.15, tube.top() + tube_w * 0.4, tube_w * 0.18,
                             tube.height() - tube_w), tube_w * 0.1, tube_w * 0.1);
    ab_paint::glass(q, face, false);
  });
}
