// The group box that draws its frame around its inside only: the same pixels
// as Qt's own group box, over any background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/widgets/paint_counter.h"
#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"
#include "widgets/group_box.h"
#include "widgets/string_grid.h"

namespace {

// A parent whose every pixel differs from its neighbours', so that a pixel
// the frame blends shows what lies below.
class speckled_t : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QImage img(size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x ^ y) & 255));
    QPainter(this).drawImage(0, 0, img);
  }
};

struct look_t {
  QString title;
  int pixel_size;
  bool checkable;
};

// The box shown at each size in turn, as a window resize does it.
template <class Box>
std::vector<QImage> drawn(const look_t& look, const std::vector<QSize>& sizes, int* strips, int* pieces) {
  speckled_t parent;
  parent.resize(700, 500);
  auto* box = new Box(look.title, &parent);
  QFont f = box->font();
  f.setPixelSize(look.pixel_size);
  box->setFont(f);
  box->setCheckable(look.checkable);
  box->move(11, 5);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  std::vector<QImage> out;
  for (const QSize& s : sizes) {
    box->resize(s);
    out.push_back(parent.grab().toImage());
    if constexpr (std::is_same_v<Box, TGroupBox>) {
      *strips += box->frame_in_strips();
      *pieces += box->frame_from_pieces();
    }
  }
  return out;
}

TEST(GroupBox, DrawsTheSamePixelsAsQtsGroupBoxOnAnyBackground) {
  widgets_test_app();
  std::vector<QSize> sizes{{241, 150}, {244, 152}, {244, 152}, {600, 420}, {60, 40}, {30, 12}, {33, 30}, {40, 48}, {29, 70}, {243, 151}};
  // A drag's steps from a narrow box (its picture's edges shrunk to less
  // than half) up to a large one and back: the style's pieces are laid out
  // again at every width and height.
  for (int k = 0; k < 40; ++k) sizes.emplace_back(45 + 17 * k, 52 + 11 * k);
  for (int k = 0; k < 30; ++k) sizes.emplace_back(660 - 9 * k - k % 3, 470 - 13 * k + k % 2);
  const look_t looks[] = {{"Enrichment", 11, false}, {"Enrichment", 17, false}, {"", 13, false},
                          {"Switch to gas", 12, true}, {"A much longer title than the box is wide", 9, false}};
  for (const look_t& look : looks) {
    int strips = 0, pieces = 0;
    const auto ours = drawn<TGroupBox>(look, sizes, &strips, &pieces);
    const auto qts = drawn<QGroupBox>(look, sizes, nullptr, nullptr);
    EXPECT_GT(strips, 0) << look.title.toStdString();
    EXPECT_GT(pieces, 0) << look.title.toStdString();
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_TRUE(ours[i] == qts[i]) << look.title.toStdString() << " " << look.pixel_size << " at "
                                     << sizes[i].width() << "x" << sizes[i].height();
  }
}

// Boxes of several looks side by side, their font changed back and forth as
// a drag's steps change it: the insides and pieces found for one look and
// font, kept for the boxes alike, draw each box as Qt's own.
template <class Box>
std::vector<QImage> drawn_through_fonts(const std::vector<int>& pixel_sizes, int* pieces) {
  speckled_t parent;
  parent.resize(700, 260);
  std::vector<Box*> boxes;
  for (int k = 0; k < 6; ++k) {
    boxes.push_back(new Box(k == 4 ? QString() : QString("Enrichment %1").arg(k), &parent));
    boxes.back()->setGeometry(8 + 115 * k, 6 + 3 * k, 105 + 2 * k, 200 - 5 * k);
  }
  QPalette pal = boxes[1]->palette();
  pal.setColor(QPalette::Window, QColor(200, 170, 120));
  pal.setColor(QPalette::WindowText, QColor(140, 20, 20));
  boxes[1]->setPalette(pal);
  boxes[2]->setCheckable(true);
  boxes[3]->setEnabled(false);
  boxes[5]->setFlat(true);
  parent.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
  std::vector<QImage> out;
  for (int px : pixel_sizes) {
    for (Box* b : boxes) {
      QFont f = b->font();
      f.setPixelSize(px);
      b->setFont(f);
    }
    out.push_back(parent.grab().toImage());
    if constexpr (std::is_same_v<Box, TGroupBox>)
      for (Box* b : boxes) *pieces += b->frame_from_pieces();
  }
  return out;
}

