/*
 * Builds the layout of the readings page by passing the rows of a table, in table order, to a
 * feeder that works on the layout root. Positions, names and key sizes all come from the table
 * functions, so the code here decides only the order of the work. While the rows go in, the
 * streams for the dial meters' fonts are created as well, each as soon as the row it names has
 * been added. This needs PanelReadings to be registered before the dials, which the table provides
 * by listing it first.
 */
#include "layout/readings_tab_layout.h"

#include <string>

#include "layout/table_feeder.h"

// The result is the state left in root; nothing is returned and the feeder lives only for this
// call. TabReadings has no row of its own: it is the parent of the first two rows, PanelReadings
// and PanelScope, which split its design height of 579 into 291 and 288. No exception is caught
// here, so a std::logic_error from a bad row ends the loop, and the later rows and font streams
// are not added.
void init_layout_tab_readings(hierarhic_control_resizer_t& root, QWidget* TabReadings) {
  // The callback gives the design width and height that a parent's children are keyed to.
  // readings_parent_keys answers for every name, {730, 291} for PanelReadings, {730, 288} for
  // PanelScope and {730, 579} for anything else, so the optional is never empty here. A new panel
  // with children therefore needs its own case in that function, or its children are keyed to the
  // whole page. The name is read with strcmp and must not be null.
  table_feeder_t<readings_layout_row_t> feeder(
      root, TabReadings,
      {"readings page layout", "no TabReadings",
       [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> { return readings_parent_keys(parent); },
       "copies"});
  // The order of the rows carries meaning. Both panels come before their children, and a row named
  // as a copy source comes before the row that names it: LabelOdTR precedes LabelOdTg, which
  // reuses its vertical pair {32, 22}. Sorting the table by name or position would break this.
  for (const readings_layout_row_t& r : readings_layout_rows()) {
    feeder.add(r);
    // The dial fonts' streams sit in PanelReadings' resizer right after their row.
    for (const readings_named_stream_t& n : readings_named_streams()) {
      // Building a std::string makes this compare the text; comparing the two pointers would test
      // addresses, which need not match for equal literals in different tables. A stream is
      // created only when its `after` equals a control's name exactly, so renaming a dial's row
      // without its stream entry leaves the font stream out with no error raised here.
      if (std::string(n.after) != r.control) continue;
      // The font streams use the same keys as the other children of PanelReadings, {730, 291}, so
      // the fonts are tied to the panel's design size and not to the page height of 579.
      const auto pk = readings_parent_keys("PanelReadings");
      // The index from the feeder selects PanelReadings' entry in root, so that panel's row must
      // already have been added; it is the first row, well ahead of both dials. The result is
      // bound by reference because the flags and breakpoints below have to reach the stream kept
      // in root, and a copy would lose them.
      auto& s = root[feeder.find("PanelReadings")].get_named(n.name, 2, 1);
      // Channels 0 and 1 both get the flag, matching the two values that each axis receives below.
      // A third channel would need its own flag here as well as a wider array in
      // readings_named_stream_t.
      s.set_min_flag(0, 1);
      s.set_min_flag(1, 1);
      // One breakpoint per axis, holding both channel values at the design key. For
      // Ab270MeterRPMFontsFix this adds 18 and 22 at width 730; for Ab180MeterDIFPFontsFix it adds
      // 24 and 16 at the same width.
      s.h().add(pk[0], n.h[0], n.h[1]);
      // The vertical axis has its own key, 291, and its own pair in the table. Both current
      // streams list the same values on the two axes, for example 18 and 22 at height 291 for the
      // rpm dial, so a change to a font's design size normally has to be made in both pairs.
      s.v().add(pk[1], n.v[0], n.v[1]);
    }
  }
}
