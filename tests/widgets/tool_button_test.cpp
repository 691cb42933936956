// The tool button drawn in bands: the same pixels as Qt's own tool button,
// in every state, under a parent with a style sheet or without.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QToolButton>

#include <sys/resource.h>

#include "tests/widgets/test_app.h"
#include "widgets/tool_button.h"

namespace {

struct state_t {
  bool checked, down;
};

// The button at each size and state in turn, grabbed.
template <class Button>
std::vector<QImage> drawn(const QString& parent_sheet, const std::vector<QSize>& sizes, const std::vector<state_t>& states,
                          int* bands) {
  QWidget parent;
  parent.setObjectName("PanelLeft");
  parent.setStyleSheet(parent_sheet);
  parent.resize(300, 400);
  auto* b = new Button(&parent);
  b->setCheckable(true);
  b->setText("Map");
  b->move(1, 20);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  std::vector<QImage> out;
  for (const QSize& s : sizes) {
    for (const state_t& st : states) {
      b->resize(s);
      b->setChecked(st.checked);
      b->setDown(st.down);
      out.push_back(b->grab().toImage());
      if constexpr (std::is_same_v<Button, TToolButton>) *bands += b->bands_painted();
    }
  }
  return out;
}

TEST(ToolButton, DrawsTheSamePixelsAsQtsToolButtonInBands) {
  widgets_test_app();
  const std::vector<QSize> sizes{{72, 68}, {75, 71}, {100, 141}, {40, 20}, {73, 69}};
  const std::vector<state_t> states{{false, false}, {true, false}, {false, true}};
  for (const QString& sheet : {QString(), QString("#PanelLeft { background: #2b3a4a; }")}) {
    int bands = 0;
    const auto ours = drawn<TToolButton>(sheet, sizes, states, &bands);
    const auto qts = drawn<QToolButton>(sheet, sizes, states, nullptr);
    // Every button but the lowest takes more than one band.
    EXPECT_GT(bands, static_cast<int>(ours.size()));
    for (std::size_t i = 0; i < ours.size(); ++i)
      EXPECT_TRUE(ours[i] == qts[i]) << sheet.toStdString() << " " << sizes[i / states.size()].width() << "x"
                                     << sizes[i / states.size()].height() << " state " << i % states.size();
  }
}

// The point of the bands: no blend of the style's panel waits for Qt's
// painting threads. Were one handed to them, the window thread would wait for
// them and give up the processor (a voluntary switch). Here the size stays:
// the blend of the kept panel is what the bands cut (a panel drawn anew at
// each size is button_panel_test's).
template <class Button>
long switches_while_painting() {
  QWidget parent;
  parent.resize(200, 300);
  auto* b = new Button(&parent);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  b->resize(80, 140);
  (void)b->grab();  // the panel, fonts and the like made before counting
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  for (int k = 0; k < 40; ++k) (void)b->grab();
  return switches() - before;
}

TEST(ToolButton, NoPaintOfATallButtonWaitsForPaintingThreads) {
  widgets_test_app();
  EXPECT_LE(switches_while_painting<TToolButton>(), 2);
}

}  // namespace
