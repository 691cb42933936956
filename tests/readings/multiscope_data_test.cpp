/*
 * Checks the scope model from sample to pixel. A scope holds keyed groups, each with a range and a
 * vertical band, and groups hold numbered channels; push() stores a raw and a normalised sample,
 * and a moving window marks the newest ones that fit the columns. draw() turns the window of bound
 * channels into a polyline, minimum and maximum markers and labels, which fake_canvas records for
 * comparison. Size and column count have to be set before layout_columns(), which works out the x
 * positions. The last tests cover the readings page's fixed setup with its legends and axes.
 */
#include "readings/multiscope_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// fake_canvas insists on bsSolid for a fill, and the style left behind by a draw is checked as
// well.
enum class TBrushStyle { bsSolid, bsClear };

// Six pixels per character, font Height and text height 10; records calls.
struct fake_canvas {
  // The pen's state is stored with each line, so later pen changes leave what was recorded alone.
  struct line_t {
    int width;
    std::uint32_t colour;
    std::vector<spoint2d_t> points;
  };
  struct box_t {
    std::uint32_t colour;
    int l, t, r, b;
  };
  struct text_t {
    std::string text;
    int x, y;
    bool bold;
    std::uint32_t colour;
  };
  int pen_width = 1;
  std::uint32_t pen_colour = 0;
  std::uint32_t brush_colour = 0xFFFFFF;
  TBrushStyle brush = TBrushStyle::bsSolid;
  bool bold = false;
  std::uint32_t font_colour = 0;
  std::vector<line_t> lines;
  std::vector<box_t> boxes;
  std::vector<text_t> texts;

  void setPenWidth(int w) { pen_width = w; }
  void setPenColor(std::uint32_t c) { pen_colour = c; }
  // The points are copied out of the caller's array, which may be reused after the call.
  void polyline(const spoint2d_t* p, int n) { lines.push_back({pen_width, pen_colour, {p, p + n}}); }
  void setBrushColor(std::uint32_t c) { brush_colour = c; }
  TBrushStyle brushStyle() const { return brush; }
  void setBrushStyle(TBrushStyle s) { brush = s; }
  void fillRect(int l, int t, int r, int b) {
    // On failure ASSERT_EQ returns from fillRect, so the box goes unrecorded while the draw runs
    // on.
    ASSERT_EQ(brush, TBrushStyle::bsSolid);
    boxes.push_back({brush_colour, l, t, r, b});
  }
  int fontHeight() const { return 10; }
  // size() counts bytes, so a degree sign, two bytes in UTF-8, is twelve pixels wide here.
  int textWidth(const std::string& s) const { return 6 * static_cast<int>(s.size()); }
  int textHeight(const std::string&) const { return 10; }
  void setFontBold(bool b) { bold = b; }
  void setFontColor(std::uint32_t c) { font_colour = c; }
  void textOut(int x, int y, const std::string& s) { texts.push_back({s, x, y, bold, font_colour}); }
};

// UTF-8 texts of the ids the scope uses.
std::string english(std::uint32_t id) {
  // The split literals keep the C out of the hex escape: C is a hex digit, so "\xB0C" would read
  // as one longer escape.
  static const std::map<std::uint32_t, std::string> t = {
      {100280, "ms"},  {100285, "bar"}, {100286, "V"},  {100288, "\xC2\xB0" "C"},
      {102420, "inj. time [ms]"}, {102421, "revolutions [RPM]"}, {102422, "temperature [\xC2\xB0" "C]"},
      {102423, "lambda [V]"}, {102424, "pressure [Bar]"}, {102425, "gas level [V]"}, {102426, "voltage [V]"},
      {102440, "P1"}, {102441, "G1"}, {102442, "RPM"}, {102443, "GT"}, {102444, "RT"}, {102445, "L"},
      {102446, "VAC"}, {102447, "ABS"}, {102448, "GAS"}, {102449, "VDC"}, {102450, "LVL"}};
  auto it = t.find(id);
  return it == t.end() ? " " : it->second;
}

// One group "G" 0 .. 100, channel 1, scope of n columns 100 pixels high.
struct one_channel {
  multiscope_t scope;
  // Points into scope, so a copy of this struct would still push into the original's channel.
  scope_data_t* ch;
  // A width of 0 means one pixel per column. With the range 0 .. 100 over the default 100 pixels,
  // value v lies 100 - v below the band's top, from which many of the y values in the draw tests
  // follow.
  explicit one_channel(int n, int width = 0, int height = 100) {
    scope.set_size({width ? width : n, height});
    scope.set_column_count(n);
    scope.layout_columns();
    auto& g = scope.group("G");
    g.set_range({0, 100});
    g.formats = {"#0", "#0.0"};
    ch = &g.channel(1);
  }
};

// Its address serves as a non-null binding, which is what makes a channel shown.
const int control_tag = 0;

// ---- append and compaction ----

struct append_row {
  int appends;
  int start, count, stored;
  long double oldest_stored, newest;
};

TEST(Multiscope, AppendAndCompactionAt100Columns) {
  // At most 200 samples are stored for 100 columns. Up to then the start moves by one per append
  // and older samples stay stored. The 201st append keeps the newest 99 (102 to 200) and adds
  // itself, so the window is back at start 0 with 100 stored; the same happens again at 302.
  const append_row rows[] = {
      {1, 0, 1, 1, 1, 1},          {99, 0, 99, 99, 1, 99},         {100, 0, 100, 100, 1, 100},
      {101, 1, 100, 101, 1, 101},  {150, 50, 100, 150, 1, 150},   {200, 100, 100, 200, 1, 200},
      {201, 0, 100, 100, 102, 201}, {202, 1, 100, 101, 102, 202}, {301, 100, 100, 200, 102, 301},
      {302, 0, 100, 100, 203, 302},
  };
  for (const append_row& r : rows) {
    one_channel s(100);
    s.ch->bind(&control_tag, 0xFF);
    s.ch->push(1);
    // Taken after the first push, because no room is held before it.
    const long double* data = s.ch->raw.data();
    for (int i = 2; i <= r.appends; ++i) s.ch->push(i);
    SCOPED_TRACE(r.appends);
    EXPECT_EQ(s.ch->window_start, r.start);
    EXPECT_EQ(s.ch->window_count, r.count);
    EXPECT_EQ(s.ch->raw.size(), static_cast<std::size_t>(r.stored));
    EXPECT_EQ(s.ch->normalised.size(), s.ch->raw.size());
    EXPECT_EQ(s.ch->raw.front(), r.oldest_stored);
    EXPECT_EQ(s.ch->raw.back(), r.newest);
    // The oldest shown sample: after 150 appends index 50 holds 150 - 100 + 1 = 51.
    EXPECT_EQ(s.ch->raw[static_cast<std::size_t>(s.ch->window_start)], r.newest - r.count + 1);
    EXPECT_EQ(s.ch->raw.data(), data);  // never reallocated
  }
}

