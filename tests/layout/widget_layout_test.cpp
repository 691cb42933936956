/*
 * Checks that computed layout outputs reach real widgets as geometry, fonts, cell sizes and bar
 * heights. A tree is indexed by layout parent and then by control; an entry holds a horizontal and
 * a vertical stream with position, size and font height in channels 0 to 2, and further channels
 * for grids and LEDs. The tests add rows, close the tree, resize the window, then call compute()
 * and apply() in that order, since apply() works from the outputs compute() left. Later tests
 * cover repaints, skipped relayouts and font data kept per control.
 */
#include "layout/widget_layout.h"
#include "tests/widgets/paint_counter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <memory>

#include "tests/widgets/test_app.h"
#include "widgets/ab_common.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

class LayoutApply : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets_test_app();
    window = std::make_unique<QWidget>();
    window->resize(805, 695);
    panel = new QWidget(window.get());
    // The window gets no rows here; its actual client size is what the tree scales from.
    root[window.get()].own_client_size = 1;
    // The panel's row spans the whole design size of 805 by 695, so the panel scales to fill the
    // window, and controls on it can use the same keys.
    rows(root[window.get()][panel], {805, {0, 805, 0}}, {695, {0, 695, 0}});
  }

  // The key is the layout parent's size at which the values hold: with key 805, a width of 100
  // becomes 200 when the parent is 1610 wide.
  struct row_t {
    int key;
    std::vector<std::int32_t> values;
  };
  static void rows(controls_assoc_t& a, const row_t& h, const row_t& v) {
    a.streams().h().add_row(h.key, h.values);
    a.streams().v().add_row(v.key, v.values);
  }
  // Sets the outputs of a control's streams as a compute would have left them.
  void outputs(QWidget* c, std::vector<long double> h, std::vector<long double> v) {
    auto* body = root.body_of(c);
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // the outputs as computed.
    ASSERT_NE(body, nullptr);
    body->streams.h().out() = std::move(h);
    body->streams.v().out() = std::move(v);
  }
  // The resize comes first because compute() takes the window's size at the time of the call;
  // apply() alone would set the controls from the outputs of the previous size.
  void relayout(int w, int h) {
    window->resize(w, h);
    root.compute();
    root.apply();
  }

  std::unique_ptr<QWidget> window;
  QWidget* panel = nullptr;
  // Declared after the window, so it is destroyed first, while the widgets its entries refer to
  // still exist.
  hierarhic_control_resizer_t root;
};

// The expected size is worked out from the control's current font, since the pixel size that gives
// a certain height differs between families.
int pixel_size_for(const QWidget* w, int height) { return ab_font_with_height(w->font(), height, w->font()).pixelSize(); }

