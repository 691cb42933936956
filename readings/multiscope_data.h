// The oscilloscope of the readings page, window-free: the scope
// with its sample columns and groups, the groups (one value range, axis,
// title and two formats each) and the channels (stored samples, the window of
// shown samples and the control they are bound to). Drawing goes through any
// canvas with the calls listed at multiscope_t::draw; readings/multiscope.h
// draws into a 32-bit QImage with TCanvas. Also here: the readings page's
// channel and group tables, the legend captions and the axis ticks with their
// label texts, so that the page's painters only paint.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/points.h"
#include "lang/text_ids.h"
#include "platform/float_format.h"
#include "readings/string_adder.h"

struct multiscope_t;
struct multiscope_group_t;

// One channel: its stored samples, the window of shown samples and the
// control it is bound to. Shown while bound.
struct scope_data_t {
  explicit scope_data_t(multiscope_group_t* owner_group);
  scope_data_t(const scope_data_t&) = delete;
  scope_data_t& operator=(const scope_data_t&) = delete;

  // control := control (null unbinds), the trace colour := colour (a tcolor,
  // 0x00BBGGRR: the font colour of the control), then clear(). Binding or
  // unbinding always starts the trace empty.
  void bind(const void* bound_control, std::uint32_t colour = 0);
  // Both vectors emptied (their room kept), the window empty.
  void clear();
  bool is_shown() const { return control != nullptr; }
  // The bound control's font colour; 0 when unbound.
  std::uint32_t colour() const { return control ? control_colour : 0; }

  // scroll(), then v appended raw and normalised. A channel takes its room
  // at its first append, for the 2 x column_count samples the window holds
  // at most before it is compacted, and allocates no more while the column
  // count does not grow.
  void push(long double v);
  // Before every append: grows the window up to column_count, then slides it;
  // compacts both vectors in place to column_count - 1 samples once the
  // window start passes column_count.
  void scroll();

  // The samples a draw shows: the newest min(window_count, column_count).
  // Equal to window_count except between a lowering of the column count and
  // the next append (the draw then shows only the newest column_count).
  std::int32_t shown_count() const;

  struct min_max_t {
    long double min = 0;
    std::int32_t min_pos = 0;  // 0 = newest
    long double max = 0;
    std::int32_t max_pos = 0;
  };
  // Over the shown samples (shown_count(), at least 1); ties keep the newer.
  // Moved along from the last result where one sample came since (the
  // window then gains the newest and loses at most its oldest); gone over
  // anew when that was an extreme, or not a number is met.
  min_max_t min_max() const;
  // The owning scope's columns with the y of the first shown_count() points
  // set from the shown samples: point 0 is the newest.
  const std::vector<spoint2d_t>& screen_points() const;
  // format_float(format, value) for the minimum's (which 0) or maximum's
  // (1) label: the last text of each is kept, as the extremes of the shown
  // samples seldom change from one draw to the next.
  const std::string& label_text(int which, const std::string& format, long double value) const;

  multiscope_group_t* group;
  std::vector<long double> normalised;  // 0 = top (high end), 1 = bottom (low end)
  // The y of normalised[0 .. screen.size() - 1] in the band of height
  // screen_height at screen_offset: each sample's is worked out once, as
  // the traces move along a column a sample. Emptied with the samples and
  // when they move in their vector.
  mutable std::vector<std::int32_t> screen;
  mutable std::int32_t screen_height = 0;
  mutable std::int32_t screen_offset = 0;
  struct label_t {
    std::string format;
    long double value = 0;
    char separator = 0;
    std::string text;
  };
  mutable std::array<label_t, 2> kept_labels;
  // Samples appended, and cleared, so far: what min_max() last gave is
  // known to be over the same samples by it.
  std::uint64_t appends = 0;
  struct kept_min_max_t {
    bool valid = false;
    std::uint64_t appends = 0;
    std::int32_t count = 0;
    min_max_t extremes;
  };
  mutable kept_min_max_t kept_min_max;
  std::vector<long double> raw;         // engineering units
  std::int32_t window_start = 0;
  std::int32_t window_count = 0;
  std::string name;  // printed before the maximum value
  const void* control = nullptr;  // not owned; null when not shown
  std::uint32_t control_colour = 0;
};

// Channels sharing one value range, one axis, one title and two formats.
struct multiscope_group_t {
  explicit multiscope_group_t(multiscope_t* owner_scope);
  multiscope_group_t(const multiscope_group_t&) = delete;
  multiscope_group_t& operator=(const multiscope_group_t&) = delete;

