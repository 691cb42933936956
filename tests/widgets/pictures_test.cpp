#include "widgets/pictures.h"

#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImageReader>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

using namespace widgets;

TEST(Pictures, PagePicturesAreJpegsOfTheirSize) {
  widgets_test_app();
  for (int i = 0; i < page_picture_count; ++i) {
    const auto page = static_cast<page_picture_t>(i);
    SCOPED_TRACE(page_picture_path(page).toStdString());
    EXPECT_EQ(QImageReader(page_picture_path(page)).format(), "jpeg");
    const QImage img = page_picture(page);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), page_picture_size);
  }
  EXPECT_NE(page_picture(page_picture_t::readings), page_picture(page_picture_t::advanced));
}

double luminance(const QImage& img, QPointF at) {
  const QColor c = img.pixelColor(at.toPoint());
  return 0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue();
}

TEST(Pictures, BusyFramesTurnClockwise) {
  widgets_test_app();
  EXPECT_TRUE(busy_frame(-1).isNull());
  EXPECT_TRUE(busy_frame(busy_frame_count).isNull());
  for (int f = 0; f < busy_frame_count; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(QImageReader(busy_frame_path(f)).format(), "jpeg");
    const QImage img = busy_frame(f);
    ASSERT_EQ(img.size(), busy_frame_size);
    // The largest, darkest dot of frame f stands at place f of the ring,
    // counted clockwise from the top.
    int darkest = -1;
    double lowest = 1e9;
    for (int place = 0; place < 8; ++place) {
      const double a = -std::numbers::pi / 2 + place * std::numbers::pi / 4;
      const double l = luminance(img, {15.5 + 11 * std::cos(a), 15.5 + 11 * std::sin(a)});
      if (l < lowest) {
        lowest = l;
        darkest = place;
      }
    }
    EXPECT_EQ(darkest, f);
  }
}

TEST(Pictures, ControlPaintsTheScaledPictureAndClicks) {
  widgets_test_app();
  picture_control_t control;
  control.resize(64, 58);
  EXPECT_TRUE(control.scaled_picture().isNull());
  control.set_picture(page_picture(page_picture_t::mapping));
  const QImage scaled = control.scaled_picture();
  EXPECT_EQ(scaled.size() / scaled.devicePixelRatio(), QSize(64, 58));
  control.resize(112, 101);
  EXPECT_EQ(control.scaled_picture().size() / control.scaled_picture().devicePixelRatio(),
            QSize(112, 101));

  int clicks = 0;
  QObject::connect(&control, &picture_control_t::clicked, [&] { ++clicks; });
  auto send = [&](QEvent::Type type, QPointF pos) {
    QMouseEvent e(type, pos, control.mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&control, &e);
  };
  send(QEvent::MouseButtonPress, {10, 10});
  send(QEvent::MouseButtonRelease, {10, 10});
  EXPECT_EQ(clicks, 1);
  // Released outside: no click.
  send(QEvent::MouseButtonPress, {10, 10});
  send(QEvent::MouseButtonRelease, {500, 10});
  EXPECT_EQ(clicks, 1);
}

TEST(Pictures, ScaledAgainOnlyWhenTheSizeChanges) {
  widgets_test_app();
  picture_control_t control;
  control.set_picture(page_picture(page_picture_t::readings));
  control.resize(112, 101);
  control.grab();  // painted
  const std::uint64_t scaled = control.scalings();
  EXPECT_EQ(scaled, 1u);
  // Painted again at the same size: the kept copy serves.
  control.grab();
  control.scaled_picture();
  EXPECT_EQ(control.scalings(), scaled);
  control.resize(120, 101);
  control.grab();
  EXPECT_EQ(control.scalings(), scaled + 1);
  control.grab();
  EXPECT_EQ(control.scalings(), scaled + 1);
  // A new picture is scaled anew.
  control.set_picture(page_picture(page_picture_t::advanced));
  control.scaled_picture();
  EXPECT_EQ(control.scalings(), scaled + 2);
}

// The bytes of an image, row by row, without the padding at line ends.
std::vector<std::uint8_t> pixel_bytes(const QImage& img) {
  std::vector<std::uint8_t> out;
  const auto line = static_cast<std::size_t>(img.width()) * 4;
  for (int y = 0; y < img.height(); ++y) out.insert(out.end(), img.constScanLine(y), img.constScanLine(y) + line);
  return out;
}

bool holds_exact_scaling(const picture_control_t& control) {
  if (!control.holds_exact_picture()) return false;
  const QImage& kept = control.kept_picture();
  const QImage direct = lanczos_scaled(control.picture(), kept.size());
  return kept.format() == direct.format() && pixel_bytes(kept) == pixel_bytes(direct);
}

