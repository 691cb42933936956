// What a reading's texts measure without laying each new one out: texts
// that differ only in their digits ("12.34 ms", "56.78 ms") measure as their
// pattern ("00.00 ms") does, with each digit's own advance instead of the
// zero's and each pair of neighbours' kerning instead of the pattern's, all
// found once per font. Laying each new text out to measure it cost more
// than drawing it. The table's digits and its check against a dozen laid
// out texts take about a hundred measures, more than a window's first texts
// need: a font's first texts are measured one by one, and the table is made
// only once the font keeps showing new texts.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class digit_widths_t {
 public:
  explicit digit_widths_t(const QFont& font);

  const QFont& font() const { return font_; }
  // `text` with each of its digits as '0': what the texts that measure by
  // way of the same pattern share. Empty where `text` has no digits, or one
  // beside a character that is not measured so (a mark, a surrogate, a
  // control) or ending in a space, or the font's digits are not all its
  // own; and while the table is not made yet.
  QString pattern(const QString& text);
  // QFontMetricsF(font()).horizontalAdvance(text), from the pattern's where
  // `text` has one.
  qreal advance(const QString& text);

  // The texts measured one by one before the table is made.
  static constexpr int measured_before_table = 24;
  bool has_table() const { return made_; }

 private:
  void make_table();
  qreal measure(const QString& text) const { return fm_.horizontalAdvance(text); }
  // What a character beside a digit adds: its advance and its kerning with
  // each digit after it and before it. A kerning is measured when first
  // asked for (bit d of the masks): a font is measured anew at each size a
  // window's resize gives it, and a reading shows few of the pairs.
  struct beside_t {
    bool usable = false;
    qreal own = 0;
    std::uint16_t then_known = 0, after_known = 0;
    std::array<qreal, 10> then_digit{};  // c d
    std::array<qreal, 10> after_digit{};  // d c
  };
  beside_t& beside(QChar c);
  // The kerning of the pair at `i`, `i` + 1 of `text`, one of them a digit.
  qreal kerning(const QString& text, qsizetype i);
  // The kerning of two digits, measured when first asked for.
  qreal digit_pair(std::size_t a, std::size_t b);

  QFont font_;
  QFontMetricsF fm_;
  bool made_ = false;
  int measured_ = 0;
  bool usable_ = false;
  std::array<qreal, 10> digit_{};
  std::array<std::uint16_t, 10> digit_pair_known_{};  // bit b of row a
  std::array<std::array<qreal, 10>, 10> digit_pair_{};
  QHash<char16_t, beside_t> beside_;
  QHash<QString, qreal> by_pattern_;
};

// The measures of one of the last few fonts asked for, shared by every
// control that shows texts in it.
std::shared_ptr<digit_widths_t> digit_widths(const QFont& font);
