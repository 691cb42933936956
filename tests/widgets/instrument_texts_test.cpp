// Texts a language puts on the instruments: a bar's name only where it fits
// beside the value, a dial's unit in another typeface at the size it had.
#include <gtest/gtest.h>

#include <QImage>

#include "test_app.h"
#include "widgets/ab_controls.h"

namespace {

QImage picture(QWidget& w) {
  w.ensurePolished();
  return w.grab().toImage();
}

struct bar_case_t {
  int width;
  const char* name;
  bool name_drawn;
};

class BarName : public ::testing::TestWithParam<bar_case_t> {};

TEST_P(BarName, IsDrawnOnlyWhereItFitsBesideTheValue) {
  widgets_test_app();
  const bar_case_t c = GetParam();
  TAbBar bar;
  bar.resize(c.width, 22);
  bar.setRange(0, 35);
  bar.setValue(12.5);
  bar.setScaleVisible(false);
  const QImage without = picture(bar);
  bar.setName(c.name);
  EXPECT_EQ(picture(bar) != without, c.name_drawn) << c.width << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Widths, BarName,
                         ::testing::Values(bar_case_t{60, "petrol injector 1 [ms]", false},
                                           bar_case_t{400, "petrol injector 1 [ms]", true},
                                           bar_case_t{200, "rpm", true}));

TEST(DialUnit, TakesAnotherTypefaceAtItsSize) {
  widgets_test_app();
  TAb180Meter dial;
  dial.setUnitFontHeight(-11);
  dial.setUnitFontFamily("Calibri");
  EXPECT_EQ(dial.unitFont().family(), "Calibri");
  EXPECT_EQ(dial.unitFont().pixelSize(), 11);
}

// A unit too long for the space above the pivot is drawn smaller, not over
// the scale: the picture's left and right thirds do not change with it.
TEST(DialUnit, ALongUnitStaysOffTheScale) {
  widgets_test_app();
  TAb180Meter dial;
  dial.resize(230, 130);
  dial.setRange(0, 3);
  dial.setUnit("x");
  const QImage short_unit = picture(dial);
  dial.setUnit("pressure of gas [Bar]");
  const QImage long_unit = picture(dial);
  const int third = short_unit.width() / 3;
  EXPECT_EQ(short_unit.copy(0, 0, third, short_unit.height()), long_unit.copy(0, 0, third, long_unit.height()));
  EXPECT_EQ(short_unit.copy(2 * third, 0, third, short_unit.height()),
            long_unit.copy(2 * third, 0, third, long_unit.height()));
}

}  // namespace