TEST_F(LayoutApply, EveryKindOfControlAtTheDesignAndDoubled) {
  auto* label = new QLabel("Readings", panel);
  auto* grid = new TStringGrid(panel);
  auto* led = new TAbLED(panel);
  auto* bar = new TAbBar(panel);
  auto* hbar = new TAbHBar(panel);
  auto* combo = new QComboBox(panel);
  combo->addItem("1");
  auto& p = root[panel];
  rows(p[label], {805, {10, 100, 16}}, {695, {20, 30, 16}});
  // Channel 2 is 0, so the grid is left with a font height of 0; channel 3 is the default cell
  // size and channel 4 the outline width.
  rows(p[grid], {805, {100, 300, 0, 40, 2}}, {695, {100, 200, 0, 20, 2}});
  rows(p[led], {805, {400, 50, 0, 15}}, {695, {400, 20, 0, 10}});
  rows(p[bar], {805, {500, 100, 14}}, {695, {500, 20, 14}});
  rows(p[hbar], {805, {600, 100, 0}}, {695, {600, 25, 0}});
  rows(p[combo], {805, {10, 200, 0}}, {695, {100, 30, 0}});
  root.close();

  struct size_case_t {
    int w, h, k;
  };
  for (const auto& s : {size_case_t{805, 695, 1}, size_case_t{1610, 1390, 2}}) {
    relayout(s.w, s.h);
    const int k = s.k;
    EXPECT_EQ(label->geometry(), QRect(10 * k, 20 * k, 100 * k, 30 * k));
    EXPECT_EQ(font_height(label), 16 * k);
    EXPECT_EQ(label->font().pixelSize(), pixel_size_for(label, 16 * k));

    EXPECT_EQ(grid->geometry(), QRect(100 * k, 100 * k, 300 * k, 200 * k));
    EXPECT_EQ(grid->defaultColWidth(), 40 * k);
    EXPECT_EQ(grid->defaultRowHeight(), 20 * k);
    EXPECT_EQ(grid_outline_width(grid), 2 * k);
    EXPECT_EQ(font_height(grid), 0);

    EXPECT_EQ(led->geometry(), QRect(400 * k, 400 * k, 50 * k, 20 * k));
    EXPECT_EQ(led->ledWidth(), 15 * k);
    EXPECT_EQ(led->ledHeight(), 10 * k);

    EXPECT_EQ(bar->geometry(), QRect(500 * k, 500 * k, 100 * k, 20 * k));
    EXPECT_EQ(bar_font_height(bar), 14 * k);
    EXPECT_EQ(bar->barFont().pixelSize(), ab_font_with_height(bar->barFont(), 14 * k, bar->font()).pixelSize());

    EXPECT_EQ(hbar->geometry(), QRect(600 * k, 600 * k, 100 * k, 25 * k));
    // The bar's minimum height is its applied height less 4: 21 at the design size and 46 at the
    // doubled one.
    EXPECT_EQ(hbar->barMinHeight(), 25 * k - 4);

    const int ch = combo->sizeHint().height();
    // The box has the height of its size hint, not of its cell, so its left edge and width scale
    // but its height does not come from the row.
    EXPECT_EQ(combo->geometry(), QRect(10 * k, static_cast<int>((30.0 * k - ch) * 0.5 + 100 * k), 200 * k, ch));
  }
}

TEST_F(LayoutApply, OutputsTruncateTowardZero) {
  auto* label = new QLabel(panel);
  auto* hbar = new TAbHBar(panel);
  auto* bar = new TAbBar(panel);
  const QFont label_font = label->font();
  auto& p = root[panel];
  rows(p[label], {805, {0, 1, 0}}, {695, {0, 1, 0}});
  rows(p[hbar], {805, {0, 1, 0}}, {695, {0, 1, 0}});
  rows(p[bar], {805, {0, 1, 0}}, {695, {0, 1, 0}});
  root.close();
  // compute() runs first and outputs() then overwrites what it left; in the other order the
  // fractions set by hand would be lost.
  root.compute();
  // -0.7 must become 0, where rounding down would give -1; 12.9, 50.5 and 20.9 just lose their
  // fractions.
  outputs(label, {12.9L, 50.5L, 0.7L}, {-0.7L, 20.9L, 0.7L});
  outputs(hbar, {1, 200, -0.5L}, {1, 20.9L, -0.5L});
  outputs(bar, {0, 100, 0.9L}, {0, 20, 0.9L});
  root.apply();
  EXPECT_EQ(label->geometry(), QRect(12, 0, 50, 20));
  EXPECT_EQ(label->font(), label_font);  // 0.7 truncates to 0: font left alone
  EXPECT_EQ(font_height(label), 0);
  EXPECT_EQ(hbar->barMinHeight(), 16);
  EXPECT_EQ(hbar->height(), 20);
  // A bar's own font is set also from a zero.
  EXPECT_TRUE(hbar->property("talvor_bar_font_height").isValid());
  EXPECT_EQ(bar_font_height(hbar), 0);
  EXPECT_EQ(bar->barFont().pixelSize(), ab_font_with_height(bar->barFont(), 0, bar->font()).pixelSize());
}

// A combo box whose own height for its font is 21 pixels.
class combo21_t : public QComboBox {
 public:
  using QComboBox::QComboBox;
  QSize sizeHint() const override { return {80, 21}; }
};

