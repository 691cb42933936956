// The advanced page's binding model: which controller functions, limits,
// steps and formats belong to each row of its seven map grids, and the
// tables that tie the page's controls to them.
//
// The row bindings are data (adv_bindings.cpp), named by control; the page
// resolves the names once at start-up into the tables of `adv_state_t`,
// keyed by the controls. Everything here is window-free: the controls are
// only pointers.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TAbToggleSwitch;
class TEdit;
class TStringGrid;

namespace adv {

// One row binding: the value row of a curve (vector 0) or one vector of a
// vector grid. Points count from 1 (grid column c holds point c + 1). A
// curve fills on_get/on_set and one of its value families; a whole-number
// curve takes and gives integers (the *_int functions), a vector always the
// double shape with its id.
struct map_data_t {
  bool integer = false;
  bool (*on_get)() = nullptr;
  bool (*on_set)(bool) = nullptr;
  bool (*vec_on_get)(unsigned) = nullptr;
  bool (*vec_on_set)(unsigned, bool) = nullptr;
  long double (*get_1d)(unsigned) = nullptr;
  std::int32_t (*get_1d_int)(unsigned) = nullptr;
  long double (*get_vec)(unsigned, unsigned) = nullptr;
  long double (*set_1d)(unsigned, double) = nullptr;
  std::int32_t (*set_1d_int)(unsigned, std::int32_t) = nullptr;
  long double (*set_vec)(unsigned, unsigned, double) = nullptr;
  long double (*add_1d)(unsigned, double) = nullptr;
  std::int32_t (*add_1d_int)(unsigned, std::int32_t) = nullptr;
  long double (*add_vec)(unsigned, unsigned, double) = nullptr;
  long double (*live_1d)() = nullptr;
  long double (*live_vec)(unsigned) = nullptr;
  double min_val = 0;
  double max_val = 0;
  double step = 0;
  double shift_step = 0;
  bool refresh = false;
  const char* cell_format = "";
  const char* edit_format = "";

  // The row's calls, `vector` being its id (0 for a curve). An unbound row
  // reads off and 0 and writes nothing.
  bool on(unsigned vector) const;
  void set_on(unsigned vector, bool on) const;
  long double value_get(unsigned point, unsigned vector) const;
  // Whole-number curves receive x truncated toward zero.
  long double value_set(unsigned point, unsigned vector, long double x) const;
  long double value_add(unsigned point, unsigned vector, long double x) const;
  long double live_get(unsigned vector) const;
};

struct map_1d_cntr_t {
  TAbToggleSwitch* on_switch = nullptr;
  QPushButton* graph_button = nullptr;
  TEdit* live_edit = nullptr;
  QGroupBox* group_box = nullptr;
  QLabel* x_unit_label = nullptr;
  QLabel* y_unit_label = nullptr;
};

struct map_2d_cntr_t {
  QLabel* name_label = nullptr;
  QComboBox* on_combo = nullptr;
  TEdit* live_edit = nullptr;
};

// Bits of char_pt_t::flags.
namespace char_flag {
inline constexpr std::uint8_t armed = 0x1;      // the check box's click is acted on
inline constexpr std::uint8_t axis_only = 0x2;  // only the axis row shows, editable
inline constexpr std::uint8_t skip_axis_write = 0x4;
inline constexpr std::uint8_t refresh = 0x8;    // takes part in the next view refresh
}  // namespace char_flag

struct char_pt_t {
  QCheckBox* check_box = nullptr;
  long double (*axis_get)(unsigned) = nullptr;
  long double (*axis_set)(unsigned, double) = nullptr;
  std::uint8_t flags = 0;
};

// Point under the live operating point (1-based; 0 marks none) and its locator.
using locator_t = std::uint32_t (*)(bool widen);
struct op_point_t {
  std::uint32_t point = 0;
  locator_t locator = nullptr;
};

// The page's tables. Keys and values point to the main window's controls,
// which outlive the tables; the tables own nothing. Filled once at start-up;
// every later access is a find, so nothing is ever added by a lookup.
struct adv_state_t {
  std::map<TStringGrid*, op_point_t> op_point_1d;
  std::map<TStringGrid*, map_1d_cntr_t> cntr_1d;
  std::map<TStringGrid*, std::pair<long double (*)(unsigned), bool (*)()>> axis_1d;
  std::map<TStringGrid*, map_data_t> data_1d;
  std::map<QPushButton*, TStringGrid*> button_grid_1d;
  std::map<TAbToggleSwitch*, TStringGrid*> switch_grid_1d;
  std::map<TStringGrid*, op_point_t> op_point_2d;
  std::map<TStringGrid*, char_pt_t> char_pts;
  std::map<TStringGrid*, std::map<unsigned, map_data_t>> data_2d;
  std::map<QCheckBox*, TStringGrid*> check_grid_2d;
  std::map<QPushButton*, std::pair<TStringGrid*, unsigned>> button_grid_2d;
  std::map<TStringGrid*, std::map<unsigned, map_2d_cntr_t>> cntr_2d;
  std::map<QComboBox*, std::pair<TStringGrid*, unsigned>> combo_vec_2d;
  std::map<TStringGrid*, QGroupBox*> group_boxes;
  // Highest value each vector grid's axis word can hold, for the write-back.
  std::map<TStringGrid*, long double> axis_max;
  std::int32_t drag_col = 0;
  std::int32_t drag_row = 0;
  std::uint8_t drag_flags = 0;
};

// A lookup that never inserts: the entry, or null.
template <class Map, class Key>
auto* find_in(Map& m, const Key& k) {
  const auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

// The binding data, by control name.
struct curve_binding_t {
  const char* grid;
  std::int32_t points;
  const char* on_switch;
  const char* graph_button;
  const char* live_edit;
  const char* group_box;
  const char* x_unit_label;
  const char* y_unit_label;
  long double (*axis_get)(unsigned);
  bool (*axis_predicate)();
  locator_t locator;
  int window;  // the curve window's plot mode
  map_data_t data;
};

struct vector_grid_binding_t {
  const char* grid;
  unsigned vectors;
  const char* check_box;
  const char* graph_button;
  const char* group_box;
  long double (*axis_get)(unsigned);
  long double (*axis_set)(unsigned, double);
  long double (*axis_max)();
  locator_t locator;
  unsigned first_window;  // plot mode of the window of vector 1
};

struct vector_binding_t {
  const char* grid;
  unsigned id;
  const char* name_label;
  const char* on_combo;
  const char* live_edit;
  map_data_t data;
};

std::span<const curve_binding_t> curve_bindings();
// In the order the page fills them: M1, M2, M4, M3.
std::span<const vector_grid_binding_t> vector_grid_bindings();
std::span<const vector_binding_t> vector_bindings();

}  // namespace adv
