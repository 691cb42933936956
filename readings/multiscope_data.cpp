/*
 * Stores the samples of each channel and turns them into trace points, extremes, legends and axis
 * ticks. A new sample goes through push(), which slides the window, scales the value by its
 * group's range and appends it; at draw time shown_count(), screen_points(), min_max() and
 * label_text() read the stored samples and keep their results for the next draw. Every channel
 * writes its y values into the scope's single columns vector, so one trace must be used up before
 * the next is asked for. Size, column count and origin must be set before layout_columns(), and a
 * group's range before its channels get samples.
 */
#include "readings/multiscope_data.h"

#include "geometry/axis_walk.h"
#include "lang/text_ids.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Extended to 32-bit by truncation toward zero; beyond the range held at its
// ends, not-a-number 0 (never wrapped).
std::int32_t trunc32(long double v) {
  if (std::isnan(v)) return 0;
  // Both ends are tested before the cast because converting an out-of-range floating value to an
  // integer is undefined in C++.
  constexpr long double lo = std::numeric_limits<std::int32_t>::min();
  constexpr long double hi = std::numeric_limits<std::int32_t>::max();
  if (v <= lo) return std::numeric_limits<std::int32_t>::min();
  if (v >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---- scope_data_t ----

// No room until the channel is shown: eleven channels with room for the
// widest screen took 7 MB, and at most four are shown at once.
scope_data_t::scope_data_t(multiscope_group_t* owner_group) : group(owner_group) {}

void scope_data_t::bind(const void* bound_control, std::uint32_t colour) {
  control = bound_control;
  control_colour = colour;
  clear();
}

void scope_data_t::clear() {
  // Counted like an append so that min_max() can't take the next sample for a continuation. With
  // extremes kept at count 7, clear() makes 8 and the next push 9, which matches neither 7 nor 7 +
  // 1, so the window is gone over anew.
  ++appends;
  normalised.clear();
  raw.clear();
  screen.clear();
  window_start = 0;
  window_count = 0;
}

void scope_data_t::scroll() {
  const std::int32_t n = std::max<std::int32_t>(1, group->owner->column_count());
  if (window_count < n) {
    ++window_count;
    return;
  }
  // Before the append, raw.size() equals the old window_start + window_count. A full window moves
  // by 1; after the column count drops from 100 to 60 it moves by 100 - 60 + 1 = 41, so that the
  // coming sample is the last of 60.
  window_start += window_count - n + 1;
  if (window_start > n) {
    // Block move of the newest n - 1 samples to the front, in place.
    const std::size_t keep = static_cast<std::size_t>(n - 1);
    // This equals window_start, so what is kept is the window without the sample still to come.
    // With 100 columns, the 201st push finds 200 samples, moves 99 to the front and then appends
    // the 100th.
    const std::size_t from = raw.size() - keep;
    std::move(normalised.begin() + static_cast<std::ptrdiff_t>(from), normalised.end(), normalised.begin());
    std::move(raw.begin() + static_cast<std::ptrdiff_t>(from), raw.end(), raw.begin());
    normalised.resize(keep);
    raw.resize(keep);
    // The kept y values are indexed by sample position, which the move has just changed.
    screen.clear();
    window_start = 0;
  }
  window_count = n;
}

void scope_data_t::push(long double v) {
  // Must come before the append: scroll() reckons with the sizes as they are without the new
  // sample.
  scroll();
  const std::size_t room = 2 * static_cast<std::size_t>(std::max<std::int32_t>(1, group->owner->column_count()));
  if (raw.capacity() < room) {
    raw.reserve(room);
    normalised.reserve(room);
    screen.reserve(room);
  }
  raw.push_back(v);
  // Scaled once, with the range of this moment; a later set_range() does not rescale samples
  // already stored.
  normalised.push_back(group->normalise(v));
  ++appends;
}

std::int32_t scope_data_t::shown_count() const {
  const multiscope_t& s = *group->owner;
  const std::int64_t laid = static_cast<std::int64_t>(s.columns.size());
  std::int64_t n = std::min<std::int64_t>(window_count, std::max<std::int32_t>(0, s.column_count()));
  // The laid-out columns can be fewer than the column count until layout_columns() runs again;
  // without this limit screen_points() would write past their end.
  n = std::min(n, laid);
  n = std::min<std::int64_t>(n, static_cast<std::int64_t>(raw.size()));
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, n));
}

