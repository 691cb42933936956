// Picture scaling with the Lanczos kernel (three lobes), evaluated for every
// weight rather than from a table. Separable: rows first, then columns. When
// shrinking, the kernel is widened by the scale so that every source pixel
// contributes. Edges repeat the outermost pixels.
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace widgets {

inline constexpr int lanczos_lobes = 3;

// The kernel: sinc(x) * sinc(x / 3) for |x| < 3, else 0.
double lanczos_kernel(double x);

// Resamples 4-byte pixels whose fourth byte is alpha and whose colour is
// premultiplied by it (premultiplied ARGB32 on a little-endian machine) from
// src to dst. Each output byte is rounded and held to 0..255, colour to at
// most its alpha.
void lanczos_resample(const std::uint8_t* src, int src_w, int src_h, std::ptrdiff_t src_stride,
                      std::uint8_t* dst, int dst_w, int dst_h, std::ptrdiff_t dst_stride);

// The picture scaled to `size` (stretched, aspect not kept), as premultiplied
// ARGB32; a null image for an empty size or picture.
QImage lanczos_scaled(const QImage& picture, QSize size);

}  // namespace widgets
