// The group box that draws its frame around its inside only: the same pixels
// as Qt's own group box, over any background.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <type_traits>
#include <vector>

#include "tests/widgets/test_app.h"
#include "widgets/group_box.h"

namespace {

// A parent whose every pixel differs from its neighbours', so that a pixel
// the frame blends shows what lies below.
class speckled_t : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QImage img(size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x ^ y) & 255));
    QPainter(this).drawImage(0, 0, img);
  }
};

struct look_t {
  QString title;
  int pixel_size;
  bool checkable;
};

// The box shown at each size in turn, as a window resize does it.
template <class Box>
std::vector<QImage> drawn(const look_t& look, const std::vector<QSize>& sizes, int* strips) {
  speckled_t parent;
  parent.resize(700, 500);
  auto* box = new Box(look.title, &parent);
  QFont f = box->font();
  f.setPixelSize(look.pixel_size);
  box->setFont(f);
  box->setCheckable(look.checkable);
  box->move(11, 5);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  std::vector<QImage> out;
  for (const QSize& s : sizes) {
    box->resize(s);
    out.push_back(parent.grab().toImage());
    if constexpr (std::is_same_v<Box, TGroupBox>) *strips += box->frame_in_strips();
  }
  return out;
}

TEST(GroupBox, DrawsTheSamePixelsAsQtsGroupBoxOnAnyBackground) {
  widgets_test_app();
  const std::vector<QSize> sizes{{241, 150}, {244, 152}, {244, 152}, {600, 420}, {60, 40}, {30, 12}, {33, 30}, {40, 48}, {29, 70}, {243, 151}};
  const look_t looks[] = {{"Enrichment", 11, false}, {"Enrichment", 17, false}, {"", 13, false},
                          {"Switch to gas", 12, true}, {"A much longer title than the box is wide", 9, false}};
  for (const look_t& look : looks) {
    int strips = 0;
    const auto ours = drawn<TGroupBox>(look, sizes, &strips);
    const auto qts = drawn<QGroupBox>(look, sizes, nullptr);
    EXPECT_GT(strips, 0) << look.title.toStdString();
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_TRUE(ours[i] == qts[i]) << look.title.toStdString() << " " << look.pixel_size << " at "
                                     << sizes[i].width() << "x" << sizes[i].height();
  }
}

}  // namespace