// A channel never shown holds no room; a shown one takes room for twice its
// columns at its first append and keeps it through clear().
TEST(Multiscope, RoomIsTakenAtTheFirstAppendForTwiceTheColumnsAndKeptByClear) {
  one_channel s(100);
  EXPECT_EQ(s.ch->raw.capacity(), 0u);
  EXPECT_EQ(s.ch->normalised.capacity(), 0u);
  s.ch->push(0);
  EXPECT_GE(s.ch->raw.capacity(), 200u);
  EXPECT_GE(s.ch->normalised.capacity(), 200u);
  // Twice the columns is 200; doubling once more would already reach 400.
  EXPECT_LT(s.ch->raw.capacity(), 400u);
  const long double* data = s.ch->raw.data();
  for (int i = 1; i < 50; ++i) s.ch->push(i);
  s.ch->clear();
  EXPECT_TRUE(s.ch->raw.empty());
  EXPECT_EQ(s.ch->window_count, 0);
  EXPECT_EQ(s.ch->window_start, 0);
  // The same buffer, so a cleared trace fills again without allocating.
  EXPECT_EQ(s.ch->raw.data(), data);
  EXPECT_GE(s.ch->raw.capacity(), 200u);
}

// Twice 4000 columns gives the limit of 8000 stored samples. 50000 appends pass through several
// compactions, and each has to work inside the buffers taken at the first push.
TEST(Multiscope, ManyAppendsAtTheWidestScopeNeverReallocate) {
  one_channel s(4000, 4000);
  s.ch->push(0);
  const long double* data = s.ch->raw.data();
  const long double* normalised = s.ch->normalised.data();
  for (int i = 1; i < 50000; ++i) s.ch->push(i % 100);
  EXPECT_EQ(s.ch->raw.data(), data);
  EXPECT_EQ(s.ch->normalised.data(), normalised);
  EXPECT_LE(s.ch->raw.size(), 8000u);
  EXPECT_EQ(s.ch->window_count, 4000);
}

// A wider scope takes more room once; a narrower one keeps what it has.
TEST(Multiscope, ChangingTheColumnCountReallocatesOnlyToGrow) {
  one_channel s(100);
  for (int i = 0; i < 500; ++i) s.ch->push(i);
  s.scope.set_column_count(1000);
  s.scope.layout_columns();
  s.ch->push(500);
  // Read after the append that follows the wider layout; the next 5500 pushes, 500 of them with
  // just 50 columns, must keep this buffer.
  const long double* wide = s.ch->raw.data();
  EXPECT_GE(s.ch->raw.capacity(), 2000u);
  for (int i = 0; i < 5000; ++i) s.ch->push(i);
  EXPECT_EQ(s.ch->raw.data(), wide);
  s.scope.set_column_count(50);
  s.scope.layout_columns();
  for (int i = 0; i < 500; ++i) s.ch->push(i);
  EXPECT_EQ(s.ch->raw.data(), wide);
  EXPECT_EQ(s.ch->window_count, 50);
}

struct lower_row {
  int from, appends, to;
  int start, count, stored;
};

// Lowering the count leaves the window as it is until the next push, which moves the start far
// enough for the window to fit the new count.
TEST(Multiscope, LoweringTheColumnCount) {
  const lower_row rows[] = {
      {500, 500, 100, 0, 100, 100},   // start moves by 401: compacted to 99, then the new one
      {500, 600, 100, 0, 100, 100},   // a slid window: start 100 + 401
      {100, 100, 99, 2, 99, 101},     // start moves by 2, stays <= 99: no compaction
      {500, 30, 100, 0, 31, 31},      // the window is still short: it only grows
  };
  for (const lower_row& r : rows) {
    one_channel s(r.from);
    for (int i = 1; i <= r.appends; ++i) s.ch->push(i);
    s.scope.set_column_count(r.to);
    s.scope.layout_columns();
    s.ch->push(r.appends + 1);
    // Names the row in a failure message: 500600 is the row from 500 columns with 600 appends.
    SCOPED_TRACE(r.from * 1000 + r.appends);
    EXPECT_EQ(s.ch->window_start, r.start);
    EXPECT_EQ(s.ch->window_count, r.count);
    EXPECT_EQ(s.ch->raw.size(), static_cast<std::size_t>(r.stored));
    EXPECT_EQ(s.ch->raw.back(), r.appends + 1);
    // The newest sample is appends + 1, so the first shown one is appends + 2 - count: in the
    // third row index 2 holds 100 + 2 - 99 = 3.
    EXPECT_EQ(s.ch->raw[static_cast<std::size_t>(s.ch->window_start)], r.appends + 2 - r.count);
  }
}

// ---- scales ----

TEST(Multiscope, Normalise) {
  multiscope_t scope;
  auto& g = scope.group("INJ");
  g.set_range({0, 35});
  EXPECT_EQ(g.span, 35);
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  // 0 is the top of the band and 1 its bottom: (35 - 26.25) / 35 = 0.25. Values outside the range
  // stop at the edges. Not-a-number has to give a usable result too, here 0, since turning it into
  // a whole pixel number would be undefined.
  const struct {
    long double v, n;
  } rows[] = {{35, 0}, {0, 1}, {17.5, 0.5}, {26.25, 0.25}, {40, 0}, {-5, 1}, {1e300, 0}, {-1e300, 1},
              {nan, 0}, {inf, 0}, {-inf, 1}};
  for (const auto& r : rows) EXPECT_EQ(g.normalise(r.v), r.n) << static_cast<double>(r.v);
  auto& t = scope.group("TMP");
  // A range that starts below zero still counts down from its top: (90 - 40) / 100 = 0.5.
  t.set_range({-10, 90});
  EXPECT_EQ(t.span, 100);
  EXPECT_EQ(t.normalise(90), 0);
  EXPECT_EQ(t.normalise(-10), 1);
  EXPECT_EQ(t.normalise(40), 0.5);
}

