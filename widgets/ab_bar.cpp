#include "widgets/ab_controls.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <memory>
#include <utility>
#include <vector>

#include "widgets/changed_area.h"
#include "widgets/store_copy.h"
#include "widgets/text_fit.h"

namespace {

constexpr QColor k_track{34, 37, 41};
constexpr QColor k_label{30, 32, 36};

// Steel plate behind an instrument's texts and scale.
void plate(QPainter& p, const QRectF& r) {
  p.save();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0.0, QColor(240, 241, 243));
  g.setColorAt(1.0, QColor(196, 199, 204));
  p.setPen(QPen(QColor(112, 115, 120), 1));
  p.setBrush(g);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.restore();
}

QFont smaller(const QFont& f, double k) {
  QFont s = f;
  if (f.pixelSize() > 0) {
    s.setPixelSize(std::max(std::min(9, f.pixelSize()), static_cast<int>(std::lround(f.pixelSize() * k))));
  } else {
    s.setPointSizeF(std::max(std::min(7.0, f.pointSizeF()), f.pointSizeF() * k));
  }
  return s;
}

}  // namespace

ab_bar_base_t::ab_bar_base_t(QWidget* parent) : ab_ranged_base_t(parent, "##0.00"), bar_font_(font()) {}

void ab_bar_base_t::setName(const QString& s) {
  name_ = s;
  look_changed();
}

QString ab_bar_base_t::valueText() const {
  QString t = formatted_value();
  if (format_.isEmpty() || unit_.isEmpty()) return t;
  if (value_text_.look != look_gen_ || value_text_.formatted != t)
    value_text_ = {look_gen_, t, t + ' ' + unit_};
  return value_text_.text;
}

void ab_bar_base_t::setBarFont(const QFont& f) {
  bar_font_ = f;
  look_changed();
}

void ab_bar_base_t::setBarFontHeight(int height) {
  setBarFont(ab_font_with_height(bar_font_, height, font()));
}

void ab_bar_base_t::setBarMinHeight(int px) {
  min_height_ = std::max(0, px);
  look_changed();
}

void ab_bar_base_t::setBarColor(const QColor& c) {
  bar_color_ = c;
  look_changed();
}

void ab_bar_base_t::setScaleVisible(bool on) {
  scale_visible_ = on;
  look_changed();
}

QColor ab_bar_base_t::color_at(double fraction) const {
  const int digit = static_cast<int>(std::lround(fraction * 1000));
  for (const ab_sector_t& s : sectors_) {
    if (digit >= s.from_digit && digit <= s.to_digit) return s.color;
  }
  return bar_color_;
}

namespace {

// Glossy fill of one bar segment, lit from above (or from the left).
void fill_segment(QPainter& p, const QRectF& r, const QColor& c, bool vertical) {
  if (r.width() <= 0 || r.height() <= 0) return;
  QLinearGradient g(r.topLeft(), vertical ? r.topRight() : r.bottomLeft());
  g.setColorAt(0.0, ab_paint::tint(c, 0.5));
  g.setColorAt(0.45, c);
  g.setColorAt(1.0, ab_paint::shade(c, 0.35));
  p.fillRect(r, g);
}

// Glass over a bar's track: clear from half its height down, so only the
// rows above (and two more, past any rounding of the gradient) are filled.
void paint_glass(QPainter& p, const QRectF& in) {
  QLinearGradient gl(in.topLeft(), in.bottomLeft());
  gl.setColorAt(0.0, QColor(255, 255, 255, 70));
  gl.setColorAt(0.5, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(in.left(), in.top(), in.width(), std::min(in.height(), std::ceil(in.height() / 2) + 2)), gl);
}

// Each sector's zone, a to b of the range, in a faint shade of its colour.
template <typename Paint>
void for_each_sector_zone(const std::vector<ab_sector_t>& sectors, Paint paint) {
  for (const ab_sector_t& s : sectors) {
    const double a = std::clamp(s.from_digit / 1000.0, 0.0, 1.0);
    const double b = std::clamp((s.to_digit + 1) / 1000.0, 0.0, 1.0);
    QColor c = s.color;
    c.setAlpha(55);
    paint(a, b, c);
  }
}

// Walks 0 .. f of the range in runs of one colour each.
template <typename ColourAt, typename Paint>
void for_each_colour_run(double f, ColourAt colour_at, Paint paint) {
  double a = 0;
  while (a < f) {
    const QColor c = colour_at(a);
    double b = a;
    while (b < f && colour_at(b) == c) b = std::min(f, b + 0.001);
    paint(a, b, c);
    if (b == a) break;
    a = b;
  }
}

}  // namespace

ab_bar_base_t::value_measure_t& ab_bar_base_t::text_boxes_t::value(const QString& text) {
  const auto measured = [&](auto& kept, const auto& key) -> value_measure_t& {
    if (const auto known = kept.find(key); known != kept.end()) return *known;
    if (kept.size() >= 512) kept.clear();
    return *kept.insert(key, value_measure_t{widths->advance(text), {}, {}, {}});
  };
  if (const std::optional<widgets::short_text_key_t> key = widgets::short_text_key(text))
    return measured(short_values, *key);
  return measured(long_values, text);
}

void ab_bar_base_t::text_boxes_t::reset_places() {
  const auto reset = [](value_measure_t& v) {
    v.box.reset();
    v.reach_right.reset();
    v.reach_centre.reset();
  };
  for (value_measure_t& v : short_values) reset(v);
  for (value_measure_t& v : long_values) reset(v);
  name_reach.reset();
  last.reset();
}

ab_bar_base_t::text_boxes_t& ab_bar_base_t::text_boxes_for(QPainter& p, const QRectF& text_r, bool& font_set) {
  text_boxes_t& m = text_boxes_;
  const QPaintDevice* dev = p.device();
  const int dpi_x = dev ? dev->logicalDpiX() : 0;
  const int dpi_y = dev ? dev->logicalDpiY() : 0;
  const qreal dpr = dev ? dev->devicePixelRatioF() : 1.0;
  const bool same_font = m.look == look_gen_ && m.dpi_x == dpi_x && m.dpi_y == dpi_y && m.dpr == dpr;
  if (same_font && m.text_r == text_r) return m;
  p.setFont(bar_font_);
  font_set = true;
  if (!same_font) {
    m.look = look_gen_;
    m.dpi_x = dpi_x;
    m.dpi_y = dpi_y;
    m.dpr = dpr;
    m.font = bar_font_;
    m.halo = ab_paint::halo_style(p, Qt::white, QColor(0, 0, 0, 120));
    m.short_values.clear();
    m.long_values.clear();
    m.name_reach.reset();
    m.last.reset();
    m.fitted.clear();
    m.widths = digit_widths(bar_font_);
    m.name_width = name_.isEmpty() ? 0.0 : QFontMetricsF(bar_font_).horizontalAdvance(name_);
  } else {
    // Only the room moved (each step of a window's resize): what the font
    // measures stays, where the texts go is found again.
    m.reset_places();
    m.fitted.clear();
  }
  m.patterns.clear();
  m.text_r = text_r;
  m.name_at = name_.isEmpty() ? QRectF() : p.boundingRect(text_r, Qt::AlignLeft | Qt::AlignVCenter, name_);
  return m;
}