TEST(GroupBox, BoxesOfManyLooksDrawAsQtsThroughFontsMetAgain) {
  widgets_test_app();
  const std::vector<int> pixel_sizes{11, 13, 11, 16, 13, 16, 11, 9, 13};
  int pieces = 0;
  const auto ours = drawn_through_fonts<TGroupBox>(pixel_sizes, &pieces);
  const auto qts = drawn_through_fonts<QGroupBox>(pixel_sizes, nullptr);
  EXPECT_GT(pieces, 20);
  for (std::size_t i = 0; i < pixel_sizes.size(); ++i)
    EXPECT_TRUE(ours[i] == qts[i]) << "step " << i << ", font " << pixel_sizes[i];
}

// A parent in one colour with a band of another across it, both changeable.
class banded_t : public QWidget {
 public:
  QColor ground{214, 218, 222};
  QRect band;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ground);
    p.fillRect(band, QColor(30, 150, 60));
  }
};

// A box whose title has less room than its font's line, as a heading's
// over rows close under it.
class low_room_box_t : public TGroupBox {
 public:
  using TGroupBox::TGroupBox;
  int room = 40;

 protected:
  int title_room() const override { return std::min(room, TGroupBox::title_room()); }
};

// Titles put their last paint back over the same pixels: the window holds
// what drawing it anew draws, whatever changed under the title or in it.
// A box with a check box is drawn anew every time.
TEST(GroupBox, TitlesPutBackLookAsIfDrawnAnew) {
  widgets_test_app();
  banded_t window;
  window.resize(560, 300);
  auto* plain = new TGroupBox("Enrichment", &window);
  auto* coloured = new TGroupBox("Switch to gas", &window);
  auto* disabled = new TGroupBox("Emission", &window);
  auto* low = new low_room_box_t(QString::fromUtf8("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22"), &window);
  auto* checkable = new TGroupBox("Heating", &window);
  checkable->setCheckable(true);
  QPalette pal = coloured->palette();
  pal.setColor(QPalette::WindowText, QColor(20, 40, 160));
  coloured->setPalette(pal);
  disabled->setEnabled(false);
  const std::vector<TGroupBox*> kept{plain, coloured, disabled, low};
  std::vector<TGroupBox*> all = kept;
  all.push_back(checkable);
  for (std::size_t k = 0; k < all.size(); ++k)
    all[k]->setGeometry(10 + 180 * static_cast<int>(k % 3), 10 + 140 * static_cast<int>(k / 3), 160, 110);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  const auto put_back = [](const std::vector<TGroupBox*>& boxes) {
    int n = 0;
    for (const TGroupBox* b : boxes) n += b->title_paints_put_back();
    return n;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"nothing", [] {}},
      {"the boxes' sizes", [&] {
         for (TGroupBox* b : all) b->resize(b->size() + QSize(7, 5));
       }},
      {"the window's size", [&] { window.resize(570, 310); }},
      {"places, at odd pixels", [&] {
         for (TGroupBox* b : all) b->move(b->pos() + QPoint(3, 1));
       }},
      {"a band through the titles' letters", [&] { window.band = QRect(0, 19, 570, 3); }},
      {"the band a row lower", [&] { window.band = QRect(0, 20, 570, 3); }},
      {"the band under the boxes' middles", [&] { window.band = QRect(0, 80, 570, 6); }},
      {"the ground", [&] { window.ground = QColor(200, 190, 170); }},
      {"a title", [&] { plain->setTitle("Enrichment 2"); }},
      {"a font", [&] {
         QFont f = coloured->font();
         f.setPixelSize(17);
         coloured->setFont(f);
       }},
      {"a palette", [&] {
         QPalette p = plain->palette();
         p.setColor(QPalette::WindowText, QColor(170, 30, 30));
         plain->setPalette(p);
       }},
      {"enabling", [&] { disabled->setEnabled(true); }},
      {"a lower room", [&] { low->room = 11; }},
      {"a yet lower room", [&] { low->room = 8; }},
      {"the sizes again", [&] {
         for (TGroupBox* b : all) b->resize(b->size() - QSize(4, 9));
       }},
      {"nothing again", [] {}},
  };
  const int before = put_back(kept);
  for (const auto& [what, change] : changes) {
    change();
    window.repaint();
    EXPECT_EQ(first_difference(window), "") << "after a change of " << what;
    plain->repaint(4, 0, 50, 9);
    low->repaint(0, 3, 30, 30);
    EXPECT_EQ(first_difference(window), "") << "after a partial repaint, " << what;
  }
  EXPECT_GE(put_back(kept) - before, 25);
  for (const TGroupBox* b : kept) EXPECT_GT(b->title_paints_put_back(), 0);
  EXPECT_EQ(checkable->title_paints_put_back(), 0);
}

