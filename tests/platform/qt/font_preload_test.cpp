#include "platform/qt/font_preload.h"

#include "platform/qt/private_fonts.h"
#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace {

// What a text looks like in a font: its width and the families its glyphs
// are drawn in, after Qt's fallback to other families (sorted: Qt gives the
// runs in no fixed order).
struct drawn_t {
  double width = 0;
  QStringList families;
};

drawn_t drawn(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  drawn_t d;
  d.width = QFontMetricsF(font).horizontalAdvance(text);
  for (const QGlyphRun& run : layout.glyphRuns()) d.families << run.rawFont().familyName();
  d.families.sort();
  return d;
}

QFont font_of(const char* family, int px) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(px);
  return f;
}

// Fonts resolved ahead on another thread draw every script as the window
// thread resolving them itself does: the same families, the same widths.
TEST(FontPreload, ResolvedAheadDrawsTheSame) {
  widgets_test_app();
  platform::install_font_substitutes();
  const std::vector<QFont> fonts = {font_of("Arial", 13), font_of("Arial", 9), QFont(), font_of("Calibri", 12)};
  const QStringList texts = {
      QStringLiteral("Lambda 0.45 V"),
      QString::fromUtf8("\u03bb: 14.7 \u00b5s"),
      QString::fromUtf8("\u0414\u0430\u0432\u043b\u0435\u043d\u0438\u0435"),
      QString::fromUtf8("\u0e20\u0e32\u0e29\u0e32 \u0e44\u0e17\u0e22"),
      QString::fromUtf8("\u8bed\u8a00 abc"),
  };
  std::vector<std::vector<drawn_t>> before;
  for (const QFont& f : fonts) {
    before.emplace_back();
    for (const QString& t : texts) before.back().push_back(drawn(f, t));
  }

  // A font added and removed again leaves the same fonts with nothing
  // resolved yet.
  const int id = QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() + "/font" +
                                                   QLatin1String(platform::private_font_files[0]));
  ASSERT_GE(id, 0);
  ASSERT_TRUE(QFontDatabase::removeApplicationFont(id));
  {
    QStringList descriptions;
    for (const QFont& f : fonts) descriptions << f.toString();
    const platform::font_resolve_ahead_t ahead(descriptions, texts.join(QLatin1Char(' ')));
  }

  for (std::size_t i = 0; i < fonts.size(); ++i)
    for (int k = 0; k < texts.size(); ++k) {
      SCOPED_TRACE(fonts[i].toString().toStdString() + " / " + texts[k].toStdString());
      const drawn_t now = drawn(fonts[i], texts[k]);
      EXPECT_EQ(now.families, before[i][static_cast<std::size_t>(k)].families);
      EXPECT_DOUBLE_EQ(now.width, before[i][static_cast<std::size_t>(k)].width);
    }
}

// The configuration read ahead is the one Qt goes on with, whether or not
// the reader was waited for before it is gone.
TEST(FontPreload, ConfigurationReadAheadServesQt) {
  { const platform::font_config_read_t unwaited; }
  platform::font_config_read_t read;
  read.wait();
  read.wait();
  widgets_test_app();
  platform::install_font_substitutes();
  EXPECT_EQ(QFontInfo(font_of("Arial", 13)).family(), "Liberation Sans");
}

}  // namespace