// y is the normalised value times the height plus the band's offset, cut to a whole pixel: 4000
// gives 0.5 * 237 + 24 = 142.5, so 142, and 1600 gives 0.8 * 237 + 24 = 213.6, so 213.
TEST(Multiscope, TickPointsOfA237PixelBandAtOffset24) {
  multiscope_t scope;
  scope.set_size({500, 237});
  auto& g = scope.group("RPM");
  g.set_range({0, 8000});
  g.set_y_offset(24);
  spoint2d_t p[3];
  const struct {
    long double v;
    int y;
  } rows[] = {{8000, 24}, {0, 261}, {4000, 142}, {1600, 213}, {9000, 24}, {-1, 261}};
  for (const auto& r : rows) {
    g.tick_points(p, r.v, 50, {-6, 0}, {-40, -7});
    EXPECT_EQ(p[0].x(), 50);
    EXPECT_EQ(p[0].y(), r.y) << static_cast<double>(r.v);
    EXPECT_EQ(p[1].x(), 44);
    EXPECT_EQ(p[1].y(), r.y);
    // Both offsets count from the first point. Chained after the tick's end, the label would be at
    // 44 - 40 = 4.
    EXPECT_EQ(p[2].x(), 10);
    EXPECT_EQ(p[2].y(), r.y - 7);
  }
}

// Columns stand a whole number of pixels apart, so a remainder stays unused at the right: 10
// pixels for 3 columns give a spacing of 3 and x = 0, 3, 6.
TEST(Multiscope, LayoutColumns) {
  const struct {
    int n, origin_x, width;
    std::vector<int> x;  // first and last columns, or all
  } rows[] = {
      {5, 0, 5, {0, 1, 2, 3, 4}},
      {4, 10, 40, {10, 20, 30, 40}},
      {3, 0, 10, {0, 3, 6}},
      {1, 7, 100, {7}},
  };
  for (const auto& r : rows) {
    multiscope_t scope;
    scope.set_size({r.width, 50});
    scope.set_origin({r.origin_x, 0}, true);
    scope.set_column_count(r.n);
    scope.layout_columns();
    ASSERT_EQ(scope.columns.size(), r.x.size());
    for (std::size_t i = 0; i < r.x.size(); ++i) EXPECT_EQ(scope.columns[i].x(), r.x[i]) << r.n << " " << i;
  }
  multiscope_t wide;  // one column per pixel
  wide.set_size({1000, 50});
  wide.set_column_count(1000);
  wide.layout_columns();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(wide.columns[static_cast<std::size_t>(i)].x(), i);
}

// Samples come in oldest first while columns run newest first, so the last one, 0.255, lands in
// c[0] and the first in c[3].
TEST(Multiscope, ToScreenPutsTheNewestSampleInColumnZero) {
  multiscope_t scope;
  scope.set_size({10, 100});
  scope.set_column_count(10);
  scope.layout_columns();
  const long double samples[] = {0, 0.5, 1, 0.255};
  const auto& c = scope.to_screen(samples, 4, 10);
  EXPECT_EQ(c[3].y(), 10);
  EXPECT_EQ(c[2].y(), 60);
  EXPECT_EQ(c[1].y(), 110);
  EXPECT_EQ(c[0].y(), 35);  // 25.5 + 10 truncated
  // Never past the laid-out columns.
  std::vector<long double> many(50, 0.5);
  EXPECT_EQ(scope.to_screen(many.data(), 50, 0).size(), 10u);
}

// A trace's points are those to_screen gives from its shown samples, though
// each sample's y is worked out once: through appends (one or many between
// two draws), the compaction of the samples, a cleared trace, a lower column
// count, and the band's height, origin and range changing between draws.
TEST(Multiscope, ScreenPointsAreToScreensThroughEveryChange) {
  multiscope_t scope;
  scope.set_size({40, 90});
  scope.set_column_count(40);
  scope.set_origin({0, 12}, true);
  scope.layout_columns();
  multiscope_group_t& g = scope.group("G");
  g.set_range({-5, 35});
  scope_data_t& ch = g.channel(1);
  ch.bind(&ch, 0xFF);
  // The reference: a second scope without groups, given the same size and columns at each step,
  // which works out all y values from the normalised samples.
  multiscope_t direct;
  // A fixed seed, so a failure repeats at the same step.
  unsigned seed = 7;
  for (int step = 0; step < 400; ++step) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat in short cycles.
    // Each of the events 0 to 5 comes about once in 100 steps.
    const unsigned r = (seed >> 16) % 100;
    if (r == 0) ch.clear();
    if (r == 1) scope.set_size({40, 60 + static_cast<std::int32_t>(seed % 50)});
    if (r == 2) scope.set_origin({0, static_cast<std::int32_t>(seed % 30)}, true);
    if (r == 3) g.set_range({-5, 20 + static_cast<long double>(seed % 30)});
    if (r == 4) {
      scope.set_column_count(25 + static_cast<std::int32_t>(seed % 20));
      scope.layout_columns();
    }
    // Now and then many samples come between two draws (a hidden page).
    for (unsigned more = r == 5 ? 30 + seed % 50 : 0; more > 0; --more) ch.push(static_cast<long double>(more % 30));
    // Readings run from -10 to 39.99, below the range's low end of -5 and at times above its top,
    // so points held at both edges are compared too.
    ch.push(-10 + static_cast<long double>((seed >> 8) % 5000) / 100);
    const std::int32_t n = ch.shown_count();
    ASSERT_GT(n, 0);
    direct.set_size(scope.size);
    direct.set_column_count(scope.column_count());
    direct.layout_columns();
    // The shown samples are the last n stored, so the pointer starts n before the end.
    const std::vector<spoint2d_t> want =
        direct.to_screen(ch.normalised.data() + (ch.normalised.size() - static_cast<std::size_t>(n)), n, g.y_offset());
    const std::vector<spoint2d_t>& got = ch.screen_points();
    for (std::int32_t k = 0; k < n; ++k) ASSERT_EQ(got[static_cast<std::size_t>(k)].y(), want[static_cast<std::size_t>(k)].y()) << "step " << step << " point " << k;
  }
}