scope_data_t::min_max_t scope_data_t::min_max() const {
  min_max_t r;
  const std::int32_t n = shown_count();
  if (n <= 0) return r;
  const std::size_t newest = raw.size() - 1;
  kept_min_max_t& k = kept_min_max;
  const auto is_number = [](long double v) { return v == v; };
  if (k.valid && k.appends == appends && k.count == n) return k.extremes;
  // One sample more: the newest comes in, and the oldest goes when the
  // window did not grow. Ties keep the newer, so the newcomer takes an
  // equal extreme.
  if (k.valid && k.appends + 1 == appends && (n == k.count || n == k.count + 1) && k.count > 0 &&
      is_number(k.extremes.min) && is_number(k.extremes.max) && is_number(raw[newest]) &&
      (n == k.count + 1 || (k.extremes.min_pos + 1 < n && k.extremes.max_pos + 1 < n))) {
    // Positions count back from the newest sample, so one append ages each by 1. In a full window
    // of 100, an extreme at position 99 would age to 100 and drop out, which is why the condition
    // sends that case to the full pass.
    r = k.extremes;
    ++r.min_pos;
    ++r.max_pos;
    const long double v = raw[newest];
    if (v <= r.min) {
      r.min = v;
      r.min_pos = 0;
    }
    if (v >= r.max) {
      r.max = v;
      r.max_pos = 0;
    }
  } else {
    // The pass runs from newest to oldest with strict comparisons, so the newer of two equal
    // samples stays. Not-a-number compares false: as the newest sample it stays as both extremes,
    // while an older one is passed over.
    r.min = r.max = raw[newest];
    for (std::int32_t p = 1; p < n; ++p) {
      const long double v = raw[newest - static_cast<std::size_t>(p)];
      if (v < r.min) {
        r.min = v;
        r.min_pos = p;
      }
      if (v > r.max) {
        r.max = v;
        r.max_pos = p;
      }
    }
  }
  k = {true, appends, n, r};
  return r;
}

const std::vector<spoint2d_t>& scope_data_t::screen_points() const {
  multiscope_t& s = *group->owner;
  const std::int32_t n = shown_count();
  if (n <= 0) return s.columns;
  // As multiscope_t::to_screen, from the samples' kept y where the band is
  // the one they were worked out for.
  if (screen_height != s.size.y() || screen_offset != group->y_offset() || screen.size() > normalised.size()) {
    screen.clear();
    screen_height = s.size.y();
    screen_offset = group->y_offset();
  }
  const long double h = s.size.y();
  // Starts at the first sample without a kept y, so in a steady band each draw works out just the
  // samples pushed since the last one.
  for (std::size_t j = screen.size(); j < normalised.size(); ++j)
    screen.push_back(trunc32(h * normalised[j] + screen_offset));
  // The newest n samples, written in reverse: with n = 3, samples first, first + 1 and first + 2
  // go to columns 2, 1 and 0. Points from n on keep whatever y they had, so callers must draw no
  // more than shown_count() points.
  const std::size_t first = normalised.size() - static_cast<std::size_t>(n);
  for (std::int32_t k = 0; k < n; ++k)
    s.columns[static_cast<std::size_t>(n - 1 - k)].y() = screen[first + static_cast<std::size_t>(k)];
  return s.columns;
}

const std::string& scope_data_t::label_text(int which, const std::string& format, long double value) const {
  // Each slot keeps one text, so the returned reference shows the new text after a later call for
  // the same slot. The sign is compared as well because 0 and -0 are equal but may be written
  // differently.
  label_t& l = kept_labels[which == 0 ? 0 : 1];
  const char separator = platform::decimal_separator();
  // Not a number never equals itself: written anew each time.
  if (l.separator == 0 || !(l.value == value) || std::signbit(l.value) != std::signbit(value) ||
      l.separator != separator || l.format != format) {
    l.text = format_float(format, value);
    l.format = format;
    l.value = value;
    l.separator = separator;
  }
  return l.text;
}

// ---- multiscope_group_t ----

multiscope_group_t::multiscope_group_t(multiscope_t* owner_scope) : owner(owner_scope) {}

scope_data_t& multiscope_group_t::channel(std::int32_t key) {
  // Built in place, as a channel can't be copied. Map nodes don't move when others are added, so
  // pointers to a channel stay valid as long as its group does.
  return channels.try_emplace(key, this).first->second;
}

void multiscope_group_t::set_range(const rpoint2d_t& low_high) {
  range = low_high;
  span = low_high.y() - low_high.x();
}

long double multiscope_group_t::normalise(long double v) const {
  // The high end maps to 0 because screen y grows downward: in the range 0 to 8000, 2000 gives
  // 6000 / 8000 = 0.75, three quarters of the way down.
  long double r = (range.y() - v) / span;
  // Written as a negated test so that not-a-number is caught too, such as 0 / 0 when the range is
  // empty and v equals its high end.
  if (!(r >= 0)) return 0;
  if (r > 1) return 1;
  return r;
}