  // Created (group = this) when missing.
  scope_data_t& channel(std::int32_t key);
  // range := (low, high); span := high - low.
  void set_range(const rpoint2d_t& low_high);
  // (high - v) / span held to 0 .. 1; not-a-number gives 0.
  long double normalise(long double v) const;
  // points[0] = (x, trunc(normalise(v) x owner.size.y + y_offset)),
  // points[1] = points[0] + tick_offset, points[2] = points[0] + label_offset.
  void tick_points(spoint2d_t points[3], long double v, std::int32_t x, const spoint2d_t& tick_offset,
                   const spoint2d_t& label_offset) const;
  bool has_shown_channel() const;
  // The colour of the first bound channel in key order; 0 when none.
  std::uint32_t colour() const;
  std::int32_t y_offset() const { return y_offset_; }
  void set_y_offset(std::int32_t y) { y_offset_ = y; }

  std::map<std::int32_t, scope_data_t> channels;
  multiscope_t* owner;
  rpoint2d_t range;  // x = low (bottom of the band), y = high (top)
  long double span = 0;
  std::int32_t y_offset_ = 0;
  std::string title;
  std::array<std::string, 2> formats;  // 0 axis, 1 label (FormatFloat pictures)
};

// The scope: trace area, sample columns and groups. Not copyable: groups and
// channels point at their owners.
struct multiscope_t {
  using group_map_t = std::map<std::string, multiscope_group_t>;
  using group_iterator = group_map_t::iterator;

  multiscope_t() = default;
  multiscope_t(const multiscope_t&) = delete;
  multiscope_t& operator=(const multiscope_t&) = delete;

  // Created (owner = this) when missing.
  multiscope_group_t& group(const std::string& key);
  void set_size(const spoint2d_t& s) { size = s; }
  void set_column_count(std::int32_t n) { column_count_ = n; }
  std::int32_t column_count() const { return column_count_; }
  // With shift, every group's y_offset first moves by origin.y - old origin.y.
  void set_origin(const spoint2d_t& o, bool shift);
  // The x of the column_count columns: column 0 at origin.x, the last one
  // step short of the right edge. Call after changing the count, size or origin.
  void layout_columns();
  // The y of the first count columns from count normalised samples, oldest
  // first (column 0 gets the newest). Never writes past the laid-out columns.
  const std::vector<spoint2d_t>& to_screen(const long double* samples, std::int32_t count,
                                           std::int32_t y_offset);
  // clear() on every channel.
  void reset();
  // From `it` on, to the first group with a shown channel (true), or to the
  // end (false). The caller steps past a found group itself.
  bool next_shown_group(group_iterator& it);

  // Draws every shown trace with its markers and the minimum and maximum
  // labels on `canvas`; the caller has cleared the picture and
  // drawn the grid and set a solid pen. The canvas needs: setPenWidth(int),
  // setPenColor(uint32), polyline(const spoint2d_t*, int count),
  // setBrushColor(uint32), brushStyle()/setBrushStyle(...) with ::bsSolid and
  // ::bsClear, fillRect(left, top, right, bottom) with right and bottom
  // excluded, fontHeight() (the font's Height in pixels, positive),
  // textWidth, textHeight, setFontBold, setFontColor, textOut (std::string, UTF-8).
  template <class Canvas>
  void draw(Canvas& canvas, std::int32_t bitmap_height, std::uint32_t selected_key);

  group_map_t groups;
  std::vector<spoint2d_t> columns;  // x from layout_columns, y scratch of to_screen
  std::int32_t column_count_ = 0;
  spoint2d_t origin;
  spoint2d_t size;
};

