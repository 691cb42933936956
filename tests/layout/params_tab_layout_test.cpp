/*
 * Runs the parameters page's layout table through a resizer on a page of Qt widgets and compares
 * the result with the table and with fixed figures. The fixture builds the page, feeds the table
 * into the root and closes it; a test that needs sizes then calls relayout, which resizes,
 * computes and applies. After that it reads either the widgets, for what is on screen, or the
 * streams, for the channel values behind them. The last two tests stand outside the fixture: one
 * breaks a page before feeding it, the other needs only the table.
 */
#include "layout/params_tab_layout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/layout/params_layout_page.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

// Finds a row by the text of its name, not by the pointer, in a linear walk; an unknown name gives
// null, which a caller has to rule out before use.
const params_layout_row_t* row_of(const char* name) {
  for (const auto& r : params_layout_rows())
    if (std::strcmp(r.control, name) == 0) return &r;
  return nullptr;
}

// Each test gets a fresh page and a fresh root, so a size set by one test doesn't reach the next.
// The root is declared after the page and so is destroyed first, while the widgets it is keyed by
// still exist.
class ParamsTabLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets_test_app();
    page = std::make_unique<params_layout_page_t>();
    // The frame gives TabParameters its extent; here it is the window.
    root[page->TabParameters.get()].own_client_size = 1;
    init_layout_tab_parameters(root, page->TabParameters.get());
    // Closing comes after the feeding, since a closed stream refuses further rows.
    root.close();
  }
  void relayout(int w, int h) {
    // The resize comes before compute, which starts from the tab's own client size; apply then
    // hands the results to the widgets, and the events let Qt carry them out before a test reads a
    // geometry.
    page->TabParameters->resize(w, h);
    page->TabParameters->show();
    root.compute();
    root.apply();
    QCoreApplication::processEvents();
  }
  QWidget* w(const char* name) const {
    QWidget* c = page->control(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The computed channels of a control, truncated as apply truncates them.
  int out(const char* name, bool horizontal, int channel) const {
    const auto* body = root.body_of(w(name));
    const auto& s = horizontal ? body->streams.h() : body->streams.v();
    // trunc cuts toward zero: 332.8 gives 332, and -0.5 would give 0.
    return static_cast<int>(std::trunc(s.out()[channel]));
  }
  // Controls the table places with rows of their own under a parent.
  static bool is_frame(const params_layout_row_t& r) { return r.kind == param_ctl_t::shape; }

  std::unique_ptr<params_layout_page_t> page;
  hierarhic_control_resizer_t root;
};

TEST_F(ParamsTabLayout, FiguresAtTheDesignSize) {
  relayout(params_design_width, params_design_height);
  EXPECT_EQ(w("ComboBoxRpmSignal")->width(), 94);
  EXPECT_EQ(w("GroupBoxAdv6")->height(), 276);
  for (const char* spin : {"AbNumSpinAdvTempHeat", "AbNumSpinAdvHeatT", "AbNumSpinAdvHeatNornal", "AbNumSpinAdvHeatLow",
                           "AbNumSpinMazdaMinInj", "AbNumSpinMazdaMaxInj", "AbNumSpinMinRpm"})
    EXPECT_EQ(w(spin)->height(), 26) << spin;
  EXPECT_EQ(font_height(w("GroupBoxPar1")), 20);
  EXPECT_EQ(font_height(w("GroupBoxAdv6")), 20);
  EXPECT_EQ(font_height(w("GroupBoxAdv6x")), 17);
  // The streams give a row's integers exactly at its key, so nothing ends
  // one below at the design size.
  EXPECT_EQ(w("GroupBoxPar4")->height(), 193);
  EXPECT_EQ(w("Label25")->y(), 23);
  EXPECT_EQ(w("Label25")->height(), 26);
  EXPECT_EQ(font_height(w("Label25")), 20);
  auto* grid = static_cast<TStringGrid*>(w("StringGridMapTempGaz"));
  EXPECT_EQ(grid->defaultColWidth(), 70);
  EXPECT_EQ(grid->defaultRowHeight(), 20);
  EXPECT_EQ(grid_outline_width(grid), 4);
}

TEST_F(ParamsTabLayout, EveryChannelAtTheDesignSizeIsItsTableValue) {
  relayout(params_design_width, params_design_height);
  int channels = 0;
  for (const auto& r : params_layout_rows()) {
    if (r.share) continue;
    // The values in channel order: position, extent, font, then the two extras. The loop below
    // stops at the stream's own channel count, so the extras of a plain control aren't compared.
    const std::array<std::int32_t, 5> hv{r.h[0], r.h[1], r.font, r.h_extra[0], r.h_extra[1]};
    const std::array<std::int32_t, 5> vv{r.v[0], r.v[1], r.font, r.v_extra[0], r.v_extra[1]};
    const auto* body = root.body_of(w(r.control));
    for (const bool horizontal : {true, false}) {
      const auto& s = horizontal ? body->streams.h() : body->streams.v();
      for (unsigned c = 0; c < s.channels(); ++c, ++channels) {
        const int table = horizontal ? hv[c] : vv[c];
        // The font and outline channels take the smaller of both axes.
        const int want = c == 2 ? r.font : c == 4 ? std::min(hv[4], vv[4]) : table;
        const int got = static_cast<int>(std::trunc(s.out()[c]));
        EXPECT_EQ(got, want) << r.control << (horizontal ? " h" : " v") << c;
      }
    }
  }
  // Guards against a loop that compares nothing. Over both axes a plain control adds 6 channels,
  // an LED 8 and a grid 10.
  EXPECT_EQ(channels, 1478);
}

TEST_F(ParamsTabLayout, TwiceTheDesignSizeDoublesEverything) {
  relayout(2 * params_design_width, 2 * params_design_height);
  // Two times 416, 2, 287 and 151. The parents double as well, so the factor of 2 passes unchanged
  // through each level.
  EXPECT_EQ(w("GroupBoxPar5")->geometry(), QRect(832, 4, 574, 302));
  EXPECT_EQ(font_height(w("GroupBoxPar5")), 40);
  auto* grid = static_cast<TStringGrid*>(w("StringGridMapTempGaz"));
  EXPECT_EQ(grid->defaultColWidth(), 140);
  EXPECT_EQ(grid->defaultRowHeight(), 40);
  EXPECT_EQ(out("StringGridMapTempGaz", true, 4), 8);
  EXPECT_EQ(grid_outline_width(grid), 8);
  auto* led = static_cast<TAbLED*>(w("AbLEDLvlPar3"));
  EXPECT_EQ(QSize(led->ledWidth(), led->ledHeight()), QSize(50, 32));
  for (const auto& r : params_layout_rows()) {
    if (r.share) continue;
    EXPECT_EQ(out(r.control, true, 0), 2 * r.h[0]) << r.control;
    EXPECT_EQ(out(r.control, true, 1), 2 * r.h[1]) << r.control;
    EXPECT_EQ(out(r.control, false, 0), 2 * r.v[0]) << r.control;
    EXPECT_EQ(out(r.control, false, 1), 2 * r.v[1]) << r.control;
    EXPECT_EQ(out(r.control, true, 2), 2 * r.font) << r.control;
  }
}

// 584 of 730 is 0.8. Across, that gives 70 x 0.8 = 56 for the columns and 416 x 0.8 = 332.8, cut
// to 332, for the box; the fonts go from 20 to 16 and from 22 to 17.6, cut to 17, and the outline
// from 4 to 3.2, cut to 3. The height's ratio stays 1, so the rows keep their 20.
TEST_F(ParamsTabLayout, FontsFollowTheSmallerRatio) {
  struct case_t {
    int width, height;
    int box_font, tab_font, outline, col, row, left_par5;
  };
  // Twice the width only: x doubles, y and fonts stay. 0.8 of the width:
  // x and fonts shrink, y stays.
  for (const case_t c : {case_t{1460, 579, 20, 22, 4, 140, 20, 832}, case_t{584, 579, 16, 17, 3, 56, 20, 332}}) {
    relayout(c.width, c.height);
    auto* grid = static_cast<TStringGrid*>(w("StringGridMapTempGaz"));
    EXPECT_EQ(font_height(w("GroupBoxPar1")), c.box_font) << c.width;
    EXPECT_EQ(font_height(w("PageParametry")), c.tab_font) << c.width;
    EXPECT_EQ(grid_outline_width(grid), c.outline) << c.width;
    EXPECT_EQ(grid->defaultColWidth(), c.col) << c.width;
    EXPECT_EQ(grid->defaultRowHeight(), c.row) << c.width;
    EXPECT_EQ(w("GroupBoxPar5")->x(), c.left_par5) << c.width;
    EXPECT_EQ(w("GroupBoxPar5")->height(), 151) << c.width;
  }
}

TEST_F(ParamsTabLayout, SharedControlsTakeTheirOwnersGeometry) {
  const QSize sizes[] = {{730, 579}, {800, 600}, {1600, 1000}, {1013, 777}};
  for (const QSize size : sizes) {
    relayout(size.width(), size.height());
    for (const auto& r : params_layout_rows()) {
      if (!r.share) continue;
      // Compares addresses: both names must lead to one body, not to two with equal values.
      EXPECT_EQ(root.body_of(w(r.control)), root.body_of(w(r.share))) << r.control;
      EXPECT_EQ(w(r.control)->geometry(), w(r.share)->geometry()) << r.control << " at " << size.width();
      EXPECT_EQ(font_height(w(r.control)), font_height(w(r.share))) << r.control;
    }
    auto* red = static_cast<TStringGrid*>(w("StringGridMapTempRed"));
    auto* gas = static_cast<TStringGrid*>(w("StringGridMapTempGaz"));
    EXPECT_EQ(red->defaultColWidth(), gas->defaultColWidth());
    EXPECT_EQ(red->defaultRowHeight(), gas->defaultRowHeight());
  }
  // find and not [], which would create the missing entry. The table gives this box no children of
  // its own.
  EXPECT_EQ(root.find(w("GroupBoxAdv4")), root.end());
}

TEST_F(ParamsTabLayout, CountsOfParentsChildrenAndManagedControls) {
  std::size_t children = 0;
  for (const auto& [parent, layout] : root) children += layout.size();
  EXPECT_EQ(root.size(), 20u);
  EXPECT_EQ(children, 244u);
  // One entry per control, while the sum above counts associations; the 9 more are the controls
  // that joined another's association.
  EXPECT_EQ(root.index.size(), 253u);
}

// Sets of group boxes that take turns in one place.
bool alternatives(const QWidget* a, const QWidget* b) {
  // Static, so the sets are built once although the function is called from a loop over pairs. Two
  // boxes count as alternatives only when one set names both: GroupBoxAdv6 and GroupBoxAdv8 do,
  // GroupBoxAdv6 and GroupBoxPar3 don't.
  static const std::set<std::set<std::string>> sets = {
      {"GroupBoxPar5x", "GroupBoxPar2x"}, {"GroupBoxAdv1x", "GroupBoxPar3"},
      {"GroupBoxAdv6", "GroupBoxAdv7x", "GroupBoxAdv8"}};
  for (const auto& s : sets)
    if (s.count(a->objectName().toStdString()) && s.count(b->objectName().toStdString())) return true;
  return false;
}

TEST_F(ParamsTabLayout, TidyAndReadableAtEverySize) {
  // The two unit labels of the back-to-petrol box are given wider than
  // their box (236 + 64 in 287); their texts end well inside it.
  const std::set<std::string> overhanging = {"Label54", "Label58"};
  const QSize sizes[] = {{730, 579}, {800, 600}, {1600, 1000}};
  for (const QSize size : sizes) {
    relayout(size.width(), size.height());
    const std::string at = " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
    std::vector<std::pair<const params_layout_row_t*, QWidget*>> all;
    for (const auto& r : params_layout_rows()) all.emplace_back(&r, w(r.control));
    for (const auto& [r, c] : all) {
      // Inside its parent; the sheets all have the current one's size.
      const QRect parent =
          r->kind == param_ctl_t::group ? w("TabParametry")->rect() : c->parentWidget()->rect();
      if (!overhanging.count(r->control)) {
        EXPECT_TRUE(parent.contains(c->geometry()))
            << r->control << at << " " << c->geometry().x() << "," << c->geometry().y() << " "
            << c->geometry().width() << "x" << c->geometry().height() << " in " << parent.width() << "x"
            << parent.height();
      }
    }
    // Texts not cut, on each sheet while it is the one shown (a hidden
    // control takes its new size only when shown).
    auto* tabs = static_cast<QTabWidget*>(w("PageParametry"));
    for (int sheet = 0; sheet < tabs->count(); ++sheet) {
      tabs->setCurrentIndex(sheet);
      // Without handling the events here, the fonts and sizes read below could be those from
      // before the sheet was shown.
      QCoreApplication::processEvents();
      for (const auto& [r, c] : all) {
      // Leaves each control to the pass for its own sheet. The tab widget itself lies on no sheet
      // and is not measured.
      if (!tabs->widget(sheet)->isAncestorOf(c)) continue;
      const QFontMetrics fm(c->font());
      if (auto* l = qobject_cast<QLabel*>(c); l && !l->text().isEmpty()) {
        EXPECT_LE(fm.horizontalAdvance(l->text()), l->contentsRect().width()) << r->control << at;
      }
      if (auto* b = qobject_cast<QCheckBox*>(c)) { EXPECT_LE(b->sizeHint().width(), b->width()) << r->control << at; }
      if (auto* b = qobject_cast<QPushButton*>(c)) {
        EXPECT_LE(fm.horizontalAdvance(b->text()) + 8, b->width()) << r->control << at;
      }
      if (auto* b = qobject_cast<QComboBox*>(c)) {
        // Every item is measured, not just the selected one, since the user may pick any of them.
        for (int i = 0; i < b->count(); ++i)
          EXPECT_LE(fm.horizontalAdvance(b->itemText(i)) + 28, b->width()) << r->control << " " << i << at;
        EXPECT_LE(b->height(), r->kind == param_ctl_t::combo ? c->height() : 0);
      }
      if (auto* s = qobject_cast<TAbNumSpin*>(c)) {
        // The text is drawn by the spin's inner line edit, so that child's font and width count,
        // not the spin's own.
        auto* edit = s->findChild<QLineEdit*>();
        EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 4, edit->width()) << r->control << at;
      }
      }
    }
    tabs->setCurrentIndex(0);
    // Siblings: controls never overlap one another; frames nest or stay
    // apart; a control over a frame lies wholly inside it.
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const auto [ri, a] = all[i];
        const auto [rj, b] = all[j];
        // Geometries are relative to the parent, so they can be compared only between siblings.
        if (a->parentWidget() != b->parentWidget() || alternatives(a, b)) continue;
        if (overhanging.count(ri->control) || overhanging.count(rj->control)) continue;
        const QRect ga = a->geometry(), gb = b->geometry();
        // Touching edges pass: a rectangle with x 0 and width 10 ends at pixel 9 and doesn't
        // intersect one starting at 10.
        if (!ga.intersects(gb)) continue;
        const bool fa = is_frame(*ri), fb = is_frame(*rj);
        if (fa && fb) {
          EXPECT_TRUE(ga.contains(gb) || gb.contains(ga)) << ri->control << " / " << rj->control << at;
        } else if (fa || fb) {
          // Whichever of the two is the frame has to contain the other, so a control lying across
          // a frame's edge fails.
          EXPECT_TRUE((fa ? ga : gb).contains(fa ? gb : ga)) << ri->control << " / " << rj->control << at;
        } else {
          ADD_FAILURE() << ri->control << " overlaps " << rj->control << at;
        }
      }
    }
  }
}

