#include "widgets/digit_widths.h"

#include <QChar>

#include <vector>

namespace {

bool is_digit(QChar c) { return c >= u'0' && c <= u'9'; }

std::size_t digit(QChar c) { return static_cast<std::size_t>(c.unicode() - u'0'); }

QString pair(QChar a, QChar b) { return QString(a) + b; }

QChar digit_char(std::size_t d) { return QChar(static_cast<char16_t>(u'0' + d)); }

// Texts whose measure by the digits' advances and pairs is checked against
// their layout when a font is first measured: should the font position a
// digit by more than its neighbours, it is measured text by text.
constexpr const char* k_checked[] = {"1111", "0123456789", "9876543210", "-11.17", "71.47", "-0.01 %",
                                     "1 111.1", "2 471 rpm", "17.71 V", "+41.14", "4/7", "(1)"};

}  // namespace

digit_widths_t::digit_widths_t(const QFont& font) : font_(font), fm_(font) {}

void digit_widths_t::make_table() {
  made_ = true;
  for (char16_t d = u'0'; d <= u'9'; ++d) {
    // A digit from another font would bring its own height.
    if (!fm_.inFont(QChar(d))) return;
    digit_[digit(QChar(d))] = measure(QString(QChar(d)));
  }
  usable_ = true;
  for (const char* t : k_checked) {
    const QString text = QString::fromLatin1(t);
    if (!pattern(text).isEmpty() && advance(text) != measure(text)) {
      usable_ = false;
      break;
    }
  }
}

digit_widths_t::beside_t& digit_widths_t::beside(QChar c) {
  if (const auto known = beside_.find(c.unicode()); known != beside_.end()) return *known;
  if (beside_.size() >= 256) beside_.clear();
  beside_t b;
  b.usable = !c.isSurrogate() && c.isPrint() && !c.isMark();
  if (b.usable) b.own = measure(QString(c));
  return *beside_.insert(c.unicode(), b);
}

qreal digit_widths_t::digit_pair(std::size_t a, std::size_t b) {
  const auto bit = static_cast<std::uint16_t>(1u << b);
  if (!(digit_pair_known_[a] & bit)) {
    digit_pair_[a][b] = measure(pair(digit_char(a), digit_char(b))) - digit_[a] - digit_[b];
    digit_pair_known_[a] |= bit;
  }
  return digit_pair_[a][b];
}

qreal digit_widths_t::kerning(const QString& text, qsizetype i) {
  const QChar a = text[i];
  const QChar b = text[i + 1];
  if (is_digit(a) && is_digit(b)) return digit_pair(digit(a), digit(b));
  if (is_digit(a)) {
    const std::size_t d = digit(a);
    beside_t& c = beside(b);
    const auto bit = static_cast<std::uint16_t>(1u << d);
    if (!(c.after_known & bit)) {
      c.after_digit[d] = measure(pair(a, b)) - digit_[d] - c.own;
      c.after_known |= bit;
    }
    return c.after_digit[d];
  }
  const std::size_t d = digit(b);
  beside_t& c = beside(a);
  const auto bit = static_cast<std::uint16_t>(1u << d);
  if (!(c.then_known & bit)) {
    c.then_digit[d] = measure(pair(a, b)) - c.own - digit_[d];
    c.then_known |= bit;
  }
  return c.then_digit[d];
}

QString digit_widths_t::pattern(const QString& text) {
  // A layout leaves trailing spaces out of a text's natural width, with the
  // kerning before them: such a text is measured as it is.
  if (!usable_ || text.isEmpty() || text.back().isSpace()) return {};
  QString p = text;
  bool any = false;
  for (qsizetype i = 0; i < p.size(); ++i) {
    if (!is_digit(p[i])) continue;
    any = true;
    p[i] = u'0';
    for (const qsizetype n : {i - 1, i + 1})
      if (n >= 0 && n < text.size() && !is_digit(text[n]) && !beside(text[n]).usable) return {};
  }
  return any ? p : QString();
}

qreal digit_widths_t::advance(const QString& text) {
  if (!made_) {
    if (measured_ < measured_before_table) {
      ++measured_;
      return measure(text);
    }
    make_table();
  }
  const QString p = pattern(text);
  if (p.isEmpty()) return measure(text);
  auto known = by_pattern_.constFind(p);
  if (known == by_pattern_.constEnd()) {
    if (by_pattern_.size() >= 256) by_pattern_.clear();
    known = by_pattern_.insert(p, measure(p));
  }
  // Advances and kernings are whole 64ths of a pixel, as the layout sums
  // them: the sum comes out as the layout's.
  qreal w = *known;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (is_digit(text[i])) w += digit_[digit(text[i])] - digit_[0];
    if (i + 1 < text.size() && (is_digit(text[i]) || is_digit(text[i + 1])))
      w += kerning(text, i) - kerning(p, i);
  }
  return w;
}

std::shared_ptr<digit_widths_t> digit_widths(const QFont& font) {
  // Kept past the application's end: a font may not outlive Qt's font
  // caches.
  static auto* kept = new std::vector<std::shared_ptr<digit_widths_t>>;
  for (const auto& w : *kept)
    if (w->font() == font) return w;
  // Each step of a window's resize may give the bars another size of their
  // font, and a drag back and forth comes by the same sizes again: room for
  // the sizes of a drag, not only for those of one page.
  if (kept->size() >= 32) kept->pop_back();
  kept->insert(kept->begin(), std::make_shared<digit_widths_t>(font));
  return kept->front();
}
