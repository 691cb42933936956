#include "widgets/numbered_blend.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

void blend_row_plain(const QRgb* colours, const std::uint16_t* number, QRgb* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = blend_over(colours[number[i]], dst[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight colours over eight pixels `d` as blend_over puts them (in 16-bit
// lanes, which the products and their rounding never overflow).
__attribute__((target("avx2"))) inline __m256i blend_eight(__m256i s, __m256i d) {
  const __m256i low_bytes = _mm256_set1_epi32(0x00ff00ff);
  const __m256i half = _mm256_set1_epi16(0x0080);
  const __m256i a = _mm256_srli_epi32(s, 24);
  const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
  __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi32(0xff));
  ia = _mm256_or_si256(ia, _mm256_slli_epi32(ia, 16));
  __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), ia);
  __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), ia);
  rb = _mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half);
  ag = _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half);
  rb = _mm256_srli_epi16(rb, 8);
  ag = _mm256_andnot_si256(low_bytes, ag);
  const __m256i blended = _mm256_add_epi32(s, _mm256_or_si256(rb, ag));
  return _mm256_blendv_epi8(blended, d, clear);
}

// Eight pixels at a time, their colours loaded one by one (a gather cost
// more on the processors measured), eight of one colour at once and eight
// clear ones skipped; the last few of a row in one masked gather and store.
__attribute__((target("avx2"))) void blend_row_by_eight(const QRgb* colours, const std::uint16_t* number, QRgb* dst,
                                                        std::size_t count) {
  const auto* table = reinterpret_cast<const int*>(colours);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i n8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(number + i));
    __m256i s;
    // Eight of one colour (the clear round a text, its inside) in one
    // look-up: a gather cost several times that.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(n8, _mm_set1_epi16(static_cast<short>(number[i])))) == 0xffff) {
      const QRgb c = colours[number[i]];
      if (c >> 24 == 0) continue;
      s = _mm256_set1_epi32(static_cast<int>(c));
    } else {
      const std::uint16_t* k = number + i;
      s = _mm256_setr_epi32(static_cast<int>(colours[k[0]]), static_cast<int>(colours[k[1]]),
                            static_cast<int>(colours[k[2]]), static_cast<int>(colours[k[3]]),
                            static_cast<int>(colours[k[4]]), static_cast<int>(colours[k[5]]),
                            static_cast<int>(colours[k[6]]), static_cast<int>(colours[k[7]]));
      if (_mm256_testz_si256(s, _mm256_set1_epi32(static_cast<int>(0xff000000u)))) continue;
    }
    auto* out = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(out, blend_eight(s, _mm256_loadu_si256(out)));
  }
  if (i == count) return;
  // Not a number past the row's end is read: the last row ends its block.
  const std::size_t rest = count - i;
  alignas(16) std::uint16_t tail[8] = {};
  for (std::size_t k = 0; k < rest; ++k) tail[k] = number[i + k];
  const __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(rest)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i at = _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
  const __m256i s = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, at, in, 4);
  auto* out = reinterpret_cast<int*>(dst + i);
  _mm256_maskstore_epi32(out, in, blend_eight(s, _mm256_maskload_epi32(out, in)));
}
#endif

}  // namespace

void blend_numbered_row(const QRgb* colours, const std::uint16_t* number, QRgb* dst, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool by_eight = __builtin_cpu_supports("avx2");
  if (by_eight) {
    blend_row_by_eight(colours, number, dst, count);
    return;
  }
#endif
  blend_row_plain(colours, number, dst, count);
}

QImage* plain_raster_target(QPainter& p, QPoint& move) {
  int scale = 1;
  QImage* image = plain_raster_target(p, move, scale);
  return scale == 1 ? image : nullptr;
}

QImage* plain_raster_target(QPainter& p, QPoint& move, int& scale) {
  QPaintDevice* device = p.device();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  const qreal dpr = image->devicePixelRatio();
  if ((dpr != 1 && dpr != 2) || p.hasClipping() || !engine->systemClip().isEmpty() ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
    return nullptr;
  // At a ratio of 2 only a scale by just that: Qt draws a picture of the
  // same ratio pixel for pixel then, as it does at 1 (not so at others).
  const QTransform& t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr) return nullptr;
  const qreal dx = t.dx();
  const qreal dy = t.dy();
  if (dx != std::floor(dx) || dy != std::floor(dy) || std::fabs(dx) > 1e6 || std::fabs(dy) > 1e6) return nullptr;
  move = QPoint(static_cast<int>(dx), static_cast<int>(dy));
  scale = static_cast<int>(dpr);
  return image;
}

void blend_numbered(QImage& target, const QPoint& at, const QRgb* colours, const std::uint16_t* numbers,
                    const QSize& size) {
  const int left = std::max(0, -at.x());
  const int top = std::max(0, -at.y());
  const int right = std::min(size.width(), target.width() - at.x());
  const int bottom = std::min(size.height(), target.height() - at.y());
  if (left >= right || top >= bottom) return;
  // Where the painter on the picture writes (as it does, even where the
  // picture was shared since it began): no copy on writing here either.
  // Rows found once: asking the picture for each row checks whether it is
  // shared, at every row.
  auto* bits = const_cast<uchar*>(target.constBits());
  const qsizetype stride = target.bytesPerLine();
  const auto w = static_cast<std::size_t>(size.width());
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(at.y() + y) * stride) + at.x();
    blend_numbered_row(colours, numbers + std::size_t(y) * w + std::size_t(left), row + left,
                       static_cast<std::size_t>(right - left));
  }
}

}  // namespace widgets
