#include "platform/qt/private_fonts.h"

#include "tests/platform/qt/glyph_boxes.h"
#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <stdlib.h>

#include <utility>

#include <filesystem>

namespace {

// The build copies the font files into the font folder beside the binaries.
std::string font_folder() { return QCoreApplication::applicationDirPath().toStdString() + "/font"; }

TEST(PrivateFonts, CalibriResolvesToCarlito) {
  widgets_test_app();
  EXPECT_EQ(platform::install_private_fonts(font_folder()), 4);
  EXPECT_TRUE(QFontDatabase::families().contains("Carlito"));
  EXPECT_TRUE(QFont::substitutes("Calibri").contains("Carlito", Qt::CaseInsensitive));
  EXPECT_EQ(QFontInfo(QFont("Calibri", 12)).family(), "Carlito");
  QFont bold("Calibri", 12);
  bold.setBold(true);
  bold.setItalic(true);
  EXPECT_EQ(QFontInfo(bold).family(), "Carlito");
  EXPECT_TRUE(QFontInfo(bold).bold());
  EXPECT_TRUE(QFontInfo(bold).italic());

  EXPECT_TRUE(QFont::substitutes("Arial").contains("Liberation Sans", Qt::CaseInsensitive));
  EXPECT_EQ(QFontInfo(QFont("Arial", 12)).family(), "Liberation Sans");
}

// Thai texts in the fonts the windows ask for (the Thai language names
// Calibri; menus and dialogs keep the program's own font) show letters, not
// empty boxes, though Carlito has no Thai letters.
TEST(PrivateFonts, ThaiTextsAreDrawnWithLetters) {
  widgets_test_app();
  platform::install_private_fonts(font_folder());
  const QString thai = QString::fromUtf8("\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2 \xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2");
  for (const QFont& f : {QFont("Calibri", 12), QFont("Arial", 12), QApplication::font()}) {
    SCOPED_TRACE(f.family().toStdString());
    EXPECT_EQ(boxes_in(f, thai), 0);
  }
  EXPECT_EQ(QFontInfo(QFont("Calibri", 12)).family(), "Carlito");  // the Latin letters keep their font
}

// Added once for the application object: a second call loads nothing, so
// Qt keeps the fonts it has loaded.
TEST(PrivateFonts, AddedOnceForTheApplication) {
  widgets_test_app();
  int changes = 0;
  const QMetaObject::Connection counting =
      QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [&changes] { ++changes; });
  platform::install_private_fonts_once(font_folder());
  platform::install_private_fonts_once(font_folder());
  const int after_both = changes;
  platform::install_private_fonts_once(font_folder());
  EXPECT_EQ(changes, after_both);
  EXPECT_LE(after_both, static_cast<int>(platform::private_font_files.size()));
  EXPECT_EQ(QFontInfo(QFont("Calibri", 12)).family(), "Carlito");
  QObject::disconnect(counting);
}

TEST(PrivateFonts, OnlyCalibriIsDrawnWithTheProgramsFonts) {
  const std::pair<const char*, bool> cases[] = {
      {"Calibri", true}, {"calibri", true}, {"Carlito", true}, {"Arial", false}, {"", false}, {"Calibri Light", false}};
  for (const auto& [family, drawn] : cases) EXPECT_EQ(platform::drawn_with_private_fonts(family), drawn) << family;
}

TEST(PrivateFonts, MissingFilesAreSkipped) {
  widgets_test_app();
  char tmpl[] = "/tmp/fonts_test_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  EXPECT_EQ(platform::install_private_fonts(tmpl), 0);
  EXPECT_EQ(platform::install_private_fonts(std::string(tmpl) + "/none"), 0);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
