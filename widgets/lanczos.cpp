#include "widgets/lanczos.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace widgets {
namespace {

// The wide loops below are worth the wider vectors where the processor has
// them; the sums are exact either way, so every variant gives the same bytes.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define TALVOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TALVOR_VECTOR_CLONES
#endif

constexpr double result_scale = 1.0 / (double(lanczos_axis_t::one) * lanczos_axis_t::one);

lanczos_axis_t make_axis(int src_n, int dst_n) {
  lanczos_axis_t a;
  a.src_n = src_n;
  a.dst_n = dst_n;
  const double scale = static_cast<double>(src_n) / dst_n;
  const double stretch = std::max(1.0, scale);
  const double radius = lanczos_lobes * stretch;
  const auto n = static_cast<std::size_t>(dst_n);
  a.first.resize(n);
  a.count.resize(n);
  a.offset.resize(n);
  std::vector<double> w;
  for (int d = 0; d < dst_n; ++d) {
    // Pixel centres: output pixel d covers source [d * scale, (d + 1) * scale).
    const double centre = (d + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - radius));
    const int hi = static_cast<int>(std::floor(centre + radius));
    const int first = std::clamp(lo, 0, src_n - 1);
    const int last = std::clamp(hi, 0, src_n - 1);
    w.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    double sum = 0.0;
    for (int s = lo; s <= hi; ++s) {
      const double k = lanczos_kernel((s - centre) / stretch);
      w[static_cast<std::size_t>(std::clamp(s, 0, src_n - 1) - first)] += k;
      sum += k;
    }
    if (std::abs(sum) < 1e-9) {
      // Cannot happen with three lobes; keep the nearest pixel all the same.
      std::fill(w.begin(), w.end(), 0.0);
      w[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(centre)), first, last) - first)] = 1.0;
      sum = 1.0;
    }
    // Whole sixteen-thousandths that add up to one exactly, so that a plain
    // area stays exactly its colour; the rounding rest goes to the largest.
    std::vector<int> q(w.size());
    int total = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      q[i] = static_cast<int>(std::lround(w[i] / sum * lanczos_axis_t::one));
      total += q[i];
      if (w[i] > w[largest]) largest = i;
    }
    q[largest] += lanczos_axis_t::one - total;
    const auto i = static_cast<std::size_t>(d);
    a.first[i] = first;
    a.count[i] = static_cast<int>(q.size());
    a.offset[i] = static_cast<int>(a.weights.size());
    a.weights.insert(a.weights.end(), q.begin(), q.end());
  }
  // Kept in the cache: without the room grown weight by weight.
  a.weights.shrink_to_fit();
  return a;
}

struct weight_cache_t {
  std::mutex mu;
  // Most recent first; a few sizes of each axis of the pictures on screen.
  std::vector<std::shared_ptr<const lanczos_axis_t>> entries;
  std::uint64_t made = 0;
};

weight_cache_t& weight_cache() {
  static weight_cache_t cache;
  return cache;
}

// dst_h rows of src_w pixels: the source's columns filtered. The sums are
// whole numbers below 2^24, exact in float.
TALVOR_VECTOR_CLONES
void columns_pass(const std::uint8_t* src, std::ptrdiff_t stride, int src_w, const lanczos_axis_t& v,
                  float* out) {
  const std::size_t n = static_cast<std::size_t>(src_w) * 4;
  for (int y = 0; y < v.dst_n; ++y) {
    float* acc = out + static_cast<std::size_t>(y) * n;
    const float* w = v.weights.data() + v.offset[static_cast<std::size_t>(y)];
    const int first = v.first[static_cast<std::size_t>(y)];
    // The first product sets the sum, so the buffer needs no clearing.
    const std::uint8_t* line0 = src + first * stride;
    for (std::size_t i = 0; i < n; ++i) acc[i] = w[0] * static_cast<float>(line0[i]);
    for (int k = 1; k < v.count[static_cast<std::size_t>(y)]; ++k) {
      const float wk = w[k];
      const std::uint8_t* line = src + (first + k) * stride;
      for (std::size_t i = 0; i < n; ++i) acc[i] += wk * static_cast<float>(line[i]);
    }
  }
}

// The four sums of a pixel side by side, one vector operation for all four
// channels of a tap where the processor has the width.
typedef double sums4_t __attribute__((vector_size(4 * sizeof(double))));

// One output pixel from `count` pixels of four sums each, weighted. Each
// channel adds the same products in the same order as one at a time would
// (whole numbers, exact in double), so the bytes are the same.
inline void put_pixel(const float* w, const float* p, int count, std::uint8_t* out) {
  sums4_t acc = {0, 0, 0, 0};
  for (int k = 0; k < count; ++k) {
    const float* q = p + static_cast<std::ptrdiff_t>(k) * 4;
    const sums4_t px = {q[0], q[1], q[2], q[3]};
    acc += static_cast<double>(w[k]) * px;
  }
  const std::uint8_t alpha = lanczos_byte(acc[3] * result_scale, 255);
  for (int c = 0; c < 3; ++c) out[c] = lanczos_byte(acc[c] * result_scale, alpha);
  out[3] = alpha;
}

// The second pass along the rows of a columns pass.
TALVOR_VECTOR_CLONES
void finish_rows(const float* cols, int src_w, const lanczos_axis_t& h, int dst_h, std::uint8_t* dst,
                 std::ptrdiff_t dst_stride) {
  for (int y = 0; y < dst_h; ++y) {
    const float* line = cols + static_cast<std::size_t>(y) * src_w * 4;
    std::uint8_t* out = dst + y * dst_stride;
    for (int x = 0; x < h.dst_n; ++x) {
      const float* w = h.weights.data() + h.offset[static_cast<std::size_t>(x)];
      const float* p = line + static_cast<std::size_t>(h.first[static_cast<std::size_t>(x)]) * 4;
      put_pixel(w, p, h.count[static_cast<std::size_t>(x)], out + x * 4);
    }
  }
}