void ab_bar_base_t::paint_track_under(QPainter& p, const QRectF& track, bool scale_below) {
  const double radius = std::min(3.0, track.height() / 4);
  ab_paint::sunken(p, track, radius, k_track);
  const QRectF in = track.adjusted(2, 2, -2, -2);
  if (in.width() <= 0 || in.height() <= 0) return;

  // Sector zones glow faintly along the whole track, the bar fills them.
  p.save();
  p.setClipRect(in);
  for_each_sector_zone(sectors_, [&](double a, double b, const QColor& c) {
    p.fillRect(QRectF(in.left() + a * in.width(), in.top(), (b - a) * in.width(), in.height()), c);
  });
  p.restore();

  if (scale_below && scale_visible_) {
    const int majors = std::clamp(static_cast<int>(in.width() / 45), 2, 10);
    const instr::scale_t sc = instr::make_scale(from_, to_, majors);
    p.save();
    const QFont sf = smaller(bar_font_, 0.8);
    p.setFont(sf);
    p.setPen(k_label);
    const QFontMetricsF fm(sf);
    const double y = track.bottom() + 1;
    double last_right = -1e9;
    for (const instr::scale_tick_t& t : sc.ticks) {
      if (!t.major) continue;
      const QString s = QString::fromStdString(instr::scale_label(t.value, sc.decimals));
      const double w = fm.horizontalAdvance(s);
      const double x = in.left() + t.fraction * in.width();
      double left = std::clamp(x - w / 2, 1.0, width() - w - 1.0);
      if (left < last_right + 3) continue;
      p.drawText(QRectF(left, y, w + 1, fm.height()), Qt::AlignCenter, s);
      last_right = left + w;
    }
    p.restore();
  }
}

void ab_bar_base_t::paint_bar(QPainter& p, const QRectF& in, double f) {
  const auto span = [&](double a, double b) {
    return QRectF(in.left() + a * in.width(), in.top(), (b - a) * in.width(), in.height());
  };
  if (sectors_.empty()) {
    fill_segment(p, span(0, f), bar_color_, false);
  } else {
    for_each_colour_run(f, [this](double x) { return color_at(x); },
                        [&](double a, double b, const QColor& c) { fill_segment(p, span(a, b), c, false); });
  }
}

namespace {

// A tick of a horizontal bar's scale along the track's inside `in`, and the
// pens of the ticks over the bar and beyond it.
QLineF tick_line(const QRectF& in, const instr::scale_tick_t& t) {
  const double x = std::round(in.left() + t.fraction * in.width()) + 0.5;
  const double len = in.height() * (t.major ? 0.32 : 0.16);
  return QLineF(QPointF(x, in.bottom()), QPointF(x, in.bottom() - len));
}
QColor tick_colour(bool over_bar) { return over_bar ? QColor(0, 0, 0, 110) : QColor(235, 235, 235, 130); }

}  // namespace

const ab_bar_base_t::kept_ticks_t* ab_bar_base_t::ready_kept_ticks(const QRectF& in, const instr::scale_t& scale,
                                                                  int majors) {
  kept_ticks_t& k = kept_ticks_;
  if (!keep_ticks || pictures_.full.isNull() || pictures_.full.devicePixelRatio() != 1 ||
      pictures_.full.size() != pictures_.empty.size())
    return nullptr;
  // Exactly the same track: QRectF's own comparison is fuzzy.
  const bool same_in = k.in.x() == in.x() && k.in.y() == in.y() && k.in.width() == in.width() &&
                       k.in.height() == in.height();
  if (k.look != look_gen_ || k.majors != majors || !same_in) {
    k = kept_ticks_t{};
    k.look = look_gen_;
    k.majors = majors;
    k.in = in;
  }
  if (k.paints < 3 && ++k.paints == 3) {
    std::vector<QLineF> lines;
    lines.reserve(scale.ticks.size());
    k.columns.clear();
    for (const instr::scale_tick_t& t : scale.ticks) {
      lines.push_back(tick_line(in, t));
      k.columns.push_back(static_cast<int>(std::floor(lines.back().x1())));
    }
    const int width = pictures_.full.width();
    std::vector<std::uint8_t> is_tick(static_cast<std::size_t>(width), 0);
    bool apart = true;
    for (const int c : k.columns) {
      if (c < 0 || c >= width || is_tick[static_cast<std::size_t>(c)]) apart = false;
      else is_tick[static_cast<std::size_t>(c)] = 1;
    }
    // The lines as paint_track_live draws them: the same painter settings,
    // clip and pens over the same pixels.
    const auto ticked = [&](const QImage& base, bool over_bar, QImage& out) {
      QImage drawn = base.copy();
      {
        QPainter q(&drawn);
        q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        q.setClipRect(in);
        q.setPen(QPen(tick_colour(over_bar), 1));
        q.drawLines(lines.data(), static_cast<int>(lines.size()));
      }
      // Only the ticks' own columns may differ from the picture beneath.
      for (int y = 0; y < base.height() && apart; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(std::as_const(drawn).constScanLine(y));
        for (int x = 0; x < width; ++x)
          if (a[x] != b[x] && !is_tick[static_cast<std::size_t>(x)]) apart = false;
      }
      // A kept copy has no paint engine, and is only ever read.
      out = drawn.copy();
    };
    if (apart) ticked(pictures_.full, true, k.full_over);
    if (apart) ticked(pictures_.empty, true, k.empty_over);
    if (apart) ticked(pictures_.empty, false, k.empty_under);
    k.usable = apart;
    if (!apart) k.full_over = k.empty_over = k.empty_under = QImage();
  }
  return k.usable ? &k : nullptr;
}