// With true, set_origin moves each band by the change of the origin instead of setting it. Group
// B, made while the origin is at 30, starts at offset 0, so the move from 30 to 25 takes it to -5
// and A to 25.
TEST(Multiscope, SetOriginShiftsTheBandsOfExistingGroups) {
  multiscope_t scope;
  auto& a = scope.group("A");
  scope.set_origin({0, 20}, true);
  EXPECT_EQ(a.y_offset(), 20);
  scope.set_origin({5, 30}, true);
  EXPECT_EQ(a.y_offset(), 30);
  auto& b = scope.group("B");
  EXPECT_EQ(b.y_offset(), 0);
  scope.set_origin({0, 25}, true);
  EXPECT_EQ(a.y_offset(), 25);
  EXPECT_EQ(b.y_offset(), -5);
  // With false the origin moves by itself and the bands stay where they are.
  scope.set_origin({0, 100}, false);
  EXPECT_EQ(a.y_offset(), 25);
  EXPECT_EQ(scope.origin.y(), 100);
}

// Asking for an unknown group or channel makes it, and asking again must give the same object,
// since one_channel and page_scope hold pointers to channels.
TEST(Multiscope, NewObjects) {
  multiscope_t scope;
  EXPECT_TRUE(scope.groups.empty());
  EXPECT_EQ(scope.column_count(), 0);
  auto& g = scope.group("X");
  EXPECT_EQ(g.owner, &scope);
  EXPECT_EQ(&scope.group("X"), &g);
  EXPECT_EQ(g.span, 0);
  EXPECT_TRUE(g.title.empty());
  auto& c = g.channel(4);
  EXPECT_EQ(c.group, &g);
  EXPECT_EQ(&g.channel(4), &c);
  EXPECT_FALSE(c.is_shown());
  EXPECT_EQ(c.colour(), 0u);
  EXPECT_FALSE(g.has_shown_channel());
  EXPECT_EQ(g.colour(), 0u);
}

TEST(Multiscope, BindingStartsTheTraceEmptyAndColoursTheGroup) {
  one_channel s(10);
  auto& g = s.scope.group("G");
  auto& c2 = g.channel(2);
  c2.bind(&control_tag, 0x0000FF);
  s.ch->bind(&control_tag, 0x008000);
  EXPECT_EQ(g.colour(), 0x008000u);  // the first bound channel in key order
  s.ch->push(5);
  c2.push(6);
  s.ch->bind(nullptr);
  EXPECT_TRUE(s.ch->raw.empty());
  // With channel 1 unbound the group's colour falls to the next bound channel.
  EXPECT_EQ(g.colour(), 0x0000FFu);
  // Binding again empties the trace even when address and colour are the same: the 6 pushed above
  // is gone.
  c2.bind(&control_tag, 0x0000FF);
  EXPECT_TRUE(c2.raw.empty());
  s.scope.reset();
}

// Position 0 is the newest sample. In the first row the value 1 stands at positions 4 and 6, and
// the newer one counts, so the minimum is marked at 4.
TEST(Multiscope, MinMaxPositionsCountFromTheNewest) {
  const struct {
    std::vector<long double> samples;  // oldest first
    long double min;
    int min_pos;
    long double max;
    int max_pos;
  } rows[] = {
      {{3, 1, 4, 1, 5, 9, 2, 6}, 1, 4, 9, 2},
      {{5, 5, 5, 5}, 5, 0, 5, 0},  // equal samples mark the newest
      {{7}, 7, 0, 7, 0},
      {{1, 2, 3}, 1, 2, 3, 0},
  };
  for (const auto& r : rows) {
    one_channel s(100);
    for (long double v : r.samples) s.ch->push(v);
    const auto mm = s.ch->min_max();
    EXPECT_EQ(mm.min, r.min);
    EXPECT_EQ(mm.min_pos, r.min_pos);
    EXPECT_EQ(mm.max, r.max);
    EXPECT_EQ(mm.max_pos, r.max_pos);
  }
  // Only the shown window counts: with 3 columns the old 0 has left it.
  one_channel s(3);
  for (long double v : {0.0L, 5.0L, 6.0L, 7.0L}) s.ch->push(v);
  EXPECT_EQ(s.ch->min_max().min, 5);
  EXPECT_EQ(s.ch->min_max().min_pos, 2);
}

// The extremes as worked out from the last ones, poll after poll, are those
// of going over every shown sample: through ties, not-a-number samples,
// extremes leaving the window, a window that grows, shrinks and is cleared.
TEST(Multiscope, MinMaxMovedAlongIsMinMaxGoneOverAnew) {
  // The plain way to the answer, against which min_max() is compared: from the newest sample back,
  // with strict comparisons so that the newer of equal samples keeps the mark.
  const auto gone_over = [](const scope_data_t& ch) {
    scope_data_t::min_max_t r;
    const std::int32_t n = ch.shown_count();
    if (n <= 0) return r;
    const std::size_t newest = ch.raw.size() - 1;
    // Not-a-number compares false both ways. As the newest sample it therefore stays as both
    // extremes, and further back it is passed over; min_max() has to agree in both cases.
    r.min = r.max = ch.raw[newest];
    for (std::int32_t p = 1; p < n; ++p) {
      const long double v = ch.raw[newest - static_cast<std::size_t>(p)];
      if (v < r.min) r = {v, p, r.max, r.max_pos};
      if (v > r.max) r = {r.min, r.min_pos, v, p};
    }
    return r;
  };
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  one_channel s(40, 60);
  s.ch->bind(&control_tag, 0xFF);
  unsigned seed = 7;
  const auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Counts the steps at which the kept extremes were exactly one append behind, the case in which
  // they can be moved along instead of being worked out anew.
  int moved = 0;
  for (int step = 0; step < 5000; ++step) {
    const unsigned event = next(200);
    if (event == 0) {
      s.ch->clear();
    } else if (event == 1) {
      s.scope.set_column_count(20 + static_cast<int>(next(40)));
      s.scope.layout_columns();
    } else if (event == 2) {
      s.ch->push(nan);
    } else if (event < 60) {
      s.ch->push(static_cast<long double>(next(5)));  // many ties
    } else {
      s.ch->push(static_cast<long double>(next(1000)) / 7 - 50);
    }
    // Read before min_max(), which may bring the kept record up to date.
    const std::uint64_t appends_before = s.ch->kept_min_max.appends;
    const auto got = s.ch->min_max();
    const auto want = gone_over(*s.ch);
    moved += s.ch->shown_count() > 1 && appends_before + 1 == s.ch->appends;
    SCOPED_TRACE(step);
    // Not-a-number is not equal to itself, so EXPECT_EQ would fail even on agreement.
    if (std::isnan(want.min)) {
      EXPECT_TRUE(std::isnan(got.min));
    } else {
      EXPECT_EQ(got.min, want.min);
    }
    if (std::isnan(want.max)) {
      EXPECT_TRUE(std::isnan(got.max));
    } else {
      EXPECT_EQ(got.max, want.max);
    }
    EXPECT_EQ(got.min_pos, want.min_pos);
    EXPECT_EQ(got.max_pos, want.max_pos);
    // Stops at the first wrong position, as one error could repeat over thousands of steps.
    if (got.min_pos != want.min_pos || got.max_pos != want.max_pos) break;
  }
  // Makes sure the moved case really was exercised. Events 0 and 1 append nothing, but they are
  // about 1 step in 100, so well over 4000 of the 5000 steps should count.
  EXPECT_GT(moved, 4000);
}