// The second pass of a columns pass over the transposed source: its lines
// are the output's columns, so each result goes down a column.
TALVOR_VECTOR_CLONES
void finish_transposed(const float* cols, int src_h, const lanczos_axis_t& v, int dst_w, std::uint8_t* dst,
                       std::ptrdiff_t dst_stride) {
  for (int x = 0; x < dst_w; ++x) {
    const float* line = cols + static_cast<std::size_t>(x) * src_h * 4;
    for (int y = 0; y < v.dst_n; ++y) {
      const float* w = v.weights.data() + v.offset[static_cast<std::size_t>(y)];
      const float* p = line + static_cast<std::size_t>(v.first[static_cast<std::size_t>(y)]) * 4;
      put_pixel(w, p, v.count[static_cast<std::size_t>(y)], dst + y * dst_stride + x * 4);
    }
  }
}

}  // namespace

double lanczos_kernel(double x) {
  x = std::abs(x);
  if (x < 1e-12) return 1.0;
  if (x >= lanczos_lobes) return 0.0;
  const double px = std::numbers::pi * x;
  return lanczos_lobes * std::sin(px) * std::sin(px / lanczos_lobes) / (px * px);
}

std::shared_ptr<const lanczos_axis_t> lanczos_weights(int src_n, int dst_n) {
  constexpr std::size_t kept = 16;
  weight_cache_t& cache = weight_cache();
  std::lock_guard lock(cache.mu);
  auto& e = cache.entries;
  const auto it = std::find_if(e.begin(), e.end(), [&](const auto& a) { return a->src_n == src_n && a->dst_n == dst_n; });
  if (it != e.end()) {
    std::rotate(e.begin(), it, it + 1);
    return e.front();
  }
  ++cache.made;
  if (e.size() >= kept) e.pop_back();
  e.insert(e.begin(), std::make_shared<const lanczos_axis_t>(make_axis(src_n, dst_n)));
  return e.front();
}

std::uint64_t lanczos_weight_tables_made() {
  weight_cache_t& cache = weight_cache();
  std::lock_guard lock(cache.mu);
  return cache.made;
}

void lanczos_resample(const std::uint8_t* src, int src_w, int src_h, std::ptrdiff_t src_stride,
                      std::uint8_t* dst, int dst_w, int dst_h, std::ptrdiff_t dst_stride) {
  if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return;
  const auto h = lanczos_weights(src_w, dst_w);
  const auto v = lanczos_weights(src_h, dst_h);
  lanczos_sums_t cols;
  float* sums = cols.get(static_cast<std::size_t>(dst_h) * src_w * 4);
  columns_pass(src, src_stride, src_w, *v, sums);
  finish_rows(sums, src_w, *h, dst_h, dst, dst_stride);
}

QImage lanczos_scaled(const QImage& picture, QSize size) {
  if (picture.isNull() || size.isEmpty()) return {};
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage dst(size, QImage::Format_ARGB32_Premultiplied);
  lanczos_resample(src.constBits(), src.width(), src.height(), src.bytesPerLine(), dst.bits(),
                   dst.width(), dst.height(), dst.bytesPerLine());
  return dst;
}

void lanczos_scaler_t::set_source(const QImage& picture) {
  src_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  transposed_ = QImage();
  cols_h_ = rows_w_ = 0;
  cols_ = {};
  rows_ = {};
  last_ = {};
}

void lanczos_scaler_t::release_passes() {
  transposed_ = QImage();
  cols_h_ = rows_w_ = 0;
  cols_ = {};
  rows_ = {};
}

QImage lanczos_scaler_t::scaled(QSize size) {
  if (src_.isNull() || size.isEmpty()) return {};
  ++scalings_;
  const int sw = src_.width(), sh = src_.height();
  const int dw = size.width(), dh = size.height();
  QImage dst(size, QImage::Format_ARGB32_Premultiplied);
  const auto h = lanczos_weights(sw, dw);
  const auto v = lanczos_weights(sh, dh);
  const bool width_stayed = last_.isValid() && dw == last_.width() && dh != last_.height();
  if (cols_h_ == dh || (rows_w_ != dw && !width_stayed)) {
    // The height stayed (or both changed): filter the columns at this height.
    if (cols_h_ == dh) {
      ++reused_;
    } else {
      columns_pass(src_.constBits(), src_.bytesPerLine(), sw, *v, cols_.get(static_cast<std::size_t>(dh) * sw * 4));
      cols_h_ = dh;
    }
    finish_rows(cols_.get(0), sw, *h, dh, dst.bits(), dst.bytesPerLine());
  } else {
    // Only the height changed: the rows at this width serve every height.
    // They are filtered as the columns of the transposed source, where the
    // filter runs along whole lines.
    if (rows_w_ == dw) {
      ++reused_;
    } else {
      if (transposed_.isNull()) {
        transposed_ = QImage(sh, sw, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < sh; ++y) {
          const auto* line = reinterpret_cast<const std::uint32_t*>(src_.constScanLine(y));
          for (int x = 0; x < sw; ++x) reinterpret_cast<std::uint32_t*>(transposed_.scanLine(x))[y] = line[x];
        }
      }
      columns_pass(transposed_.constBits(), transposed_.bytesPerLine(), sh, *h,
                   rows_.get(static_cast<std::size_t>(dw) * sh * 4));
      rows_w_ = dw;
    }
    finish_transposed(rows_.get(0), sh, *v, dw, dst.bits(), dst.bytesPerLine());
  }
  last_ = size;
  return dst;
}

}  // namespace widgets