ab_bar_base_t::live_texts_t ab_bar_base_t::lay_texts(QPainter& p, const QRectF& in, bool& font_set) {
  // Where the texts go: no tick runs into them.
  const QRectF text_r = in.adjusted(3, 0, -3, 0);
  text_boxes_t& m = text_boxes_for(p, text_r, font_set);
  const auto box_at = [&](value_measure_t& v, int flags, const QString& text) {
    if (!v.box) {
      // The width in 64ths of a pixel, the layout's unit. Measured in the
      // font as the screen has it, as the painter has it only where the
      // font's size is given in pixels.
      const std::pair<QString, qint64> key{bar_font_.pixelSize() > 0 ? m.widths->pattern(text) : QString(),
                                           qRound64(v.width * 64)};
      if (key.first.isEmpty()) {
        v.box = std::make_shared<value_box_t>();
      } else {
        if (m.patterns.size() >= 64 && !m.patterns.contains(key)) m.patterns.clear();
        std::shared_ptr<value_box_t>& alike = m.patterns[key];
        if (!alike) alike = std::make_shared<value_box_t>();
        v.box = alike;
      }
    }
    std::optional<QRectF>& box = flags & Qt::AlignRight ? v.box->right : v.box->centre;
    if (!box) {
      if (!font_set) p.setFont(bar_font_);
      font_set = true;
      box = p.boundingRect(text_r, flags, text);
    }
    return *box;
  };
  // The same text as at the last value lies where it lay.
  QString text = valueText();
  if (m.last && m.last->first == text) {
    shown_value_ = m.last->second.value;
    shown_value_room_ = text_r.width();
    return m.last->second;
  }
  live_texts_t l;
  QString& vt = l.value;
  vt = text;
  value_measure_t* value = vt.isEmpty() ? nullptr : &m.value(vt);
  if (value && value->width > text_r.width()) {
    auto fitted = m.fitted.constFind(vt);
    if (fitted == m.fitted.constEnd()) {
      if (m.fitted.size() >= 64) m.fitted.clear();
      fitted = m.fitted.insert(vt, text_fit::value_or_mark(vt, text_r.width(), [fm = QFontMetricsF(m.font)](
                                                                                   const QString& t) {
        return fm.horizontalAdvance(t);
      }));
    }
    vt = *fitted;
    value = vt.isEmpty() ? nullptr : &m.value(vt);
  }
  shown_value_ = vt;
  shown_value_room_ = text_r.width();
  // The name only where it fits beside the value: a narrow bar shows the
  // value alone rather than the two run into each other.
  l.name_fits = !name_.isEmpty() && m.name_width + (value ? value->width + 8.0 : 0.0) <= text_r.width();
  if (l.name_fits) {
    l.is_name[l.count] = true;
    l.at[l.count++] = m.name_at;
    if (value) l.at[l.count++] = box_at(*value, Qt::AlignRight | Qt::AlignVCenter, vt);
  } else if (value) {
    l.at[l.count++] = box_at(*value, Qt::AlignCenter, vt);
  }
  for (std::size_t i = 0; i < l.count; ++i) {
    l.boxes[i] = l.at[i].adjusted(-2, 0, 2, 0);
    std::optional<QRect>& reach = l.is_name[i] ? m.name_reach : l.name_fits ? value->reach_right : value->reach_centre;
    if (!reach) reach = ab_paint::halo_text_reach(m.halo, l.at[i], l.is_name[i] ? name_ : vt);
    l.reach[i] = *reach;
  }
  m.last.emplace(std::move(text), l);
  return l;
}

void ab_bar_base_t::paint_track_live(QPainter& p, const QRectF& track, bool bar_drawn, QImage* frame, int edge,
                                     const widgets::column_spans_t* only, const live_texts_t* laid) {
  const QRectF in = track.adjusted(2, 2, -2, -2);
  if (in.width() <= 0 || in.height() <= 0) return;
  const double f = fraction();

  // The font the texts are measured in, set only where a text is measured
  // (the texts are drawn from pictures in the kept style).
  bool font_set = false;
  // A clip only round what may reach past the track's inside: the bar, its
  // glass and the ticks.
  const bool clipped = !bar_drawn || scale_visible_;
  // Over a frame put together from the kept pictures, the clip is set only
  // for a tick drawn there and then.
  bool clip_set = !bar_drawn || !frame;
  if (clipped) {
    p.save();
    if (clip_set) p.setClipRect(in);
  }
  if (!bar_drawn) paint_bar(p, in, f);
  const live_texts_t l = laid ? *laid : lay_texts(p, in, font_set);
  const std::size_t count = l.count;
  const std::array<QRectF, 2>& boxes = l.boxes;
  if (frame) {
    built_layout_.fraction = f;
    built_layout_.edge = edge;
    built_layout_.texts = l;
    built_layout_.pictures = pictures_made_;
    built_layout_.valid = true;
  }

  // Ticks along the lower edge, in the scale's order. A run of ticks of one
  // colour goes down in one call: the same lines in the same order as one
  // by one, at a fraction of the calls.
  if (scale_visible_) {
    const int majors = std::clamp(static_cast<int>(in.width() / 45), 2, 10);
    // The range is part of the look: the ticks are worked out again only
    // when it or the room for them changes, not at every value.
    if (live_scale_.look != look_gen_ || live_scale_.majors != majors) {
      live_scale_.look = look_gen_;
      live_scale_.majors = majors;
      live_scale_.scale = instr::make_scale(from_, to_, majors);
    }
    const instr::scale_t& sc = live_scale_.scale;
    const kept_ticks_t* kept = bar_drawn && frame ? ready_kept_ticks(in, sc, majors) : nullptr;
    if (kept && (frame->size() != kept->full_over.size() || frame->format() != kept->full_over.format() ||
                 kept->columns.size() != sc.ticks.size()))
      kept = nullptr;
    std::array<QLineF, 64> run;
    std::size_t n = 0;
    bool run_over = false;
    const auto draw_run = [&] {
      if (n == 0) return;
      if (!clip_set) p.setClipRect(in);
      clip_set = true;
      p.setPen(QPen(tick_colour(run_over), 1));
      p.drawLines(run.data(), static_cast<int>(n));
      n = 0;
    };
    for (std::size_t i = 0; i < sc.ticks.size(); ++i) {
      const instr::scale_tick_t& t = sc.ticks[i];
      const QLineF line = tick_line(in, t);
      const double x = line.x1();
      const auto boxes_end = boxes.begin() + static_cast<std::ptrdiff_t>(count);
      const bool hidden = std::any_of(boxes.begin(), boxes_end, [&](const QRectF& b) {
        return x >= b.left() && x <= b.right() && line.y2() < b.bottom();
      });
      if (hidden) continue;
      const bool over_bar = t.fraction <= f;
      // A narrowed frame's other columns are the shown frame's, ticks and
      // all (only a kept tick's column is known).
      if (only && (!kept || !only->contains(kept->columns[i]))) continue;
      if (kept) {
        // The frame's column is the full picture's before the bar's end
        // column and the empty one's after it; that one is drawn.
        const int c = kept->columns[i];
        const QImage* from = c < edge   ? (over_bar ? &kept->full_over : nullptr)
                             : c > edge ? (over_bar ? &kept->empty_over : &kept->empty_under)
                                        : nullptr;
        if (from) {
          const uchar* src = from->constBits() + static_cast<qsizetype>(c) * 4;
          uchar* dst = frame->bits() + static_cast<qsizetype>(c) * 4;
          const qsizetype src_bpl = from->bytesPerLine(), dst_bpl = frame->bytesPerLine();
          for (int y = 0, rows = frame->height(); y < rows; ++y)
            *reinterpret_cast<QRgb*>(dst + y * dst_bpl) = *reinterpret_cast<const QRgb*>(src + y * src_bpl);
          ++ticks_copied_;
          continue;
        }
      }
      if (over_bar != run_over || n == run.size()) draw_run();
      run_over = over_bar;
      run[n++] = line;
    }
    draw_run();
  }
  if (!bar_drawn) paint_glass(p, in);
  if (clipped) p.restore();

  // Name and value over the bar; in a narrowed frame those whose pixels
  // lie in its columns put together anew (all of a text's columns are, or
  // none).
  for (std::size_t i = 0; i < count; ++i) {
    if (only && !only->meets(l.reach[i].left(), l.reach[i].right() + 1)) continue;
    ab_paint::halo_text_at(p, text_boxes_.halo, l.at[i], l.is_name[i] ? name_ : l.value);
  }
}

