// Size streams: piecewise-linear maps from one extent of a parent (its width
// or its height) to the numbers that place one child along that axis.
//
// A stream has n channels (position, extent, font height, ...). Rows given
// while a window is built, "at parent extent K the channels are v0 .. vn-1",
// make each channel a polyline through (0, 0) and the rows; after close() the
// last line goes on past the last key. Everything is long double (64-bit
// mantissa); nothing here rounds to whole pixels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// One channel: the line segments between consecutive rows.
struct coeff_stream_t {
  // The line through (x0, y0) and (x0 + dx, y0 + dy). It is evaluated as
  // y0 + (x - x0) * dy / dx, multiplying before dividing, so that at a row's
  // key the value is exactly the row's integer: a slope rounded first (1/115,
  // say) would land one unit in the last place short and truncate to v - 1.
  struct segment_t {
    long double x0;
    long double y0;
    long double dx;
    long double dy;
  };

  std::vector<segment_t> segments;

  void add_segment(long double x0, long double x1, long double y0, long double y1);
  // Repeats the last segment so that it serves every extent past the last key.
  void close();
  long double value(std::int32_t i, long double x) const;
};

class size_stream_t {
 public:
  explicit size_stream_t(unsigned channels = 0);

  unsigned channels() const { return channels_; }
  // Adds the row (key: values...), one value per channel; extra values are
  // ignored. Keys rise strictly from above 0; no row after close(). A broken
  // rule throws std::invalid_argument: the tables are code, and a wrong one
  // should stop the program at start-up rather than misplace controls.
  template <class... V>
  size_stream_t& add(long double key, V... values) {
    if constexpr (sizeof...(V) == 0) {
      return add_row(key, {});
    } else {
      const std::int32_t row[] = {static_cast<std::int32_t>(values)...};
      return add_row(key, row);
    }
  }
  size_stream_t& add_row(long double key, std::span<const std::int32_t> values);
  void close();
  bool closed() const { return closed_; }
  // Evaluates every channel at the parent extent x.
  void compute(long double x);
  const std::vector<long double>& out() const { return outputs_; }
  std::vector<long double>& out() { return outputs_; }

  const std::vector<long double>& breakpoints() const { return breakpoints_; }
  const std::vector<long double>& last_values() const { return last_values_; }
  const std::vector<coeff_stream_t>& coeffs() const { return coeffs_; }
  // Segment chosen by the latest compute.
  std::int32_t cur_segment() const { return cur_segment_; }

 private:
  unsigned channels_;
  std::vector<long double> breakpoints_;
  std::vector<long double> last_values_;
  std::vector<coeff_stream_t> coeffs_;
  std::vector<long double> outputs_;
  std::int32_t cur_segment_ = 0;
  bool closed_ = false;
};