// The search starts at the group the iterator stands on, that group included, and stops at the
// first one with a bound channel. A caller therefore has to step past a found group or it gets the
// same one again; when none is left, the iterator ends at end().
TEST(Multiscope, NextShownGroup) {
  multiscope_t scope;
  for (const char* k : {"A", "B", "C", "D"}) scope.group(k).channel(1);
  scope.group("B").channel(1).bind(&control_tag, 1);
  scope.group("D").channel(1).bind(&control_tag, 2);
  auto it = scope.groups.begin();
  ASSERT_TRUE(scope.next_shown_group(it));
  EXPECT_EQ(it->first, "B");
  ASSERT_TRUE(scope.next_shown_group(it));  // stays on a found group
  EXPECT_EQ(it->first, "B");
  ++it;
  ASSERT_TRUE(scope.next_shown_group(it));
  EXPECT_EQ(it->first, "D");
  ++it;
  EXPECT_FALSE(scope.next_shown_group(it));
  EXPECT_TRUE(it == scope.groups.end());
}

// ---- draw ----

TEST(MultiscopeDraw, ChannelWithoutSamplesOrUnboundDrawsNothing) {
  // Two ways to draw nothing: channel 1 is bound but has no samples, channel 2 has a sample but no
  // binding.
  one_channel s(100);
  s.ch->bind(&control_tag, 0xFF);
  auto& other = s.scope.group("G").channel(2);
  other.push(50);  // collected but not bound
  fake_canvas c;
  s.scope.draw(c, 100, 0);
  EXPECT_TRUE(c.lines.empty());
  EXPECT_TRUE(c.boxes.empty());
  EXPECT_TRUE(c.texts.empty());
}

// One sample is the minimum and the maximum at once, so both markers and both labels belong to the
// same point, and the polyline has a single point.
TEST(MultiscopeDraw, SingleSampleMarksOnePointTwice) {
  one_channel s(100);
  s.ch->bind(&control_tag, 0x00AA00);
  s.ch->name = "RPM";
  s.scope.group("G").set_y_offset(20);
  s.ch->push(75);  // y = 0.25 * 100 + 20 = 45
  fake_canvas c;
  s.scope.draw(c, 200, 0);
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_EQ(c.lines[0].width, 1);
  EXPECT_EQ(c.lines[0].colour, 0x00AA00u);
  ASSERT_EQ(c.lines[0].points.size(), 1u);
  EXPECT_EQ(c.lines[0].points[0].x(), 0);
  EXPECT_EQ(c.lines[0].points[0].y(), 45);
  // The minimum's marker runs from y - 1 to y + 3, here 44 to 48, and the maximum's from y - 3 to
  // y + 1, here 42 to 46.
  ASSERT_EQ(c.boxes.size(), 2u);
  EXPECT_EQ(c.boxes[0].colour, 0x0000FFu);  // minimum, red, on and below the point
  EXPECT_EQ(c.boxes[0].l, -2);
  EXPECT_EQ(c.boxes[0].t, 44);
  EXPECT_EQ(c.boxes[0].r, 2);
  EXPECT_EQ(c.boxes[0].b, 48);
  EXPECT_EQ(c.boxes[1].colour, 0x008000u);  // maximum, green, on and above
  EXPECT_EQ(c.boxes[1].t, 42);
  EXPECT_EQ(c.boxes[1].b, 46);
  EXPECT_EQ(c.brush, TBrushStyle::bsClear);  // restored by the labels to the clear of the markers
  ASSERT_EQ(c.texts.size(), 2u);
  // Minimum at the point, maximum one font Height above: they only touch.
  EXPECT_EQ(c.texts[0].text, "75.0");
  EXPECT_EQ(c.texts[0].x, 0);
  EXPECT_EQ(c.texts[0].y, 45);
  // The channel's name stands in the maximum's label and not in the minimum's.
  EXPECT_EQ(c.texts[1].text, "RPM 75.0");
  EXPECT_EQ(c.texts[1].x, 0);
  EXPECT_EQ(c.texts[1].y, 35);
  EXPECT_EQ(c.texts[0].colour, 0x00AA00u);
  EXPECT_FALSE(c.texts[0].bold);
}

// The labels' texts follow the extremes, the label format (a new language)
// and the decimal separator from one draw to the next, though each text is
// kept while they stay.
TEST(MultiscopeDraw, LabelTextsFollowTheExtremesTheFormatAndTheSeparator) {
  one_channel s(100);
  s.ch->bind(&control_tag, 0x00AA00);
  s.ch->name = "N";
  // The separator is shared by the whole process, so it is put back right after the draw, before
  // any check, and the expected text gets its separator as an argument.
  const char separator = platform::decimal_separator();
  struct step_t {
    long double push;
    const char* format;
    char separator;
    const char* min;
    const char* max;
  };
  // The rows push into one trace, so the extremes build up: the 70 in the sixth row lowers the
  // minimum while the maximum stays 80.
  const step_t steps[] = {
      {75, "#0.0", '.', "75.0", "N 75.0"},    {75, "#0.0", '.', "75.0", "N 75.0"},
      {80, "#0.0", '.', "75.0", "N 80.0"},    {80, "#0.00", '.', "75.00", "N 80.00"},
      {80, "#0.00", ',', "75,00", "N 80,00"}, {70, "#0.00", ',', "70,00", "N 80,00"},
      {-0.0L, "#0", ',', nullptr, "N 80"},    {0.0L, "#0", ',', nullptr, "N 80"},
  };
  for (const step_t& st : steps) {
    s.ch->push(st.push);
    s.scope.group("G").formats[1] = st.format;
    platform::set_decimal_separator(st.separator);
    fake_canvas c;
    s.scope.draw(c, 200, 0);
    platform::set_decimal_separator(separator);
    const scope_data_t::min_max_t mm = s.ch->min_max();
    // -0.0 and 0.0 compare equal but may print differently, so in the rows without a fixed text
    // the minimum is formatted here from the extreme itself. A text wrongly kept from the row
    // before would then differ.
    const std::string min = platform::format_float(st.format, mm.min, st.separator);
    if (st.min) {
      EXPECT_EQ(min, st.min);
    }
    std::vector<std::string> texts;
    for (const auto& t : c.texts) texts.push_back(t.text);
    // The labels come out by x, which depends on where the extremes stand, so both lists are
    // sorted before they are compared.
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> want = {min, st.max};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(texts, want) << st.format << " " << st.separator;
  }
}