TEST_F(LayoutApply, ComboBoxKeepsItsHeightCentredInItsCell) {
  auto* combo = new combo21_t(panel);
  rows(root[panel][combo], {805, {0, 1, 0}}, {695, {0, 1, 0}});
  root.close();
  root.compute();
  outputs(combo, {40, 120.7L, 0}, {100, 30, 0});
  root.apply();
  // Half of the spare 30 - 21 is 4.5, and 100 + 4.5 is cut to 104. In the cell of 10 below, the
  // spare is -11, so the box starts at 94.5, cut to 94, and sticks out on both sides.
  EXPECT_EQ(combo->geometry(), QRect(40, 104, 120, 21));
  outputs(combo, {40, 120.7L, 0}, {100, 10, 0});
  root.apply();
  EXPECT_EQ(combo->geometry(), QRect(40, 94, 120, 21));
}

// Drop-downs that differ in font, class, frame or icons each keep their own
// height, also when another one looked alike before them.
TEST_F(LayoutApply, EachComboBoxGetsItsOwnHeightForItsLook) {
  std::vector<QComboBox*> combos;
  for (int k = 0; k < 10; ++k) {
    // k % 5 picks the look and k / 5 the font height, 8 or 10, so the looks of boxes k and k + 5
    // differ in font alone.
    QComboBox* c = k % 5 == 1 ? new combo21_t(panel) : new QComboBox(panel);
    c->addItem("first");
    c->addItem("second choice");
    if (k % 5 == 2) c->setFrame(false);
    if (k % 5 == 3) {
      QPixmap icon(28, 28);
      icon.fill(Qt::red);
      c->setIconSize(icon.size());
      c->addItem(QIcon(icon), "with an icon");
    }
    if (k % 5 == 4) c->setEditable(true);
    // Two sizes of font a step, so that the same looks come again.
    rows(root[panel][c], {805, {10, 200, 8 + 2 * (k / 5)}}, {695, {40 * k, 36, 8 + 2 * (k / 5)}});
    combos.push_back(c);
  }
  root.close();
  // 805 comes back after 1210, so heights found for an earlier size are needed again.
  for (int w : {805, 1210, 805, 1610}) {
    relayout(w, w * 695 / 805);
    for (QComboBox* c : combos) EXPECT_EQ(c->height(), c->sizeHint().height()) << w;
  }
}

TEST_F(LayoutApply, GridColumnsAndRowsGoBackToTheDefaults) {
  auto* grid = new TStringGrid(panel);
  grid->setColCount(3);
  grid->setRowCount(3);
  rows(root[panel][grid], {805, {0, 300, 0, 50, 1}}, {695, {0, 200, 0, 25, 1}});
  root.close();
  root.compute();
  // Sizes set by hand between compute() and apply() do not last: applying the defaults resets each
  // column to 50 and each row to 25.
  grid->setColWidths(1, 200);
  grid->setRowHeights(2, 90);
  root.apply();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(grid->colWidths(i), 50);
    EXPECT_EQ(grid->rowHeights(i), 25);
  }
}

TEST_F(LayoutApply, SharedControlsGetOneGeometryInTheirOwnParents) {
  auto* p3 = new QWidget(panel);
  auto* p4 = new QWidget(panel);
  auto* a = new QLabel(p3);
  auto* b = new QLabel(p4);
  rows(root[panel][p3], {805, {226, 146, 0}}, {695, {1, 85, 0}});
  rows(root[panel][p4], {805, {387, 146, 0}}, {695, {1, 85, 0}});
  auto& row = root[p3][a];
  rows(row, {146, {8, 48, 18}}, {85, {21, 20, 18}});
  // One entry drives both labels, so they share its outputs; each is placed in its own Qt parent,
  // and the two parents are equal in size.
  row.add(b);
  root.close();
  for (auto [w, h] : {std::pair{805, 695}, std::pair{1000, 768}}) {
    relayout(w, h);
    EXPECT_EQ(b->geometry(), a->geometry());
    EXPECT_EQ(b->font(), a->font());
    EXPECT_EQ(font_height(b), font_height(a));
  }
  // Sizes pass down the tree uncut. At 768 the parent is 85 * 768 / 695 = 93.9 high, giving a top
  // of 21 * 93.9 / 85 = 23.2; from a parent cut to 93 it would come out as 22.
  EXPECT_EQ(a->geometry(), QRect(9, 23, 59, 22));
}

