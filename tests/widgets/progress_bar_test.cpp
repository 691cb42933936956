// The window's flat progress bar: its chunk grows with the value across the
// inside of its frame, and a value outside the range (as after a reset) or
// an empty range shows none.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/widgets/test_app.h"
#include "widgets/progress_bar.h"

namespace {

TEST(ProgressBar, ChunkFollowsTheValue) {
  widgets_test_app();
  TProgressBar bar;
  bar.setTextVisible(false);
  bar.resize(130, 8);
  bar.setRange(0, 128);
  const struct {
    int value;
    int chunk;
  } cases[] = {{0, 0}, {1, 1}, {64, 64}, {127, 127}, {128, 128}};
  for (const auto& c : cases) {
    bar.setValue(c.value);
    EXPECT_EQ(bar.chunk_width(), c.chunk) << c.value;
    const QImage shot = bar.grab().toImage();
    const QRgb highlight = bar.palette().color(QPalette::Highlight).rgb();
    // The chunk's last column and the next one, on the middle row.
    if (c.chunk > 0) {
      EXPECT_EQ(shot.pixel(c.chunk, 4) & 0xFFFFFF, highlight & 0xFFFFFF) << c.value;
    }
    if (c.chunk < 128) {
      EXPECT_NE(shot.pixel(c.chunk + 1, 4) & 0xFFFFFF, highlight & 0xFFFFFF) << c.value;
    }
  }
  bar.reset();  // the value drops below the range
  EXPECT_EQ(bar.chunk_width(), 0);
  bar.setRange(5, 5);
  EXPECT_EQ(bar.chunk_width(), 0);
  bar.setRange(-100, 100);
  bar.setValue(0);
  EXPECT_EQ(bar.chunk_width(), 64);
}

}  // namespace