TEST(MultiscopeDraw, PolylineRunsFromTheNewestAtTheLeftIntoThePast) {
  one_channel s(10, 10, 100);
  s.ch->bind(&control_tag, 1);
  for (long double v : {100.0L, 0.0L, 50.0L}) s.ch->push(v);
  fake_canvas c;
  s.scope.draw(c, 100, 1);
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_EQ(c.lines[0].width, 3);  // selected
  const auto& p = c.lines[0].points;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].x(), 0);
  EXPECT_EQ(p[0].y(), 50);
  EXPECT_EQ(p[1].x(), 1);
  EXPECT_EQ(p[1].y(), 100);
  EXPECT_EQ(p[2].x(), 2);
  EXPECT_EQ(p[2].y(), 0);
  // Min 0 at column 1, max 100 at column 2.
  EXPECT_EQ(c.boxes[0].l, -1);
  // The markers sit as for a single sample: 100 - 1 = 99 for the minimum and, below, 0 - 3 = -3
  // for the maximum, which may stand out above the band.
  EXPECT_EQ(c.boxes[0].t, 99);
  EXPECT_EQ(c.boxes[1].l, 0);
  EXPECT_EQ(c.boxes[1].t, -3);
  for (const auto& t : c.texts) EXPECT_TRUE(t.bold);
  // The maximum label (y -10) is held below the top of the trace area (0).
  EXPECT_EQ(c.texts.back().y, 0);
}

// The band runs from 24 to 24 + 237 = 261, and a reading beyond the range lands on the nearer
// edge, infinity included.
TEST(MultiscopeDraw, OutOfRangeReadingsAreDrawnAtTheBandsEdges) {
  one_channel s(10, 10, 237);
  s.scope.group("G").set_y_offset(24);
  s.ch->bind(&control_tag, 1);
  for (long double v : {1e9L, -1e9L, 150.0L, -3.0L, std::numeric_limits<long double>::infinity()}) s.ch->push(v);
  fake_canvas c;
  s.scope.draw(c, 400, 0);
  ASSERT_EQ(c.lines.size(), 1u);
  const auto& p = c.lines[0].points;
  ASSERT_EQ(p.size(), 5u);
  const int ys[] = {24, 261, 24, 261, 24};  // newest first
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)].y(), ys[4 - i]) << i;
  // The labels show the raw values (sorted by x: the maximum at column 0 first).
  EXPECT_EQ(c.texts[0].text, " INF");
  EXPECT_EQ(c.texts[1].text, "-1000000000.0");
  // -1e9 was the second of five pushes, so it is at position 3, and columns are one pixel wide.
  EXPECT_EQ(c.texts[1].x, 3);
}

// shown_count() follows a lowered column count at once, while window_count keeps the old length
// until the next push. draw() and min_max() must go by the shown count, whether or not the columns
// were laid out again.
TEST(MultiscopeDraw, ADrawAfterTheColumnCountWasLoweredUsesOnlyTheNewestSamples) {
  for (bool relayout : {true, false}) {
    one_channel s(500);
    s.ch->bind(&control_tag, 1);
    for (int i = 0; i < 700; ++i) s.ch->push(i % 100);
    s.ch->push(100);  // newest
    s.scope.set_column_count(100);
    if (relayout) s.scope.layout_columns();
    EXPECT_EQ(s.ch->shown_count(), 100);
    fake_canvas c;
    s.scope.draw(c, 200, 0);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0].points.size(), 100u);
    EXPECT_EQ(c.lines[0].points[0].y(), 0);  // 100 is the top
    const auto mm = s.ch->min_max();
    // The last 0 (i = 600) is at position 100, one past the shown samples, so the minimum is the 1
    // at position 99.
    EXPECT_LT(mm.min_pos, 100);
    EXPECT_EQ(mm.max_pos, 0);
    // The next append trims the window.
    s.ch->push(5);
    EXPECT_EQ(s.ch->window_count, 100);
    EXPECT_EQ(s.ch->shown_count(), 100);
  }
  // Raised without a new layout: no more points than laid out.
  one_channel s(50);
  s.ch->bind(&control_tag, 1);
  for (int i = 0; i < 50; ++i) s.ch->push(i);
  s.scope.set_column_count(80);
  for (int i = 0; i < 20; ++i) s.ch->push(i);
  // 50 + 20 = 70 samples fit into 80 columns, but just 50 columns have an x position, so the draw
  // stops at 50 points.
  EXPECT_EQ(s.ch->window_count, 70);
  fake_canvas c;
  s.scope.draw(c, 200, 0);
  EXPECT_EQ(c.lines[0].points.size(), 50u);
}

// Both traces have their one sample at the same point, so B's labels would cover A's if they were
// not moved. "50.0" is 4 * 6 = 24 pixels wide and "A 50.0" is 36, which are the x positions B's
// two labels move to.
TEST(MultiscopeDraw, LabelsOfTracesAtOnePointDoNotOverlap) {
  one_channel s(10);
  auto& g = s.scope.group("G");
  auto& c2 = g.channel(2);
  s.ch->bind(&control_tag, 1);
  c2.bind(&control_tag, 2);
  s.ch->name = "A";
  c2.name = "B";
  s.ch->push(50);
  c2.push(50);
  fake_canvas c;
  s.scope.draw(c, 100, 2);
  ASSERT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines[0].width, 1);
  EXPECT_EQ(c.lines[1].width, 3);
  EXPECT_EQ(c.pen_width, 3);  // the last trace's width stays
  ASSERT_EQ(c.texts.size(), 4u);
  // Sorted by x (all 0), in the order added: min A, max A, min B, max B.
  EXPECT_EQ(c.texts[0].text, "50.0");
  EXPECT_EQ(c.texts[0].x, 0);
  EXPECT_EQ(c.texts[1].text, "A 50.0");
  EXPECT_EQ(c.texts[1].x, 0);
  EXPECT_EQ(c.texts[2].x, 24);  // pushed right of the minimum label A
  EXPECT_EQ(c.texts[3].x, 36);  // pushed right of A's maximum label
  EXPECT_FALSE(c.texts[0].bold);
  EXPECT_TRUE(c.texts[2].bold);
  EXPECT_EQ(c.texts[2].colour, 2u);
}