TEST(Pictures, WhileResizedTheLastScalingIsStretchedAndTheExactOneFollowsWhenTheSizeHolds) {
  widgets_test_app();
  picture_control_t control;
  control.set_picture(page_picture(page_picture_t::diagnostic));
  control.resize(112, 101);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds_exact_scaling(control); }, 60000));
  const std::uint64_t before = control.scalings();

  // A burst of sizes, each painted at once: nothing is filtered anew. (The
  // wait is stretched so that a stall of a busy machine cannot end it.)
  control.set_exact_delay(3600 * 1000);
  for (int i = 1; i <= 20; ++i) {
    control.resize(112 + 3 * i, 101 + 2 * i);
    control.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(control.scalings(), before) << i;
  }
  EXPECT_TRUE(control.exact_picture_pending());
  EXPECT_FALSE(control.holds_exact_picture());

  // Once the size holds: the exact copy of the last size, painted.
  control.set_exact_delay(picture_control_t::exact_delay_ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds_exact_scaling(control); }, 60000));
  EXPECT_EQ(control.kept_picture().size(), QSize(172, 141) * control.devicePixelRatio());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !control.exact_picture_pending(); }, 60000));
  const std::uint64_t after = control.scalings();
  EXPECT_GE(after, before + 1);
  // And kept: painting again at rest filters nothing.
  control.repaint();
  EXPECT_EQ(control.scalings(), after);
}

// A hidden control lets go of the first pass it kept; shown again at
// another size it scales to the same pixels as a scaler that kept it.
TEST(Pictures, AHiddenControlLetsGoOfItsPassesAndScalesTheSameWhenShownAgain) {
  widgets_test_app();
  QWidget parent;
  parent.resize(300, 300);
  auto* control = new picture_control_t(&parent);
  control->set_picture(page_picture(page_picture_t::adaptation));
  control->setGeometry(0, 0, 112, 101);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds_exact_scaling(*control); }, 60000));
  EXPECT_TRUE(control->holds_passes());
  lanczos_scaler_t kept;
  kept.set_source(control->picture());
  kept.scaled(control->kept_picture().size());

  parent.hide();
  EXPECT_FALSE(control->holds_passes());
  // Only the width changes: a scaler that kept its pass reuses it.
  control->setGeometry(0, 0, 130, 101);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds_exact_scaling(*control); }, 60000));
  const QImage again = kept.scaled(control->kept_picture().size());
  EXPECT_EQ(kept.reused_passes(), 1u);
  EXPECT_EQ(pixel_bytes(control->kept_picture()), pixel_bytes(again));
}

TEST(Pictures, AControlBeingShownIsScaledExactlyAtOnce) {
  widgets_test_app();
  QWidget parent;
  parent.resize(300, 300);
  auto* control = new picture_control_t(&parent);
  control->set_picture(page_picture(page_picture_t::parameters));
  control->setGeometry(0, 0, 64, 58);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds_exact_scaling(*control); }, 60000));
  // Resized while hidden, then shown: no stand-in, the exact copy is there.
  control->hide();
  control->setGeometry(0, 0, 80, 70);
  control->show();
  EXPECT_FALSE(control->exact_picture_pending());
  control->repaint();
  EXPECT_TRUE(holds_exact_scaling(*control));
}

TEST(Pictures, APagePictureIsDecodedAtTheLeastScaleThatGivesItsSize) {
  struct case_t {
    QSize at_least;
    int eighths;
  };
  const case_t cases[] = {
      {{}, 8},         {{100, 75}, 1},  {{101, 75}, 2},   {{100, 76}, 2},  {{200, 150}, 2},
      {{200, 151}, 3}, {{700, 10}, 7},  {{701, 525}, 8},  {{800, 600}, 8}, {{1600, 1200}, 8},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at_least.width() << " x " << c.at_least.height());
    EXPECT_EQ(decode_eighths(page_picture_size, c.at_least), c.eighths);
  }
  widgets_test_app();
  const QImage small = decode_page_picture(page_picture_t::adaptation, {150, 100});
  EXPECT_EQ(small.size(), QSize(200, 150));
  EXPECT_EQ(small.format(), QImage::Format_ARGB32_Premultiplied);
  // Of the same picture: its colours where the whole one has them.
  const QImage whole = decode_page_picture(page_picture_t::adaptation);
  const QImage shrunk = whole.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  long diff = 0;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) {
      const QRgb a = small.pixel(x, y), b = shrunk.pixel(x, y);
      diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  EXPECT_LT(diff / (small.width() * small.height() * 3), 8);
}

