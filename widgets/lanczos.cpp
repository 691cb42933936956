#include "widgets/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace widgets {
namespace {

// Weights of the source pixels first .. first + weights.size() - 1 for one
// output pixel.
struct taps_t {
  int first = 0;
  std::vector<float> weights;
};

std::vector<taps_t> make_taps(int src_n, int dst_n) {
  const double scale = static_cast<double>(src_n) / dst_n;
  const double stretch = std::max(1.0, scale);
  const double radius = lanczos_lobes * stretch;
  std::vector<taps_t> taps(static_cast<std::size_t>(dst_n));
  for (int d = 0; d < dst_n; ++d) {
    // Pixel centres: output pixel d covers source [d * scale, (d + 1) * scale).
    const double centre = (d + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - radius));
    const int hi = static_cast<int>(std::floor(centre + radius));
    const int first = std::clamp(lo, 0, src_n - 1);
    const int last = std::clamp(hi, 0, src_n - 1);
    std::vector<double> w(static_cast<std::size_t>(last - first + 1), 0.0);
    double sum = 0.0;
    for (int s = lo; s <= hi; ++s) {
      const double k = lanczos_kernel((s - centre) / stretch);
      w[static_cast<std::size_t>(std::clamp(s, 0, src_n - 1) - first)] += k;
      sum += k;
    }
    taps_t& t = taps[static_cast<std::size_t>(d)];
    t.first = first;
    t.weights.resize(w.size());
    if (std::abs(sum) < 1e-9) {
      // Cannot happen with three lobes; keep the nearest pixel all the same.
      t.weights.assign(w.size(), 0.0f);
      t.weights[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(centre)), first, last) - first)] = 1.0f;
      continue;
    }
    for (std::size_t i = 0; i < w.size(); ++i) t.weights[i] = static_cast<float>(w[i] / sum);
  }
  return taps;
}

std::uint8_t to_byte(float v, float limit) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, static_cast<long>(limit)));
}

}  // namespace

double lanczos_kernel(double x) {
  x = std::abs(x);
  if (x < 1e-12) return 1.0;
  if (x >= lanczos_lobes) return 0.0;
  const double px = std::numbers::pi * x;
  return lanczos_lobes * std::sin(px) * std::sin(px / lanczos_lobes) / (px * px);
}

void lanczos_resample(const std::uint8_t* src, int src_w, int src_h, std::ptrdiff_t src_stride,
                      std::uint8_t* dst, int dst_w, int dst_h, std::ptrdiff_t dst_stride) {
  if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return;
  const std::vector<taps_t> htaps = make_taps(src_w, dst_w);
  const std::vector<taps_t> vtaps = make_taps(src_h, dst_h);

  // Rows first: src_h rows of dst_w pixels, four floats each.
  std::vector<float> rows(static_cast<std::size_t>(src_h) * dst_w * 4);
  for (int y = 0; y < src_h; ++y) {
    const std::uint8_t* line = src + y * src_stride;
    float* out = rows.data() + static_cast<std::size_t>(y) * dst_w * 4;
    for (int x = 0; x < dst_w; ++x) {
      const taps_t& t = htaps[static_cast<std::size_t>(x)];
      float acc[4] = {0, 0, 0, 0};
      const std::uint8_t* p = line + t.first * 4;
      for (float w : t.weights) {
        for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
        p += 4;
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = acc[c];
    }
  }

  for (int y = 0; y < dst_h; ++y) {
    const taps_t& t = vtaps[static_cast<std::size_t>(y)];
    std::uint8_t* out = dst + y * dst_stride;
    for (int x = 0; x < dst_w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const float* p = rows.data() + (static_cast<std::size_t>(t.first) * dst_w + x) * 4;
      for (float w : t.weights) {
        for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
        p += static_cast<std::size_t>(dst_w) * 4;
      }
      const std::uint8_t alpha = to_byte(acc[3], 255.0f);
      for (int c = 0; c < 3; ++c) out[x * 4 + c] = to_byte(acc[c], alpha);
      out[x * 4 + 3] = alpha;
    }
  }
}

QImage lanczos_scaled(const QImage& picture, QSize size) {
  if (picture.isNull() || size.isEmpty()) return {};
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage dst(size, QImage::Format_ARGB32_Premultiplied);
  lanczos_resample(src.constBits(), src.width(), src.height(), src.bytesPerLine(), dst.bits(),
                   dst.width(), dst.height(), dst.bytesPerLine());
  return dst;
}

}  // namespace widgets
