// The tab widget that draws its frame in bands: the same pixels as Qt's own
// tab widget, drawn in pieces small enough that no fill goes to Qt's painting
// thread pool.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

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

TEST(PageControl, DrawsATallFrameInBandsOfAFewRows) {
  widgets_test_app();
  TPageControl tabs;
  tabs.addTab(new QWidget, "sheet");
  tabs.resize(730, 579);
  (void)tabs.grab();
  EXPECT_EQ(tabs.bands_painted(), (579 + TPageControl::band_rows - 1) / TPageControl::band_rows);
}

}  // namespace