// Opens the kept title room and the style's own measure of it.
class measured_box_t : public TGroupBox {
 public:
  using TGroupBox::TGroupBox;
  int kept_room() const { return title_room(); }
  int fresh_room() const { return style_title_room(); }
  // The kept label's room, and the style's, where one is kept.
  std::pair<QRect, QRect> labels() {
    QStyleOptionGroupBox box;
    initStyleOption(&box);
    const QRect* kept = plain_label(box);
    return {kept ? *kept : QRect(),
            kept ? style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this) : QRect()};
  }
};

// The title's room and font are kept across sizes: at every size and after
// every change of what they come from, they are what a fresh measure gives.
TEST(GroupBox, KeptTitleRoomAndFontAreTheFreshOnesAtEverySize) {
  widgets_test_app();
  QWidget window;
  window.resize(700, 500);
  auto* box = new measured_box_t("Enrichment", &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
  const std::vector<QSize> sizes{{241, 150}, {600, 420}, {60, 40}, {30, 12}, {4, 3}, {29, 70}, {1, 1}, {243, 151}};
  const auto set_pixel_size = [&](int px) {
    QFont f = box->font();
    f.setPixelSize(px);
    box->setFont(f);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"as built", [] {}},
      {"a taller script", [&] { box->setTitle(QString::fromUtf8("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22")); }},
      {"a larger font", [&] { set_pixel_size(23); }},
      {"a smaller font", [&] { set_pixel_size(8); }},
      {"flat", [&] { box->setFlat(true); }},
      {"another language", [&] { box->setTitle("Wzbogacenie mieszanki"); }},
      {"a check box", [&] { box->setCheckable(true); }},
      {"centred", [&] { box->setAlignment(Qt::AlignHCenter); }},
      {"right to left", [&] { box->setLayoutDirection(Qt::RightToLeft); }},
      {"another style", [&] { box->setStyle(windows.get()); }},
      {"centred low", [&] { box->setAlignment(Qt::AlignHCenter | Qt::AlignBottom); }},
      {"the style again", [&] { box->setStyle(nullptr); }},
      {"no title", [&] { box->setTitle({}); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    for (const QSize& s : sizes) {
      box->resize(s);
      const int fresh = box->fresh_room();
      EXPECT_EQ(box->kept_room(), fresh) << what << " at " << s.width() << "x" << s.height();
      EXPECT_EQ(box->title_font(), group_title_font(box->font(), box->title(), fresh))
          << what << " at " << s.width() << "x" << s.height();
      const auto [kept, style_label] = box->labels();
      EXPECT_EQ(kept, style_label) << what << " at " << s.width() << "x" << s.height();
    }
  }
}

// A title's fit kept for its font and title, asked about rooms in any order
// (a heading's room follows the rows under it as a drag moves them), gives
// the font and lift a fresh measure gives in each room.
TEST(GroupBox, KeptTitleFitIsTheFreshOneInEveryRoom) {
  widgets_test_app();
  const QString thai = QString::fromUtf8("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22");
  struct case_t {
    QString title;
    int pixel_size;  // 0: the application's font as it is
    bool bold = false;
  };
  // Titles and sizes met again, in another title or font, share measures.
  const case_t cases[] = {{"Enrichment", 13}, {thai, 13},         {thai, 23},         {"Wzbogacenie", 8},
                          {thai + " Gq", 0},  {"", 13},           {thai, 23, true},   {"Enrichment", 16},
                          {thai, 12}};
  std::vector<int> rooms;
  for (int r = 40; r >= 0; --r) rooms.push_back(r);
  for (int r = 0; r <= 40; r += 3) rooms.push_back(r);
  for (int r : {17, 2, 31, 9, 9, 12, 1, 25}) rooms.push_back(r);
  int shrunk = 0, lifted = 0;
  for (const case_t& c : cases) {
    QFont f = QApplication::font();
    if (c.pixel_size > 0) f.setPixelSize(c.pixel_size);
    f.setBold(c.bold);
    group_title_fit_t fit(f, c.title);
    for (int room : rooms) {
      const QFont fresh = group_title_font(f, c.title, room);
      const int fresh_lift = group_title_lift(fresh, c.title, room);
      EXPECT_EQ(fit.font(room), fresh) << qPrintable(c.title) << " " << c.pixel_size << " in " << room;
      EXPECT_EQ(fit.lift(room), fresh_lift) << qPrintable(c.title) << " " << c.pixel_size << " in " << room;
      shrunk += !(fresh == f);
      lifted += fresh_lift > 0;
    }
  }
  // The rooms are small enough to shrink and raise titles.
  EXPECT_GT(shrunk, 50);
  EXPECT_GT(lifted, 5);
}

TEST(GroupBox, ReadingsRepaintedInsideLeaveTheBoxAsAWholeRepaintDrawsIt) {
  widgets_test_app();
  speckled_t window;
  window.resize(420, 300);
  auto* box = new TGroupBox("Enrichment", &window);
  box->setGeometry(11, 5, 300, 200);
  // Over the title, in the middle, and across the frame's right edge.
  std::vector<QLineEdit*> edits;
  for (const QRect& r : {QRect(30, 0, 90, 22), QRect(110, 90, 80, 22), QRect(250, 150, 80, 22)}) {
    edits.push_back(new QLineEdit(box));
    edits.back()->setGeometry(r);
  }
  // A grid whose operating point's columns are repainted.
  auto* grid = new TStringGrid(box);
  grid->setGeometry(40, 60, 200, 70);
  grid->setColCount(6);
  grid->setRowCount(3);
  grid->setDefaultColWidth(30);
  // Texts that show what lies under them, over the title's start, each
  // reaching a row or two further down than the one before.
  std::vector<QLabel*> labels;
  for (int i = 0; i < 12; ++i) {
    labels.push_back(new QLabel(box));
    labels.back()->setGeometry(2 + 4 * i, 1 + 2 * i, 22, 14);
  }
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
  // What the box's title and frame are drawn from, changed between rounds of
  // readings: each must be seen by the part repaints that follow.
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"as built", [] {}},
      {"another language", [&] { box->setTitle(QString::fromUtf8("Wzbogacenie mieszanki \u0e20\u0e32\u0e29\u0e32")); }},
      {"a larger font", [&] {
         QFont f = box->font();
         f.setPixelSize(19);
         box->setFont(f);
       }},
      {"another size", [&] { box->resize(260, 170); }},
      {"a check box", [&] { box->setCheckable(true); }},
      {"another colour", [&] {
         QPalette pal = box->palette();
         pal.setColor(QPalette::WindowText, Qt::red);
         box->setPalette(pal);
       }},
      {"another style", [&] { box->setStyle(windows.get()); }},
      {"the style again", [&] { box->setStyle(nullptr); }},
      {"no title", [&] { box->setTitle({}); }},
      {"a grid of another colour", [&] { grid->setColor(clAqua); }},
      {"the grid's colour from the palette again", [&] { grid->setColor(clWindow); }},
  };
  int reading = 0;
  for (const auto& [what, change] : changes) {
    change();
    ASSERT_TRUE(settled(counter)) << what;
    // One at a time: the box repaints under that one alone.
    for (int i = 0; i < 2; ++i) {
      for (QLineEdit* e : edits) {
        e->setText(QString::number(++reading * 7.31, 'f', 2));
        ASSERT_TRUE(settled(counter)) << what;
      }
      for (QLabel* l : labels) {
        l->setText(QString::number(++reading % 97));
        ASSERT_TRUE(settled(counter)) << what;
      }
      const int column = ++reading % 6;
      grid->setCells(column, 1, QString::number(reading));
      grid->invalidateColumns(column - 1, column + 1);
      ASSERT_TRUE(settled(counter)) << what;
    }
    EXPECT_EQ(first_difference(window), "") << what;
  }
  qApp->removeEventFilter(&counter);
}

// A grid fills all it shows: a column repainted for a live reading paints
// nothing of the box or the window behind it.
TEST(GroupBox, AGridsColumnsRepaintedInsideLeaveTheBoxUnpainted) {
  widgets_test_app();
  speckled_t window;
  window.resize(420, 300);
  auto* box = new TGroupBox("Enrichment", &window);
  box->setGeometry(11, 5, 300, 200);
  auto* grid = new TStringGrid(box);
  grid->setGeometry(40, 60, 200, 70);
  grid->setColCount(6);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  ASSERT_TRUE(settled(counter));
  widget_paints_t box_paints(box), window_paints(&window), grid_paints(grid->viewport());
  for (QObject* o : {static_cast<QObject*>(&box_paints), static_cast<QObject*>(&window_paints),
                     static_cast<QObject*>(&grid_paints)})
    qApp->installEventFilter(o);
  grid->invalidateColumns(2, 3);
  ASSERT_TRUE(settled(counter));
  EXPECT_GT(grid_paints.paints, 0);
  EXPECT_EQ(box_paints.paints, 0);
  EXPECT_EQ(window_paints.paints, 0);
  EXPECT_EQ(first_difference(window), "");
  qApp->removeEventFilter(&counter);
}

}  // namespace
