#include "layout/size_stream.h"

#include <algorithm>
#include <stdexcept>

void coeff_stream_t::add_segment(long double x0, long double x1, long double y0, long double y1) {
  segments.push_back({x0, y0, x1 - x0, y1 - y0});
}

void coeff_stream_t::close() {
  if (!segments.empty()) segments.push_back(segments.back());
  // Kept as long as the window: the room grown row by row (up to twice the
  // segments) is given back.
  segments.shrink_to_fit();
}

long double coeff_stream_t::value(std::int32_t i, long double x) const {
  const segment_t& s = segments[static_cast<std::size_t>(i)];
  return (x - s.x0) * s.dy / s.dx + s.y0;
}

size_stream_t::size_stream_t(unsigned channels)
    : channels_(channels),
      breakpoints_{0.0L},
      last_values_(channels, 0.0L),
      coeffs_(channels),
      outputs_(channels, 0.0L) {}

size_stream_t& size_stream_t::add_row(long double key, std::span<const std::int32_t> values) {
  if (closed_) throw std::invalid_argument("layout row added after close");
  // Written so that a NaN key fails too.
  if (!(key > breakpoints_.back())) throw std::invalid_argument("layout row keys must rise from above 0");
  if (values.size() < channels_) throw std::invalid_argument("layout row has fewer values than channels");
  const long double x0 = breakpoints_.back();
  breakpoints_.push_back(key);
  for (unsigned i = 0; i < channels_; ++i) {
    const long double v = values[i];
    coeffs_[i].add_segment(x0, key, last_values_[i], v);
    last_values_[i] = v;
  }
  return *this;
}

void size_stream_t::close() {
  for (coeff_stream_t& c : coeffs_) c.close();
  breakpoints_.shrink_to_fit();
  closed_ = true;
}

void size_stream_t::compute(long double x) {
  const auto above = std::upper_bound(breakpoints_.begin(), breakpoints_.end(), x);
  cur_segment_ = static_cast<std::int32_t>(above - breakpoints_.begin()) - 1;
  if (channels_ == 0) return;
  // A stream without rows, one computed before its close at or past its last
  // key, or an extent below 0 would pick a segment that does not exist; pin
  // the pick to the segments there are instead.
  const auto count = static_cast<std::int32_t>(coeffs_[0].segments.size());
  if (count == 0) {
    std::fill(outputs_.begin(), outputs_.end(), 0.0L);
    return;
  }
  const std::int32_t seg = std::clamp(cur_segment_, std::int32_t{0}, count - 1);
  for (unsigned i = 0; i < channels_; ++i) outputs_[i] = coeffs_[i].value(seg, x);
}
