// The binding data of the advanced page: every row tied to its functions,
// limits, steps and formats; the axis rows the curves show.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "advanced/adv_bindings.h"
#include "advanced/adv_rules.h"
#include "link/blocks.h"
#include "link/curve_maps.h"
#include "link/params.h"

namespace {

// Text of the axis cell in column `col`, counted from 0, with two decimals. Where axis_predicate()
// holds, axis_get takes the column as it is; otherwise column 0 asks for point 1.
std::string axis_text(const adv::curve_binding_t& c, std::int32_t col) {
  return adv::format_value("0.00", c.axis_get(static_cast<unsigned>(col) + (c.axis_predicate() ? 0 : 1)));
}

// Ids are gathered in one set per grid, where a row bound twice would vanish; the total of 10 rows
// against 2 + 3 + 2 + 3 distinct ids shows that none is doubled. A missing grid gives an empty set
// through operator[] and fails its comparison.
TEST(AdvBindings, EveryGridHasItsRowsAndNoVectorZero) {
  EXPECT_EQ(adv::curve_bindings().size(), 3u);
  ASSERT_EQ(adv::vector_grid_bindings().size(), 4u);
  std::map<std::string, std::set<unsigned>> ids;
  for (const adv::vector_binding_t& v : adv::vector_bindings()) ids[v.grid].insert(v.id);
  EXPECT_EQ(ids["StringGridM1"], (std::set<unsigned>{1, 2}));
  EXPECT_EQ(ids["StringGridM2"], (std::set<unsigned>{1, 2, 3}));
  EXPECT_EQ(ids["StringGridM3"], (std::set<unsigned>{1, 2}));
  EXPECT_EQ(ids["StringGridM4"], (std::set<unsigned>{1, 2, 3}));
  EXPECT_EQ(adv::vector_bindings().size(), 10u);
  for (const adv::vector_grid_binding_t& g : adv::vector_grid_bindings())
    EXPECT_EQ(ids[g.grid].size(), g.vectors) << g.grid;
  // The order the page fills them in, with the first curve window of each.
  const std::pair<std::string, unsigned> order[] = {
      {"StringGridM1", 3}, {"StringGridM2", 5}, {"StringGridM4", 8}, {"StringGridM3", 11}};
  // Each window is the one before plus that grid's rows: 3 + 2 for M1 gives 5, 5 + 3 for M2 gives
  // 8, 8 + 3 for M4 gives 11. M4 comes before M3, so the index is not the digit in the grid's
  // name.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(adv::vector_grid_bindings()[i].grid, order[i].first);
    EXPECT_EQ(adv::vector_grid_bindings()[i].first_window, order[i].second);
  }
}

// Each kind of row fills its own family of callbacks and leaves the other's empty, so a callback
// put into the wrong family fails here without being called.
TEST(AdvBindings, CurvesSwitchAsMapsAndVectorsByTheirId) {
  for (const adv::curve_binding_t& c : adv::curve_bindings()) {
    EXPECT_TRUE(c.data.on_get && c.data.on_set && c.data.live_1d) << c.grid;
    EXPECT_FALSE(c.data.vec_on_get || c.data.vec_on_set || c.data.get_vec || c.data.live_vec) << c.grid;
  }
  for (const adv::vector_binding_t& v : adv::vector_bindings()) {
    EXPECT_TRUE(v.data.vec_on_get && v.data.vec_on_set && v.data.get_vec && v.data.set_vec && v.data.add_vec &&
                v.data.live_vec)
        << v.on_combo;
    EXPECT_FALSE(v.data.on_get || v.data.on_set || v.data.get_1d || v.data.get_1d_int) << v.on_combo;
  }
}