TEST_F(LayoutApply, LayoutParentNeedNotBeTheQtParent) {
  // The LED sits in a small panel of P1, but its rows are P1's.
  auto* p1 = new QWidget(panel);
  auto* small = new QWidget(p1);
  auto* led = new TAbLED(small);
  rows(root[panel][p1], {805, {15, 69, 0}}, {695, {1, 85, 0}});
  rows(root[p1][small], {69, {5, 10, 0}}, {85, {10, 7, 0}});
  // The keys are P1's 69 by 85, not the small panel's 10 by 7, as the streams scale with the
  // layout parent. The position is still applied in the Qt parent's coordinates, so 0, 0 is the
  // small panel's corner.
  rows(root[p1][led], {69, {0, 10, 0, 10}}, {85, {0, 7, 0, 7}});
  root.close();
  for (auto [w, h] : {std::pair{805, 695}, std::pair{1610, 1390}, std::pair{1207, 900}}) {
    relayout(w, h);
    EXPECT_EQ(led->geometry(), QRect(QPoint(0, 0), small->size()));
    EXPECT_EQ(led->ledWidth(), small->width());
    EXPECT_EQ(led->ledHeight(), small->height());
  }
  EXPECT_EQ(small->geometry(), QRect(7, 12, 14, 9));
}

TEST_F(LayoutApply, ControlsOutsideTheIndexAreNotTouched) {
  auto* managed = new QLabel(panel);
  auto* loose = new QLabel(panel);
  loose->setGeometry(3, 4, 5, 6);
  const QFont loose_font = loose->font();
  rows(root[panel][managed], {805, {0, 100, 20}}, {695, {0, 100, 20}});
  root.close();
  relayout(1610, 1390);
  EXPECT_EQ(loose->geometry(), QRect(3, 4, 5, 6));
  EXPECT_EQ(loose->font(), loose_font);
}

// Without a Q_OBJECT macro the subclass has the meta object of its base, while its C++ type is its
// own.
class my_grid_t : public TStringGrid {
 public:
  using TStringGrid::TStringGrid;
};
class my_combo_t : public QComboBox {
 public:
  using QComboBox::QComboBox;
};
class my_led_t : public TAbLED {
 public:
  using TAbLED::TAbLED;
};

TEST_F(LayoutApply, SubclassesAreTreatedAsTheirBase) {
  auto* grid = new my_grid_t(panel);
  auto* combo = new my_combo_t(panel);
  auto* led = new my_led_t(panel);
  EXPECT_EQ(widget_traits_t::kind(grid), control_kind_t::grid);
  EXPECT_EQ(widget_traits_t::kind(led), control_kind_t::led);
  EXPECT_EQ(widget_traits_t::kind(combo), control_kind_t::plain);
  EXPECT_EQ(widget_traits_t::kind(panel), control_kind_t::plain);
  auto& g = root[panel][grid];
  EXPECT_EQ(g.streams().channels(), 5u);
  // The outline has one width for both axes, so its channel is flagged to take the smaller of the
  // two.
  EXPECT_EQ(g.streams().min_flag(4), 1);
  rows(g, {805, {0, 100, 0, 33, 1}}, {695, {0, 100, 0, 22, 1}});
  rows(root[panel][combo], {805, {0, 100, 0}}, {695, {200, 40, 0}});
  root.close();
  relayout(805, 695);
  EXPECT_EQ(grid->defaultColWidth(), 33);
  const int ch = combo->sizeHint().height();
  EXPECT_EQ(combo->geometry(), QRect(0, static_cast<int>((40.0 - ch) * 0.5 + 200), 100, ch));
}

// A child that records whether the window's panel takes repaints while it
// is being moved.
class probe_t : public QWidget {
 public:
  probe_t(QWidget* parent, QWidget* watched) : QWidget(parent), watched_(watched) {}
  int resizes = 0;
  int resizes_while_held = 0;

