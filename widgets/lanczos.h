// Picture scaling with the Lanczos kernel (three lobes). Separable: one pass
// along each axis. When shrinking, the kernel is widened by the scale so that
// every source pixel contributes. Edges repeat the outermost pixels.
//
// The weights of one axis (source length -> destination length) are worked
// out once and shared by every row or column and every picture of that
// size. They are held as whole multiples of 1/16384, and both passes sum
// whole numbers exactly (float within 2^24, then double), so the result does
// not depend on which axis goes first: a scaler can keep the first pass of
// either axis and redo only the second when the other axis alone changes.
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace widgets {

inline constexpr int lanczos_lobes = 3;

// The kernel: sinc(x) * sinc(x / 3) for |x| < 3, else 0.
double lanczos_kernel(double x);

// The weights of one axis: output pixel d takes source pixels first[d] ..
// first[d] + count[d] - 1 with the weights from offset[d] on, each a whole
// number of 1/16384 and summing to 16384.
struct lanczos_axis_t {
  static constexpr int one = 16384;
  int src_n = 0;
  int dst_n = 0;
  std::vector<int> first, count, offset;
  std::vector<float> weights;
};

// The weights for src_n -> dst_n (both > 0), from a small cache of the sizes
// last asked for.
std::shared_ptr<const lanczos_axis_t> lanczos_weights(int src_n, int dst_n);
// How many weight tables were worked out so far (the cache missed).
std::uint64_t lanczos_weight_tables_made();

// An output value as a byte: rounded half away from zero, as std::lround
// rounds, and held to 0..limit (0 <= limit <= 255). Without the library
// call: four a pixel were most of a rescale. The fraction is taken off
// exactly (the value is below 2^52 once under the limit).
inline std::uint8_t lanczos_byte(double v, long limit) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(limit)) return static_cast<std::uint8_t>(limit);
  long r = static_cast<long>(v);
  if (v - static_cast<double>(r) >= 0.5) ++r;
  return static_cast<std::uint8_t>(r < limit ? r : limit);
}

// Resamples 4-byte pixels whose fourth byte is alpha and whose colour is
// premultiplied by it (premultiplied ARGB32 on a little-endian machine) from
// src to dst. Each output byte is rounded and held to 0..255, colour to at
// most its alpha.
void lanczos_resample(const std::uint8_t* src, int src_w, int src_h, std::ptrdiff_t src_stride,
                      std::uint8_t* dst, int dst_w, int dst_h, std::ptrdiff_t dst_stride);

// The picture scaled to `size` (stretched, aspect not kept), as premultiplied
// ARGB32; a null image for an empty size or picture.
QImage lanczos_scaled(const QImage& picture, QSize size);

// Room for the passes' sums, never cleared: every pass writes each sum it
// later reads, so a fresh buffer is not filled with zeros first.
class lanczos_sums_t {
 public:
  float* get(std::size_t n) {
    if (n > size_) {
      data_ = std::make_unique_for_overwrite<float[]>(n);
      size_ = n;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<float[]> data_;
  std::size_t size_ = 0;
};

// One picture scaled again and again as its control changes size: the
// source is converted once, and the first pass along the axis that kept its
// length is reused when only the other axis changed.
class lanczos_scaler_t {
 public:
  void set_source(const QImage& picture);
  const QImage& source() const { return src_; }
  // As lanczos_scaled(source(), size).
  QImage scaled(QSize size);
  // Lets go of the first passes kept (and the transposed source): the next
  // scaling makes its first pass anew, with the same pixels.
  void release_passes();
  // Whether a first pass is kept.
  bool holds_passes() const { return cols_h_ != 0 || rows_w_ != 0; }
  // Scalings done and, of them, those that reused a first pass.
  std::uint64_t scalings() const { return scalings_; }
  std::uint64_t reused_passes() const { return reused_; }

 private:
  QImage src_;
  QImage transposed_;  // made the first time the rows are filtered
  // The source's columns at dst_h rows (dst_h x src_w pixels), and its rows
  // at dst_w columns (stored transposed: dst_w x src_h pixels), four
  // channels each; 0: none.
  int cols_h_ = 0;
  lanczos_sums_t cols_;
  int rows_w_ = 0;
  lanczos_sums_t rows_;
  QSize last_;
  std::uint64_t scalings_ = 0;
  std::uint64_t reused_ = 0;
};

}  // namespace widgets
