// The button panel drawn in bands: the same pixels as the style's own panel
// over a table of sizes, states and palettes, for push and tool buttons; the
// buttons still answer clicks, keys and focus; no panel of a new size waits
// for Qt's painting threads.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTest>

#include <sys/resource.h>

#include "tests/widgets/test_app.h"
#include "widgets/button_panel.h"
#include "widgets/tool_button.h"

namespace {

using S = QStyle;

struct state_case_t {
  const char* name;
  QStyle::State state;
  QStyleOptionButton::ButtonFeatures features;
};

const state_case_t state_cases[] = {
    {"normal", S::State_Enabled | S::State_Raised, {}},
    {"hover", S::State_Enabled | S::State_Raised | S::State_MouseOver, {}},
    {"pressed", S::State_Enabled | S::State_Sunken, {}},
    {"pressed hover", S::State_Enabled | S::State_Sunken | S::State_MouseOver, {}},
    {"checked", S::State_Enabled | S::State_On, {}},
    {"default", S::State_Enabled | S::State_Raised, QStyleOptionButton::DefaultButton},
    {"default hover", S::State_Enabled | S::State_Raised | S::State_MouseOver, QStyleOptionButton::DefaultButton},
    {"focused", S::State_Enabled | S::State_Raised | S::State_HasFocus | S::State_KeyboardFocusChange, {}},
    {"focused by mouse", S::State_Enabled | S::State_Raised | S::State_HasFocus, {}},
    {"focused default", S::State_Enabled | S::State_HasFocus | S::State_KeyboardFocusChange,
     QStyleOptionButton::DefaultButton},
    {"disabled", S::State_Raised, {}},
    {"disabled default", S::State_Raised, QStyleOptionButton::DefaultButton},
    {"disabled checked", S::State_On, {}},
    {"flat", S::State_Enabled | S::State_Raised, QStyleOptionButton::Flat},
    {"flat pressed", S::State_Enabled | S::State_Sunken, QStyleOptionButton::Flat},
};

QPalette palette_case(int k) {
  QPalette pal = QApplication::palette();
  if (k == 1) {
    // Dark buttons on a dark window with a green highlight.
    pal.setColor(QPalette::Button, QColor(43, 58, 74));
    pal.setColor(QPalette::Window, QColor(30, 30, 36));
    pal.setColor(QPalette::Highlight, QColor(40, 200, 90));
  } else if (k == 2) {
    // A light highlight (its darkened outline is capped) and a pale button.
    pal.setColor(QPalette::Button, QColor(250, 240, 200));
    pal.setColor(QPalette::Highlight, QColor(180, 220, 255));
  } else if (k == 3) {
    // A window of a pattern: the outline is then a dark glaze.
    QPixmap tile(4, 4);
    tile.fill(QColor(120, 160, 90));
    pal.setBrush(QPalette::Window, QBrush(tile));
  }
  return pal;
}

// The panel `style` draws for `o` over a grey ground, at an offset.
QImage panel(const QStyle& style, const QStyleOption& o) {
  QImage image(o.rect.size() + QSize(9, 7), QImage::Format_RGB32);
  image.fill(QColor(200, 190, 180));
  QPainter p(&image);
  style.drawPrimitive(QStyle::PE_PanelButtonCommand, &o, &p, nullptr);
  p.end();
  return image;
}

// The style a banded button gets, by way of a button.
const QStyle& banded_style(QWidget& holder) {
  widgets::band_button_panel(holder);
  return *holder.style();
}

TEST(ButtonPanel, DrawsTheStylesPixelsForEverySizeStateAndPalette) {
  widgets_test_app();
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  ASSERT_TRUE(fusion);
  QPushButton holder;
  const QStyle& ours = banded_style(holder);
  ASSERT_NE(&ours, QApplication::style());
  const QSize sizes[] = {{75, 23}, {120, 65}, {121, 66}, {72, 68}, {100, 141}, {9, 9}, {300, 97}, {61, 250}};
  const int drawn_before = widgets::button_panels_drawn();
  for (int pal = 0; pal < 4; ++pal) {
    for (const QSize& size : sizes) {
      for (const state_case_t& c : state_cases) {
        for (bool tool : {false, true}) {
          for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOptionButton push;
            QStyleOptionToolButton tool_option;
            QStyleOption& o = tool ? static_cast<QStyleOption&>(tool_option) : push;
            o.rect = QRect(QPoint(4, 3), size);
            o.state = c.state;
            o.palette = palette_case(pal);
            o.direction = dir;
            push.features = c.features;
            // Twice: drawn, then kept.
            for (int again = 0; again < 2; ++again)
              ASSERT_TRUE(panel(ours, o) == panel(*fusion, o))
                  << c.name << (tool ? " tool " : " push ") << size.width() << "x" << size.height() << " palette "
                  << pal << " direction " << dir << " pass " << again;
          }
        }
      }
    }
  }
  // The pictures were ours, not the style's.
  EXPECT_GT(widgets::button_panels_drawn() - drawn_before, 100);
}

