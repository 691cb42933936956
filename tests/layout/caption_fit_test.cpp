// A caption wider than its box and the room beside it is drawn in a smaller
// font only down to two thirds of the size it was given, and never under
// 9 pixels; one that fits keeps its font.
#include "layout/caption_fit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <memory>

#include "tests/widgets/test_app.h"

namespace {

struct fit_case_t {
  int px;             // the font the caption is given
  int width;          // its box, with a neighbour right after it
  const char* text;
  bool check;         // a check box, else a label
};

class CaptionFitFloor : public ::testing::TestWithParam<fit_case_t> {};

TEST_P(CaptionFitFloor, NeverBelowTwoThirdsNorNinePixels) {
  widgets_test_app();
  const fit_case_t c = GetParam();
  QWidget window;
  window.resize(400, 100);
  QWidget* caption = c.check ? static_cast<QWidget*>(new QCheckBox(QString::fromUtf8(c.text), &window))
                             : new QLabel(QString::fromUtf8(c.text), &window);
  QFont f("DejaVu Sans");
  f.setPixelSize(c.px);
  caption->setFont(f);
  caption->setGeometry(4, 10, c.width, 2 * c.px);
  auto* neighbour = new QLabel(QStringLiteral("0.00"), &window);
  neighbour->setFrameShape(QFrame::Box);
  neighbour->setGeometry(4 + c.width + 1, 10, 60, 2 * c.px);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  fit_captions(&window);
  const int shown = QFontInfo(caption->font()).pixelSize();
  const int least = std::min(c.px, std::max(9, (2 * c.px + 2) / 3));
  EXPECT_GE(shown, least) << c.text << " in " << c.px << " px, " << c.width << " wide";
  EXPECT_LE(shown, c.px) << c.text;
  // No room beside it either: it was made smaller, as far as it may go.
  if (QFontMetrics(f).horizontalAdvance(QString::fromUtf8(c.text)) > c.width + 60 + 8) {
    EXPECT_LT(shown, c.px) << c.text;
  }
  // Room enough at its own size: the font stays as given.
  if (QFontMetrics(f).horizontalAdvance(QString::fromUtf8(c.text)) + 30 < c.width) {
    EXPECT_EQ(shown, c.px) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionFitFloor,
    ::testing::Values(fit_case_t{17, 50, "разрежение", false}, fit_case_t{17, 30, "depressione", false},
                      fit_case_t{12, 40, "Opóźnienie załączenia", false}, fit_case_t{10, 30, "vacuum", false},
                      fit_case_t{15, 60, "Ciśnienie odciążenia", true}, fit_case_t{17, 200, "rpm", false},
                      fit_case_t{9, 20, "Unterdruck", false}));

}  // namespace