void ab_bar_base_t::paint_vertical(QPainter& p, const QRectF& area) {
  plate(p, area);
  p.setFont(bar_font_);
  const QFontMetricsF fm(bar_font_);
  QRectF body = area.adjusted(3, 3, -3, -3);
  if (!name_.isEmpty() && body.height() > fm.height() * 3) {
    p.setPen(k_label);
    p.drawText(QRectF(body.left(), body.top(), body.width(), fm.height()), Qt::AlignCenter, name_);
    body.setTop(body.top() + fm.height() + 2);
  }
  const QString vt = valueText();
  if (!vt.isEmpty() && body.height() > fm.height() * 2) {
    const QRectF lcd(body.left(), body.bottom() - fm.height() - 2, body.width(), fm.height() + 2);
    ab_paint::sunken(p, lcd, 2, QColor(24, 34, 26));
    p.setPen(QColor(120, 255, 140));
    shown_value_ = text_fit::value_or_mark(vt, lcd.width() - 4,
                                           [&fm](const QString& t) { return fm.horizontalAdvance(t); });
    shown_value_room_ = lcd.width() - 4;
    p.drawText(lcd, Qt::AlignCenter, shown_value_);
    body.setBottom(lcd.top() - 3);
  }
  if (body.height() < 6) return;

  const QFont sf = smaller(bar_font_, 0.8);
  const QFontMetricsF sfm(sf);
  const int majors = std::clamp(static_cast<int>(body.height() / (sfm.height() * 1.6)), 2, 10);
  const instr::scale_t sc = instr::make_scale(from_, to_, majors);
  double label_w = 0;
  for (const instr::scale_tick_t& t : sc.ticks) {
    if (t.major)
      label_w = std::max(label_w, sfm.horizontalAdvance(
                                      QString::fromStdString(instr::scale_label(t.value, sc.decimals))));
  }
  double track_w = std::max(8.0, std::min(body.width() * 0.4, 28.0));
  if (min_height_ > 0) track_w = std::min(body.width(), std::max(track_w, double(min_height_)));
  const bool labels = scale_visible_ && body.width() >= track_w + label_w + 12;
  const double left = labels ? body.left() + (body.width() - track_w - label_w - 10) / 2
                             : body.center().x() - track_w / 2;
  const QRectF track(left, body.top(), track_w, body.height());
  ab_paint::sunken(p, track, std::min(3.0, track_w / 4), k_track);
  const QRectF in = track.adjusted(2, 2, -2, -2);
  const double f = fraction();
  p.save();
  p.setClipRect(in);
  const auto span = [&](double a, double b) {
    return QRectF(in.left(), in.bottom() - b * in.height(), in.width(), (b - a) * in.height());
  };
  for_each_sector_zone(sectors_, [&](double a, double b, const QColor& c) { p.fillRect(span(a, b), c); });
  for_each_colour_run(f, [this](double x) { return color_at(x); },
                      [&](double a, double b, const QColor& c) { fill_segment(p, span(a, b), c, true); });
  QLinearGradient gl(in.topLeft(), in.topRight());
  gl.setColorAt(0.0, QColor(255, 255, 255, 0));
  gl.setColorAt(0.3, QColor(255, 255, 255, 80));
  gl.setColorAt(0.6, QColor(255, 255, 255, 0));
  p.fillRect(in, gl);
  p.restore();

  if (!scale_visible_) return;
  p.setFont(sf);
  for (const instr::scale_tick_t& t : sc.ticks) {
    const double y = std::round(in.bottom() - t.fraction * in.height()) + 0.5;
    const double len = t.major ? 6 : 3;
    p.setPen(QPen(k_label, 1));
    p.drawLine(QPointF(track.right() + 1, y), QPointF(track.right() + 1 + len, y));
    if (labels && t.major) {
      const QString s = QString::fromStdString(instr::scale_label(t.value, sc.decimals));
      double top = std::clamp(y - sfm.height() / 2, area.top(), area.bottom() - sfm.height());
      p.drawText(QRectF(track.right() + 9, top, label_w + 2, sfm.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, s);
    }
  }
}

void ab_bar_base_t::paint_own_backdrop(QPainter& p, const QRegion& region) { paint_backdrop(p, region); }

bool ab_bar_base_t::track_pictures_ready(const QRectF& track, const track_ground_t& ground, int device_y,
                                         qreal dpr) const {
  const track_pictures_t& t = pictures_;
  if (t.full.isNull() || t.look != look_gen_ || t.under_renders != under_.renders() || t.track != track ||
      t.ground != ground.colour || t.ground_made != ground.made || t.device_y != device_y)
    return false;
  return t.full.devicePixelRatio() == dpr && t.full.size() == (QSizeF(size()) * dpr).toSize() &&
         t.dpi_x == logicalDpiX() && t.dpi_y == logicalDpiY();
}

int ab_bar_base_t::device_row() const {
  QPoint offset;
  if (redirected(&offset)) return -offset.y();
  return mapTo(window(), QPoint(0, 0)).y();
}

template <typename Under>
void ab_bar_base_t::make_track_pictures(const QRectF& track, const track_ground_t& ground, int device_y,
                                        Under&& under) {
  track_pictures_t& t = pictures_;
  const qreal dpr = devicePixelRatioF();
  const QSize device = (QSizeF(size()) * dpr).toSize();
  const QRectF in = track.adjusted(2, 2, -2, -2);
  // Painted as the control paints itself, at its row of the device: its
  // backdrop, the layer, the bar (all of it or none) and the glass, in the
  // backing store's format. The rows above the control are never touched
  // (nor, for a large picture, given memory by the system).
  const int top = std::max(0, static_cast<int>(std::lround(device_y * dpr)));
  QImage tall(device.width(), top + device.height(), QImage::Format_RGB32);
  tall.setDevicePixelRatio(dpr);
  const auto rows_of = [&] {
    return QImage(tall.scanLine(top), device.width(), device.height(), tall.bytesPerLine(), QImage::Format_RGB32);
  };
  {
    QImage rows = rows_of();
    if (ground.picture) {
      for (int y = 0; y < device.height(); ++y)
        std::memcpy(rows.scanLine(y), ground.picture->constScanLine(y), static_cast<std::size_t>(device.width()) * 4);
    } else {
      rows.fill(ground.colour);
    }
  }
  const auto painter = [&](QPainter& q) {
    q.begin(&tall);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::TextAntialiasing);
    q.translate(0, top / dpr);
    q.setClipRect(QRectF(QPointF(0, 0), QSizeF(size())));
  };
  // A kept copy has no paint engine, and is only ever read.
  const auto keep = [&](QImage& image) {
    image = rows_of().copy();
    image.setDevicePixelRatio(dpr);
  };
  {
    QPainter q;
    painter(q);
    under(q);
  }
  QImage bare;
  keep(bare);
  const bool track_shown = in.width() > 0 && in.height() > 0;
  for (QImage* image : {&t.empty, &t.full}) {
    if (track_shown) {
      if (image == &t.full) {
        QImage rows = rows_of();
        for (int y = 0; y < device.height(); ++y)
          std::memcpy(rows.scanLine(y), bare.constScanLine(y), static_cast<std::size_t>(device.width()) * 4);
      }
      QPainter q;
      painter(q);
      q.setClipRect(in);
      if (image == &t.full) paint_bar(q, in, 1.0);
      paint_glass(q, in);
    }
    keep(*image);
  }
  t.dpi_x = logicalDpiX();
  t.dpi_y = logicalDpiY();
  t.look = look_gen_;
  t.under_renders = under_.renders();
  t.track = track;
  t.ground = ground.colour;
  t.ground_made = ground.made;
  t.device_y = device_y;
  // Only a bar drawn in place at every value before draws its end column.
  t.bare = ground.picture ? std::move(bare) : QImage();
  kept_ticks_ = kept_ticks_t{};
  ++pictures_made_;
}