// Painted under a scale, the style draws the panel as before.
TEST(ButtonPanel, LeavesATransformedPanelToTheStyle) {
  widgets_test_app();
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  QPushButton holder;
  const QStyle& ours = banded_style(holder);
  QStyleOptionButton o;
  o.rect = QRect(2, 2, 80, 70);
  o.state = S::State_Enabled | S::State_Raised;
  o.palette = QApplication::palette();
  const auto scaled = [&](const QStyle& style) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(1.5, 1.5);
    style.drawPrimitive(QStyle::PE_PanelButtonCommand, &o, &p, nullptr);
    return image;
  };
  const int drawn_before = widgets::button_panels_drawn();
  EXPECT_TRUE(scaled(ours) == scaled(*fusion));
  EXPECT_EQ(widgets::button_panels_drawn(), drawn_before);
}

// Whole buttons, grabbed: a push button and our tool button with the
// banded panel against plain ones, under a parent with a style sheet or
// without, in each state a fitter can bring about.
template <class Button>
std::vector<QImage> grabbed(bool banded, const QString& sheet, const std::vector<QSize>& sizes) {
  QWidget parent;
  parent.setObjectName("PanelLeft");
  parent.setStyleSheet(sheet);
  parent.resize(400, 400);
  auto* b = new Button(&parent);
  if (banded) widgets::band_button_panel(*b);
  b->setCheckable(true);
  b->setText("Reset the sequence");
  b->move(3, 5);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  std::vector<QImage> out;
  for (const QSize& s : sizes) {
    b->resize(s);
    for (int st = 0; st < 5; ++st) {
      b->setChecked(st == 1);
      b->setDown(st == 2);
      b->setEnabled(st != 3);
      if (auto* push = qobject_cast<QPushButton*>(b)) push->setDefault(st == 4);
      out.push_back(b->grab().toImage());
    }
  }
  return out;
}

template <class Button>
void expect_same_grabs() {
  const std::vector<QSize> sizes{{120, 65}, {73, 69}, {100, 141}, {75, 23}};
  for (const QString& sheet : {QString(), QString("#PanelLeft { background: #2b3a4a; }")}) {
    const auto ours = grabbed<Button>(true, sheet, sizes);
    const auto plain = grabbed<Button>(false, sheet, sizes);
    ASSERT_EQ(ours.size(), plain.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
      EXPECT_TRUE(ours[i] == plain[i]) << sheet.toStdString() << " size " << i / 5 << " state " << i % 5;
  }
}

TEST(ButtonPanel, PushButtonLooksAsBefore) {
  widgets_test_app();
  expect_same_grabs<QPushButton>();
}

TEST(ButtonPanel, ToolButtonLooksAsBefore) {
  widgets_test_app();
  expect_same_grabs<TToolButton>();
}

// Click, Space and the focus chain work as on any button.
TEST(ButtonPanel, ButtonStillTakesClicksKeysAndFocus) {
  widgets_test_app();
  QWidget parent;
  auto* first = new QPushButton("one", &parent);
  auto* b = new QPushButton("two", &parent);
  widgets::band_button_panel(*b);
  first->move(0, 0);
  b->setGeometry(0, 40, 120, 65);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  QSignalSpy clicks(b, &QPushButton::clicked);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  parent.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, 60000));
  first->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 20000));
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(b->hasFocus());
  QTest::keyClick(b, Qt::Key_Space);
  EXPECT_EQ(clicks.count(), 2);
}

// The point of the bands: drawing the panel of a button at ever new sizes,
// as a drag of the window does, never waits for Qt's painting threads (a
// wait would show as the window thread giving up the processor).
template <class Button>
long switches_while_resizing(bool banded) {
  QWidget parent;
  parent.resize(300, 300);
  auto* b = new Button(&parent);
  if (banded) widgets::band_button_panel(*b);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  b->resize(118, 64);
  (void)b->grab();  // fonts and the like made before counting
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  for (int k = 0; k < 40; ++k) {
    b->resize(120 + k, 65 + k);
    (void)b->grab();
  }
  return switches() - before;
}

TEST(ButtonPanel, PanelsOfNewSizesWaitForNoPaintingThreads) {
  widgets_test_app();
  EXPECT_LE(switches_while_resizing<QPushButton>(true), 2);
  EXPECT_LE(switches_while_resizing<TToolButton>(true), 2);
}

}  // namespace
