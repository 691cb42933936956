#include "widgets/changed_area.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace widgets {

namespace {

// Runs of a row this few equal pixels apart are taken as one: a rectangle
// more costs more than the few pixels sent besides.
constexpr int k_gap = 3;
// Beyond this many rectangles before joining, the pictures differ all over:
// their bounding box is sent.
constexpr std::size_t k_most_before_joining = 64;

struct open_t {
  pixel_rect_t r;
  long long covered = 0;  // the changed runs' pixels it holds
  bool grown = false;     // took a run of the present row
};

pixel_rect_t united(const pixel_rect_t& a, const pixel_rect_t& b) {
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

// Whether a rectangle of `area` pixels holding `covered` changed ones is
// still about as large as they are.
bool tight(long long area, long long covered) { return 2 * area <= 3 * covered + 16; }

// Whether pixel `x` of two rows differs (the top byte is not compared).
bool differs(const std::uint8_t* a, const std::uint8_t* b, int x) {
  std::uint32_t p, q;
  std::memcpy(&p, a + static_cast<std::ptrdiff_t>(x) * 4, sizeof p);
  std::memcpy(&q, b + static_cast<std::ptrdiff_t>(x) * 4, sizeof q);
  return ((p ^ q) & 0x00FFFFFFu) != 0;
}

// The first pixel from `x` on where rows `a` and `b` (`w` pixels) differ,
// or `w`: eight pixels at a time through the equal stretches.
int next_differing(const std::uint8_t* a, const std::uint8_t* b, int x, int w) {
  constexpr std::uint64_t colour = 0x00FFFFFF00FFFFFFull;
  const auto two_at = [](const std::uint8_t* p, int i) {
    std::uint64_t v;
    std::memcpy(&v, p + static_cast<std::ptrdiff_t>(i) * 4, sizeof v);
    return v;
  };
  for (; x + 8 <= w; x += 8) {
    const std::uint64_t d = ((two_at(a, x) ^ two_at(b, x)) | (two_at(a, x + 2) ^ two_at(b, x + 2)) |
                             (two_at(a, x + 4) ^ two_at(b, x + 4)) | (two_at(a, x + 6) ^ two_at(b, x + 6))) &
                            colour;
    if (d != 0) break;
  }
  for (; x < w; ++x)
    if (differs(a, b, x)) return x;
  return w;
}

// The runs of columns first .. end - 1 of a row where two pictures differ,
// those fewer than `k_gap` equal pixels apart taken as one.
void row_runs(const std::uint8_t* a, const std::uint8_t* b, int first_column, int w,
              std::vector<std::pair<int, int>>& runs) {
  int x = next_differing(a, b, first_column, w);
  while (x < w) {
    const int first = x;
    int end = x + 1;
    // A differing pixel fewer than `k_gap` past the run's end joins it; the
    // run ends at `k_gap` equal pixels. Pixel by pixel: a run (a text's
    // pixels) differs nearly all along, where the search by eight would
    // stop at once at every pixel.
    for (x = end; x < w && x - end < k_gap; ++x)
      if (differs(a, b, x)) end = x + 1;
    runs.emplace_back(first, end);
    x = next_differing(a, b, x, w);
  }
}

std::vector<pixel_rect_t> changed_rects_in(const pixel_rows_t& was, const pixel_rows_t& is, std::size_t most,
                                           const std::vector<std::pair<int, int>>& columns);

}  // namespace

std::vector<pixel_rect_t> changed_rects(const pixel_rows_t& was, const pixel_rows_t& is, std::size_t most) {
  if (was.width != is.width || was.height != is.height) return {{0, 0, is.width, is.height}};
  return changed_rects_in(was, is, most, {{0, is.width}});
}

std::vector<pixel_rect_t> changed_rects(const pixel_rows_t& was, const pixel_rows_t& is, std::size_t most,
                                        const column_spans_t& within) {
  if (was.width != is.width || was.height != is.height) return {{0, 0, is.width, is.height}};
  // Spans fewer than `k_gap` columns apart are read as one: the runs found
  // are then those a reading of the whole rows finds.
  // Kept from call to call: every new value of every bar asks for them.
  thread_local std::vector<std::pair<int, int>> columns;
  columns.clear();
  for (auto [first, end] : within.spans()) {
    first = std::max(first, 0);
    end = std::min(end, is.width);
    if (first >= end) continue;
    if (!columns.empty() && first - columns.back().second < k_gap)
      columns.back().second = end;
    else
      columns.emplace_back(first, end);
  }
  return changed_rects_in(was, is, most, columns);
}

namespace {

std::vector<pixel_rect_t> changed_rects_in(const pixel_rows_t& was, const pixel_rows_t& is, std::size_t most,
                                           const std::vector<std::pair<int, int>>& columns) {
  std::vector<pixel_rect_t> done;
  done.reserve(8);
  // Kept from call to call: every new value of every bar asks for them.
  thread_local std::vector<open_t> kept_open;
  thread_local std::vector<std::pair<int, int>> kept_runs;
  std::vector<open_t>& open = kept_open;
  std::vector<std::pair<int, int>>& runs = kept_runs;  // [first, past the last)
  open.clear();
  for (int y = 0; y < is.height; ++y) {
    const std::uint8_t* row_a = was.bits + y * was.stride;
    const std::uint8_t* row_b = is.bits + y * is.stride;
    runs.clear();
    // Most rows of a new value are those of the value before: an equal row
    // with no rectangle open changes nothing.
    bool equal = true;
    for (const auto& [first, end] : columns)
      if (std::memcmp(row_a + std::ptrdiff_t(first) * 4, row_b + std::ptrdiff_t(first) * 4,
                      static_cast<std::size_t>(end - first) * 4) != 0) {
        equal = false;
        row_runs(row_a, row_b, first, end, runs);
      }
    if (equal && open.empty()) continue;
    for (open_t& o : open) o.grown = false;
    for (const auto& [first, end] : runs) {
      const long long length = end - first;
      bool joined = false;
      for (open_t& o : open) {
        if (first > o.r.right() + k_gap || end < o.r.left - k_gap) continue;
        const int left = std::min(o.r.left, first);
        const int right = std::max(o.r.right(), end);
        const int height = o.grown ? o.r.height : o.r.height + 1;
        if (!tight(static_cast<long long>(right - left) * height, o.covered + length)) continue;
        o.r.left = left;
        o.r.width = right - left;
        o.r.height = height;
        o.covered += length;
        o.grown = true;
        joined = true;
        break;
      }
      if (!joined) open.push_back({{first, y, end - first, 1}, length, true});
    }
    // A rectangle no run of this row joined is finished; the others stay
    // open in their order (a partition in place, without the buffer
    // std::stable_partition takes from the allocator at every row).
    std::size_t kept = 0;
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (!open[i].grown)
        done.push_back(open[i].r);
      else if (kept++ != i)
        open[kept - 1] = open[i];
    }
    open.resize(kept);
  }
  for (const open_t& o : open) done.push_back(o.r);
  // Changes scattered over the picture in many rectangles are first joined
  // band by band, those of a band a few pixels apart side by side: coarser
  // bands and gaps until few enough are left, at last their bounding box.
  for (int band = 1, gap = 8; done.size() > k_most_before_joining; band *= 4, gap *= 2) {
    if (band > 4 * std::max(is.height, 1)) {
      pixel_rect_t box = done.front();
      for (const pixel_rect_t& r : done) box = united(box, r);
      return {box};
    }
    std::sort(done.begin(), done.end(), [band](const pixel_rect_t& a, const pixel_rect_t& b) {
      return std::pair(a.top / band, a.left) < std::pair(b.top / band, b.left);
    });
    std::vector<pixel_rect_t> joined;
    for (const pixel_rect_t& r : done) {
      if (!joined.empty() && joined.back().top / band == r.top / band && r.left <= joined.back().right() + gap)
        joined.back() = united(joined.back(), r);
      else
        joined.push_back(r);
    }
    done.swap(joined);
  }
  // Joined two by two, the pair that adds the fewest pixels first.
  while (done.size() > std::max<std::size_t>(most, 1)) {
    std::size_t bi = 0, bj = 1;
    long long best = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < done.size(); ++i)
      for (std::size_t j = i + 1; j < done.size(); ++j) {
        const long long added = united(done[i], done[j]).area() - done[i].area() - done[j].area();
        if (added < best) {
          best = added;
          bi = i;
          bj = j;
        }
      }
    done[bi] = united(done[bi], done[bj]);
    done.erase(done.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  return done;
}

}  // namespace

void column_spans_t::add(int first, int end) {
  if (end <= first) return;
  // Few spans (a bar's end, two texts, a tick or two): kept sorted in place.
  auto at = std::lower_bound(spans_.begin(), spans_.end(), std::pair(first, end));
  at = spans_.insert(at, {first, end});
  if (at != spans_.begin() && std::prev(at)->second >= at->first) --at;
  auto next = std::next(at);
  while (next != spans_.end() && next->first <= at->second) {
    at->second = std::max(at->second, next->second);
    next = spans_.erase(next);
  }
}

bool column_spans_t::contains(int column) const { return meets(column, column + 1); }

bool column_spans_t::meets(int first, int end) const {
  for (const auto& [a, b] : spans_)
    if (a < end && first < b) return true;
  return false;
}

std::vector<pixel_rect_t> stretch_rects(pixel_point_t from, pixel_point_t to, pixel_point_t shift, double half_width,
                                        double margin, int pieces) {
  pieces = std::max(pieces, 1);
  std::vector<pixel_rect_t> rects;
  const double grow = std::abs(half_width) + std::abs(margin);
  for (int i = 0; i < pieces; ++i) {
    const double a = static_cast<double>(i) / pieces, b = static_cast<double>(i + 1) / pieces;
    const pixel_point_t p{from.x + a * (to.x - from.x), from.y + a * (to.y - from.y)};
    const pixel_point_t q{from.x + b * (to.x - from.x), from.y + b * (to.y - from.y)};
    const double left = std::min({p.x, q.x, p.x + shift.x, q.x + shift.x}) - grow;
    const double right = std::max({p.x, q.x, p.x + shift.x, q.x + shift.x}) + grow;
    const double top = std::min({p.y, q.y, p.y + shift.y, q.y + shift.y}) - grow;
    const double bottom = std::max({p.y, q.y, p.y + shift.y, q.y + shift.y}) + grow;
    const int l = static_cast<int>(std::floor(left)), t = static_cast<int>(std::floor(top));
    rects.push_back({l, t, static_cast<int>(std::ceil(right)) - l, static_cast<int>(std::ceil(bottom)) - t});
  }
  return rects;
}

}  // namespace widgets
