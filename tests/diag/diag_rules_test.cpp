/*
 * Checks the diag functions behind the diagnostic page on literal inputs, without a QApplication,
 * widgets or data blocks: injector ranking, grid rows, and the texts for values, times and file
 * names. Table-driven tests stream the input or a label into the failure message, so a bad case
 * names itself. The order of {rank, injector} pairs that rank_injectors returns is also what
 * sequence_cells_changed and sequence_places take, so the three must agree on its layout. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "diag/diag_rules.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using diag::order_pair_t;

TEST(InjectorCount, ZeroAndCountsBeyondEightShowEightPanels) {
  const std::pair<unsigned, unsigned> cases[] = {{0, 8}, {1, 1}, {4, 4}, {8, 8}, {9, 8}, {255, 8}};
  for (const auto& [count, shown] : cases) EXPECT_EQ(diag::shown_injector_count(count), shown) << count;
}

// keys[i] belongs to injector i + 1, and so does bit i of cut: 0x02 takes out injector 2.
struct ranking_case_t {
  const char* what;
  std::array<std::uint16_t, 8> keys;
  std::uint8_t cut;
  unsigned shown;
  // Pairs of {0-based rank, 1-based injector}, sorted by rank and then by injector number. Rank 8
  // marks an injector outside the sequence.
  diag::injector_order_t expected;
};

// In the first case 500, 800 and 1200 get ranks 0, 1 and 2, and injectors 2 and 4 share rank 2.
// Injectors 5 to 8 hold key 1, the smallest, yet land at rank 8 because only four are shown.
TEST(FiringOrder, RanksByKeyDenselyWithTiesAndOutsiders) {
  const ranking_case_t cases[] = {
      {"ties share a rank; injectors beyond the shown ones are out",
       {500, 1200, 800, 1200, 1, 1, 1, 1}, 0, 4,
       {{{0, 1}, {1, 3}, {2, 2}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}},
      {"distinct keys give a diagonal in firing order",
       {40, 10, 30, 20, 80, 70, 60, 50}, 0, 8,
       {{{0, 2}, {1, 4}, {2, 3}, {3, 1}, {4, 8}, {5, 7}, {6, 6}, {7, 5}}}},
      {"a cut-off injector sorts to the end",
       {10, 20, 30, 40, 0, 0, 0, 0}, 0x02, 4,
       {{{0, 1}, {1, 3}, {2, 4}, {8, 2}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}},
      {"all equal: one rank, by injector number",
       {7, 7, 7, 7, 7, 7, 7, 7}, 0, 8,
       {{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}}}},
      {"a zero key still ranks first",
       {0, 65535, 3, 3, 0, 0, 0, 0}, 0, 4,
       {{{0, 1}, {1, 3}, {1, 4}, {2, 2}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}},
  };
  for (const ranking_case_t& c : cases) EXPECT_EQ(diag::rank_injectors(c.keys, c.cut, c.shown), c.expected) << c.what;
}

// Places are compared one by one. A place whose pair differs gives the cell of its old rank and
// that of its new one, or a single cell if only the injector changed. Rank 8 has no column: {8, 5}
// becoming {3, 5} at place 4 gives just {3, 4}.
TEST(FiringOrder, CellsChangedAreThoseOfChangedPlacesOldAndNewRank) {
  using cells_t = std::vector<std::pair<int, int>>;  // column (rank), row (place)
  const diag::injector_order_t base{{{0, 1}, {1, 3}, {2, 2}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}};
  struct cells_case_t {
    const char* what;
    diag::injector_order_t after;
    cells_t expected;
  };
  const cells_case_t cases[] = {
      {"the same order changes no cell", base, {}},
      {"a place's rank moves: its old and new cells",
       {{{0, 1}, {3, 3}, {2, 2}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}, {{3, 1}, {1, 1}}},
      {"another injector at the same rank: that cell's number",
       {{{0, 1}, {1, 3}, {2, 4}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}, {{2, 2}}},
      {"out of the sequence: the rank's cell only, none for the outsiders' rank",
       {{{0, 1}, {1, 3}, {2, 2}, {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}, {{2, 3}}},
      {"an outsider swapped for another changes no cell",
       {{{0, 1}, {1, 3}, {2, 2}, {2, 4}, {8, 6}, {8, 5}, {8, 7}, {8, 8}}}, {}},
      {"into the sequence from outside: the new rank's cell",
       {{{0, 1}, {1, 3}, {2, 2}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {7, 8}}}, {{7, 7}}},
      {"several places: bottom row first, right to left",
       {{{1, 1}, {0, 3}, {2, 2}, {2, 4}, {3, 5}, {8, 6}, {8, 7}, {8, 8}}}, {{3, 4}, {1, 1}, {0, 1}, {1, 0}, {0, 0}}},
  };
  // Cells are sorted by position, not by old and new, which is why swapping the two orders below
  // must give the identical list.
  for (const cells_case_t& c : cases) EXPECT_EQ(diag::sequence_cells_changed(base, c.after), c.expected) << c.what;
  // Back again: the same cells.
  for (const cells_case_t& c : cases) EXPECT_EQ(diag::sequence_cells_changed(c.after, base), c.expected) << c.what;
}

TEST(FiringOrder, SetSequenceWritesPlacesNotRanks) {
  const diag::injector_order_t order{{{0, 1}, {1, 3}, {2, 2}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}};
  const auto places = diag::sequence_places(order);
  // Each pair is {injector, place}, in sequence order. Injectors 2 and 4 share rank 2 but get
  // places 2 and 3. Outsiders get 0, the same number as the first place.
  const std::array<std::pair<int, int>, 8> expected{
      {{1, 0}, {3, 1}, {2, 2}, {4, 3}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}};
  EXPECT_EQ(places, expected);
}

// Entries are counted from 1, so grid row 0 asks for entry 1 and shows "E1".
std::string code_text(std::uint16_t entry) { return "E" + std::to_string(entry); }

TEST(ErrorGrid, RowsForStoredCounts) {
  struct grid_case_t {
    unsigned count;
    std::size_t rows;
    std::vector<std::pair<std::size_t, std::string>> cells;  // row (0-based under the header), text
  };
  // The grid has at least nine rows, padded with empty texts, and grows with the count up to 32.
  // With no errors the message stands in row 4, the middle of the nine.
  const grid_case_t cases[] = {
      {0, 9, {{4, "no errors!"}, {0, ""}, {3, ""}, {8, ""}}},
      {3, 9, {{0, "E1"}, {2, "E3"}, {3, ""}, {4, ""}, {8, ""}}},
      {12, 12, {{0, "E1"}, {11, "E12"}}},
      {32, 32, {{31, "E32"}}},
      // The memory holds 32 codes: a larger count is read as 32.
      {40, 32, {{31, "E32"}}},
      {65535, 32, {{0, "E1"}, {31, "E32"}}},
  };
  for (const grid_case_t& c : cases) {
    const auto rows = diag::error_grid_rows(c.count, code_text, "no errors!");
    // Must stop the test on a mismatch, as the loop below indexes rows by the expected size.
    ASSERT_EQ(rows.size(), c.rows) << c.count;
    for (const auto& [r, text] : c.cells) EXPECT_EQ(rows[r], text) << c.count << " row " << r;
  }
}

// Here the callbacks take a 0-based index, unlike the error grid's: row 1 shows "P0171". Rows are
// kept between 7 and 16, and the message for no codes goes into the second column of row 3.
TEST(TroubleCodes, GridRows) {
  const auto code = [](unsigned i) { return "P01" + std::to_string(70 + i); };
  const auto text = [](unsigned i) { return "text " + std::to_string(i); };
  const auto none = diag::trouble_code_rows(0, code, text, "no errors!");
  ASSERT_EQ(none.size(), 7u);
  for (std::size_t r = 0; r < 7; ++r) {
    EXPECT_EQ(none[r].first, "") << r;
    EXPECT_EQ(none[r].second, r == 3 ? "no errors!" : "") << r;
  }
  const auto two = diag::trouble_code_rows(2, code, text, "no errors!");
  ASSERT_EQ(two.size(), 7u);
  EXPECT_EQ(two[1], (diag::code_row_t{"P0171", "text 1"}));
  EXPECT_EQ(two[3], (diag::code_row_t{"", ""}));
  EXPECT_EQ(diag::trouble_code_rows(16, code, text, "").size(), 16u);
  EXPECT_EQ(diag::trouble_code_rows(40, code, text, "").size(), 16u);
}

TEST(HoldValue, ItemTexts) {
  // The value is item * 0.78125 - 100, with a decimal comma. Item 12 gives exactly -90.625, so
  // "-90,63" pins rounding halves away from zero. Item 0 has no decimals, and zero has two spaces
  // where the sign would be.
  const std::pair<unsigned, const char*> cases[] = {
      {0, "-100 %"}, {1, "-99,22 %"}, {12, "-90,63 %"}, {127, "-0,78 %"}, {128, "  0,00 %"},
      {129, "+0,78 %"}, {192, "+50,00 %"}, {255, "+99,22 %"}};
  for (const auto& [item, text] : cases) EXPECT_EQ(diag::hold_value_text(item), text) << item;
}

// Hours are not padded, minutes and seconds have two digits, and each text ends in a space. 3725
// is 3600 + 2 * 60 + 5.
TEST(CounterTexts, HoursMinutesSeconds) {
  EXPECT_EQ(diag::hms_texts(0), (diag::hms_texts_t{"0 ", "00 ", "00 "}));
  EXPECT_EQ(diag::hms_texts(59), (diag::hms_texts_t{"0 ", "00 ", "59 "}));
  EXPECT_EQ(diag::hms_texts(3725), (diag::hms_texts_t{"1 ", "02 ", "05 "}));
  EXPECT_EQ(diag::hms_texts(36000 + 3599), (diag::hms_texts_t{"10 ", "59 ", "59 "}));
}

TEST(ReplayTexts, PositionAndTotal) {
  // The position is 0-based, so the first of four samples is already 25%. A total of zero must not
  // be divided by.
  EXPECT_EQ(diag::replay_percent_text(0, 4), "25.00%");
  EXPECT_EQ(diag::replay_percent_text(3, 4), "100.00%");
  EXPECT_EQ(diag::replay_percent_text(0, 3), "33.33%");
  EXPECT_EQ(diag::replay_percent_text(0, 0), "0.00%");
  EXPECT_EQ(diag::replay_total_text(1250), "[/1250]");
  // Time stamps count days, hence the 86400. Part seconds are dropped, not rounded: 61.9 gives 61.
  EXPECT_EQ(diag::whole_seconds_between(1.0L, 1.0L + 61.9L / 86400), 61);
}

// Time stamps as a damaged or foreign file may hold them.
TEST(ReplayTexts, SecondsBetweenTimeStampsOutOfRange) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  const long double nan = std::numeric_limits<double>::quiet_NaN();
  const long double inf = std::numeric_limits<double>::infinity();
  // A NaN difference gives 0, including inf - inf, and one too large saturates: 2e14 days are
  // about 1.7e19 seconds, above the 64-bit maximum of about 9.2e18. 1e9 days still fit.
  const struct {
    long double from, to;
    std::int64_t seconds;
  } cases[] = {
      {46000.5L, nan, 0},       {nan, 46000.5L, 0},     {nan, nan, 0},
      {0, 1e300L, most},        {1e300L, 0, least},     {-1e300L, 1e300L, most},
      {0, inf, most},           {inf, 0, least},        {inf, inf, 0},
      {0, 2e14L, most},         {0, -2e14L, least},     {0, 1e9L, 86400000000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(diag::whole_seconds_between(c.from, c.to), c.seconds) << c.from << " .. " << c.to;
}

TEST(FileNames, CsvAndDriveNames) {
  // The stamp goes before the final .csv. A .txt ending is kept, while .bak after .csv is dropped.
  // The dot in the directory /lo.gs must not be taken for an extension.
  const std::pair<const char*, const char*> csv[] = {
      {"/logs/trip", "/logs/trip.05 Mar 2026 14 07 09.csv"},
      {"/logs/trip.csv", "/logs/trip.05 Mar 2026 14 07 09.csv"},
      {"/logs/trip.txt", "/logs/trip.txt.05 Mar 2026 14 07 09.csv"},
      {"/logs/trip.csv.bak", "/logs/trip.csv.05 Mar 2026 14 07 09.csv"},
      {"/lo.gs/trip", "/lo.gs/trip.05 Mar 2026 14 07 09.csv"},
  };
  for (const auto& [chosen, name] : csv) EXPECT_EQ(diag::csv_file_name(chosen, "05 Mar 2026 14 07 09"), name) << chosen;
  EXPECT_EQ(diag::drive_file_name("/d/drive", "11 12 2026 17 40 05"), "/d/drive.11 12 2026 17 40 05.vtdr");
  EXPECT_EQ(diag::drive_file_name("/d/drive.vtdr", "11 12 2026 17 40 05"), "/d/drive.11 12 2026 17 40 05.vtdr");
  EXPECT_EQ(diag::file_part("/d/drive.11 12 2026.vtdr"), "drive.11 12 2026.vtdr");
}

}  // namespace