TEST(AdvBindings, RowsCarryTheirLimitsStepsAndFormats) {
  struct want_t {
    const char* grid;
    unsigned id;
    bool integer;
    double lo, hi, step, shift;
    const char* cell;
    const char* edit;
  };
  const char* ms_cell = "+#0.00; -#0.00; 0.00";
  const char* ms_edit = "+#0.000; -#0.000; 0.000";
  const want_t want[] = {
      {"StringGridDiffPEnr", 0, true, -100, 100, 1, 5, "+#0; -#0; 0", "+#0.0; -#0.0; 0.0"},
      {"StringGridDiffPOffset", 0, false, -5, 5, 0.132, 0.528, ms_cell, ms_edit},
      {"StringGridMinInjDifP", 0, false, -5, 5, 0.132, 0.528, ms_cell, ms_edit},
      {"StringGridM1", 1, false, -5, 5, 0.132, 0.528, ms_cell, ms_edit},
      {"StringGridM2", 2, false, -5, 5, 0.132, 0.528, ms_cell, ms_edit},
      {"StringGridM4", 3, false, -5, 5, 0.132, 0.528, ms_cell, ms_edit},
      {"StringGridM3", 1, true, -100, 100, 1, 5, "+#0; -#0; 0", "+#0.0; -#0.0; 0.0"},
      {"StringGridM3", 2, false, -5, 5, 0.132, 0.528, ms_cell, ms_edit},
  };
  // Id 0 marks a curve in the table; vector ids start at 1, so the vector loop finds nothing for
  // it. The pointer stays null when no binding fits, and the ASSERT stops the test before it is
  // read.
  for (const want_t& w : want) {
    const adv::map_data_t* d = nullptr;
    for (const auto& c : adv::curve_bindings())
      if (w.id == 0 && std::string(c.grid) == w.grid) d = &c.data;
    for (const auto& v : adv::vector_bindings())
      if (std::string(v.grid) == w.grid && v.id == w.id) d = &v.data;
    ASSERT_NE(d, nullptr) << w.grid << " " << w.id;
    EXPECT_EQ(d->integer, w.integer) << w.grid << " " << w.id;
    EXPECT_EQ(d->min_val, w.lo);
    EXPECT_EQ(d->max_val, w.hi);
    EXPECT_EQ(d->step, w.step);
    EXPECT_EQ(d->shift_step, w.shift);
    EXPECT_STREQ(d->cell_format, w.cell);
    EXPECT_STREQ(d->edit_format, w.edit);
    EXPECT_FALSE(d->refresh);
  }
  // Only the enrichment curve takes integers; vector 1 of M3 keeps doubles.
  EXPECT_TRUE(adv::curve_bindings()[0].data.set_1d_int);
  EXPECT_FALSE(adv::curve_bindings()[1].data.set_1d_int);
}

TEST(AdvBindings, AxisRowsOfTheCurves) {
  struct want_t {
    const char* first;
    const char* last;
  };
  const want_t want[] = {{"0.10", "2.50"}, {"0.20", "4.80"}, {"0.10", "3.90"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const adv::curve_binding_t& c = adv::curve_bindings()[i];
    EXPECT_EQ(axis_text(c, 0), want[i].first) << c.grid;
    EXPECT_EQ(axis_text(c, c.points - 1), want[i].last) << c.grid;
  }
  const char* min_inj[] = {"0.10", "0.30", "0.50", "0.70", "0.80", "0.90", "1.00", "1.10",
                           "1.20", "1.30", "1.50", "1.70", "1.90", "2.10", "2.30", "2.50",
                           "2.70", "2.90", "3.10", "3.20", "3.40", "3.60", "3.80", "3.90"};
  // The spacing of this axis is uneven, 0.20 between the first two columns but 0.10 from 0.70 to
  // 0.80, so matching ends alone would not prove the columns between them.
  for (std::int32_t c = 0; c < 24; ++c) EXPECT_EQ(axis_text(adv::curve_bindings()[2], c), min_inj[c]) << c;
}

TEST(AdvBindings, WholeNumberCurveReceivesTruncatedValues) {
  const adv::map_data_t& enrich = adv::curve_bindings()[0].data;
  // Written through the binding and read back from the link, so the truncation is seen where the
  // value is kept. Rounding down would turn -2.9 into -3.
  enrich.value_set(3, 0, 2.9L);
  EXPECT_EQ(drv::get_difp_enrich(3), 2);
  enrich.value_set(3, 0, -2.9L);
  EXPECT_EQ(drv::get_difp_enrich(3), -2);
  // The controller link keeps its own range: -100 is stored as -50.
  EXPECT_EQ(enrich.value_set(4, 0, -100), -50);
  EXPECT_EQ(enrich.value_get(4, 0), -50);
}

TEST(AdvBindings, VectorAxisWordsDoNotWrap) {
  for (const adv::vector_grid_binding_t& g : adv::vector_grid_bindings()) {
    const long double top = g.axis_max();
    // The typed 99999 has to be cut to the axis maximum before axis_set stores it; a wrapped word
    // would read back far from `top`. The tolerance of 0.01 leaves room for the stored resolution.
    g.axis_set(7, static_cast<double>(adv::axis_writeback_value("99999", 0, top)));
    EXPECT_NEAR(static_cast<double>(g.axis_get(7)), static_cast<double>(top), 0.01) << g.grid;
    // Guards the maximum itself: with a tiny axis_max the comparison above would still pass.
    EXPECT_GT(g.axis_get(7), 10) << g.grid;
  }
}

}  // namespace
