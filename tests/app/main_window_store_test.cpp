// The main window's backing store while the window is dragged to new sizes:
// given room once rather than made anew on every step outward.
#include "tests/app/main_window_fixture.h"

using namespace main_window_test;

TEST_F(MainWindow, ADragGivesTheBackingStoreRoomOnce) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "only X keeps a store's memory";
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  const store_headroom_t& store = w.priv->main_form.store_headroom;
  // Shown, the window was given room for its first size.
  EXPECT_GE(store.grown(), 1);
  const int grown_before = store.grown();
  // Outward and back a few pixels a step, each step drawn.
  auto step = [&](int k) {
    w.resize(QSize(805 + 3 * k, 695 + 2 * k) + extra);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  };
  for (int k = 0; k <= 40; ++k) step(k);
  for (int k = 40; k >= 0; --k) step(k);
  EXPECT_LE(store.grown() - grown_before, 1);
  // Far past the room given: room again, around the new size.
  w.resize(QSize(1250, 900) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(1250, 900); }, 60000));
  EXPECT_EQ(store.capacity(), static_cast<std::int64_t>(w.width() + w.width() / 4) * (w.height() + w.height() / 4));
}
