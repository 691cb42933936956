// The halo text's pictures, made the quick way, against the plain way they
// were first made (kept here as the reference): every pixel the same, for
// texts, typefaces, sizes, colours and device pixel ratios, the first time a
// text is drawn (its picture made, from its glyphs' kept outlines or the
// whole way), the second (the kept picture drawn) and the third (drawn again
// soon after, as a bar draws its name at each paint).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "test_app.h"
#include "widgets/ab_common.h"

namespace {

// The picture of `text` with its halo as the reference draws it: the text's
// coverage in a mask, each pixel the strongest of its neighbours' coverage
// weighted by their distance, the halo colour scaled by it, the text over it.
QImage reference_picture(const QString& text, const QFont& font, const QColor& color, const QColor& halo,
                         double halo_w, int dpi_x, int dpi_y, qreal dpr, QPointF& origin) {
  const QFontMetricsF fm(font);
  const int pad = static_cast<int>(std::ceil(halo_w / 2)) + 1;
  const QRectF tight = fm.boundingRect(text);
  const int w = static_cast<int>(std::ceil(std::max(tight.right(), fm.horizontalAdvance(text)) -
                                           std::min(0.0, tight.left()))) + 2 * pad + 1;
  const int h = static_cast<int>(std::ceil(fm.height())) + 2 * pad + 1;
  origin = QPointF(pad - std::min(0.0, tight.left()), pad + fm.ascent());
  const auto blank = [&] {
    QImage img(static_cast<int>(std::ceil(w * dpr)), static_cast<int>(std::ceil(h * dpr)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y / 0.0254)));
    img.fill(Qt::transparent);
    return img;
  };
  QImage mask = blank();
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::TextAntialiasing);
    mp.setFont(font);
    mp.setPen(Qt::white);
    mp.drawText(origin, text);
  }
  QImage out = blank();
  const double reach = halo_w / 2 * dpr;
  const int k = static_cast<int>(std::ceil(reach + 0.5));
  const int iw = mask.width();
  const int ih = mask.height();
  std::vector<double> cover(static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih), 0.0);
  for (int sy = 0; sy < ih; ++sy)
    for (int sx = 0; sx < iw; ++sx) {
      const int alpha = qAlpha(mask.pixel(sx, sy));
      if (alpha == 0) continue;
      const double m = alpha / 255.0;
      for (int dy = -k; dy <= k; ++dy)
        for (int dx = -k; dx <= k; ++dx) {
          const double weight = std::clamp(reach + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
          const int x = sx - dx;
          const int y = sy - dy;
          if (weight <= 0 || x < 0 || y < 0 || x >= iw || y >= ih) continue;
          double& a = cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(x)];
          a = std::max(a, m * weight);
        }
    }
  const QRgb hp = qPremultiply(halo.rgba());
  for (int y = 0; y < ih; ++y)
    for (int x = 0; x < iw; ++x) {
      const double a = cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(x)];
      if (a <= 0) continue;
      const auto sc = [a](int c) { return c == 0 ? 0 : static_cast<int>(std::lround(c * a)); };
      reinterpret_cast<QRgb*>(out.scanLine(y))[x] = qRgba(sc(qRed(hp)), sc(qGreen(hp)), sc(qBlue(hp)), sc(qAlpha(hp)));
    }
  {
    QPainter op(&out);
    op.setRenderHint(QPainter::TextAntialiasing);
    op.setFont(font);
    op.setPen(color);
    op.drawText(origin, text);
  }
  return out;
}

// The reference picture placed where halo_text_at places its own.
void reference_halo_text_at(QPainter& p, const QRectF& at, const QString& text, const QColor& color,
                            const QColor& halo) {
  const QFont font = p.font();
  const QFontMetricsF fm(font);
  const double halo_w = std::max(1.5, fm.height() / 9.0);
  QPointF origin;
  const QImage whole = reference_picture(text, font, color, halo, halo_w, p.device()->logicalDpiX(),
                                         p.device()->logicalDpiY(), p.device()->devicePixelRatioF(), origin);
  const QPointF baseline(at.left(), at.top() + fm.ascent());
  p.drawImage((baseline - origin).toPoint(), whole);
}

struct face_t {
  const char* family;
  int pixels;
  bool bold;
  bool italic;
};

