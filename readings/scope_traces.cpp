#include "readings/scope_traces.h"

#include <algorithm>
#include <cstring>

#include "readings/scope_pixels.h"

namespace {

// The segments of `t` that may reach px's clip, and a wide pen's square at
// the last point, drawn on px (inside its clip).
void draw_trace(const scope_trace_t& t, const scope_pixels_t& px) {
  const int n = static_cast<int>(t.ys.size());
  if (n <= 0) return;
  const int w = std::max(t.pen, 1), lo = (w - 1) / 2;
  int first = 0, last = n - 2;
  if (t.columns) {
    // Segment i covers columns x0 + i - lo .. x0 + i - lo + w; a column
    // more each side.
    const int x0 = t.xs[0];
    first = std::max(0, px.left - x0 + lo - w - 1);
    last = std::min(n - 2, px.right - x0 + lo);
  }
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    px.line(t.xs[k], t.ys[k], t.xs[k + 1], t.ys[k + 1], t.colour, w);
  }
  if (w > 1) {
    const auto k = static_cast<std::size_t>(n - 1);
    px.fill(t.xs[k] - lo, t.ys[k] - lo, t.xs[k] - lo + w, t.ys[k] - lo + w, t.colour);
  }
}

}  // namespace

void scope_traces_t::add(QRgb colour, int pen, const spoint2d_t* p, int n) {
  if (next_.size() <= count_) next_.emplace_back();
  scope_trace_t& t = next_[count_++];
  t.colour = colour;
  t.pen = pen;
  n = std::max(n, 0);
  t.xs.resize(static_cast<std::size_t>(n));
  t.ys.resize(static_cast<std::size_t>(n));
  t.columns = true;
  for (int i = 0; i < n; ++i) {
    t.xs[static_cast<std::size_t>(i)] = p[i].x();
    t.ys[static_cast<std::size_t>(i)] = p[i].y();
    t.columns &= p[i].x() == p[0].x() + i;
  }
}

bool scope_traces_t::fits() const {
  for (std::size_t k = 0; k < count_; ++k)
    if (!next_[k].columns) return false;
  return true;
}

int scope_traces_t::shift() const {
  if (!valid_ || kept_count_ != count_) return -1;
  for (std::size_t k = 0; k < count_; ++k) {
    const scope_trace_t& a = kept_[k];
    const scope_trace_t& b = next_[k];
    if (a.colour != b.colour || a.pen != b.pen) return -1;
    if (!a.xs.empty() && !b.xs.empty() && a.xs[0] != b.xs[0]) return -1;
  }
  // A new sample moves every trace a column; none while no sample came.
  // Paints left out while the box was hidden or covered may leave a few.
  for (const int s : {1, 0, 2, 3}) {
    bool same = true;
    for (std::size_t k = 0; k < count_ && same; ++k) {
      const std::vector<int>& old_ys = kept_[k].ys;
      const std::vector<int>& ys = next_[k].ys;
      const int e = std::min(static_cast<int>(old_ys.size()) + s, static_cast<int>(ys.size()));
      same = e <= s || std::equal(ys.begin() + s, ys.begin() + e, old_ys.begin());
    }
    if (same) return s;
  }
  return -1;
}

void scope_traces_t::update(int width, int height) {
  moved_ = 0;
  redrawn_ = 0;
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool same_size = view_.width() == width && view_.height() == height;
  const int s = same_size ? shift() : -1;
  if (!same_size) {
    picture_ = width > 0 && height > 0 ? QImage(width + room, height, QImage::Format_RGB32) : QImage();
    offset_ = room;
    set_view();
  }
  if (s < 0 || s >= width) {
    redraw(0, width);
  } else {
    moved_ = s;
    if (s > 0) {
      // The picture's columns lie `offset_` into rows with room to their
      // left: moving along is moving the start, and only once the room is
      // used up are the rows moved back to its end.
      if (offset_ >= s) {
        offset_ -= s;
      } else {
        const std::size_t bytes = static_cast<std::size_t>(width - s) * sizeof(QRgb);
        for (int y = 0; y < height; ++y) {
          auto* row = reinterpret_cast<QRgb*>(picture_.scanLine(y));
          std::memmove(row + room + s, row + offset_, bytes);
        }
        offset_ = room;
      }
      set_view();
    }
    // The columns that differ from the kept picture moved along: the new
    // points' segments and the columns moved in at the newest end, and
    // where a trace's far end is not its old far end moved along.
    std::vector<std::pair<int, int>>& spans = spans_;
    spans.clear();
    int front = s > 0 ? s : 0;
    for (std::size_t k = 0; k < count_; ++k) {
      const scope_trace_t& a = kept_[k];
      const scope_trace_t& b = next_[k];
      const int w = std::max(b.pen, 1), lo = (w - 1) / 2;
      const int n0 = static_cast<int>(a.ys.size()), n1 = static_cast<int>(b.ys.size());
      if (n0 == 0 && n1 == 0) continue;
      const int x0 = n1 > 0 ? b.xs[0] : a.xs[0];
      if (s > 0) front = std::max(front, x0 + s - lo + w + 1);
      if (n1 != n0 + s) {
        const int e = std::min(n0 + s, n1);
        spans.emplace_back(x0 + e - 2 - lo, x0 + std::max(n0 + s, n1) + w + 1);
      }
    }
    if (s > 0) spans.emplace_back(0, front);
    std::sort(spans.begin(), spans.end());
    // Joined where they meet, so that no column is drawn twice.
    std::size_t m = 0;
    for (const auto& span : spans) {
      if (m > 0 && span.first <= spans[m - 1].second)
        spans[m - 1].second = std::max(spans[m - 1].second, span.second);
      else
        spans[m++] = span;
    }
    spans.resize(m);
    for (const auto& [left, right] : spans) redraw(left, right);
  }
  kept_.resize(std::max(kept_.size(), count_));
  for (std::size_t k = 0; k < count_; ++k) {
    kept_[k].colour = next_[k].colour;
    kept_[k].pen = next_[k].pen;
    kept_[k].xs.assign(next_[k].xs.begin(), next_[k].xs.end());
    kept_[k].ys.assign(next_[k].ys.begin(), next_[k].ys.end());
  }
  kept_count_ = count_;
  valid_ = true;
}

void scope_traces_t::set_view() {
  view_ = picture_.isNull() ? QImage()
                            : QImage(picture_.bits() + offset_ * static_cast<qsizetype>(sizeof(QRgb)),
                                     picture_.width() - room, picture_.height(), picture_.bytesPerLine(),
                                     QImage::Format_RGB32);
}

void scope_traces_t::redraw(int left, int right) {
  left = std::max(left, 0);
  right = std::min(right, view_.width());
  if (right <= left) return;
  redrawn_ += right - left;
  const scope_pixels_t px(view_, QRect(left, 0, right - left, view_.height()));
  px.fill(left, 0, right, view_.height(), 0);
  for (std::size_t k = 0; k < count_; ++k) draw_trace(next_[k], px);
}

void scope_traces_t::draw_from(std::size_t first, const scope_pixels_t& px) const {
  for (std::size_t k = first; k < count_; ++k) draw_trace(next_[k], px);
}

void scope_traces_t::forget() {
  valid_ = false;
  kept_count_ = 0;
}