 protected:
  // updatesEnabled() is also false when an ancestor has updates off, so this counts whether the
  // panel or the window is the one held.
  void resizeEvent(QResizeEvent*) override {
    ++resizes;
    if (!watched_->updatesEnabled()) ++resizes_while_held;
  }

 private:
  QWidget* watched_;
};

TEST_F(LayoutApply, RepaintsAreHeldBackDuringTheApply) {
  auto* probe = new probe_t(panel, panel);
  rows(root[panel][probe], {805, {10, 100, 0}}, {695, {10, 100, 0}});
  root.close();
  // Shown first, because Qt puts off the resize events of hidden widgets until they are shown.
  window->show();
  probe->resizes = 0;  // the show's own resize event
  probe->resizes_while_held = 0;
  relayout(1000, 800);
  relayout(900, 700);
  EXPECT_GE(probe->resizes, 2);
  EXPECT_EQ(probe->resizes_while_held, probe->resizes);
  EXPECT_TRUE(panel->updatesEnabled());

  // A caller that held them back itself keeps them held.
  panel->setUpdatesEnabled(false);
  relayout(1100, 900);
  EXPECT_FALSE(panel->updatesEnabled());
  panel->setUpdatesEnabled(true);
}

TEST_F(LayoutApply, EachApplySetsTheFontAgain) {
  auto* text = new QLabel(panel);
  rows(root[panel][text], {805, {0, 100, 20}}, {695, {0, 30, 20}});
  root.close();
  for (int pass = 0; pass < 3; ++pass) {
    // The size is the same in each pass and skip_unchanged is not set, so apply() writes 20 over
    // the 21 left by the pass before.
    relayout(805, 695);
    EXPECT_EQ(font_height(text), 20);
    // A fix-up after the apply raises it by one; it must not add up.
    set_font_height(text, font_height(text) + 1);
    EXPECT_EQ(font_height(text), 21);
    EXPECT_EQ(text->font().pixelSize(), pixel_size_for(text, 21));
  }
  // Another family (a language change) is measured anew.
  QFont other = text->font();
  other.setFamily("DejaVu Serif");
  text->setFont(other);
  relayout(805, 695);
  EXPECT_EQ(text->font().family(), "DejaVu Serif");
  EXPECT_EQ(text->font().pixelSize(), pixel_size_for(text, 20));
}

TEST(LayoutMainWindow, CentralPanelFillsTheAreaUnderTheMenu) {
  widgets_test_app();
  QMainWindow form;
  form.menuBar()->addMenu("File");
  auto* all = new QWidget;
  form.setCentralWidget(all);
  auto* label = new QLabel(all);
  form.resize(805, 720);
  hierarhic_control_resizer_t root;
  root[&form].own_client_size = 1;
  root[&form][all].streams().h().add(805, 0, 805, 0);
  root[&form][all].streams().v().add(695, 0, 695, 0);
  root[all][label].streams().h().add(805, 0, 805, 0);
  root[all][label].streams().v().add(695, 0, 695, 0);
  root.close();
  form.show();
  form.resize(1000, 800);
  root.compute();
  root.apply();
  const QRect central = all->geometry();
  EXPECT_GT(central.top(), 0);  // below the menu
  // QRect::bottom() is top + height - 1, so this is the last pixel row of the form.
  EXPECT_EQ(central.bottom(), form.height() - 1);
  EXPECT_EQ(label->geometry(), QRect(QPoint(0, 0), central.size()));
}

TEST(LayoutFonts, LogicalHeightIsKept) {
  widgets_test_app();
  QLabel label;
  EXPECT_EQ(font_height(&label), 0);
  set_font_height(&label, 18);
  EXPECT_EQ(font_height(&label), 18);
  EXPECT_EQ(label.font().pixelSize(), ab_font_with_height(label.font(), 18, label.font()).pixelSize());
  // A negative height is kept with its sign and used directly as a pixel size, -11 giving 11,
  // while a positive one is converted through the font.
  set_font_height(&label, -11);
  EXPECT_EQ(font_height(&label), -11);
  EXPECT_EQ(label.font().pixelSize(), 11);
}

}  // namespace

