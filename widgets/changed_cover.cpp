#include "widgets/changed_cover.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace widgets {

namespace {

// Changed pixels this few equal ones apart make one run: a grid's dotted
// line moved is one run, not a run a dot.
constexpr int k_gap = 3;
// A rectangle that took no run for this many rows is finished: the dots of
// an upright dotted line are two rows apart.
constexpr int k_idle_rows = 4;

pixel_rect_t united(const pixel_rect_t& a, const pixel_rect_t& b) {
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

// Whether the eight pixels from a and b differ but in their top bytes.
bool eight_differ(const std::uint32_t* a, const std::uint32_t* b) {
  std::uint64_t p[4], q[4];
  std::memcpy(p, a, sizeof p);
  std::memcpy(q, b, sizeof q);
  return ((p[0] ^ q[0]) | (p[1] ^ q[1]) | (p[2] ^ q[2]) | (p[3] ^ q[3])) & 0x00FFFFFF00FFFFFFull;
}

// The changed runs of one row, [first, past the last), runs k_gap equal
// pixels apart or less taken as one. Eight pixels are compared at a time:
// most of a graph's row is as it was.
void row_runs(const std::uint32_t* a, const std::uint32_t* b, int w, std::vector<std::pair<int, int>>& runs) {
  runs.clear();
  const auto differs = [&](int x) { return ((a[x] ^ b[x]) & 0x00FFFFFFu) != 0; };
  int x = 0;
  while (x < w) {
    while (x + 8 <= w && !eight_differ(a + x, b + x)) x += 8;
    while (x < w && !differs(x)) ++x;
    if (x >= w) break;
    const int first = x;
    int end = ++x;
    for (; x < w && x - end < k_gap; ++x)
      if (differs(x)) end = x + 1;
    x = end;
    runs.emplace_back(first, end);
  }
}

// Joins the rectangles two by two while a union holds at most `cost` pixels
// more than its two.
void join_cheap(std::vector<pixel_rect_t>& rects, long long cost) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size();) {
        const pixel_rect_t u = united(rects[i], rects[j]);
        if (u.area() <= rects[i].area() + rects[j].area() + cost) {
          rects[i] = u;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          j = i + 1;  // the grown one may now reach those passed over
        } else {
          ++j;
        }
      }
    }
  }
}

}  // namespace

std::vector<pixel_rect_t> changed_cover(const pixel_rows_t& was, const pixel_rows_t& is, long long rect_cost,
                                        std::size_t most) {
  if (was.width != is.width || was.height != is.height) return {{0, 0, is.width, is.height}};
  struct open_t {
    pixel_rect_t r;
    int last_row;  // the last row a run joined it
  };
  std::vector<pixel_rect_t> done;
  std::vector<open_t> open;
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < is.height; ++y) {
    row_runs(reinterpret_cast<const std::uint32_t*>(was.bits + y * was.stride),
             reinterpret_cast<const std::uint32_t*>(is.bits + y * is.stride), is.width, runs);
    for (const auto& [first, end] : runs) {
      const pixel_rect_t run{first, y, end - first, 1};
      // The open rectangle above the run it adds the fewest unchanged
      // pixels to, when that is fewer than a rectangle of its own costs.
      open_t* best = nullptr;
      long long best_added = rect_cost + 1;
      for (open_t& o : open) {
        // Only what lies over or under it: runs side by side in a row
        // would join across the picture, one row at a time, and leave the
        // dots of upright lines each in a rectangle of its own.
        if (first > o.r.right() + k_gap || end < o.r.left - k_gap) continue;
        const long long added = united(o.r, run).area() - o.r.area() - run.area();
        if (added < best_added) {
          best_added = added;
          best = &o;
        }
      }
      if (best) {
        best->r = united(best->r, run);
        best->last_row = y;
      } else {
        open.push_back({run, y});
      }
    }
    const auto finished = std::stable_partition(open.begin(), open.end(),
                                                [y](const open_t& o) { return y - o.last_row < k_idle_rows; });
    for (auto it = finished; it != open.end(); ++it) done.push_back(it->r);
    open.erase(finished, open.end());
  }
  for (const open_t& o : open) done.push_back(o.r);
  for (long long cost = rect_cost;; cost = std::max<long long>(2 * cost, 1)) {
    join_cheap(done, cost);
    if (done.size() <= std::max<std::size_t>(most, 1)) break;
  }
  return done;
}

}  // namespace widgets
