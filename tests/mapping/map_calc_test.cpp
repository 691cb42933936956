// "calculate map": bins, cells, proposal and the smoothing of a 16-cell map.
#include "mapping/map_calc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// A map axis of whole ms: cell k holds times above k - 1 up to k.
std::int32_t whole_ms_cell(long double ms) {
  std::int32_t c = 1;
  while (c < 16 && c < ms) ++c;
  return c;
}

struct CalcMap : ::testing::Test {
  map_calc_input_t in;
  void SetUp() override {
    in.learned = empty_learned_table(false);
    in.gas_cell = whole_ms_cell;
  }
  // Both samples of bin b learned, at the given mean times.
  void learn(unsigned b, long double petrol, long double gas) {
    for (unsigned s = 0; s < 2; ++s) {
      in.learned.has_petrol[2 * b + s] = in.learned.has_gas[2 * b + s] = true;
      in.learned.petrol[2 * b + s] = petrol;
      in.learned.gas[2 * b + s] = gas;
    }
  }
  // A gas time for a wanted correction with the petrol time's factor.
  static long double gas_for(long double petrol, long double corr) {
    return petrol / (1 - corr / (bin_factor(petrol) * 100.0L));
  }
};

TEST_F(CalcMap, FactorTable) {
  const struct {
    long double p;
    float f;
  } rows[] = {{1.99L, 0.3f}, {2.0L, 0.4f}, {3.5L, 0.5f}, {4.0L, 0.6f}, {5.2L, 0.65f},
              {6.0L, 0.7f},  {7.9L, 0.75f}, {8.0L, 0.8f}, {9.0L, 0.85f}, {25.0L, 0.85f}};
  for (const auto& r : rows) EXPECT_EQ(bin_factor(r.p), r.f) << static_cast<double>(r.p);
}

TEST_F(CalcMap, OneBinsCorrectionGoesToTheCellOfItsGasTime) {
  learn(9, 4.0L, 5.0L);  // 0.306 bar: corr = (1 - 0.8) * 0.6 * 100
  learn(20, 10.0L, 10.0L);
  const map_cell_changes_t c = map_cell_changes(in);
  EXPECT_EQ(c.qualified, 2);
  EXPECT_EQ(c.change[4], 12);  // cell 5 holds 5.0 ms
  EXPECT_EQ(c.change[9], 0);   // no difference, no count
}

TEST_F(CalcMap, BinsQualifyAbove025Bar) {
  const struct {
    bool turbo;
    unsigned bin;
    bool qualifies;
  } rows[] = {{false, 7, false}, {false, 8, true}, {true, 3, false}, {true, 4, true}};
  for (const auto& r : rows) {
    SetUp();
    in.learned = empty_learned_table(r.turbo);
    learn(r.bin, 4.0L, 5.0L);
    EXPECT_EQ(map_cell_changes(in).qualified, r.qualifies ? 1 : 0) << r.turbo << " bin " << r.bin;
  }
}

TEST_F(CalcMap, BinsWithOnlyOneFuelDoNotCount) {
  learn(10, 4.0L, 5.0L);
  in.learned.has_gas[20] = in.learned.has_gas[21] = false;
  learn(12, 4.0L, 5.0L);
  in.learned.has_petrol[24] = in.learned.has_petrol[25] = false;
  EXPECT_EQ(map_cell_changes(in).qualified, 0);
}

TEST_F(CalcMap, CellSumsTruncateAtEveryStep) {
  // 5.7 then 6.8 in one cell: 5, then trunc(5 + 6.8) = 11, mean 11 / 2 = 5.
  learn(10, 9.4L, gas_for(9.4L, 5.7L));
  learn(11, 9.3L, gas_for(9.3L, 6.8L));
  // -3.6 then -4.2 in another: -3, -7, mean -3 (toward zero).
  learn(20, 2.5L, gas_for(2.5L, -3.6L));
  learn(21, 2.5L, gas_for(2.5L, -4.2L));
  const map_cell_changes_t c = map_cell_changes(in);
  EXPECT_EQ(c.qualified, 4);
  EXPECT_EQ(c.change[10], 5);  // gas times about 10.1 ms: cell 11
  EXPECT_EQ(c.change[2], -3);  // about 2.3 ms: cell 3
}

TEST_F(CalcMap, FewerThanTwoQualifyingBinsProposeNothing) {
  EXPECT_FALSE(calculate_map(in));
  learn(10, 4.0L, 5.0L);
  EXPECT_FALSE(calculate_map(in));
  learn(12, 4.0L, 5.0L);
  EXPECT_TRUE(calculate_map(in));
}