void multiscope_group_t::tick_points(spoint2d_t points[3], long double v, std::int32_t x,
                                     const spoint2d_t& tick_offset, const spoint2d_t& label_offset) const {
  points[0] = spoint2d_t(x, trunc32(normalise(v) * owner->size.y() + y_offset_));
  points[1] = points[0] + tick_offset;
  points[2] = points[0] + label_offset;
}

bool multiscope_group_t::has_shown_channel() const {
  return std::any_of(channels.begin(), channels.end(), [](const auto& c) { return c.second.is_shown(); });
}

std::uint32_t multiscope_group_t::colour() const {
  for (const auto& [key, ch] : channels)
    if (ch.is_shown()) return ch.colour();
  return 0;
}

// ---- multiscope_t ----

multiscope_group_t& multiscope_t::group(const std::string& key) { return groups.try_emplace(key, this).first->second; }

void multiscope_t::set_origin(const spoint2d_t& o, bool shift) {
  if (shift) {
    // Taken before origin is overwritten. The difference is added, so a group keeps its own
    // distance from the origin: moving from y 0 to 10 turns an offset of 5 into 15.
    const std::int32_t dy = o.y() - origin.y();
    for (auto& [key, g] : groups) g.set_y_offset(g.y_offset() + dy);
  }
  origin = o;
}

void multiscope_t::layout_columns() {
  const std::int32_t n = std::max<std::int32_t>(0, column_count_);
  columns.resize(static_cast<std::size_t>(n));
  if (n == 0) return;
  const long double step = static_cast<long double>(size.x()) / n;
  // Works leftward from one step short of the right edge. Width 100 with 4 columns at origin 0
  // gives a step of 25 and x values 75, 50, 25 and 0 for columns 3 down to 0.
  long double r = static_cast<long double>(origin.x()) + size.x() - step;
  for (std::int32_t i = n - 1; i >= 0; --i) {
    columns[static_cast<std::size_t>(i)].x() = trunc32(r);
    r -= step;
  }
}

const std::vector<spoint2d_t>& multiscope_t::to_screen(const long double* samples, std::int32_t count,
                                                       std::int32_t y_offset) {
  const std::int32_t n = std::min<std::int64_t>(std::max<std::int32_t>(0, count), static_cast<std::int64_t>(columns.size()));
  const long double h = size.y();
  for (std::int32_t k = 0; k < n; ++k)
    columns[static_cast<std::size_t>(n - 1 - k)].y() = trunc32(h * samples[k] + y_offset);
  return columns;
}

// Bindings, names, ranges and offsets stay, so shown channels go on with an empty trace.
void multiscope_t::reset() {
  for (auto& [gkey, g] : groups)
    for (auto& [key, ch] : g.channels) ch.clear();
}

bool multiscope_t::next_shown_group(group_iterator& it) {
  for (; it != groups.end(); ++it)
    if (it->second.has_shown_channel()) return true;
  return false;
}

// ---- the readings page's scope ----

const std::array<scope_group_spec_t, 7> scope_group_specs = {{
    {"INJ", 0, 35, txt::scope_axis_inj_time, txt::unit_ms},
    {"RPM", 0, 8000, txt::scope_axis_rpm, 0},
    {"PRE", 0, 3, txt::scope_axis_pressure, txt::unit_bar},
    {"TMP", -10, 90, txt::scope_axis_temp, txt::unit_deg_c},
    {"VDC", 0, 20, txt::scope_axis_voltage, txt::unit_volt},
    {"LAM", 0, 1, txt::scope_axis_lambda, txt::unit_volt},
    {"GLV", 0, 5, txt::scope_axis_gas_level, txt::unit_volt},
}};

// Each id is also an index into the 12-entry array of scope_setup(), so it must stay below 12. The
// group key must match one in scope_group_specs; an unknown key would quietly create a group whose
// range was never set.
const std::array<scope_channel_spec_t, 11> scope_channel_specs = {{
    {1, txt::scope_petrol_inj_1, txt::scope_short_p1, "INJ"},
    {2, txt::scope_gas_inj_1, txt::scope_short_g1, "INJ"},
    {3, txt::scope_rpm, txt::scope_short_rpm, "RPM"},
    {4, txt::scope_abs_pressure, txt::scope_short_abs, "PRE"},
    {5, txt::scope_vacuum, txt::scope_short_vac, "PRE"},
    {6, txt::scope_gas_pressure, txt::scope_short_gas, "PRE"},
    {7, txt::scope_gas_temp, txt::scope_short_gt, "TMP"},
    {8, txt::scope_reducer_temp, txt::scope_short_rt, "TMP"},
    {9, txt::scope_dc_voltage, txt::scope_short_vdc, "VDC"},
    {10, txt::scope_lambda, txt::scope_short_l, "LAM"},
    {11, txt::scope_gas_level, txt::scope_short_lvl, "GLV"},
}};