// ---- the readings page's scope ----

struct page_scope {
  multiscope_t scope;
  // Indexed by channel id, 1 to 11; slot 0 stays null.
  std::array<scope_data_t*, 12> ch{};
  page_scope() {
    // Setup comes first, because the language step puts its texts into the groups and channels
    // that setup makes.
    scope_setup(scope, ch);
    scope_apply_language(scope, english);
  }
};

TEST(ScopePage, SetupMakesSevenGroupsAndElevenChannels) {
  page_scope p;
  EXPECT_EQ(p.scope.column_count(), 100);
  EXPECT_EQ(p.scope.columns.size(), 100u);
  EXPECT_EQ(p.scope.size.x(), 100);
  std::vector<std::string> keys;
  // The groups iterate in key order, and the legends and axes below take their order from it.
  for (auto& [k, g] : p.scope.groups) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"GLV", "INJ", "LAM", "PRE", "RPM", "TMP", "VDC"}));
  EXPECT_EQ(p.ch[0], nullptr);
  const char* group_of[12] = {"", "INJ", "INJ", "RPM", "PRE", "PRE", "PRE", "TMP", "TMP", "VDC", "LAM", "GLV"};
  const char* names[12] = {"", "P1", "G1", "RPM", "ABS", "VAC", "GAS", "GT", "RT", "VDC", "L", "LVL"};
  for (int id = 1; id <= 11; ++id) {
    ASSERT_NE(p.ch[static_cast<std::size_t>(id)], nullptr);
    // The id is also the channel's number within its group, so the slot and the lookup must lead
    // to the same object.
    EXPECT_EQ(p.ch[static_cast<std::size_t>(id)], &p.scope.group(group_of[id]).channel(id));
    EXPECT_EQ(p.ch[static_cast<std::size_t>(id)]->name, names[id]);
  }
  // formats[0] writes the axis ticks and formats[1] the labels at the extremes. TMP uses three
  // sections, for positive, negative and zero, with the unit repeated in each.
  const struct {
    const char* key;
    long double low, high;
    const char* axis;
    const char* label;
  } rows[] = {
      {"INJ", 0, 35, "#0.00", "#0.00 ms"},  {"RPM", 0, 8000, "#0", "#0"},
      {"PRE", 0, 3, "#0.00", "#0.00 bar"},  {"VDC", 0, 20, "#0.00", "#0.00 V"},
      {"LAM", 0, 1, "#0.00", "#0.00 V"},    {"GLV", 0, 5, "#0.00", "#0.00 V"},
      {"TMP", -10, 90, "+#0 \xC2\xB0" "C;-#0 \xC2\xB0" "C;0 \xC2\xB0" "C", "+#0 \xC2\xB0" "C;-#0 \xC2\xB0" "C;0 \xC2\xB0" "C"},
  };
  for (const auto& r : rows) {
    auto& g = p.scope.group(r.key);
    EXPECT_EQ(g.range.x(), r.low) << r.key;
    EXPECT_EQ(g.range.y(), r.high) << r.key;
    EXPECT_EQ(g.formats[0], r.axis) << r.key;
    EXPECT_EQ(g.formats[1], r.label) << r.key;
  }
  EXPECT_EQ(p.scope.group("INJ").title, "inj. time [ms]");
}

// The four legends fill from the first with the shown groups in key order, so binding one group
// can move others: GLV, bound later, pushes INJ from the first place to the second.
TEST(ScopePage, LegendsFollowTheShownGroupsInKeyOrder) {
  page_scope p;
  for (const auto& l : scope_legends(p.scope)) EXPECT_EQ(l.caption, "");
  p.ch[2]->bind(&control_tag, 0x0000FF);  // G1 on ComboBoxOsc2
  p.ch[3]->bind(&control_tag, 0x008000);  // RPM on ComboBoxOsc1
  auto l = scope_legends(p.scope);
  EXPECT_EQ(l[0].caption, "inj. time [ms]");
  EXPECT_EQ(l[0].colour, 0x0000FFu);
  EXPECT_EQ(l[1].caption, "revolutions [RPM]");
  EXPECT_EQ(l[1].colour, 0x008000u);
  EXPECT_EQ(l[2].caption, "");
  EXPECT_EQ(l[3].caption, "");
  p.ch[11]->bind(&control_tag, 0);  // GLV sorts first
  p.ch[8]->bind(&control_tag, 0xFF0000);
  l = scope_legends(p.scope);
  EXPECT_EQ(l[0].caption, "gas level [V]");
  EXPECT_EQ(l[1].caption, "inj. time [ms]");
  EXPECT_EQ(l[2].caption, "revolutions [RPM]");
  EXPECT_EQ(l[3].caption, "temperature [\xC2\xB0" "C]");
  EXPECT_EQ(l[3].colour, 0xFF0000u);
  p.ch[2]->bind(nullptr);  // the following groups move up
  l = scope_legends(p.scope);
  EXPECT_EQ(l[1].caption, "revolutions [RPM]");
  EXPECT_EQ(l[3].caption, "");
}

// The same measures as fake_canvas: six pixels per byte and ten high.
std::array<std::int32_t, 2> measure6x10(const std::string& s) { return {6 * static_cast<std::int32_t>(s.size()), 10}; }

std::vector<std::string> texts_of(const scope_axis_t& a) {
  std::vector<std::string> t;
  for (const auto& k : a.ticks) t.push_back(k.text);
  return t;
}

