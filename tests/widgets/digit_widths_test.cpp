// A reading's texts measured from their pattern's measure, the digits'
// advances and their neighbours' kerning come out as laying each text out
// does, and the texts of one pattern and width are placed alike: a bar's
// value does not move a pixel for being measured so.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <utility>
#include <vector>

#include "tests/widgets/test_app.h"
#include "widgets/digit_widths.h"

namespace {

// What the bars show: fixed figures with and without a sign and a unit,
// and thousands with a group space.
std::vector<QString> readings() {
  std::vector<QString> texts;
  for (int i = -1200; i <= 12000; i += 7) {
    texts.push_back(QString::number(i / 100.0, 'f', 2));
    texts.push_back(QString::number(i / 10.0, 'f', 1) + " ms");
    texts.push_back(QString::number(i) + " rpm");
    texts.push_back(QString::number(i / 1000.0, 'f', 3) + " V");
    texts.push_back("+" + QString::number(i / 100.0, 'f', 2) + " %");
    if (i >= 1000) texts.push_back(QString::number(i / 1000) + " " + QString::number(i % 1000).rightJustified(3, u'0'));
  }
  return texts;
}

}  // namespace

TEST(DigitWidths, MeasureAsTheLayoutAndPlaceAlike) {
  widgets_test_app();
  const std::vector<QString> texts = readings();
  int by_pattern = 0;
  for (const char* family : {"Arial", "DejaVu Sans", "Liberation Mono"}) {
    for (const int px : {8, 11, 12, 13, 17, 19, 27}) {
      QFont font(family);
      font.setPixelSize(px);
      digit_widths_t widths(font);
      const QFontMetricsF fm(font);
      QImage device(200, 40, QImage::Format_RGB32);
      QPainter p(&device);
      p.setFont(font);
      const QRectF room(3, 2, 150, 20);
      QMap<std::pair<QString, qint64>, QRectF> placed;
      for (const QString& t : texts) {
        ASSERT_EQ(widths.advance(t), fm.horizontalAdvance(t)) << family << " " << px << " px: " << t.toStdString();
        const QString pattern = widths.pattern(t);
        if (pattern.isEmpty()) continue;
        ++by_pattern;
        for (const int flags : {int(Qt::AlignRight | Qt::AlignVCenter), int(Qt::AlignCenter)}) {
          const QRectF box = p.boundingRect(room, flags, t);
          const std::pair<QString, qint64> key{pattern + QString::number(flags), qRound64(widths.advance(t) * 64)};
          const auto first = placed.constFind(key);
          if (first == placed.constEnd())
            placed.insert(key, box);
          else
            ASSERT_EQ(*first, box) << family << " " << px << " px: " << t.toStdString();
        }
      }
    }
  }
  // The texts were measured by way of their patterns, not one by one.
  EXPECT_GT(by_pattern, 1000);
}

// A font's first texts are measured one by one: a window's first bars make
// no table, and the texts measured before the table and by it agree.
TEST(DigitWidths, FirstTextsMeasuredAsTheyAre) {
  widgets_test_app();
  QFont font("Arial");
  font.setPixelSize(13);
  digit_widths_t widths(font);
  const QFontMetricsF fm(font);
  const std::vector<QString> texts = readings();
  std::size_t i = 0;
  for (; i < static_cast<std::size_t>(digit_widths_t::measured_before_table); ++i) {
    EXPECT_EQ(widths.advance(texts[i]), fm.horizontalAdvance(texts[i])) << texts[i].toStdString();
    EXPECT_TRUE(widths.pattern(texts[i]).isEmpty()) << texts[i].toStdString();
  }
  EXPECT_FALSE(widths.has_table());
  EXPECT_EQ(widths.advance(texts[i]), fm.horizontalAdvance(texts[i])) << texts[i].toStdString();
  EXPECT_TRUE(widths.has_table());
  for (std::size_t k = 0; k < texts.size(); k += 13) {
    EXPECT_EQ(widths.advance(texts[k]), fm.horizontalAdvance(texts[k])) << texts[k].toStdString();
    EXPECT_FALSE(widths.pattern(texts[k]).isEmpty()) << texts[k].toStdString();
  }
}