void ab_bar_base_t::paint_end_column(QImage& frame, int x, const QRectF& in) {
  const track_pictures_t& t = pictures_;
  const int rows = frame.height();
  const int top = t.device_y;
  // One column as tall as the device down to the control's bottom, kept with
  // its painter for every bar (kept past the application's end: a painter
  // may not outlive Qt's font caches).
  struct column_t {
    QImage image;
    std::unique_ptr<QPainter> painter;
  };
  static auto* c = new column_t;
  if (!c->painter || c->image.height() < top + rows) {
    c->painter.reset();
    c->image = QImage(1, std::max(top + rows, 1024), QImage::Format_RGB32);
    c->painter = std::make_unique<QPainter>(&c->image);
    c->painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  }
  QImage& column = c->image;
  uchar* bits = column.bits();
  const qsizetype stride = column.bytesPerLine();
  const uchar* bare = t.bare.constBits();
  const qsizetype bare_stride = t.bare.bytesPerLine();
  for (int y = 0; y < rows; ++y)
    reinterpret_cast<QRgb*>(bits + (top + y) * stride)[0] = reinterpret_cast<const QRgb*>(bare + y * bare_stride)[x];
  QPainter& q = *c->painter;
  // Only the column is on the device: the bar and the glass are clipped to
  // it, drawn at the same place of the same row as in the control. The
  // painter serves this alone and nothing else changes its state: the
  // transform and the clip are set outright for each column, not saved and
  // restored around it (which cost as much as the column's drawing).
  q.setTransform(QTransform::fromTranslate(-x, top));
  q.setClipRect(in);
  paint_bar(q, in, fraction());
  paint_glass(q, in);
  const qsizetype frame_stride = frame.bytesPerLine();
  uchar* out = frame.bits();
  for (int y = 0; y < rows; ++y)
    reinterpret_cast<QRgb*>(out + y * frame_stride)[x] = reinterpret_cast<const QRgb*>(bits + (top + y) * stride)[0];
}

ab_bar_base_t::track_ground_t ab_bar_base_t::ground_now() {
  track_ground_t ground;
  if (const std::optional<QColor> colour = backdrop_colour()) {
    ground.colour = colour->rgb();
  } else if (backdrop_known()) {
    ground.picture = backdrop_picture(ground.made);
  }
  return ground;
}

bool ab_bar_base_t::same_look(const frame_key_t& a, const frame_key_t& b) {
  frame_key_t c = b;
  c.value = a.value;
  return a == c;
}

ab_bar_base_t::frame_key_t ab_bar_base_t::frame_key(const track_ground_t& ground, int device_y, qreal dpr) const {
  return {value_, look_gen_, size(), device_y, ground.colour, ground.made, under_.renders(), dpr};
}

template <typename Under>
QImage* ab_bar_base_t::put_together(const QRectF& track, Under&& under, widgets::column_spans_t* narrowed) {
  built_layout_.valid = false;
  narrowed_now_ = false;
  const track_ground_t ground = ground_now();
  const QRectF in = track.adjusted(2, 2, -2, -2);
  // A track too low keeps its ticks in rows the glass lights: the glass
  // must then go over them, and the control is drawn in that order.
  // The device's pixel ratio asked once: the control asks its window's
  // screen for it at each call.
  const qreal dpr = devicePixelRatioF();
  const bool put_together = backdrop_known() && in.height() >= 6 && under_.ready(*this, look_key(), dpr);
  if (!put_together) return nullptr;
  // The column the bar ends in drawn as in place costs about as much as the
  // rest of the frame. A bar on a plain colour has its pictures drawn at the
  // device's top and that column mixed from the two: a step apart from the
  // bar drawn in place here and there. One on a picture (a gradient, a
  // styled panel, a frame's edge) is drawn as in place, pixel for pixel.
  const bool in_place = ground.picture && dpr == 1;
  const int device_y = in_place ? device_row() : 0;
  built_layout_.key = frame_key(ground, device_y, dpr);
  if (!track_pictures_ready(track, ground, device_y, dpr)) make_track_pictures(track, ground, device_y, under);
  track_pictures_t& t = pictures_;
  // The bar's end, in device pixels: the columns before it are the full
  // picture's, those after it the empty one's; the one it ends in is drawn
  // as in place or mixed from the two by how much of it the bar covers.
  const int w = t.full.width();
  const double end = in.width() > 0 ? (in.left() + fraction() * in.width()) * t.full.devicePixelRatio() : 0;
  const int edge = std::clamp(static_cast<int>(std::floor(end)), 0, w);
  const int cover = edge < w ? static_cast<int>(std::lround((end - edge) * 255)) : 0;
  const bool partial = edge < w && end > edge;
  const bool drawn_edge = partial && in_place && !t.bare.isNull();
  // Each picture's rows found once: asking the frame for a row checks
  // whether it is shared, at every row.
  QPainter& q = frame_painter(t.full.size(), t.full.devicePixelRatio(), t.dpi_x, t.dpi_y);
  QImage& scratch = *static_cast<QImage*>(q.device());
  const uchar* full_row = t.full.constBits();
  const uchar* empty_row = t.empty.constBits();
  uchar* out_row = scratch.bits();
  const qsizetype full_stride = t.full.bytesPerLine();
  const qsizetype empty_stride = t.empty.bytesPerLine();
  const qsizetype out_stride = scratch.bytesPerLine();
  // The frame: the scratch picture's corner the size of the control. The
  // pictures over it are kept from paint to paint, one for each of the last
  // few sizes of the bars painted (a panel's bars come in a few sizes), and
  // made anew only where the corner moved or changed its size: a new one at
  // every paint took memory from the allocator at every reading of every
  // bar. One shared by a copy somewhere (a paint engine that kept what it
  // was given) is not written into: made anew.
  static auto* kept_frames = new std::array<QImage, 8>;
  static std::size_t next_frame = 0;
  const int rows = t.full.height();
  const qreal frame_dpr = t.full.devicePixelRatio();
  const auto fits = [&](const QImage& f) {
    return f.isDetached() && f.constBits() == out_row && f.width() == w && f.height() == rows &&
           f.bytesPerLine() == out_stride && f.devicePixelRatio() == frame_dpr;
  };
  auto kept_frame = std::find_if(kept_frames->begin(), kept_frames->end(), fits);
  if (kept_frame == kept_frames->end()) {
    kept_frame = kept_frames->begin() + static_cast<std::ptrdiff_t>(next_frame);
    next_frame = (next_frame + 1) % kept_frames->size();
    *kept_frame = QImage(out_row, w, rows, out_stride, QImage::Format_RGB32);
    kept_frame->setDevicePixelRatio(frame_dpr);
  }
  QImage& frame = *kept_frame;
  // Only the columns the new value can change, where the window shows a
  // frame of this look made from these pictures: the rest of the frame is
  // that one's.
  live_texts_t texts;
  if (narrowed) {
    narrowed->clear();
    if (frame_dpr == 1 && shown_layout_.valid && shown_layout_.pictures == pictures_made_) {
      bool font_set = false;
      texts = lay_texts(q, in, font_set);
      narrowed_now_ = narrowed_columns(fraction(), edge, texts, in, frame, *narrowed, narrowed_rows_);
    }
    if (!narrowed_now_) narrowed->clear();
  }
  // The columns put together: only those a new value can change where the
  // frame narrowed, else all of them.
  const std::pair<int, int> whole{0, w};
  const std::span<const std::pair<int, int>> spans =
      narrowed_now_ ? std::span<const std::pair<int, int>>(narrowed->spans()) : std::span(&whole, 1);
  const auto [first_row, end_row] = narrowed_now_ ? narrowed_rows_ : std::pair(0, rows);
  full_row += first_row * full_stride;
  empty_row += first_row * empty_stride;
  out_row += first_row * out_stride;
  for (int y = first_row; y < end_row; ++y, full_row += full_stride, empty_row += empty_stride, out_row += out_stride) {
    const auto* full = reinterpret_cast<const QRgb*>(full_row);
    const auto* empty = reinterpret_cast<const QRgb*>(empty_row);
    auto* out = reinterpret_cast<QRgb*>(out_row);
    for (const auto& [a, b] : spans) {
      const int mid = std::clamp(edge, a, b);
      std::memcpy(out + a, full + a, static_cast<std::size_t>(mid - a) * sizeof(QRgb));
      std::memcpy(out + mid, empty + mid, static_cast<std::size_t>(b - mid) * sizeof(QRgb));
    }
    if (cover > 0 && !drawn_edge) {
      const auto mix = [cover](int a, int b) { return (a * cover + b * (255 - cover) + 127) / 255; };
      const QRgb a = full[edge], b = empty[edge];
      out[edge] = qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
    }
  }
  if (drawn_edge) paint_end_column(frame, edge, in);
  // The ticks and the texts go over the bar in the frame: the same blends
  // over the same pixels as on the screen.
  if (narrowed_now_)
    paint_track_live(q, track, true, &frame, edge, narrowed, &texts);
  else
    paint_track_live(q, track, true, &frame, edge);
  return &frame;
}

