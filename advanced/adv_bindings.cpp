// The binding data of the advanced page's seven grids and thirteen rows.
#include "advanced/adv_bindings.h"

#include "advanced/adv_rules.h"
#include "link/conversions.h"
#include "link/curve_maps.h"
#include "link/readings.h"

namespace adv {

// Each accessor picks the function pointer that serves a row: the vector form comes first, then,
// for values, the whole-number curve form, then the double curve form, with a harmless default
// when none is bound. The choice rests on which pointers are set, not on the `integer` flag. Below
// them, two template rows hold limits, steps and formats; small helpers copy a template and fill
// in the controller functions. The resulting rows sit in constant tables beside the control names,
// and three functions at the end hand those tables out as spans.
bool map_data_t::on(unsigned vector) const {
  if (vec_on_get) return vec_on_get(vector);
  return on_get ? on_get() : false;
}

// The setter's bool result is dropped, so a caller that needs the state actually reached has to
// ask on() afterwards.
void map_data_t::set_on(unsigned vector, bool on) const {
  if (vec_on_set) vec_on_set(vector, on);
  else if (on_set) on_set(on);
}

long double map_data_t::value_get(unsigned point, unsigned vector) const {
  if (get_vec) return get_vec(point, vector);
  if (get_1d_int) return get_1d_int(point);
  return get_1d ? get_1d(point) : 0;
}

// The return value is whatever the bound setter gives back, and x itself when nothing is bound. On
// a whole-number curve 2.9 goes out as 2 and -2.9 as -2.
long double map_data_t::value_set(unsigned point, unsigned vector, long double x) const {
  if (set_vec) return set_vec(point, vector, static_cast<double>(x));
  if (set_1d_int) return set_1d_int(point, to_whole(x));
  return set_1d ? set_1d(point, static_cast<double>(x)) : x;
}

// Here x is a change, not a new value, so 0.5 on a whole-number curve is cut to 0. A percent row
// of a vector grid has add_vec bound and therefore passes its fraction on, although its `integer`
// flag is set.
long double map_data_t::value_add(unsigned point, unsigned vector, long double x) const {
  if (add_vec) return add_vec(point, vector, static_cast<double>(x));
  if (add_1d_int) return add_1d_int(point, to_whole(x));
  return add_1d ? add_1d(point, static_cast<double>(x)) : x;
}

long double map_data_t::live_get(unsigned vector) const {
  if (live_vec) return live_vec(vector);
  return live_1d ? live_1d() : 0;
}

namespace {

// The three sections serve positive, negative and zero values in turn, so a correction carries its
// sign and zero has none.
constexpr const char* pct_cell = "+#0; -#0; 0";
constexpr const char* pct_edit = "+#0.0; -#0.0; 0.0";
constexpr const char* ms_cell = "+#0.00; -#0.00; 0.00";
constexpr const char* ms_edit = "+#0.000; -#0.000; 0.000";

// Limits and steps of the two kinds of row.
constexpr map_data_t percent_row{.integer = true, .min_val = -100, .max_val = 100, .step = 1, .shift_step = 5,
                                 .cell_format = pct_cell, .edit_format = pct_edit};
// The shifted step is four plain ones, 4 x 0.132 = 0.528. `integer` stays false, which lets the
// value dialog accept fractions.
constexpr map_data_t ms_row{.min_val = -5.0, .max_val = 5.0, .step = 0.132, .shift_step = 0.528,
                            .cell_format = ms_cell, .edit_format = ms_edit};

// The template comes in by value, so the shared constant is untouched. The value functions are
// still null on return, and the caller must fill one family or value_get() reads 0.
constexpr map_data_t curve(map_data_t kind, bool (*on_get)(), bool (*on_set)(bool), long double (*live)()) {
  kind.on_get = on_get;
  kind.on_set = on_set;
  kind.live_1d = live;
  return kind;
}

// Only the vector pointers are set, which makes every accessor take its first branch. `set` and
// `add` have the same type, as do several table fields, so arguments in the wrong order would
// still compile and write wrong values.
constexpr map_data_t vector_row(map_data_t kind, bool (*on_get)(unsigned), bool (*on_set)(unsigned, bool),
                                long double (*get)(unsigned, unsigned),
                                long double (*set)(unsigned, unsigned, double),
                                long double (*add)(unsigned, unsigned, double), long double (*live)(unsigned)) {
  kind.vec_on_get = on_get;
  kind.vec_on_set = on_set;
  kind.get_vec = get;
  kind.set_vec = set;
  kind.add_vec = add;
  kind.live_vec = live;
  return kind;
}

// This is the one row that uses the whole-number family; its double pointers stay null.
map_data_t enrich_row() {
  map_data_t d = curve(percent_row, drv::get_difp_enrich_on, drv::set_difp_enrich_on, drv::get_cor_diff_p);
  d.get_1d_int = drv::get_difp_enrich;
  d.set_1d_int = drv::set_difp_enrich;
  d.add_1d_int = drv::add_difp_enrich;
  return d;
}

map_data_t ms_curve(bool (*on_get)(), bool (*on_set)(bool), long double (*live)(), long double (*get)(unsigned),
                    long double (*set)(unsigned, double), long double (*add)(unsigned, double)) {
  map_data_t d = curve(ms_row, on_get, on_set, live);
  d.get_1d = get;
  d.set_1d = set;
  d.add_1d = add;
  return d;
}

// The highest 16-bit word at 0.001 per count: 65535 x 0.001 = 65.535.
long double bar_word_max() { return 65535 * 0.001L; }
long double ms_word_max() { return drv::ticks_to_ms(65535, 1); }

// The helpers that build these rows are not constexpr, so the table may be filled during program
// start-up. Static initializers in other source files should not read it.
const curve_binding_t curves[] = {
    {"StringGridDiffPEnr", 25, "AbToggleSwitchDiffPEnr", "ButtonDiffPEnr", "EditDiffPEnr", "GroupBoxDiffPEnr",
     "Label38", "Label40", drv::get_difp_enrich_axis, drv::difp_enrich_axis_flag, drv::difp_enrich_cell_now, 0,
     enrich_row()},
    {"StringGridDiffPOffset", 24, "AbToggleSwitchDiffPOffset", "ButtonDiffPOffset", "EditDiffPOffset",
     "GroupBoxDiffPOffset", "Label11", "Label37", drv::get_difp_offset_axis, drv::difp_offset_axis_flag,
     drv::difp_offset_cell_now, 1,
     ms_curve(drv::get_difp_offset_on, drv::set_difp_offset_on, drv::get_difp_offset_output, drv::get_difp_offset,
              drv::set_difp_offset, drv::add_difp_offset)},
    {"StringGridMinInjDifP", 24, "AbToggleSwitchMinInjDifP", "ButtonMinInjDifP", "EditMinInjDifP",
     "GroupBoxMinInjDifP", "Label41", "Label42", drv::get_difp_min_inj_axis, drv::difp_min_inj_axis_flag,
     drv::difp_min_inj_cell_now, 2,
     ms_curve(drv::get_difp_min_inj_on, drv::set_difp_min_inj_on, drv::get_difp_min_inj_output,
              drv::get_difp_min_inj, drv::set_difp_min_inj, drv::add_difp_min_inj)},
};

// The last number plus the vector's position gives its plot mode, following on from 0 to 2 of the
// curves: 3-4, 5-7, 8-10 and 11-12. A vector added to one grid means moving the first number of
// each grid after it.
const vector_grid_binding_t vector_grids[] = {
    {"StringGridM1", 2, "CheckBoxM1", "ButtonM1", "GroupBoxM1", drv::get_manifold_vec_axis,
     drv::set_manifold_vec_axis, bar_word_max, drv::manifold_vec_cell_now, 3},
    {"StringGridM2", 3, "CheckBoxM2", "ButtonM2", "GroupBoxM2", drv::get_difp_vec_axis, drv::set_difp_vec_axis,
     bar_word_max, drv::difp_vec_cell_now, 5},
    {"StringGridM4", 3, "CheckBoxM4", "ButtonM4", "GroupBoxM4", drv::get_gas_pres_vec_axis,
     drv::set_gas_pres_vec_axis, bar_word_max, drv::gas_pres_vec_cell_now, 8},
    {"StringGridM3", 2, "CheckBoxM3", "ButtonM3", "GroupBoxM3", drv::get_inj_time_vec_axis,
     drv::set_inj_time_vec_axis, ms_word_max, drv::inj_time_vec_cell_now, 11},
};

// Each macro expands to the six functions in the order vector_row() takes them after the template.
// All vectors of a grid share these functions and differ only in the id passed at call time.
#define MANIFOLD drv::get_manifold_vec_on, drv::set_manifold_vec_on, drv::get_manifold_vec, drv::set_manifold_vec, \
                 drv::add_manifold_vec, drv::get_manifold_vec_output
#define DIFP drv::get_difp_vec_on, drv::set_difp_vec_on, drv::get_difp_vec, drv::set_difp_vec, drv::add_difp_vec, \
             drv::get_difp_vec_output
#define GAS_PRES drv::get_gas_pres_vec_on, drv::set_gas_pres_vec_on, drv::get_gas_pres_vec, drv::set_gas_pres_vec, \
                 drv::add_gas_pres_vec, drv::get_gas_pres_vec_output
#define INJ_TIME drv::get_inj_time_vec_on, drv::set_inj_time_vec_on, drv::get_inj_time_vec, drv::set_inj_time_vec, \
                 drv::add_inj_time_vec, drv::get_inj_time_vec_output

// The id is also the grid row that shows the vector, since row 0 holds the axis. The ids of a grid
// run from 1 to the `vectors` count in its entry above.
const vector_binding_t vectors[] = {
    {"StringGridM1", 1, "LabelM1DistVec", "ComboBoxM1DistVec", "EditM1DistVec", vector_row(ms_row, MANIFOLD)},
    {"StringGridM1", 2, "LabelM1OffsetVec", "ComboBoxM1OffsetVec", "EditM1OffsetVec", vector_row(ms_row, MANIFOLD)},
    {"StringGridM2", 1, "LabelM2DistVec", "ComboBoxM2DistVec", "EditM2DistVec", vector_row(ms_row, DIFP)},
    {"StringGridM2", 2, "LabelM2BlowPressure", "ComboBoxM2BlowPressure", "EditM2BlowPressure",
     vector_row(ms_row, DIFP)},
    {"StringGridM2", 3, "LabelM2Delay", "ComboBoxM2Delay", "EditM2Delay", vector_row(ms_row, DIFP)},
    {"StringGridM4", 1, "LabelM4FullCurr", "ComboBoxM4FullCurr", "EditM4FullCurr", vector_row(ms_row, GAS_PRES)},
    {"StringGridM4", 2, "LabelM4AddInjT", "ComboBoxM4AddInjT", "EditM4AddInjT", vector_row(ms_row, GAS_PRES)},
    {"StringGridM4", 3, "LabelM4Delay", "ComboBoxM4Delay", "EditM4Delay", vector_row(ms_row, GAS_PRES)},
    // Vector 1 of the injection-time grid holds whole percent but keeps the
    // double shape of the vector functions.
    {"StringGridM3", 1, "LabelM3MixtRich", "ComboBoxM3MixtRich", "EditM3MixtRich", vector_row(percent_row, INJ_TIME)},
    {"StringGridM3", 2, "LabelM3OffsetVec", "ComboBoxM3OffsetVec", "EditM3OffsetVec", vector_row(ms_row, INJ_TIME)},
};

#undef MANIFOLD
#undef DIFP
#undef GAS_PRES
#undef INJ_TIME

}  // namespace

// The spans view static arrays, so callers may keep them for the whole run without copying.
std::span<const curve_binding_t> curve_bindings() { return curves; }
std::span<const vector_grid_binding_t> vector_grid_bindings() { return vector_grids; }
std::span<const vector_binding_t> vector_bindings() { return vectors; }

}  // namespace adv