TEST_F(CalcMap, ProposalIsLimitedBeforeItIsSmoothed) {
  // A full map with +25 proposed for cell 6: limited to 80 first, the map
  // stays flat and the smoothing has nothing to spread.
  in.current.fill(80);
  learn(10, 3.0L, 6.0L);  // +25 into cell 6
  learn(12, 3.0L, 6.0L);
  const auto p = calculate_map(in);
  ASSERT_TRUE(p);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ((*p)[k], 80) << k;
  EXPECT_EQ((*p)[0], (*p)[1]);
  EXPECT_EQ((*p)[17], (*p)[16]);
}

std::array<long double, 16> smoothed(std::array<long double, 16> v, int passes) {
  smooth_map_2d(v, passes);
  return v;
}

TEST(SmoothMap2d, ConstantMapStays) {
  std::array<long double, 16> v{};
  v.fill(-12);
  EXPECT_EQ(smoothed(v, 7), v);
}

TEST(SmoothMap2d, EachCellSeesItsLeftNeighbourAlreadyMoved) {
  std::array<long double, 16> v{};
  v[3] = 10;
  const auto one = smoothed(v, 1);
  // v[2] rises by T[3] = 2 (mean 10/3); v[3] then sees (2 + 10 + 0) / 3 = 4, d = -6, falls by T[6] = 2.
  EXPECT_EQ(one[2], 2);
  EXPECT_EQ(one[3], 8);
}

TEST(SmoothMap2d, MeanIsFormedWithAThirdRoundedToDouble) {
  // Neighbours summing to 3 above the cell: exactly 1 above its mean, but the
  // third rounded to double makes the mean 0.99999999999999994 in extended
  // arithmetic, so the cell stays.
  std::array<long double, 16> v{};
  v[2] = 3;
  EXPECT_EQ(smoothed(v, 1)[1], 0);
}

TEST(SmoothMap2d, EndCellsWeighThemselvesTwice) {
  // A map whose end differs from its neighbour. Last cell: the cell before
  // has risen to 3 by T[9] (mean 30/3 just under 10), then (3 + 2 * 30) / 3
  // is just under 21, d just beyond -9, so it falls by T[9] = 3. The first
  // cell mirrors it: (2 * 30 + 0) / 3 is just under 20, d beyond -10, falls
  // by T[10] = 3, and the cell after sees 27 / 3, just under 9: T[8] = 3.
  const struct {
    int at;
    std::array<long double, 16> out;
  } rows[] = {{15, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 27}},
              {0, {27, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}};
  for (const auto& r : rows) {
    std::array<long double, 16> v{};
    v[r.at] = 30;
    EXPECT_EQ(smoothed(v, 1), r.out) << r.at;
  }
}

TEST(SmoothMap2d, SevenPasses) {
  // Expected values worked out in exact rational arithmetic with the same
  // double-rounded third.
  const struct {
    int at;
    long double peak;
    std::array<long double, 16> out;
  } rows[] = {{3, 10, {0, 0, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
              {8, 30, {0, 0, 0, 0, 0, 0, 3, 7, 9, 6, 2, 0, 0, 0, 0, 0}}};
  for (const auto& r : rows) {
    std::array<long double, 16> v{};
    v[r.at] = r.peak;
    EXPECT_EQ(smoothed(v, 7), r.out) << r.at;
  }
}

TEST(Map2dWriter, EdgesAndBounds) {
  const struct {
    std::int32_t first, last;
    bool edges;
    std::vector<std::int32_t> cells;
  } rows[] = {{0, 3, true, {3}},     {15, 18, true, {15}}, {3, 6, true, {3, 6}},
              {0, 3, false, {1, 2, 3}}, {14, 20, false, {14, 15, 16}}, {5, 4, false, {}}};
  for (const auto& r : rows) {
    map_2d_write_call_t call;
    call.first = r.first;
    call.last = r.last;
    call.edges_only = r.edges;
    call.value = 3;
    std::vector<std::int32_t> got;
    for (const auto& w : map_2d_cell_writes(call)) got.push_back(w.cell);
    EXPECT_EQ(got, r.cells) << r.first << ".." << r.last;
  }
}

TEST(Map2dWriter, ValuesAreTruncatedAndSettersClamp) {
  map_2d_write_call_t call;
  call.values = std::array<long double, 16>{};
  (*call.values)[0] = 7.9L;
  (*call.values)[1] = -7.9L;
  (*call.values)[2] = 200;
  const auto writes = map_2d_cell_writes(call);
  ASSERT_EQ(writes.size(), 16u);
  EXPECT_EQ(writes[0].operand, 7);
  EXPECT_EQ(writes[1].operand, -7);
  std::array<std::int32_t, 16> cells{};
  apply_map_writes(cells, writes);
  EXPECT_EQ(cells[2], 80);
}

}  // namespace