// A page picture on a control is decoded when first scaled, at the scale its
// size needs, and decoded again only when a size needs another scale; what
// it shows is the exact scaling of that decoding.
TEST(Pictures, APageControlScalesFromTheDecodingItsSizeNeeds) {
  widgets_test_app();
  picture_control_t control;
  control.set_page_picture(page_picture_t::readings);
  control.resize(172, 141);
  const qreal dpr = control.devicePixelRatio();
  ASSERT_FALSE(control.scaled_picture().isNull());
  const QSize first = control.picture().size();
  EXPECT_EQ(first, QSize(200, 150) * dpr);
  EXPECT_TRUE(holds_exact_scaling(control));
  control.resize(180, 130);  // the same scale serves
  control.scaled_picture();
  EXPECT_EQ(control.picture().size(), first);
  EXPECT_EQ(control.picture().cacheKey(), page_picture_at(page_picture_t::readings, QSize(172, 141) * dpr).cacheKey());
  const qint64 small_key = control.picture().cacheKey();
  control.resize(500, 400);
  control.scaled_picture();
  EXPECT_EQ(control.picture().size(), QSize(600, 450) * dpr);
  EXPECT_TRUE(holds_exact_scaling(control));
  // The small scale, held by no control now, was let go: asked for again it
  // is decoded anew, while the one the control holds is shared.
  EXPECT_EQ(page_picture_at(page_picture_t::readings, QSize(500, 400) * dpr).cacheKey(),
            control.picture().cacheKey());
  EXPECT_NE(page_picture_at(page_picture_t::readings, QSize(172, 141) * dpr).cacheKey(), small_key);

  // Scaled ahead on the other thread, the same.
  picture_control_t ahead;
  ahead.set_page_picture(page_picture_t::mapping);
  ahead.resize(90, 70);
  picture_control_t::scale_ahead({&ahead});
  EXPECT_TRUE(holds_exact_scaling(ahead));
  EXPECT_EQ(ahead.picture().size(), QSize(100, 75) * dpr);
}

// Scaled ahead on several threads at once, controls sharing a page and a
// scale among them: each shows the exact scaling of its decoding, the pixels
// of the same control scaled on the window thread, and those of one scale
// share one decoding.
TEST(Pictures, ABatchScaledAheadOnSeveralThreadsShowsWhatTheWindowThreadWould) {
  widgets_test_app();
  struct case_t {
    page_picture_t page;
    QSize size;
  };
  const case_t cases[] = {
      {page_picture_t::adaptation, {98, 69}},  {page_picture_t::advanced, {98, 69}},
      {page_picture_t::adaptation, {97, 70}},  {page_picture_t::diagnostic, {130, 90}},
      {page_picture_t::advanced, {98, 69}},    {page_picture_t::diagnostic, {210, 160}},
      {page_picture_t::adaptation, {300, 220}},
  };
  std::vector<std::unique_ptr<picture_control_t>> ahead;
  std::vector<picture_control_t*> batch;
  for (const case_t& c : cases) {
    ahead.push_back(std::make_unique<picture_control_t>());
    ahead.back()->set_page_picture(c.page);
    ahead.back()->resize(c.size);
    batch.push_back(ahead.back().get());
  }
  picture_control_t::scale_ahead(batch);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    picture_control_t plain;
    plain.set_page_picture(cases[i].page);
    plain.resize(cases[i].size);
    const QImage expected = plain.scaled_picture();
    EXPECT_TRUE(holds_exact_scaling(*ahead[i]));
    const QImage got = ahead[i]->scaled_picture();
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(pixel_bytes(got), pixel_bytes(expected));
    EXPECT_EQ(ahead[i]->picture().size(), plain.picture().size());
  }
  // One decoding per page and scale, whichever thread made it.
  EXPECT_EQ(ahead[0]->picture().cacheKey(), ahead[2]->picture().cacheKey());
  EXPECT_EQ(ahead[1]->picture().cacheKey(), ahead[4]->picture().cacheKey());
  EXPECT_NE(ahead[3]->picture().cacheKey(), ahead[5]->picture().cacheKey());
}

TEST(Pictures, PagePicturesDecodedStraightAreThePixelsOfTheJpegReader) {
  widgets_test_app();
  for (int i = 0; i < page_picture_count; ++i) {
    const auto page = static_cast<page_picture_t>(i);
    SCOPED_TRACE(page_picture_path(page).toStdString());
    const QImage read = QImageReader(page_picture_path(page), "jpeg").read();
    const QImage expected = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage got = decode_page_picture(page);
    ASSERT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(got.size(), expected.size());
    for (int y = 0; y < got.height(); ++y)
      ASSERT_EQ(std::memcmp(got.constScanLine(y), expected.constScanLine(y), static_cast<std::size_t>(got.width()) * 4), 0)
          << "line " << y;
    EXPECT_EQ(got.dotsPerMeterX(), read.dotsPerMeterX());
    EXPECT_EQ(got.dotsPerMeterY(), read.dotsPerMeterY());
    EXPECT_EQ(got.colorSpace(), read.colorSpace());
  }
}

}  // namespace