template <typename Under>
void ab_bar_base_t::paint_track(const QRegion& region, const QRectF& track, Under&& under) {
  // The frame a new value put together for this paint, where nothing else
  // changed since; else put together now.
  QImage* frame = nullptr;
  const track_ground_t ground = ground_now();
  const qreal dpr = devicePixelRatioF();
  const frame_key_t key = frame_key(ground, ground.picture && dpr == 1 ? device_row() : 0, dpr);
  if (!next_frame_.image.isNull() && next_frame_.key == key) frame = &next_frame_.image;
  if (!frame) {
    frame = put_together(track, under);
    built_layout_.key = key;
  }
  if (!frame) {
    drop_next_frame();
    QPainter p(this);
    paint_own_backdrop(p, region);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    under(p);
    paint_track_live(p, track);
    // A part asked for by a new value, painted in place: what lies under
    // the rest may have changed since (that is what put the control here).
    if (!shown_frame_.isNull() && !region.contains(rect())) update();
    note_shown(region, nullptr);
    return;
  }
  if (copy_to_device(region, *frame)) {
    // What lies under the control is looked at again as its paint begins:
    // where it changed since the frame the window shows, the rest of the
    // control is stale too, and even a paint of all of it may have been
    // asked for a part only (the window sends only what was asked for).
    const bool stale = !shown_frame_.isNull() && !same_look(shown_key_, key);
    note_shown(region, frame);
    shown_key_ = key;
    if (stale) {
      shown_frame_ = QImage();
      shown_layout_.valid = false;
      update();
    }
    return;
  }
  note_shown(region, nullptr);
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  ab_blit(p, QRectF(QPointF(0, 0), QSizeF(size())), *frame);
}

void ab_bar_base_t::note_shown(const QRegion& region, const QImage* frame) {
  // Only a paint that went to the window's own store shows anything: a
  // grab paints a picture of its own.
  QPoint offset;
  const QPaintDevice* device = sharedPainter() ? nullptr : redirected(&offset);
  QBackingStore* store = window()->backingStore();
  if (!store || device != store->paintDevice()) return;
  const bool from_next = frame == &next_frame_.image;
  if (!from_next) {
    // The kept frame was put together against what the window showed
    // before: it is no frame to show now, nor known to be the shown one
    // but for some columns.
    next_frame_.key = {};
    next_all_differ_ = true;
  }
  if (!frame || frame->devicePixelRatio() != 1 || frame->format() != QImage::Format_RGB32) {
    shown_frame_ = QImage();
    shown_layout_.valid = false;
    return;
  }
  if (region.contains(rect())) {
    if (from_next) {
      // The frame a new value put together is now what the window shows:
      // the control takes it over, and the one shown before is left for the
      // next value to be put together in (not copied, nor given memory anew).
      // The two differ where they did.
      std::swap(shown_frame_, next_frame_.image);
      std::swap(shown_layout_, next_layout_);
      next_frame_.key = {};
    } else if (shown_frame_.size() == frame->size() && shown_frame_.format() == frame->format() &&
               shown_frame_.isDetached()) {
      for (int y = 0; y < frame->height(); ++y)
        std::memcpy(shown_frame_.scanLine(y), frame->constScanLine(y), static_cast<std::size_t>(frame->width()) * 4);
      shown_layout_ = built_layout_;
    } else {
      shown_frame_ = frame->copy();
      shown_layout_ = built_layout_;
    }
    return;
  }
  if (shown_frame_.size() != frame->size()) {
    shown_frame_ = QImage();
    shown_layout_.valid = false;
    return;
  }
  const qsizetype from_stride = frame->bytesPerLine();
  const qsizetype to_stride = shown_frame_.bytesPerLine();
  const uchar* from = frame->constBits();
  uchar* to = shown_frame_.bits();
  for (const QRect& r : region) {
    const QRect at = r & rect();
    for (int y = at.top(); y <= at.bottom(); ++y)
      std::memcpy(to + y * to_stride + at.left() * 4, from + y * from_stride + at.left() * 4,
                  static_cast<std::size_t>(at.width()) * 4);
  }
  // The kept frame differs from the shown one only in the rectangles it
  // asked for: where the paint held them all, the window shows it.
  const bool all_asked = from_next && std::all_of(next_asked_.begin(), next_asked_.end(),
                                                  [&](const QRect& r) { return region.contains(r); });
  if (all_asked) {
    shown_layout_ = next_layout_;
    next_differs_.clear();
    next_all_differ_ = false;
  } else {
    shown_layout_.valid = false;
  }
}

