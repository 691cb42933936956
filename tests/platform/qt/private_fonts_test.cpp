#include "platform/qt/private_fonts.h"

#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <stdlib.h>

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

TEST(PrivateFonts, MissingFilesAreSkipped) {
  widgets_test_app();
  char tmpl[] = "/tmp/fonts_test_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  EXPECT_EQ(platform::install_private_fonts(tmpl), 0);
  EXPECT_EQ(platform::install_private_fonts(std::string(tmpl) + "/none"), 0);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
