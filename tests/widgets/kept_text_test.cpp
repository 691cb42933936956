// A reading's text drawn from its kept shaping against QPainter::drawText
// centring it in the same rectangle: every pixel the same, for texts,
// typefaces, sizes, places a fraction of a pixel apart, directions and
// picture formats, drawn the first time (shaped) and again (as kept).
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "test_app.h"
#include "widgets/kept_text.h"

namespace {

struct text_case_t {
  const char* family;
  int px;
  QRectF rect;
  Qt::LayoutDirection direction;
  QImage::Format format;
};

QImage drawn(const text_case_t& c, const QString& text, kept_texts_t* kept) {
  QImage img(120, 48, c.format);
  img.fill(QColor(22, 30, 24));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setLayoutDirection(c.direction);
  QFont f(c.family);
  f.setPixelSize(c.px);
  p.setFont(f);
  p.setPen(QColor(140, 255, 150));
  if (kept)
    kept->draw_centred(p, c.rect, text);
  else
    p.drawText(c.rect, Qt::AlignCenter, text);
  return img;
}

}  // namespace

TEST(KeptText, DrawsAsDrawTextCentres) {
  widgets_test_app();
  const std::vector<text_case_t> cases = {
      {"Liberation Sans", 11, QRectF(10, 6, 60, 15), Qt::LeftToRight, QImage::Format_RGB32},
      {"Liberation Sans", 13, QRectF(10.3, 6.6, 61.7, 17.25), Qt::LeftToRight, QImage::Format_ARGB32_Premultiplied},
      {"DejaVu Sans", 9, QRectF(3.5, 20.4, 80.2, 13), Qt::LeftToRight, QImage::Format_RGB32},
      {"DejaVu Sans", 17, QRectF(0.75, 2.1, 110, 22.9), Qt::RightToLeft, QImage::Format_RGB32},
      {"Liberation Sans", 15, QRectF(20.125, 10.875, 70.5, 19.5), Qt::RightToLeft,
       QImage::Format_ARGB32_Premultiplied},
  };
  // Plain readings, a sign, the program's separators, a unit after a space,
  // and texts drawText lays out otherwise (taken to it whole).
  const std::vector<QString> texts = {"0.00", "12.84", "-3.5", "1500", "0,25", "9.99 ", "1.5 bar", "ก 1.5",
                                      "1&5", "1\n2", "a very long reading indeed"};
  for (const text_case_t& c : cases) {
    kept_texts_t kept;
    for (int round = 0; round < 2; ++round)
      for (const QString& t : texts) {
        const QImage want = drawn(c, t, nullptr);
        const QImage got = drawn(c, t, &kept);
        ASSERT_EQ(want.size(), got.size());
        for (int y = 0; y < want.height(); ++y)
          for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(want.pixel(x, y), got.pixel(x, y))
                << c.family << " " << c.px << " \"" << t.toStdString() << "\" round " << round << " at " << x << ","
                << y;
      }
    // The second round drew the plain lines as kept.
    EXPECT_GE(kept.reused(), 8) << c.family << " " << c.px;
  }
}