namespace {


class LayoutRepaint : public LayoutApply {};

TEST_F(LayoutRepaint, ARelayoutThatMovesNothingPaintsNothing) {
  auto* label = new QLabel("Readings", panel);
  auto* led = new TAbLED(panel);
  auto* bar = new TAbHBar(panel);
  auto* grid = new TStringGrid(panel);
  rows(root[panel][label], {805, {10, 100, 14}}, {695, {10, 20, 14}});
  rows(root[panel][led], {805, {120, 20, 0, 12}}, {695, {10, 20, 0, 12}});
  rows(root[panel][bar], {805, {150, 100, 12}}, {695, {10, 20, 12}});
  rows(root[panel][grid], {805, {10, 300, 14, 40, 1}}, {695, {50, 200, 14, 20, 1}});
  root.close();
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
  relayout(900, 700);
  ASSERT_TRUE(settled(counter));
  // Some paints must have been counted here, or the zero expected below would prove nothing.
  ASSERT_GT(counter.paints, 0);

  counter.paints = 0;
  relayout(900, 700);
  ASSERT_TRUE(settled(counter));
  EXPECT_EQ(counter.paints, 0);

  // A relayout that moves something still paints.
  relayout(1000, 800);
  ASSERT_TRUE(settled(counter));
  EXPECT_GT(counter.paints, 0);
  qApp->removeEventFilter(&counter);
}

}  // namespace

namespace {

// With skip_unchanged, a relayout at the size of the last one leaves the
// controls alone, and outputs rewritten by hand after a compute reach the
// controls once outputs_rewritten() says so.
TEST_F(LayoutApply, AnUnchangedRelayoutLeavesTheControlsAloneUntilOutputsAreRewritten) {
  auto* label = new QLabel(panel);
  rows(root[panel][label], {805, {10, 100, 0}}, {695, {20, 30, 0}});
  root.skip_unchanged = true;
  root.close();
  relayout(805, 695);
  ASSERT_EQ(label->geometry(), QRect(10, 20, 100, 30));
  // Moved behind the layout's back: a relayout at the same size has nothing to redo.
  label->setGeometry(0, 0, 5, 5);
  relayout(805, 695);
  EXPECT_EQ(label->geometry(), QRect(0, 0, 5, 5));
  // Outputs written by hand after a compute that kept them.
  root.compute();
  outputs(label, {40, 100, 0}, {20, 30, 0});
  // Without this call apply() would take the outputs for the ones it has already applied and leave
  // the label where it is.
  root.outputs_rewritten();
  root.apply();
  EXPECT_EQ(label->geometry(), QRect(40, 20, 100, 30));
  // Another size computes and applies as ever.
  relayout(1610, 1390);
  EXPECT_EQ(label->geometry(), QRect(20, 40, 200, 60));
}

// A control's font height and design family are its own: a control made
// after it is gone, at its address as often as not, has neither.
TEST_F(LayoutApply, KeptFontHeightAndFamilyGoWithTheirControl) {
  // Each round makes new controls and sets another height, so a value left over from an earlier
  // label at the same address would show up as non-zero.
  for (int k = 0; k < 20; ++k) {
    auto* parent = new QWidget;
    auto* label = new QLabel(parent);
    EXPECT_EQ(font_height(label), 0) << k;
    EXPECT_TRUE(design_family(label).isEmpty()) << k;
    EXPECT_TRUE(design_family(parent).isEmpty()) << k;
    set_font_height(label, 11 + k);
    set_design_family(label, QString::fromLatin1("Carlito"));
    set_design_family(parent, QString::fromLatin1("DejaVu Sans"));
    EXPECT_EQ(font_height(label), 11 + k);
    EXPECT_EQ(font_height(parent), 0);
    EXPECT_EQ(design_family(label), QString::fromLatin1("Carlito"));
    EXPECT_EQ(design_family(parent), QString::fromLatin1("DejaVu Sans"));
    delete parent;  // and the label with it
  }
}

}  // namespace
