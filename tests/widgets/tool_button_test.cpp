// The tool button drawn in bands: the same pixels as Qt's own tool button,
// in every state, under a parent with a style sheet or without.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QToolButton>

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

}  // namespace
