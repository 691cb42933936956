// The tab widget that draws its frame in bands: the same pixels as Qt's own
// tab widget, drawn in pieces small enough that no fill goes to Qt's painting
// thread pool.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

#include <sys/resource.h>

#include "tests/widgets/test_app.h"
#include "widgets/page_control.h"

namespace {

template <class Tabs>
QImage drawn(QSize size, bool document_mode) {
  Tabs tabs;
  tabs.setDocumentMode(document_mode);
  tabs.addTab(new QWidget, "first");
  tabs.addTab(new QLabel("second"), "second sheet");
  tabs.setCurrentIndex(1);
  tabs.resize(size);
  // A hidden tab widget leaves its pane where it was.
  tabs.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs, 60000));
  return tabs.grab().toImage();
}

TEST(PageControl, DrawsTheSamePixelsAsQtsTabWidget) {
  widgets_test_app();
  const struct {
    QSize size;
    bool document_mode;
  } cases[] = {{{730, 579}, false}, {{906, 719}, false}, {{97, 61}, false}, {{300, 23}, false}, {{400, 300}, true}};
  for (const auto& c : cases) {
    const QImage banded = drawn<TPageControl>(c.size, c.document_mode);
    const QImage plain = drawn<QTabWidget>(c.size, c.document_mode);
    ASSERT_EQ(banded.size(), plain.size());
    EXPECT_TRUE(banded == plain) << c.size.width() << "x" << c.size.height();
  }
}

// A parent whose every pixel differs from its neighbours', so that a frame's
// pixel that depends on what lies below shows it.
class speckled_t : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QImage img(size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x ^ y) & 255));
    QPainter(this).drawImage(0, 0, img);
  }
};

// The tabs on a speckled parent, grabbed after being shown at each size in
// turn (what a drag does to the remembered band).
template <class Tabs>
std::vector<QImage> drawn_on_speckles(const std::vector<QSize>& sizes, const QPalette* palette, int* copied) {
  speckled_t parent;
  parent.resize(1000, 800);
  auto* tabs = new Tabs;
  tabs->setParent(&parent);
  if (palette) tabs->setPalette(*palette);
  // An opaque control at the top of the page cuts a hole in the frame's
  // repaint, so the rows of its top edge and of the bands below it are
  // clipped to pieces.
  auto* first = new QWidget;
  auto* hole = new QWidget(first);
  hole->setAutoFillBackground(true);
  hole->setGeometry(30, 0, 120, 60);
  tabs->addTab(first, "first");
  tabs->addTab(new QWidget, "second sheet");
  tabs->move(13, 7);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  std::vector<QImage> out;
  for (const QSize& s : sizes) {
    tabs->resize(s);
    out.push_back(parent.grab().toImage());
    if constexpr (std::is_same_v<Tabs, TPageControl>) *copied += tabs->bands_copied();
  }
  return out;
}

TEST(PageControl, CopiedMiddleBandsAreTheStylesPixelsOnAnyBackground) {
  widgets_test_app();
  const std::vector<QSize> sizes{{730, 579}, {733, 581}, {733, 581}, {96, 90}, {950, 760}, {200, 41}, {731, 580}};
  QPalette tinted = QApplication::palette();
  tinted.setColor(QPalette::Window, QColor(200, 180, 90));
  tinted.setColor(QPalette::Button, QColor(40, 90, 160));
  for (const QPalette* palette : {static_cast<const QPalette*>(nullptr), static_cast<const QPalette*>(&tinted)}) {
    int copied = 0;
    const auto banded = drawn_on_speckles<TPageControl>(sizes, palette, &copied);
    const auto plain = drawn_on_speckles<QTabWidget>(sizes, palette, nullptr);
    EXPECT_GT(copied, 0);
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_TRUE(banded[i] == plain[i]) << sizes[i].width() << "x" << sizes[i].height();
  }
}

TEST(PageControl, DrawsATallFrameInBandsOfAFewRows) {
  widgets_test_app();
  TPageControl tabs;
  tabs.addTab(new QWidget, "sheet");
  tabs.resize(730, 579);
  (void)tabs.grab();
  EXPECT_EQ(tabs.bands_painted(), (579 + TPageControl::band_rows - 1) / TPageControl::band_rows);
}

// The point of the bands: no fill or blend of the frame waits for Qt's
// painting threads, also when the page's opaque controls cut the repaint into
// many rectangles. Were one handed to them, the window thread would wait for
// them and give up the processor (a voluntary switch).
template <class Tabs>
long switches_while_painting_around_controls() {
  Tabs tabs;
  auto* page = new QWidget;
  for (int k = 0; k < 12; ++k) {
    auto* control = new QWidget(page);
    control->setAutoFillBackground(true);
    control->setGeometry(20 + (k % 4) * 170, 10 + (k / 4) * 170, 150, 140);
  }
  tabs.addTab(page, "sheet");
  tabs.resize(730, 579);
  tabs.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs, 60000));
  (void)tabs.grab();  // the middle band, fonts and the like made before counting
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  for (int k = 0; k < 20; ++k) (void)tabs.grab();
  return switches() - before;
}

TEST(PageControl, NoPaintAroundAPagesControlsWaitsForPaintingThreads) {
  widgets_test_app();
  EXPECT_LE(switches_while_painting_around_controls<TPageControl>(), 2);
}

}  // namespace
