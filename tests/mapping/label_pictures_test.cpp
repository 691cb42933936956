// A graph's labels copied from their kept pictures leave the pixels drawing
// the texts there leaves: on white, over lines and other labels, at the
// picture's edges, in another colour or font than the pictures were made in.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <functional>
#include <string>
#include <vector>

#include "mapping/label_pictures.h"

namespace {

void gui_app() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "mapping_paint_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

QFont font_of(int pixels, bool bold = false) {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QGuiApplication::font().family() : families.first();
  }();
  QFont f(family);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

struct label_t {
  int x, y;
  QString text;
  QColor colour;
  QFont font;
  QString after = {};  // drawn right after `text`
  QColor after_colour = {};
};

// The labels drawn one after another onto a white picture with a maroon
// frame and a grey line through its middle; through `pictures` when given,
// else as texts.
QImage drawn(const std::vector<label_t>& labels, label_pictures_t* pictures) {
  QImage img(160, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(QColor(128, 0, 0));
  p.drawRect(0, 0, 159, 59);
  p.setPen(QColor(128, 128, 128));
  p.drawLine(0, 30, 159, 30);
  for (const label_t& l : labels) {
    p.setFont(l.font);
    if (pictures && l.after.isEmpty()) {
      pictures->draw(p, l.x, l.y, l.text, l.colour);
    } else if (pictures) {
      pictures->draw(p, l.x, l.y, l.text, l.colour, l.after, l.after_colour);
    } else {
      p.setPen(l.colour);
      p.drawText(l.x, l.y + p.fontMetrics().ascent(), l.text);
      p.setPen(l.after_colour);
      p.drawText(l.x + p.fontMetrics().horizontalAdvance(l.text), l.y + p.fontMetrics().ascent(), l.after);
    }
  }
  return img;
}

TEST(LabelPictures, CopiedLabelsLeaveThePixelsTheTextsDraw) {
  gui_app();
  const QColor black(Qt::black), yellow(255, 255, 0), white(Qt::white);
  const QFont small = font_of(11), large = font_of(17, true);
  struct case_t {
    const char* what;
    std::vector<label_t> labels;
  };
  const std::vector<case_t> cases{
      {"on white, the same text elsewhere", {{5, 2, "12", black, small}, {41, 7, "12", black, small}}},
      {"a unit beside its figure", {{5, 2, "1.3", yellow, small}, {5 + 15, 2, " [bar]", black, small}}},
      {"over the line", {{5, 2, "0.7", black, small}, {60, 24, "0.7", black, small}}},
      {"above, on and under the line, a row apart",
       [&] {
         std::vector<label_t> row;
         for (int k = 0; k < 20; ++k)
           row.push_back({3 + 8 * k, 12 + k, k % 2 ? "[" : "7", k % 3 ? black : yellow, small});
         return row;
       }()},
      {"beside and across a frame's edges",
       {{5, 2, "8", black, small}, {0, 20, "8", black, small}, {153, 20, "8", black, small},
        {70, 47, "8", black, small}, {90, 48, "8", black, small}}},
      {"over another label", {{5, 2, "10", black, small}, {9, 4, "10", yellow, small}}},
      {"off the left and right edges",
       {{5, 2, "4", black, small}, {-3, 10, "4", black, small}, {152, 40, "4", black, small}, {170, 20, "4", black, small}}},
      {"off the top and bottom", {{5, 2, "9", black, small}, {40, -6, "9", black, small}, {80, 52, "9", black, small}}},
      {"another colour", {{5, 2, "15", black, small}, {50, 2, "15", yellow, small}}},
      {"another font", {{5, 2, "15", black, small}, {50, 2, "15", black, large}, {90, 40, "15", black, small}}},
      {"white text", {{5, 2, "7", white, small}, {60, 25, "7", white, small}}},
      {"no text", {{5, 2, "", black, small}, {60, 25, " ", black, small}}},
      {"a figure with its unit as one",
       {{5, 2, "1.3", yellow, small, " [bar]", black}, {70, 8, "12", black, large, "[ms]", yellow},
        {100, 50, "12", black, small, " [ms]", black}, {5, 24, "0.7", black, small, " [bar]", black}}},
  };
  label_pictures_t pictures;
  for (const case_t& c : cases) {
    // Twice over: the pictures made in the first round are copied in the second.
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(drawn(c.labels, &pictures), drawn(c.labels, nullptr)) << c.what << " round " << round;
  }
  // The copies were made, not the texts drawn every time.
  EXPECT_GT(pictures.copied(), 10);
}

}  // namespace
