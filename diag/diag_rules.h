// The diagnostic page's rules that need no window: the firing-order ranking,
// the rows of the error-memory and trouble-code grids, the hold-value items,
// the time and position texts of the logger and the replay, and the names of
// the files they write.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diag {

inline constexpr unsigned injector_slots = 8;

// The number of injector panels shown for the controller's injector count: a
// count of 0 shows all eight, and so does a count beyond the eight panels.
unsigned shown_injector_count(unsigned count);

// One place of the detected firing sequence: the injector there and its rank
// (equal keys share a rank; rank 8 marks an injector outside the sequence).
struct order_pair_t {
  std::int32_t rank = 0;
  std::int32_t injector = 0;
  bool operator==(const order_pair_t&) const = default;
};
using injector_order_t = std::array<order_pair_t, injector_slots>;

inline constexpr std::int32_t out_of_sequence_rank = 8;

// {0, 1} .. {0, 8}: the order before the first ranking and after a reset.
injector_order_t default_injector_order();

// Ranks injectors 1..8 by their sequence keys (`keys[n - 1]`): a cut-off
// injector (bit n - 1 of `cut_mask`) or one beyond `shown` is out of the
// sequence. Sorted by key, then by injector number; ranks are dense.
injector_order_t rank_injectors(const std::array<std::uint16_t, injector_slots>& keys,
                                std::uint8_t cut_mask, unsigned shown);

// The places the "set sequence" button writes: place i for the injector of
// pair i, 0 for an injector out of the sequence. {injector, place} pairs.
std::array<std::pair<int, int>, injector_slots> sequence_places(const injector_order_t& order);

// The cells of the sequence grid (column: rank, row: place) that show
// otherwise after the ranking went from `before` to `after`: a place's old
// and new rank where its pair changed; no cell for the out-of-sequence rank,
// which has none. Bottom row first, right to left, the order in which Qt
// gathers the repaints cheapest.
std::vector<std::pair<int, int>> sequence_cells_changed(const injector_order_t& before,
                                                        const injector_order_t& after);

// The error memory keeps 32 codes: a larger stored count shows 32.
inline constexpr unsigned error_rows_max = 32;
// The list rows under the grid's header: at least nine; entry k (1-based) in
// row k - 1; with no error `no_errors` in the middle row (row 5 of the grid).
std::vector<std::string> error_grid_rows(unsigned count,
                                         const std::function<std::string(std::uint16_t entry)>& text_of,
                                         const std::string& no_errors);

// The trouble-code grid: at least seven rows of {code, description}; with no
// code `no_errors` in the description column of the fourth row. At most 16
// codes are shown.
using code_row_t = std::pair<std::string, std::string>;
std::vector<code_row_t> trouble_code_rows(unsigned count,
                                          const std::function<std::string(unsigned index)>& code_of,
                                          const std::function<std::string(unsigned index)>& text_of,
                                          const std::string& no_errors);

// Item i of the hold-value list: (i - 128) x 0.78125 %, two decimals with a
// decimal comma ("-90,63 %", "  0,00 %", "+99,22 %"; item 0 "-100 %").
std::string hold_value_text(unsigned item);

// Hours, minutes and seconds of a counter label row: "#0 ", "00 ", "00 ".
struct hms_texts_t {
  std::string hours, minutes, seconds;
  bool operator==(const hms_texts_t&) const = default;
};
hms_texts_t hms_texts(std::uint64_t whole_seconds);

// The replay's position: "#0.00%" of (shown + 1) of `count`; 0 when empty.
std::string replay_percent_text(std::uint32_t shown, std::uint32_t count);
// "[/count]".
std::string replay_total_text(std::uint32_t count);
// Whole seconds between two date-time values (days), truncated toward zero.
// Time stamps come from files: a span beyond the 64-bit range is held at its
// end, and one that is not a number counts as none.
std::int64_t whole_seconds_between(long double from_days, long double to_days);

// The class library's ChangeFileExt: the last extension of the file part
// (from its last '.') is replaced by `ext`; a name without one gets `ext`.
std::string change_file_ext(std::string_view name, std::string_view ext);
// The file part of a path (ExtractFileName).
std::string file_part(std::string_view path);

// "trip" -> "trip.<when>.csv", "trip.txt" -> "trip.txt.<when>.csv",
// "trip.csv.bak" -> "trip.csv.<when>.csv"; `when` is the start's date-time text.
std::string csv_file_name(std::string_view chosen, std::string_view when);
// "drive" and "drive.vtdr" -> "drive.<when>.vtdr".
std::string drive_file_name(std::string_view chosen, std::string_view when);

// The date-time formats of those names.
inline constexpr std::string_view csv_date_format = "dd mmm yyyy";
inline constexpr std::string_view drive_date_format = "dd mm yyyy";
inline constexpr std::string_view file_time_format = "hh mm ss";

}  // namespace diag