// Six ticks split the range into fifths: 35 / 5 = 7 for INJ, and 100 / 5 = 20 for TMP, counted
// from -10.
TEST(ScopePage, AxisLabelTexts) {
  page_scope p;
  p.ch[2]->bind(&control_tag, 0x0000FF);
  p.ch[3]->bind(&control_tag, 0x008000);
  auto axes = scope_axes(p.scope, 60, false, measure6x10);
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(texts_of(axes[0]), (std::vector<std::string>{"0.00", "7.00", "14.00", "21.00", "28.00", "35.00"}));
  EXPECT_EQ(axes[0].colour, 0x0000FFu);
  EXPECT_EQ(texts_of(axes[1]), (std::vector<std::string>{"0", "1600", "3200", "4800", "6400", "8000"}));
  EXPECT_EQ(axes[1].colour, 0x008000u);
  // The flag asks for the third and fourth shown groups, and here two are shown in all.
  EXPECT_TRUE(scope_axes(p.scope, 60, true, measure6x10).empty());

  const struct {
    int id;
    std::vector<std::string> texts;
  } rows[] = {
      {7, {"-10 \xC2\xB0" "C", "+10 \xC2\xB0" "C", "+30 \xC2\xB0" "C", "+50 \xC2\xB0" "C", "+70 \xC2\xB0" "C",
           "+90 \xC2\xB0" "C"}},
      {4, {"0.00", "0.60", "1.20", "1.80", "2.40", "3.00"}},
      {9, {"0.00", "4.00", "8.00", "12.00", "16.00", "20.00"}},
      {10, {"0.00", "0.20", "0.40", "0.60", "0.80", "1.00"}},
      {11, {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00"}},
  };
  for (const auto& r : rows) {
    // A new page for each row; otherwise groups bound by earlier rows would still be shown and
    // bring more than one axis.
    page_scope q;
    q.ch[static_cast<std::size_t>(r.id)]->bind(&control_tag, 1);
    auto a = scope_axes(q.scope, 60, false, measure6x10);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(texts_of(a[0]), r.texts) << r.id;
  }
  // A lambda type's range: still six ticks.
  page_scope q;
  // A fifth of this range, 0.16, has no exact binary form, and rounding on the way up must not
  // cost the last tick.
  q.scope.group("LAM").set_range({0.1L, 0.9L});
  q.ch[10]->bind(&control_tag, 1);
  EXPECT_EQ(scope_axes(q.scope, 60, false, measure6x10)[0].ticks.size(), 6u);
}

// In a box 60 wide the two axes mirror each other about the middle at 30, with their lines at 28
// and 32. Vertically they cover the band, from the origin's 20 to 20 + 100 = 120, so the ticks
// line up with the traces.
TEST(ScopePage, AxisGeometry) {
  page_scope p;
  p.scope.set_size({400, 100});
  p.scope.set_origin({0, 20}, true);
  p.ch[9]->bind(&control_tag, 1);   // VDC 0 .. 20
  p.ch[10]->bind(&control_tag, 2);  // LAM 0 .. 1
  auto axes = scope_axes(p.scope, 60, false, measure6x10);
  ASSERT_EQ(axes.size(), 2u);
  // j = 0: LAM (key order) on the left half.
  const auto& l = axes[0];
  EXPECT_EQ(l.colour, 2u);
  EXPECT_EQ(l.line_x, 28);
  EXPECT_EQ(l.line_y0, 20);
  EXPECT_EQ(l.line_y1, 120);
  ASSERT_EQ(l.ticks.size(), 6u);
  // Low end "0.00" (24 wide): tick from (29, 120) to (23, 120); label right
  // edge 10 left of the axis, centred, moved up by 5 - 2.
  EXPECT_EQ(l.ticks[0].tick_from.x(), 29);
  EXPECT_EQ(l.ticks[0].tick_from.y(), 120);
  EXPECT_EQ(l.ticks[0].tick_to.x(), 23);
  EXPECT_EQ(l.ticks[0].tick_to.y(), 120);
  // The label's right edge is at 29 - 10 = 19; less its width of 24 that is -5, so a label may
  // start left of the box.
  EXPECT_EQ(l.ticks[0].label.x(), 29 + 10 - 44);
  EXPECT_EQ(l.ticks[0].label.y(), 120 - 5 - 3);
  EXPECT_EQ(l.ticks[1].tick_from.y(), 100);  // 0.2: 0.8 of 100 + 20
  // A label between the ends is just centred, 100 - 10 / 2 = 95. The two end labels are moved 3
  // pixels inward as well.
  EXPECT_EQ(l.ticks[1].label.y(), 95);
  EXPECT_EQ(l.ticks[5].tick_from.y(), 20);
  EXPECT_EQ(l.ticks[5].label.y(), 20 - 5 + 3);  // top end moved down
  // j = 1: VDC on the right half.
  const auto& r = axes[1];
  // The tick now runs to the right, from 31 to 37, and the label begins at 31 + 10 = 41, so its
  // width plays no part here.
  EXPECT_EQ(r.line_x, 32);
  EXPECT_EQ(r.ticks[2].tick_from.x(), 31);
  EXPECT_EQ(r.ticks[2].tick_to.x(), 37);
  EXPECT_EQ(r.ticks[2].label.x(), 41);
  EXPECT_EQ(r.ticks[2].tick_from.y(), 80);  // 8 of 20: 0.6 of 100 + 20
}

TEST(ScopePage, TheSecondAxisBoxShowsTheThirdAndFourthGroups) {
  page_scope p;
  // Each channel's colour is its id, so the colours checked below tell which channel an axis
  // belongs to.
  for (int id : {1, 3, 7, 11}) p.ch[static_cast<std::size_t>(id)]->bind(&control_tag, static_cast<std::uint32_t>(id));
  auto a12 = scope_axes(p.scope, 60, false, measure6x10);
  auto a34 = scope_axes(p.scope, 60, true, measure6x10);
  ASSERT_EQ(a12.size(), 2u);
  ASSERT_EQ(a34.size(), 2u);
  EXPECT_EQ(a12[0].colour, 11u);  // GLV
  EXPECT_EQ(a12[1].colour, 1u);   // INJ
  EXPECT_EQ(a34[0].colour, 3u);   // RPM
  EXPECT_EQ(a34[1].colour, 7u);   // TMP
  // With TMP gone three groups are shown, which leaves one axis for the second box.
  p.ch[7]->bind(nullptr);
  a34 = scope_axes(p.scope, 60, true, measure6x10);
  ASSERT_EQ(a34.size(), 1u);
  EXPECT_EQ(a34[0].colour, 3u);
}

}  // namespace