// Drawn on a clear picture, so that what lands there is the halo picture's
// own pixels, not a blend that might hide a difference.
QImage drawn(const face_t& face, qreal dpr, const QPointF& at, const QString& text, const QColor& color,
             const QColor& halo, bool reference) {
  QImage target(static_cast<int>(std::ceil(260 * dpr)), static_cast<int>(std::ceil(70 * dpr)),
                QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(dpr);
  target.fill(Qt::transparent);
  QFont font(face.family);
  font.setPixelSize(face.pixels);
  font.setBold(face.bold);
  font.setItalic(face.italic);
  QPainter p(&target);
  p.setFont(font);
  const QRectF box(at, QSizeF(240, QFontMetricsF(font).height()));
  if (reference)
    reference_halo_text_at(p, box, text, color, halo);
  else
    ab_paint::halo_text_at(p, box, text, color, halo);
  return target;
}

TEST(HaloText, PicturesAreTheReferencesPixelForPixel) {
  widgets_test_app();
  const std::vector<face_t> faces{{"Liberation Sans", 11, true, false}, {"Liberation Sans", 15, false, false},
                                  {"DejaVu Sans", 8, false, false},     {"DejaVu Sans", 22, true, false},
                                  {"Liberation Serif", 17, false, true}, {"Carlito", 34, false, true}};
  // Text colour and halo: the bars' own, and others that leave no channel at 0.
  const std::vector<std::pair<QColor, QColor>> colours{{Qt::white, QColor(0, 0, 0, 120)},
                                                       {QColor(20, 30, 40), QColor(255, 250, 90, 200)},
                                                       {QColor(255, 255, 255, 140), QColor(90, 160, 220, 255)}};
  const std::vector<QString> texts{"1234.56", "-0.7", "3.07 [ms]", "fjgq", "WAVE", ".", "  x  ", "elf", "11.11",
                                   QString::fromUtf8("+23.5 °C"), QString::fromUtf8("0.98 [мс]"),
                                   QString::fromUtf8("Давление"), QString::fromUtf8("ที่ตั้ง")};
  int drawn_cases = 0;
  for (const qreal dpr : {1.0, 2.0})
    for (const face_t& face : faces)
      for (const auto& [color, halo] : colours)
        for (const QString& text : texts) {
          const QPointF at = drawn_cases % 2 ? QPointF(7.3, 5.6) : QPointF(4, 9);
          const QImage want = drawn(face, dpr, at, text, color, halo, true);
          for (int pass = 0; pass < 3; ++pass)  // made, kept, kept and drawn again
            ASSERT_EQ(drawn(face, dpr, at, text, color, halo, false), want)
                << face.family << " " << face.pixels << " px, \"" << text.toStdString() << "\", dpr " << dpr
                << ", colours " << color.name(QColor::HexArgb).toStdString() << " / "
                << halo.name(QColor::HexArgb).toStdString() << ", pass " << pass;
          ++drawn_cases;
        }
}

// Over a bar's frame (a picture without alpha, shaded, a painter moved by
// whole pixels into it, or by half ones) and over a premultiplied picture, at device pixel
// ratios of 1 and 2, the texts partly off its edges: the blend over what
// lies there is the reference's too.
TEST(HaloText, OverAFrameTheBlendIsTheReferences) {
  widgets_test_app();
  QFont font("Liberation Sans");
  font.setPixelSize(13);
  font.setBold(true);
  const std::vector<QPointF> places{{6, 4}, {-9, 3}, {150, -6}, {40.4, 11.7}, {170, 12}};
  const std::vector<QString> texts{"12.75", "-0.31", "4031 rpm", "88.1 [kPa]"};
  for (const qreal dpr : {1.0, 2.0})
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
      for (const QPointF& move : {QPointF(0, 0), QPointF(5, 3), QPointF(2.5, 1.5)})
        for (const QPointF& at : places)
          for (const QString& text : texts) {
            const auto draw = [&](bool reference) {
              QImage frame(static_cast<int>(200 * dpr), static_cast<int>(24 * dpr), format);
              for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                  const int a = format == QImage::Format_RGB32 ? 255 : 128 + (x * 7 + y * 3) % 128;
                  reinterpret_cast<QRgb*>(frame.scanLine(y))[x] =
                      qRgba((x * 5 + y) % (a + 1), (x * 3 + y * 9) % (a + 1), (y * 17) % (a + 1), a);
                }
              frame.setDevicePixelRatio(dpr);
              QPainter p(&frame);
              p.translate(move);
              p.setFont(font);
              const QRectF box(at, QSizeF(120, QFontMetricsF(font).height()));
              for (int pass = 0; pass < 2; ++pass) {  // made, then kept
                if (reference)
                  reference_halo_text_at(p, box, text, Qt::white, QColor(0, 0, 0, 120));
                else
                  ab_paint::halo_text_at(p, box, text, Qt::white, QColor(0, 0, 0, 120));
              }
              p.end();
              return frame;
            };
            ASSERT_EQ(draw(false), draw(true)) << "\"" << text.toStdString() << "\" at " << at.x() << ", " << at.y()
                                                << ", moved " << move.x() << ", " << move.y() << ", format " << format
                                                << ", dpr " << dpr;
          }
}