void scope_setup(multiscope_t& scope, std::array<scope_data_t*, 12>& channels) {
  scope.set_size({100, 100});
  scope.set_column_count(100);
  scope.set_origin({0, 0}, true);
  scope.layout_columns();
  for (const scope_group_spec_t& g : scope_group_specs) scope.group(g.key).set_range({g.low, g.high});
  channels.fill(nullptr);
  // These pointers lead into the scope's maps and must not outlive the scope.
  for (const scope_channel_spec_t& c : scope_channel_specs)
    channels[static_cast<std::size_t>(c.id)] = &scope.group(c.group).channel(c.id);
}

void scope_apply_language(multiscope_t& scope, const std::function<std::string(std::uint32_t)>& text) {
  for (const scope_group_spec_t& s : scope_group_specs) {
    multiscope_group_t& g = scope.group(s.key);
    g.title = text(s.title_text);
    const std::string key = s.key;
    if (key == "TMP") {
      const std::string u = text(s.unit_text);
      // The sections are for positive, negative and zero values: with a unit U, 25 reads "+25 U",
      // -5 reads "-5 U" and 0 reads "0 U".
      g.formats[0] = "+#0 " + u + ";-#0 " + u + ";0 " + u;
      g.formats[1] = g.formats[0];
    } else if (s.unit_text == 0) {
      g.formats = {"#0", "#0"};
    } else {
      g.formats = {"#0.00", "#0.00 " + text(s.unit_text)};
    }
  }
  for (const scope_channel_spec_t& c : scope_channel_specs) scope.group(c.group).channel(c.id).name = text(c.name_text);
}

std::array<scope_legend_t, 4> scope_legends(multiscope_t& scope) {
  std::array<scope_legend_t, 4> out{};
  auto it = scope.groups.begin();
  // The step past a found group happens in the loop header, after its entry is filled. Shown
  // groups beyond the fourth get no legend.
  for (std::size_t k = 0; k < out.size() && scope.next_shown_group(it); ++k, ++it) {
    out[k].caption = it->second.title;
    out[k].colour = it->second.colour();
  }
  return out;
}

std::vector<scope_axis_t> scope_axes(multiscope_t& scope, std::int32_t width, bool second_pair,
                                     const std::function<std::array<std::int32_t, 2>(const std::string&)>& measure) {
  std::vector<scope_axis_t> out;
  auto it = scope.groups.begin();
  // Skips the two groups that the first box shows. With fewer than two shown, the iterator stops
  // at the end and the test keeps it from being stepped further.
  if (second_pair)
    for (int skip = 0; skip < 2; ++skip)
      if (scope.next_shown_group(it)) ++it;
  for (std::int32_t j = 0; j < 2; ++j) {
    if (!scope.next_shown_group(it)) break;
    const multiscope_group_t& g = it->second;
    scope_axis_t axis;
    axis.colour = g.colour();
    const long double low = g.range.x(), high = g.range.y();
    const long double step = (high - low) * 0.2L;
    // Slightly above the high end, so that rounding in the steps doesn't cost the topmost mark.
    const long double limit = high * 1.000001L;
    std::vector<long double> values = axis_marks(low, limit, step);
    // An empty range: one tick.
    if (values.empty() && step == 0 && low <= limit) values.push_back(low);
    for (const long double v : values) {
      scope_axis_tick_t t;
      t.text = format_float(g.formats[0], v);
      const auto [tw, th] = measure(t.text);
      spoint2d_t p[3];
      // Mirrors the two axes about the middle. For width 60, axis 0 has its tick from x 29 to 23
      // and its text ending at 19; axis 1 has its tick from 31 to 37 and its text starting at 41.
      g.tick_points(p, v, width / 2 + 2 * j - 1, spoint2d_t(12 * j - 6, 0),
                    spoint2d_t(10 - (1 - j) * (tw + 20), -(th / 2)));
      t.tick_from = p[0];
      t.tick_to = p[1];
      t.label = p[2];
      // Labels are centred on their tick, so the end ones would stick out of the band. With a text
      // height of 12, the lowest moves up by 4 and the highest down by 4, leaving 2 pixels over
      // the edge. The tolerance takes in the small excess of limit over the high end.
      if (std::fabs(v - low) < 0.1L) t.label.y() -= th / 2 - 2;
      if (std::fabs(v - limit) < 0.1L) t.label.y() += th / 2 - 2;
      axis.ticks.push_back(std::move(t));
    }
    axis.line_x = width / 2 + 4 * j - 2;
    axis.line_y0 = scope.origin.y();
    axis.line_y1 = scope.origin.y() + scope.size.y();
    out.push_back(std::move(axis));
    ++it;
  }
  return out;
}
