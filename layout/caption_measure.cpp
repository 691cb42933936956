#include "layout/caption_measure.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <utility>

namespace {

// A map of measures, emptied as the header says and when it grows past a
// few thousand entries (a long drag through many font sizes).
template <class Key, class Value>
class measures_t {
 public:
  template <class Measure>
  Value get(Key&& key, Measure&& measure) {
    if (watched_ != QCoreApplication::instance()) {
      known_.clear();
      watched_ = QCoreApplication::instance();
      if (qApp) QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [this] { known_.clear(); });
    }
    if (const auto it = known_.constFind(key); it != known_.cend()) return *it;
    if (known_.size() >= 8192) known_.clear();
    return *known_.insert(std::move(key), measure());
  }

 private:
  QHash<Key, Value> known_;
  QPointer<QCoreApplication> watched_;
};

using font_text_t = std::pair<QFont, std::pair<int, QString>>;

// How a text's box follows its box along one axis: from its start, its end,
// or its middle; `none` where the measure showed none of these, so that the
// text is measured in every box.
enum class follow_t : std::uint8_t { none, start, end, middle };

struct text_extent_t {
  qreal width = 0, height = 0;
  follow_t x = follow_t::none, y = follow_t::none;
};

// Where the text's box starts in a box `size` long that starts at `from`:
// the same sums Qt's text layout makes, so the same bits.
qreal placed(follow_t f, int from, int size, qreal extent) {
  qreal offset = 0;
  if (f == follow_t::end) offset = size - extent;
  else if (f == follow_t::middle) offset = (size - extent) / 2;
  return from + offset;
}

// The box the text was measured in, long enough for any caption and odd, so
// that no two ways of following it put a text at one place.
constexpr int probe_size = 4097;

follow_t follow_of(qreal at, qreal extent) {
  for (const follow_t f : {follow_t::start, follow_t::end, follow_t::middle})
    if (at == placed(f, 0, probe_size, extent)) return f;
  return follow_t::none;
}

}  // namespace

int measured_text_width(const QFont& f, int flags, const QString& text) {
  static measures_t<font_text_t, int> known;
  return known.get(font_text_t{f, {flags, text}}, [&] { return QFontMetrics(f).size(flags, text).width(); });
}

QRect placed_text_box(const QFont& f, const QRect& box, int alignment, const QString& text) {
  static measures_t<font_text_t, text_extent_t> known;
  // Where the text lies in a probe box tells how it follows a box.
  const text_extent_t e = known.get(font_text_t{f, {alignment, text}}, [&] {
    const QRectF r = QFontMetricsF(f).boundingRect(QRectF(0, 0, probe_size, probe_size), alignment, text);
    return text_extent_t{r.width(), r.height(), follow_of(r.x(), r.width()), follow_of(r.y(), r.height())};
  });
  if (e.x == follow_t::none || e.y == follow_t::none) return QFontMetrics(f).boundingRect(box, alignment, text);
  return QRectF(placed(e.x, box.x(), box.width(), e.width), placed(e.y, box.y(), box.height(), e.height), e.width,
                e.height)
      .toAlignedRect();
}

QSize wrapped_text_size(const QFont& f, const QString& text, int width) {
  static measures_t<font_text_t, QSize> known;
  return known.get(font_text_t{f, {width, text}}, [&] {
    return QFontMetrics(f)
        .boundingRect(QRect(0, 0, width, 1 << 16), Qt::AlignCenter | Qt::TextWordWrap, text)
        .size();
  });
}