// The kept pictures of a bar's texts take half the memory of their colour
// pixels (and a little for the rounding of their blocks), at the sizes the
// bars show.
TEST(HaloText, KeptPicturesOfABarsTextsArePacked) {
  widgets_test_app();
  QImage target(200, 40, QImage::Format_ARGB32_Premultiplied);
  target.fill(QColor(40, 120, 40));
  QPainter p(&target);
  for (const int pixels : {9, 13, 20}) {
    QFont font("Liberation Sans");
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    const ab_paint::halo_memory_t before = ab_paint::halo_pictures_memory();
    for (int n = 0; n < 200; ++n)
      ab_paint::halo_text_at(p, QRectF(5, 5, 190, 30), QString::number(1000 + n * 7.31 + pixels, 'f', 2), Qt::white,
                             QColor(0, 0, 0, 120));
    const ab_paint::halo_memory_t after = ab_paint::halo_pictures_memory();
    const std::size_t colour = after.colour_bytes - before.colour_bytes;
    const std::size_t kept = after.kept_bytes - before.kept_bytes;
    EXPECT_GT(colour, 200u * 100u) << pixels << " px";
    EXPECT_LE(100 * kept, 55 * colour) << pixels << " px";
  }
}

// A moving reading's new numbers, in the bars' typefaces and with their
// units, are made from their glyphs' kept outlines, and each is the
// reference's picture pixel for pixel: numbers that set the digits beside
// each other (a kerned "11" among them) and beside signs, points, spaces and
// units, at places that fall on and between pixels.
TEST(HaloText, NewNumbersAreMadeFromTheirGlyphsAsTheReferenceMakesThem) {
  widgets_test_app();
  const std::vector<face_t> faces{{"Liberation Sans", 11, true, false},
                                  {"Liberation Sans", 13, true, false},
                                  {"Liberation Sans", 20, true, false},
                                  {"DejaVu Sans", 9, false, false}};
  const std::vector<QString> units{"", " V", QString::fromUtf8(" °C"), " [ms]", QString::fromUtf8(" [мс]"), " bar"};
  for (const qreal dpr : {1.0, 2.0})
    for (const face_t& face : faces)
      for (const QString& unit : units) {
        const long made_before = ab_paint::halo_pictures_made().from_glyphs;
        int numbers = 0;
        for (int n = 0; n < 40; ++n) {
          const double value = (n % 2 ? -1 : 1) * ((n * 2713 + 1100) % 100000) / 100.0;
          const QString text = QString::number(value, 'f', n % 3 == 0 ? 1 : 2) + unit;
          const QPointF at = n % 3 ? QPointF(4.5, 7.25) : QPointF(3, 6);
          ASSERT_EQ(drawn(face, dpr, at, text, Qt::white, QColor(0, 0, 0, 120), false),
                    drawn(face, dpr, at, text, Qt::white, QColor(0, 0, 0, 120), true))
              << face.family << " " << face.pixels << " px, \"" << text.toStdString() << "\", dpr " << dpr;
          ++numbers;
        }
        EXPECT_EQ(ab_paint::halo_pictures_made().from_glyphs - made_before, numbers)
            << face.family << " " << face.pixels << " px, unit \"" << unit.toStdString() << "\", dpr " << dpr;
      }
}

}  // namespace
