// The caption fit's remembered measures give what Qt measures, for every
// font, text, alignment and box, however the measures before them went.
#include "layout/caption_measure.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <vector>

#include "tests/widgets/test_app.h"

namespace {

std::vector<QFont> fonts() {
  std::vector<QFont> all;
  for (const int px : {9, 11, 13, 16}) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    all.push_back(f);
    f.setBold(true);
    all.push_back(f);
  }
  QFont serif("DejaVu Serif");
  serif.setPixelSize(12);
  all.push_back(serif);
  return all;
}

const QString texts[] = {
    QStringLiteral("x"),
    QStringLiteral("bar"),
    QStringLiteral("Min. petrol injection time"),
    QStringLiteral("Ciśnienie gazu – przełączenie"),
    QStringLiteral("שלום עולם"),
    QStringLiteral("&Auto calibration"),
    QStringLiteral("Two\nlines"),
    QStringLiteral("Fill the injectors' opening time at idle and under load before the switchover"),
};

const int alignments[] = {
    Qt::AlignLeft | Qt::AlignTop,        Qt::AlignLeft | Qt::AlignVCenter,   Qt::AlignLeft | Qt::AlignBottom,
    Qt::AlignRight | Qt::AlignVCenter,   Qt::AlignRight | Qt::AlignTop,      Qt::AlignHCenter | Qt::AlignVCenter,
    Qt::AlignHCenter | Qt::AlignBottom,  Qt::AlignJustify | Qt::AlignVCenter, Qt::AlignAbsolute | Qt::AlignRight,
    Qt::AlignLeading | Qt::AlignVCenter, Qt::AlignTrailing | Qt::AlignVCenter,
};

}  // namespace

// Every box a drag gives a caption: many sizes (also narrower and lower than
// the text), odd and even, at several places; the fonts and texts
// interleaved, so that a measure kept under a key too coarse would show.
TEST(CaptionMeasure, PlacedTextBoxIsQtsBoundingRectInEveryBox) {
  widgets_test_app();
  for (const int direction : {0, 1}) {
    qApp->setLayoutDirection(direction ? Qt::RightToLeft : Qt::LeftToRight);
    for (const int alignment : alignments)
      for (const QString& text : texts)
        for (const QFont& f : fonts()) {
          const QFontMetrics fm(f);
          for (int w = 0; w <= 260; w += 9)
            for (const int h : {0, 13, 18, 21, 40})
              for (const QPoint at : {QPoint(0, 0), QPoint(3, 1), QPoint(-2, 17)}) {
                const QRect box(at, QSize(w, h));
                ASSERT_EQ(placed_text_box(f, box, alignment, text), fm.boundingRect(box, alignment, text))
                    << text.toStdString() << " in " << w << "x" << h << " at " << at.x() << "," << at.y()
                    << " alignment " << alignment << " font " << f.toString().toStdString();
              }
        }
  }
  qApp->setLayoutDirection(Qt::LeftToRight);
}

TEST(CaptionMeasure, WrappedSizeAndWidthAreQtsForEveryFontTextAndWidth) {
  widgets_test_app();
  for (const QString& text : texts)
    for (const QFont& f : fonts()) {
      const QFontMetrics fm(f);
      for (const int flags : {0, int(Qt::TextShowMnemonic)})
        ASSERT_EQ(measured_text_width(f, flags, text), fm.size(flags, text).width()) << text.toStdString();
      for (int w = 1; w <= 300; w += 3)
        ASSERT_EQ(wrapped_text_size(f, text, w),
                  fm.boundingRect(QRect(0, 0, w, 1 << 16), Qt::AlignCenter | Qt::TextWordWrap, text).size())
            << text.toStdString() << " in " << w;
    }
}

// A text measured in one font and then in another (a language's font, a
// smaller fitted size) is measured in the other: the two differ, and each
// is what Qt gives for its font.
TEST(CaptionMeasure, AnotherFontIsMeasuredAnew) {
  widgets_test_app();
  const QString text = texts[2];
  QFont small("DejaVu Sans");
  small.setPixelSize(10);
  QFont large = small;
  large.setPixelSize(15);
  QFont other = small;
  other.setFamily("DejaVu Serif");
  const QRect box(0, 0, 120, 20);
  for (const QFont& f : {small, large, other, small}) {
    const QFontMetrics fm(f);
    EXPECT_EQ(measured_text_width(f, 0, text), fm.size(0, text).width());
    EXPECT_EQ(placed_text_box(f, box, Qt::AlignCenter, text), fm.boundingRect(box, Qt::AlignCenter, text));
    EXPECT_EQ(wrapped_text_size(f, text, 90),
              fm.boundingRect(QRect(0, 0, 90, 1 << 16), Qt::AlignCenter | Qt::TextWordWrap, text).size());
  }
  EXPECT_NE(measured_text_width(small, 0, text), measured_text_width(large, 0, text));
  EXPECT_NE(placed_text_box(small, box, Qt::AlignCenter, text), placed_text_box(large, box, Qt::AlignCenter, text));
  EXPECT_NE(wrapped_text_size(small, text, 90), wrapped_text_size(large, text, 90));
}