void ab_bar_base_t::drop_next_frame() {
  next_frame_ = {};
  next_layout_.valid = false;
  next_all_differ_ = true;
}

bool ab_bar_base_t::narrowed_columns(double f, int edge, const live_texts_t& texts, const QRectF& in,
                                     const QImage& frame, widgets::column_spans_t& columns,
                                     std::pair<int, int>& rows) const {
  const frame_layout_t& was = shown_layout_;
  const live_texts_t& old = was.texts;
  // A text shown or hidden (the name beside a value grown too wide) may
  // move the others, and the ticks they hide.
  if (texts.count != old.count || texts.name_fits != old.name_fits) return false;
  for (std::size_t i = 0; i < texts.count; ++i) {
    if (texts.is_name[i] != old.is_name[i]) return false;
    if (texts.is_name[i] && (texts.at[i] != old.at[i] || texts.reach[i] != old.reach[i])) return false;
  }
  const int width = frame.width();
  const auto add = [&](int first, int end) { columns.add(std::max(first, 0), std::min(end, width)); };
  // The bar's old and new end and the columns between: the two pictures
  // meet there.
  add(std::min(was.edge, edge), std::max(was.edge, edge) + 1);
  // The value's old and new text, all the pixels its picture covers.
  for (std::size_t i = 0; i < texts.count; ++i) {
    if (texts.is_name[i]) continue;
    if (texts.value == old.value && texts.at[i] == old.at[i] && texts.reach[i] == old.reach[i]) continue;
    add(old.reach[i].left(), old.reach[i].right() + 1);
    add(texts.reach[i].left(), texts.reach[i].right() + 1);
  }
  // A tick changes its colour as the bar passes it, and shows or hides as
  // a text's box leaves or covers it: its own column. Only kept ticks are
  // known to change their column alone.
  if (scale_visible_) {
    const kept_ticks_t& k = kept_ticks_;
    const instr::scale_t& sc = live_scale_.scale;
    const int majors = std::clamp(static_cast<int>(in.width() / 45), 2, 10);
    const bool same_in = k.in.x() == in.x() && k.in.y() == in.y() && k.in.width() == in.width() &&
                         k.in.height() == in.height();
    if (!keep_ticks || !k.usable || k.paints < 3 || k.look != look_gen_ || k.majors != majors || !same_in ||
        live_scale_.look != look_gen_ || live_scale_.majors != majors || k.columns.size() != sc.ticks.size() ||
        pictures_.full.devicePixelRatio() != 1 || pictures_.full.size() != pictures_.empty.size() ||
        frame.size() != k.full_over.size() || frame.format() != k.full_over.format())
      return false;
    const auto hidden = [](const live_texts_t& l, const QLineF& line) {
      for (std::size_t i = 0; i < l.count; ++i) {
        const QRectF& b = l.boxes[i];
        if (line.x1() >= b.left() && line.x1() <= b.right() && line.y2() < b.bottom()) return true;
      }
      return false;
    };
    for (std::size_t i = 0; i < sc.ticks.size(); ++i) {
      const instr::scale_tick_t& t = sc.ticks[i];
      const QLineF line = tick_line(in, t);
      if (hidden(texts, line) != hidden(old, line) || (t.fraction <= f) != (t.fraction <= was.fraction))
        add(k.columns[i], k.columns[i] + 1);
    }
  }
  // A text over any of those columns is drawn again, over all of its own
  // (two texts, each may bring in the other).
  for (int pass = 0; pass <= 2; ++pass)
    for (std::size_t i = 0; i < texts.count; ++i) {
      const QRect& r = texts.reach[i];
      if (!r.isEmpty() && columns.meets(r.left(), r.right() + 1)) add(r.left(), r.right() + 1);
    }
  // The rows: the track's inside (the bar, its glass and the ticks are
  // clipped to it) and every text's pixels, old and new.
  int first = static_cast<int>(std::floor(in.top()));
  int end = static_cast<int>(std::ceil(in.bottom()));
  for (const live_texts_t* l : {&texts, &old})
    for (std::size_t i = 0; i < l->count; ++i) {
      const QRect& r = l->reach[i];
      if (r.isEmpty()) continue;
      first = std::min(first, r.top());
      end = std::max(end, r.bottom() + 1);
    }
  rows = {std::max(first, 0), std::min(end, frame.height())};
  return true;
}

void ab_bar_base_t::value_moved(double) {
  if (!isVisible() || shown_frame_.isNull()) {
    drop_next_frame();
    update();
    return;
  }
  // Whether the frame shown is of the same look (its ground, row, size and
  // scale) is told by the key put_together made the new frame with: the
  // control's screen, row and ground are asked for once per value.
  const bool may_narrow = narrow_values && shown_layout_.valid && shown_frame_.format() == QImage::Format_RGB32;
  QImage* frame = frame_now(may_narrow ? &narrowed_spans_ : nullptr);
  bool narrowed = frame && narrowed_now_;
  if (narrowed && !same_look(shown_layout_.key, built_layout_.key)) {
    // Put together over another ground or row: all of it anew.
    frame = frame_now();
    narrowed = false;
  }
  const frame_key_t key = built_layout_.key;
  const widgets::column_spans_t& columns = narrowed_spans_;
  if (!frame || frame->size() != shown_frame_.size() || frame->devicePixelRatio() != 1 ||
      frame->format() != QImage::Format_RGB32) {
    drop_next_frame();
    update();
    return;
  }
  next_frame_.key = key;
  // The frame lies in the picture every bar shares: it goes into the kept
  // one, which holds the shown frame but where next_differs_ says.
  if (next_frame_.image.size() != frame->size() || !next_frame_.image.isDetached()) {
    next_frame_.image = QImage(frame->size(), QImage::Format_RGB32);
    next_all_differ_ = true;
  }
  // The rows found once: asking the picture for each row checks at every
  // row whether it is shared.
  uchar* to = next_frame_.image.bits();
  const qsizetype to_stride = next_frame_.image.bytesPerLine();
  const auto copy_columns = [&](const QImage& from_image, std::span<const std::pair<int, int>> spans, int first_row,
                                int end_row) {
    const uchar* from = from_image.constBits();
    const qsizetype from_stride = from_image.bytesPerLine();
    for (int y = first_row; y < end_row; ++y)
      for (const auto& [a, b] : spans)
        std::memcpy(to + y * to_stride + a * 4, from + y * from_stride + a * 4, static_cast<std::size_t>(b - a) * 4);
  };
  // Rows first .. end - 1 of a picture, as changed_rects reads them.
  const auto rows = [](const QImage& i, int first, int end) {
    return widgets::pixel_rows_t{i.constBits() + first * i.bytesPerLine(), i.width(), end - first, i.bytesPerLine()};
  };
  const int height = frame->height();
  const std::pair<int, int> whole{0, frame->width()};
  const std::span<const std::pair<int, int>> all(&whole, 1);
  std::vector<widgets::pixel_rect_t> rects;
  if (narrowed) {
    const auto [first_row, end_row] = narrowed_rows_;
    copy_columns(shown_frame_, next_all_differ_ ? all : std::span(next_differs_.spans()), 0, height);
    copy_columns(*frame, columns.spans(), first_row, end_row);
    rects = widgets::changed_rects(rows(shown_frame_, first_row, end_row), rows(next_frame_.image, first_row, end_row),
                                   2, columns);
    for (widgets::pixel_rect_t& r : rects) r.top += first_row;
    ++frames_narrowed_;
  } else {
    copy_columns(*frame, all, 0, height);
    rects = widgets::changed_rects(rows(shown_frame_, 0, height), rows(next_frame_.image, 0, height));
  }
  // The kept frame now differs from the shown one only in the rectangles.
  next_differs_.clear();
  for (const widgets::pixel_rect_t& r : rects) next_differs_.add(r.left, r.right());
  next_all_differ_ = false;
  next_layout_ = built_layout_;
  next_layout_.key = key;
  next_asked_.clear();
  const auto rect_of = [](const widgets::pixel_rect_t& r) { return QRect(r.left, r.top, r.width, r.height); };
  for (const widgets::pixel_rect_t& r : rects) next_asked_.push_back(rect_of(r));
  // One rectangle is asked for as itself, with no region built for it.
  if (rects.size() == 1) {
    update(rect_of(rects.front()));
  } else if (!rects.empty()) {
    QRegion changed;
    for (const widgets::pixel_rect_t& r : rects) changed += rect_of(r);
    update(changed);
  }
}