template <class Canvas>
void multiscope_t::draw(Canvas& canvas, std::int32_t bitmap_height, std::uint32_t selected_key) {
  using brush_t = decltype(canvas.brushStyle());
  string_adder_t labels;
  for (auto& [gkey, g] : groups) {
    for (auto& [key, ch] : g.channels) {
      if (!ch.is_shown() || ch.window_count == 0) continue;
      const std::int32_t n = ch.shown_count();
      if (n <= 0) continue;
      canvas.setPenWidth(static_cast<std::uint32_t>(key) == selected_key ? 3 : 1);
      canvas.setPenColor(ch.colour());
      const std::vector<spoint2d_t>& pts = ch.screen_points();
      canvas.polyline(pts.data(), n);
      const scope_data_t::min_max_t mm = ch.min_max();
      const std::uint32_t colour = ch.colour();
      const std::uint32_t owner = static_cast<std::uint32_t>(key);

      const spoint2d_t& lo = pts[static_cast<std::size_t>(mm.min_pos)];
      canvas.setBrushColor(0x0000FFu);
      canvas.setBrushStyle(brush_t::bsSolid);
      canvas.fillRect(lo.x() - 2, lo.y() - 1, lo.x() + 2, lo.y() + 3);
      canvas.setBrushStyle(brush_t::bsClear);
      labels.add(canvas, ch.label_text(0, g.formats[1], mm.min), lo.x(), lo.y(), colour, owner);

      const spoint2d_t& hi = pts[static_cast<std::size_t>(mm.max_pos)];
      canvas.setBrushColor(0x008000u);
      canvas.setBrushStyle(brush_t::bsSolid);
      canvas.fillRect(hi.x() - 2, hi.y() - 3, hi.x() + 2, hi.y() + 1);
      canvas.setBrushStyle(brush_t::bsClear);
      labels.add(canvas, ch.name + " " + ch.label_text(1, g.formats[1], mm.max), hi.x(), hi.y() - canvas.fontHeight(),
                 colour, owner);
    }
  }
  labels.draw(canvas, bitmap_height, selected_key, origin.y());
}

// ---- The readings page's scope ----

// The trace colours of ComboBoxOsc1 .. ComboBoxOsc4 (0x00BBGGRR).
inline constexpr std::array<std::uint32_t, 4> scope_trace_colours = {0x008000, 0x0000FF, 0x000000, 0xFF0000};

struct scope_group_spec_t {
  const char* key;
  long double low;
  long double high;
  std::uint32_t title_text;  // text id
  // Formats: unit text id for the label format (0: none); TMP is special.
  std::uint32_t unit_text;
};
// In the page's creation order: INJ, RPM, PRE, TMP, VDC, LAM (0 .. 1), GLV.
extern const std::array<scope_group_spec_t, 7> scope_group_specs;

struct scope_channel_spec_t {
  std::int32_t id;            // 1 .. 11, the selector's item index and the key in its group
  std::uint32_t item_text;    // selector item text id
  std::uint32_t name_text;    // channel name text id
  const char* group;          // group key
};
extern const std::array<scope_channel_spec_t, 11> scope_channel_specs;
// The selector's item 0 ("select option").
inline constexpr std::uint32_t scope_item0_text = txt::scope_select;

// init steps 3 to 5: size (100, 100), 100 columns, origin (0, 0), the seven
// groups with their ranges, and channels[id] for ids 1 .. 11 (channels[0] null).
void scope_setup(multiscope_t& scope, std::array<scope_data_t*, 12>& channels);
// Language change: every group's title and two formats, every channel's
// name, with `text`(id) giving the text of an id in the current language, in
// UTF-8 (app/texts.h text_utf8), as the canvas writes UTF-8.
void scope_apply_language(multiscope_t& scope, const std::function<std::string(std::uint32_t)>& text);

// Legends: the k-th shown group (key order) gives entry k its title and
// colour; the others get the empty caption (and colour 0). Entry k goes to
// the page's legends[k]: LabelOscLegend2, LabelOscLegend1, LabelOscLegend3,
// LabelOscLegend4.
struct scope_legend_t {
  std::string caption;
  std::uint32_t colour = 0;
};
std::array<scope_legend_t, 4> scope_legends(multiscope_t& scope);

// One axis box (PaintBoxAxis12 when second_pair is false, PaintBoxAxis34
// when true) of width `width`: up to two axes, j = 0 (left half) and 1.
struct scope_axis_tick_t {
  std::string text;
  spoint2d_t tick_from;  // the tick line, end excluded
  spoint2d_t tick_to;
  spoint2d_t label;      // the text's top-left corner (end labels moved inside the band)
};
struct scope_axis_t {
  std::uint32_t colour = 0;  // font and pen colour
  std::vector<scope_axis_tick_t> ticks;
  std::int32_t line_x = 0;    // the axis line, pen width 3, from y0 to y1
  std::int32_t line_y0 = 0;
  std::int32_t line_y1 = 0;
};
// measure(text) gives {width, height} of the text in the box's font.
std::vector<scope_axis_t> scope_axes(multiscope_t& scope, std::int32_t width, bool second_pair,
                                     const std::function<std::array<std::int32_t, 2>(const std::string&)>& measure);
