/*
 * Turns raw counts, keys and times into the ranks, grid rows, texts and file names that the
 * diagnostic page shows or uses. The functions keep no state: each result depends on the arguments
 * and on the callbacks passed in. The order from rank_injectors feeds sequence_places, and two
 * successive orders feed sequence_cells_changed, which picks the cells to repaint. Both file name
 * functions go through dated_name and change_file_ext.
 */
#include "diag/diag_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "platform/float_format.h"

namespace diag {

unsigned shown_injector_count(unsigned count) {
  return count == 0 || count > injector_slots ? injector_slots : count;
}

// All eight pairs share rank 0 and none is out of the sequence, so sequence_places turns this
// order into injector 1 at place 0 up to injector 8 at place 7.
injector_order_t default_injector_order() {
  injector_order_t o{};
  for (unsigned i = 0; i < injector_slots; ++i) o[i] = {0, static_cast<std::int32_t>(i + 1)};
  return o;
}

injector_order_t rank_injectors(const std::array<std::uint16_t, injector_slots>& keys,
                                std::uint8_t cut_mask, unsigned shown) {
  struct keyed_t {
    // Wide enough for INT32_MAX, which lies above any 16-bit key and so sorts the excluded
    // injectors to the end.
    std::int64_t key;
    std::int32_t injector;
  };
  std::array<keyed_t, injector_slots> k{};
  for (unsigned n = 1; n <= injector_slots; ++n) {
    const bool out = (cut_mask >> (n - 1)) & 1 || n > shown;
    k[n - 1] = {out ? INT32_MAX : static_cast<std::int64_t>(keys[n - 1]), static_cast<std::int32_t>(n)};
  }
  // Stable, so injectors with equal keys stay in the order of their numbers.
  std::stable_sort(k.begin(), k.end(), [](const keyed_t& a, const keyed_t& b) { return a.key < b.key; });
  injector_order_t o{};
  std::int32_t rank = 0;
  for (unsigned i = 0; i < injector_slots; ++i) {
    // The rank grows only where the key does. With keys 300, 100, 100, 200 and four shown, the
    // order is 2, 3, 4, 1 with ranks 0, 0, 1, 2; injectors 5 to 8 follow with rank 8.
    if (i > 0 && k[i].key > k[i - 1].key) ++rank;
    o[i] = {k[i].key == INT32_MAX ? out_of_sequence_rank : rank, k[i].injector};
  }
  return o;
}

std::array<std::pair<int, int>, injector_slots> sequence_places(const injector_order_t& order) {
  std::array<std::pair<int, int>, injector_slots> out{};
  for (unsigned i = 0; i < injector_slots; ++i)
    out[i] = {order[i].injector, order[i].rank == out_of_sequence_rank ? 0 : static_cast<int>(i)};
  return out;
}

std::vector<std::pair<int, int>> sequence_cells_changed(const injector_order_t& before,
                                                        const injector_order_t& after) {
  std::vector<std::pair<int, int>> cells;
  // The test comes before the decrement, so the unsigned index runs from 7 to 0 without wrapping.
  for (unsigned i = injector_slots; i-- > 0;) {
    if (before[i] == after[i]) continue;
    const int row = static_cast<int>(i);
    // The larger rank is the cell further right and goes first. A row that moves from rank 1 to 3
    // gives columns 3 and 1; from rank 1 to 8 it gives only column 1.
    const std::int32_t a = std::max(before[i].rank, after[i].rank), b = std::min(before[i].rank, after[i].rank);
    if (a < out_of_sequence_rank) cells.emplace_back(a, row);
    if (b != a && b < out_of_sequence_rank) cells.emplace_back(b, row);
  }
  return cells;
}

std::vector<std::string> error_grid_rows(unsigned count,
                                         const std::function<std::string(std::uint16_t)>& text_of,
                                         const std::string& no_errors) {
  const unsigned n = std::min(count, error_rows_max);
  // Rows without an entry stay empty: a count of 3 fills three rows and leaves six blank.
  std::vector<std::string> rows(std::max(9u, n));
  for (unsigned k = 1; k <= n; ++k) rows[k - 1] = text_of(static_cast<std::uint16_t>(k));
  if (n == 0) rows[4] = no_errors;
  return rows;
}

std::vector<code_row_t> trouble_code_rows(unsigned count, const std::function<std::string(unsigned)>& code_of,
                                          const std::function<std::string(unsigned)>& text_of,
                                          const std::string& no_errors) {
  const unsigned n = std::min(count, 16u);
  std::vector<code_row_t> rows(std::max(7u, n));
  // Codes are counted from 0 here, while error_grid_rows passes entries counted from 1.
  for (unsigned i = 0; i < n; ++i) rows[i] = {code_of(i), text_of(i)};
  if (n == 0) rows[3].second = no_errors;
  return rows;
}

std::string hold_value_text(unsigned item) {
  // The formula would give this item two decimals, so its text is fixed.
  if (item == 0) return "-100 %";
  if (item == 128) return "  0,00 %";
  // One step is 100 / 128. Item 12 gives -116 x 0.78125 = -90.625.
  const long double v = (static_cast<long double>(item) - 128) * 0.78125L;
  return platform::format_float("+#0.00;-#0.00", v, ',') + " %";
}

hms_texts_t hms_texts(std::uint64_t s) {
  // Hours are not wrapped at a day: 90000 s shows 25 hours. 3725 s splits into 1, 02 and 05.
  return {platform::format_float("#0 ", static_cast<long double>(s / 3600)),
          platform::format_float("00 ", static_cast<long double>((s / 60) % 60)),
          platform::format_float("00 ", static_cast<long double>(s % 60))};
}

std::string replay_percent_text(std::uint32_t shown, std::uint32_t count) {
  // The frame index counts from 0: frame 0 of 4 is 25 % and frame 3 is 100 %. Adding 1 after the
  // conversion to double keeps the largest index from wrapping.
  const double p = count == 0 ? 0.0 : (static_cast<double>(shown) + 1) * 100.0 / count;
  return platform::format_float("#0.00%", p);
}

std::string replay_total_text(std::uint32_t count) {
  return platform::format_float("[/#0]", static_cast<long double>(count));
}

std::int64_t whole_seconds_between(long double from_days, long double to_days) {
  const long double s = std::trunc((to_days - from_days) * 24 * 3600);
  // Tested first, because NaN fails both comparisons below and would reach the cast.
  if (std::isnan(s)) return 0;
  // Both ends are exact in long double; converting beyond them is undefined.
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  if (s >= static_cast<long double>(most)) return most;
  if (s <= static_cast<long double>(least)) return least;
  return static_cast<std::int64_t>(s);
}

std::string file_part(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string change_file_ext(std::string_view name, std::string_view ext) {
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/trip" has no extension and just gets ext
  // appended.
  const bool has_ext = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(has_ext ? name.substr(0, dot) : name) + std::string(ext);
}

namespace {
std::string dated_name(std::string_view chosen, std::string_view when, std::string_view ext) {
  std::string name(chosen);
  // Appended first so that change_file_ext takes off this extension and not one the user typed:
  // "trip.txt" becomes "trip.txt.csv", and only ".csv" is replaced.
  if (name.find(ext) == std::string::npos) name += ext;
  std::string dated_ext = ".";
  dated_ext.append(when).append(ext);
  return change_file_ext(name, dated_ext);
}
}  // namespace

std::string csv_file_name(std::string_view chosen, std::string_view when) {
  return dated_name(chosen, when, ".csv");
}

std::string drive_file_name(std::string_view chosen, std::string_view when) {
  return dated_name(chosen, when, ".vtdr");
}

}  // namespace diag