QPainter& ab_bar_base_t::frame_painter(const QSize& device, qreal dpr, int dpi_x, int dpi_y) {
  // Made again for a larger control, another scale or another resolution
  // (only the corner a control covers is written and read; what lies
  // beyond it in the picture is never shown).
  struct scratch_t {
    QImage image;
    std::unique_ptr<QPainter> painter;
  };
  // Kept past the application's end: a painter may not outlive Qt's font
  // caches.
  static auto* s = new scratch_t;
  QImage& image = s->image;
  if (!s->painter || image.width() < device.width() || image.height() < device.height() ||
      image.devicePixelRatio() != dpr || image.logicalDpiX() != dpi_x || image.logicalDpiY() != dpi_y) {
    const QSize size = image.devicePixelRatio() == dpr ? device.expandedTo(image.size()) : device;
    s->painter.reset();
    image = QImage(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y / 0.0254)));
    s->painter = std::make_unique<QPainter>(&image);
    s->painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  }
  return *s->painter;
}

bool ab_bar_base_t::copy_to_device(const QRegion& region, const QImage& frame) {
  if (sharedPainter()) return false;
  // Where a paint of the control goes, and where the control lies in it
  // (the point of the device at the control's corner, negated).
  QPoint offset;
  QPaintDevice* device = redirected(&offset);
  if (frame.format() != QImage::Format_RGB32 || frame.size() != size()) return false;
  return widgets::copy_to_store(device, offset, region, frame);
}

TAbBar::TAbBar(QWidget* parent) : ab_bar_base_t(parent) {}

QRectF TAbBar::track(bool& scale_fits) const {
  const QRectF r = QRectF(rect());
  QRectF track = r.adjusted(0, 0, 0, -1);
  scale_fits = false;
  if (min_height_ > 0 && min_height_ < track.height()) {
    // Room left over goes to the scale beneath the bar.
    const QFontMetricsF fm(bar_font_);
    scale_fits = r.height() - min_height_ >= fm.height() * 0.8;
    track.setHeight(std::max<double>(min_height_, scale_fits ? r.height() - fm.height() * 0.8 - 1
                                                              : r.height() - 1));
  }
  return track;
}

QImage* TAbBar::frame_now(widgets::column_spans_t* narrowed) {
  if (width() < height()) return nullptr;
  bool scale_fits = false;
  const QRectF t = track(scale_fits);
  return put_together(t, [&](QPainter& q) {
    under_.draw(q, *this, look_key(), [&](QPainter& l) { paint_track_under(l, t, scale_fits); });
  }, narrowed);
}

void TAbBar::paintEvent(QPaintEvent* e) {
  const QRectF r = QRectF(rect());
  if (width() >= height()) {
    bool scale_fits = false;
    const QRectF t = track(scale_fits);
    paint_track(e->region(), t, [&](QPainter& q) {
      under_.draw(q, *this, look_key(), [&](QPainter& l) { paint_track_under(l, t, scale_fits); });
    });
  } else {
    QPainter p(this);
    paint_own_backdrop(p, e->region());
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paint_vertical(p, r);
    note_shown(e->region(), nullptr);
  }
}

TAbHBar::TAbHBar(QWidget* parent) : ab_bar_base_t(parent) { bar_color_ = QColor(30, 140, 230); }

std::optional<QRectF> TAbHBar::track(bool& scale_below) const {
  const QRectF r = QRectF(rect());
  const QRectF inner = r.adjusted(2, 2, -2, -2);
  if (inner.height() <= 2 || inner.width() <= 2) return std::nullopt;
  const QFontMetricsF fm(smaller(bar_font_, 0.8));
  // The bar is at least its minimum height; what remains takes the scale.
  double thick = std::max<double>(min_height_, inner.height() - fm.height() - 1);
  thick = std::clamp(thick, std::min(4.0, inner.height()), inner.height());
  scale_below = inner.height() - thick >= fm.height() * 0.9;
  return QRectF(inner.left(), inner.top(), inner.width(), thick);
}

QImage* TAbHBar::frame_now(widgets::column_spans_t* narrowed) {
  bool scale_below = false;
  const std::optional<QRectF> t = track(scale_below);
  if (!t) return nullptr;
  const QRectF r = QRectF(rect());
  return put_together(*t, [&](QPainter& q) {
    under_.draw(q, *this, look_key(), [&](QPainter& l) {
      plate(l, r);
      paint_track_under(l, *t, scale_below);
    });
  }, narrowed);
}

void TAbHBar::paintEvent(QPaintEvent* e) {
  const QRectF r = QRectF(rect());
  bool scale_below = false;
  const std::optional<QRectF> t = track(scale_below);
  if (!t) {
    QPainter p(this);
    paint_own_backdrop(p, e->region());
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    plate(p, r);
    note_shown(e->region(), nullptr);
    return;
  }
  paint_track(e->region(), *t, [&](QPainter& q) {
    under_.draw(q, *this, look_key(), [&](QPainter& l) {
      plate(l, r);
      paint_track_under(l, *t, scale_below);
    });
  });
}