TEST(ParamsTabLayoutErrors, AMissingOrMistypedControlIsNamed) {
  widgets_test_app();
  struct case_t {
    const char* name;
    bool retype;
  };
  // Two names go missing and two end up on a widget of another class; both kinds must end in a
  // logic_error.
  for (const case_t c : {case_t{"Label86", false}, case_t{"PageParametry", false}, case_t{"ComboBoxTurbo", true},
                         case_t{"StringGridMapTempRed", true}}) {
    params_layout_page_t page;
    QWidget* victim = page.control(c.name);
    if (c.retype) {
      auto* other = new QLabel(victim->parentWidget());
      // The old control gives up its name, so a search by name can find only the label.
      victim->setObjectName("gone");
      other->setObjectName(c.name);
    } else {
      victim->setObjectName("gone");
    }
    // A throw may leave a root half fed, so each case has its own.
    hierarhic_control_resizer_t root;
    try {
      init_layout_tab_parameters(root, page.TabParameters.get());
      ADD_FAILURE() << c.name << " went unnoticed";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
}

TEST(ParamsTabLayoutTable, CopiesListTheirSourcesValues) {
  // The feeding checks this too; here the table's own rules are stated.
  std::set<std::string> seen;
  for (const auto& r : params_layout_rows()) {
    for (const char* src : {r.h_copy, r.v_copy, r.share}) {
      if (!src) continue;
      // seen holds just the rows already passed, so a row that refers to itself fails here too.
      EXPECT_TRUE(seen.count(src)) << r.control << " refers to the later " << src;
      const auto* o = row_of(src);
      ASSERT_NE(o, nullptr);
      // A share needs the same class, a copy the same channels.
      const auto channels = [](param_ctl_t k) { return k == param_ctl_t::led ? 4 : k == param_ctl_t::grid ? 5 : 3; };
      if (src == r.share) { EXPECT_EQ(o->kind, r.kind) << r.control; }
      EXPECT_EQ(channels(o->kind), channels(r.kind)) << r.control;
    }
    // Inserted after its references are checked; second is false when the name was there before.
    EXPECT_TRUE(seen.insert(r.control).second) << r.control << " twice";
  }
  EXPECT_EQ(seen.size(), 253u);
}

}  // namespace
