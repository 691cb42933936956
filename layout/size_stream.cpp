#include "layout/size_stream.h"

#include <algorithm>
#include <stdexcept>

size_stream_t::size_stream_t(unsigned channels)
    : channels_(channels), breakpoints_{0.0L}, outputs_(channels, 0.0L) {}

size_stream_t& size_stream_t::add_row(long double key, std::span<const std::int32_t> values) {
  if (closed_) throw std::invalid_argument("layout row added after close");
  // Written so that a NaN key fails too.
  if (!(key > breakpoints_.back())) throw std::invalid_argument("layout row keys must rise from above 0");
  if (values.size() < channels_) throw std::invalid_argument("layout row has fewer values than channels");
  breakpoints_.push_back(key);
  values_.insert(values_.end(), values.begin(), values.begin() + channels_);
  return *this;
}

void size_stream_t::close() {
  // Kept as long as the window: the room grown row by row is given back.
  breakpoints_.shrink_to_fit();
  values_.shrink_to_fit();
  closed_ = true;
}

std::vector<long double> size_stream_t::last_values() const {
  std::vector<long double> last(channels_, 0.0L);
  if (rows() > 0) std::copy(values_.end() - channels_, values_.end(), last.begin());
  return last;
}

long double size_stream_t::value(std::size_t seg, unsigned i, long double x) const {
  // The line through (x0, y0) and (x1, y1), evaluated as
  // y0 + (x - x0) * dy / dx, multiplying before dividing, so that at a row's
  // key the value is exactly the row's integer: a slope rounded first (1/115,
  // say) would land one unit in the last place short and truncate to v - 1.
  const long double x0 = breakpoints_[seg];
  const long double dx = breakpoints_[seg + 1] - x0;
  const long double y0 = seg == 0 ? 0.0L : static_cast<long double>(values_[(seg - 1) * channels_ + i]);
  const long double dy = static_cast<long double>(values_[seg * channels_ + i]) - y0;
  return (x - x0) * dy / dx + y0;
}

void size_stream_t::compute(long double x) {
  const auto above = std::upper_bound(breakpoints_.begin(), breakpoints_.end(), x);
  cur_segment_ = static_cast<std::int32_t>(above - breakpoints_.begin()) - 1;
  if (channels_ == 0) return;
  // A stream without rows computes 0. Past the last key the last line goes
  // on, below 0 the first: the pick is pinned to the segments there are.
  const auto count = static_cast<std::int32_t>(rows());
  if (count == 0) {
    std::fill(outputs_.begin(), outputs_.end(), 0.0L);
    return;
  }
  const auto seg = static_cast<std::size_t>(std::clamp(cur_segment_, std::int32_t{0}, count - 1));
  for (unsigned i = 0; i < channels_; ++i) outputs_[i] = value(seg, i, x);
}
