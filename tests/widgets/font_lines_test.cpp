// A font's line measured ahead on another thread is the window thread's own
// measure, and is given only for that very font among the fonts installed
// when it was measured.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/widgets/test_app.h"
#include "widgets/ab_common.h"
#include "widgets/font_lines.h"

namespace {

QFont font_of(const char* family, int px, bool bold = false, bool italic = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(px);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void measure_ahead(const std::vector<QFont>& fonts) {
  QStringList descriptions;
  for (const QFont& f : fonts) descriptions << f.toString();
  const font_lines::measure_ahead_t ahead(descriptions);
}

}  // namespace

TEST(FontLines, MeasuredAheadAsHereAndOnlyForTheSameFont) {
  widgets_test_app();
  const std::vector<QFont> ahead = {font_of("Arial", 100), font_of("Arial", 100, true),
                                    font_of("DejaVu Sans", 100), font_of("Carlito", 100, false, true)};
  measure_ahead(ahead);
  for (const QFont& f : ahead) {
    EXPECT_TRUE(font_lines::measured_ahead(f)) << f.toString().toStdString();
    EXPECT_EQ(font_lines::line_height(f), QFontMetricsF(f).height()) << f.toString().toStdString();
  }
  // Their unshaped twins (a reading edit's fonts) have the same lines and
  // take the figures measured ahead.
  for (const QFont& f : ahead) {
    QFont unshaped = f;
    unshaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(f.styleStrategy() | QFont::PreferNoShaping));
    EXPECT_TRUE(font_lines::measured_ahead(unshaped)) << f.toString().toStdString();
    EXPECT_EQ(font_lines::line_height(unshaped), QFontMetricsF(unshaped).height()) << f.toString().toStdString();
  }
  // Alike but not the same: measured here.
  QFont spaced = ahead[0];
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  QFont no_hinting = ahead[0];
  no_hinting.setHintingPreference(QFont::PreferNoHinting);
  for (const QFont& f : {font_of("Arial", 99), font_of("Arial", 100, false, true), font_of("Liberation Sans", 100),
                         spaced, no_hinting}) {
    EXPECT_FALSE(font_lines::measured_ahead(f)) << f.toString().toStdString();
    EXPECT_EQ(font_lines::line_height(f), QFontMetricsF(f).height()) << f.toString().toStdString();
  }
  // A control's font worked out from a line height comes out as measured
  // here.
  for (const int height : {9, 13, 16, 21, 40}) {
    QFont fresh = font_of("Arial", 13, true);
    fresh.setPixelSize(std::max(1, static_cast<int>(std::lround(height * 100.0 / QFontMetricsF(ahead[1]).height()))));
    EXPECT_EQ(ab_font_with_height(font_of("Arial", 13, true), height, QFont()), fresh) << height;
  }
}

// Fonts added or removed since: what was measured before is measured again,
// as a fresh start would.
TEST(FontLines, FontsChangedSinceAreMeasuredAgain) {
  widgets_test_app();
  const QFont f = font_of("Carlito", 100, true);
  measure_ahead({f});
  ASSERT_TRUE(font_lines::measured_ahead(f));
  const int id = QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() + "/font/Carlito-Bold.ttf");
  ASSERT_GE(id, 0);
  EXPECT_FALSE(font_lines::measured_ahead(f));
  EXPECT_EQ(font_lines::line_height(f), QFontMetricsF(f).height());
  ASSERT_TRUE(QFontDatabase::removeApplicationFont(id));
  EXPECT_FALSE(font_lines::measured_ahead(f));
  EXPECT_EQ(font_lines::line_height(f), QFontMetricsF(f).height());
  // Measured ahead among the fonts there now, it is given again.
  measure_ahead({f});
  EXPECT_TRUE(font_lines::measured_ahead(f));
}
