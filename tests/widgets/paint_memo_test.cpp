// A colour button's or a number spin's last paint put back over the same
// pixels: the window must hold what drawing it anew draws, whatever changed
// under it or in it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/label_memo.h"

namespace {

// A panel whose background is plain or a gradient down its height, with a
// band of another colour across it.
class panel_t : public QWidget {
 public:
  using QWidget::QWidget;
  QColor top{200, 210, 225}, bottom{200, 210, 225};
  QRect band;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(rect(), g);
    p.fillRect(band, QColor(30, 150, 60));
  }
};

// Two lamps on `window`: one with a caption, one lit and round.
std::vector<TAbLED*> add_lamps(QWidget& window) {
  std::vector<TAbLED*> lamps;
  for (int k = 0; k < 2; ++k) {
    auto* l = new TAbLED(&window);
    l->setGeometry(300 + 60 * k, 110, 50 + 60 * (1 - k), 24);
    l->setColorOn(QColor(230, 30, 30));
    lamps.push_back(l);
  }
  lamps[0]->setCaption("Cut");
  lamps[1]->setLit(true);
  lamps[1]->setRound(true);
  return lamps;
}

// How many paints the controls of every list put back.
template <class... Controls>
int paints_put_back(const std::vector<Controls*>&... lists) {
  int n = 0;
  const auto add = [&](const auto& list) {
    for (const auto* c : list) n += c->paints_put_back();
  };
  (add(lists), ...);
  return n;
}

// A picture of random pixels, to paint a control over.
QImage noise(QSize size, quint32 seed) {
  QRandomGenerator random(seed);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | random.generate());
  return image;
}

// `w` painted over two different backgrounds: "" when the paints agree
// wherever it says it hides what lies under it, else the first pixel where
// they differ; `seen` counts the pixels where what lies under it shows.
template <class Control>
std::string covers_all_but_see_through(Control& w, int& seen) {
  QImage a = noise(w.size(), 1), b = noise(w.size(), 2);
  w.render(&a, QPoint(), QRegion(), QWidget::RenderFlags());
  w.render(&b, QPoint(), QRegion(), QWidget::RenderFlags());
  const QRegion shows = w.see_through();
  for (int y = 0; y < w.height(); ++y)
    for (int x = 0; x < w.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      if (!shows.contains(QPoint(x, y))) return "at " + std::to_string(x) + "," + std::to_string(y);
      ++seen;
    }
  return {};
}

// A colour button's face and a number spin's box cover everything under them
// but for their corners, in every size, state and colour: a paint over pixels
// that changed only there may be put back.
TEST(PaintMemo, FacesHideWhatLiesUnderThemButTheirCorners) {
  widgets_test_app();
  struct face_t {
    QColor colour;
    bool checked, enabled;
  };
  const face_t faces[] = {{QColor(0x40, 0x40, 0xC0), false, true}, {QColor(230, 160, 30), true, true},
                          {QColor(250, 250, 250), false, true},    {QColor(20, 20, 20), false, true},
                          {QColor(0x40, 0xA0, 0x40), false, false}};
  int seen = 0;
  for (const face_t& f : faces)
    for (int h = 6; h <= 46; h += 5)
      for (int w = 8; w <= 150; w += 13) {
        TAbColBitBtn b;
        b.setOffText("Start");
        b.setColorOff(f.colour);
        b.setColorOn(f.colour);
        b.setChecked(f.checked);
        b.setEnabled(f.enabled);
        b.resize(w, h);
        EXPECT_EQ(covers_all_but_see_through(b, seen), "") << w << "x" << h << " " << qPrintable(f.colour.name());
      }
  for (int h = 12; h <= 40; h += 4)
    for (int w = 30; w <= 140; w += 22)
      for (int state = 0; state < 3; ++state) {
        TAbNumSpin s;
        s.setLimits(-2, 4);
        s.setValue(state == 2 ? 9 : 1.5);
        s.setEnabled(state != 1);
        s.resize(w, h);
        EXPECT_EQ(covers_all_but_see_through(s, seen), "") << w << "x" << h << " state " << state;
      }
  // The corners do show what lies under them.
  EXPECT_GT(seen, 1000);
}

TEST(PaintMemo, ControlsPutBackLookAsIfDrawnAnew) {
  widgets_test_app();
  panel_t window;
  window.resize(420, 200);
  std::vector<TAbColBitBtn*> buttons;
  for (int k = 0; k < 4; ++k) {
    auto* b = new TAbColBitBtn(&window);
    b->setOffText(QString("Start %1").arg(k));
    b->setOnText("Running");
    b->setColorOff(QColor::fromHsv(60 * k, 150, 60 + 60 * k));
    b->setGeometry(10 + 100 * k, 20, 90, 30 + 7 * k);
    buttons.push_back(b);
  }
  buttons[1]->setChecked(true);
  buttons[2]->setEnabled(false);
  std::vector<TAbNumSpin*> spins;
  for (int k = 0; k < 2; ++k) {
    auto* s = new TAbNumSpin(&window);
    s->setGeometry(10 + 150 * k, 110, 120, 24 + 9 * k);
    s->setValue(12.5);
    spins.push_back(s);
  }
  const std::vector<TAbLED*> lamps = add_lamps(window);
  // Toggle switches: one off, one on in a colour of its own.
  std::vector<TAbToggleSwitch*> switches;
  for (int k = 0; k < 2; ++k) {
    auto* t = new TAbToggleSwitch(&window);
    t->setGeometry(10 + 130 * k, 155, 110 - 20 * k, 22 + 5 * k);
    switches.push_back(t);
  }
  switches[1]->setChecked(true);
  switches[1]->setColorOn(QColor(220, 140, 20));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  const auto put_back = [&] { return paints_put_back(buttons, spins, lamps, switches); };
  // Each change, then a whole repaint of the window into its store.
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"nothing", [] {}},
      {"the window's size", [&] { window.resize(430, 210); }},
      {"places, at odd pixels", [&] {
         for (TAbColBitBtn* b : buttons) b->move(b->pos() + QPoint(7, 3));
         spins[0]->move(spins[0]->pos() + QPoint(1, 8));
       }},
      {"a gradient under the buttons", [&] { window.bottom = QColor(90, 40, 20); }},
      {"the gradient's height", [&] { window.resize(430, 260); }},
      {"a band across the middle of the controls", [&] { window.band = QRect(0, 40, 430, 12); }},
      {"the band's place", [&] { window.band = QRect(0, 120, 430, 4); }},
      {"a caption and a state", [&] {
         buttons[0]->setOffText("Stop");
         buttons[1]->setChecked(false);
       }},
      {"a colour", [&] { buttons[3]->setColorOff(QColor(20, 20, 160)); }},
      {"a size", [&] {
         buttons[2]->resize(95, 41);
         spins[1]->resize(100, 30);
       }},
      {"enabling", [&] {
         spins[0]->setEnabled(false);
         lamps[0]->setEnabled(false);
       }},
      {"the focus", [&] { buttons[0]->setFocus(); }},
      {"a lamp lit, another's colour", [&] {
         lamps[0]->setLit(true);
         lamps[1]->setColorOn(QColor(30, 200, 60));
       }},
      {"a lamp's caption and size", [&] {
         lamps[0]->setCaption("Cut off");
         lamps[1]->setLedSize(11, 9);
       }},
      {"a switch turned on, another off", [&] {
         switches[0]->setChecked(true);
         switches[1]->setChecked(false);
       }},
      {"a switch's texts and colour", [&] {
         switches[0]->setOnText("Heating");
         switches[0]->setColorOn(QColor(40, 90, 210));
       }},
      {"a switch disabled, another's size", [&] {
         switches[0]->setEnabled(false);
         switches[1]->resize(96, 31);
       }},
      {"a switch's focus", [&] {
         window.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
         switches[1]->setFocus(Qt::TabFocusReason);
         EXPECT_TRUE(switches[1]->hasFocus());
       }},
      {"a switch's font", [&] {
         QFont f = switches[1]->font();
         f.setPixelSize(15);
         switches[1]->setFont(f);
       }},
      {"nothing again", [] {}},
  };
  const int before = put_back();
  for (const auto& [what, change] : changes) {
    const int put_back_before = put_back();
    change();
    window.repaint();
    EXPECT_EQ(first_difference(window), "") << "after a change of " << what;
    // A band under the middles, not the corners, leaves the first button
    // and the spins as they were.
    if (std::string(what).find("band") != std::string::npos) {
      EXPECT_GE(put_back() - put_back_before, 3) << what;
    }
    // A repaint of part of a button.
    buttons[3]->repaint(5, 4, 30, 9);
    spins[1]->repaint(90, 3, 20, 12);
    lamps[0]->repaint(2, 2, 14, 10);
    switches[0]->repaint(6, 3, 20, 12);
    EXPECT_EQ(first_difference(window), "") << "after a partial repaint, " << what;
  }
  // The paints over pixels as they were were put back, not drawn.
  EXPECT_GE(put_back() - before, 60);
  for (const TAbLED* l : lamps) EXPECT_GT(l->paints_put_back(), 0);
  for (const TAbToggleSwitch* t : switches) EXPECT_GT(t->paints_put_back(), 0);
}

// Buttons alike in a row over a gradient that changes with the window's
// height: one draws, the others put its paint back; one that differs in
// anything draws its own.
TEST(PaintMemo, ButtonsAlikeInARowDrawOnce) {
  widgets_test_app();
  panel_t window;
  window.bottom = QColor(60, 80, 120);
  window.resize(460, 120);
  std::vector<TAbColBitBtn*> buttons;
  for (int k = 0; k < 5; ++k) {
    auto* b = new TAbColBitBtn(&window);
    b->setOffText("OFF");
    b->setOnText("ON");
    b->setGeometry(10 + 90 * k, 40, 80, 26);
    buttons.push_back(b);
  }
  buttons[3]->setChecked(true);
  buttons[4]->move(buttons[4]->x(), 47);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  for (int height : {130, 150, 175}) {
    std::vector<int> before;
    for (const TAbColBitBtn* b : buttons) before.push_back(b->paints_put_back());
    window.resize(460, height);
    window.repaint();
    EXPECT_EQ(first_difference(window), "") << height;
    std::vector<int> put_back;
    for (std::size_t k = 0; k < buttons.size(); ++k) put_back.push_back(buttons[k]->paints_put_back() - before[k]);
    // The first of the three alike drew, the other two put its paint back;
    // the checked one and the one lower down drew their own.
    EXPECT_EQ(put_back, (std::vector<int>{0, 1, 1, 0, 0})) << height;
  }
}

// Buttons and spins alike, moved down a row at a time over a plain panel as
// a drag of the window moves them: a paint is put back on another row only
// where the gradients that run down it give that row the same colours.
TEST(PaintMemo, ControlsMovedDownARowAtATimeLookAsIfDrawnAnew) {
  widgets_test_app();
  panel_t window;
  window.resize(560, 300);
  std::vector<TAbColBitBtn*> buttons;
  std::vector<TAbNumSpin*> spins;
  for (int k = 0; k < 12; ++k) {
    auto* b = new TAbColBitBtn(&window);
    b->setOffText("OFF");
    b->setOnText("ON");
    b->setChecked(k % 3 == 2);
    b->setGeometry(10 + 45 * k, 10 + 3 * k, 40, 17 + k % 4 * 4);
    buttons.push_back(b);
    auto* s = new TAbNumSpin(&window);
    s->setValue(1.5);
    s->setGeometry(10 + 45 * k, 130 + 2 * k, 42, 19 + k % 3 * 5);
    spins.push_back(s);
  }
  const std::vector<TAbLED*> lamps = add_lamps(window);
  // Toggle switches alike in a row, every third on: their frame and slot
  // run down them.
  std::vector<TAbToggleSwitch*> switches;
  for (int k = 0; k < 6; ++k) {
    auto* t = new TAbToggleSwitch(&window);
    t->setChecked(k % 3 == 1);
    t->setGeometry(10 + 90 * k, 200 + 2 * k, 80, 20 + k % 2 * 6);
    switches.push_back(t);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  const auto put_back = [&] { return paints_put_back(buttons, spins, lamps); };
  const int switches_before = paints_put_back(switches);
  const int before = put_back();
  for (int step = 0; step < 40; ++step) {
    for (TAbColBitBtn* b : buttons) b->move(b->pos() + QPoint(0, 1));
    for (TAbNumSpin* s : spins) s->move(s->pos() + QPoint(0, 1));
    for (TAbToggleSwitch* t : switches) t->move(t->pos() + QPoint(0, 1));
    window.repaint();
    ASSERT_EQ(first_difference(window), "") << "step " << step;
  }
  // No control lies twice on the same row, yet paints were put back.
  EXPECT_GT(put_back() - before, 100);
  EXPECT_GT(paints_put_back(switches) - switches_before, 20);
}

// Captions of every kind over the same changes: plain, framed, wrapped,
// coloured by a style sheet, disabled, rich text, a label of a class of its
// own and a live reading (the last three drawn anew).
TEST(PaintMemo, LabelsPutBackLookAsIfDrawnAnew) {
  widgets_test_app();
  widgets::keep_label_paints();
  class own_label_t : public QLabel {
   public:
    using QLabel::QLabel;
  };
  panel_t window;
  window.resize(420, 200);
  std::vector<QLabel*> labels{new QLabel("Injection time", &window), new QLabel("Framed", &window),
                              new QLabel("A caption long enough to wrap onto two lines", &window),
                              new QLabel("Sheet", &window), new QLabel("Disabled", &window),
                              new QLabel("<b>Rich</b> text", &window), new own_label_t("Own", &window),
                              new QLabel("0.00", &window)};
  labels[1]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  labels[1]->setAlignment(Qt::AlignCenter);
  labels[2]->setWordWrap(true);
  labels[3]->setStyleSheet("color: #1a3a5a; font-weight: bold;");
  labels[4]->setEnabled(false);
  for (std::size_t k = 0; k < labels.size(); ++k)
    labels[k]->setGeometry(10 + 130 * static_cast<int>(k % 3), 10 + 60 * static_cast<int>(k / 3), 120, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  const auto put_back = [&] {
    int n = 0;
    for (const QLabel* l : labels) n += widgets::label_paints_put_back(*l);
    return n;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"nothing", [] {}},
      {"the window's size", [&] { window.resize(430, 210); }},
      {"places, at odd pixels", [&] {
         for (QLabel* l : labels) l->move(l->pos() + QPoint(5, 3));
       }},
      {"a gradient under the labels", [&] { window.bottom = QColor(90, 40, 20); }},
      {"a text", [&] { labels[0]->setText("Injection time 2"); }},
      {"a style sheet", [&] { labels[3]->setStyleSheet("color: #a03020;"); }},
      {"a parent's style sheet", [&] { window.setStyleSheet("QLabel { border: 1px solid red; }"); }},
      {"nothing under the sheet", [] {}},
      {"a width under the parent's style sheet", [&] { labels[4]->resize(117, 40); }},
      {"no sheet", [&] { window.setStyleSheet(QString()); }},
      {"a size", [&] { labels[2]->resize(90, 50); }},
      {"widths, the texts still fitting", [&] {
         labels[0]->resize(127, 40);
         labels[4]->resize(113, 40);
       }},
      {"a width the text does not fit", [&] { labels[0]->resize(50, 40); }},
      {"the width back", [&] { labels[0]->resize(120, 40); }},
      {"enabling", [&] { labels[4]->setEnabled(true); }},
      {"an alignment", [&] { labels[0]->setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
      {"the width of a caption aligned right", [&] { labels[0]->resize(126, 40); }},
      {"a centred framed caption's width", [&] { labels[1]->resize(113, 40); }},
      {"a font", [&] {
         QFont f = labels[1]->font();
         f.setPixelSize(17);
         labels[1]->setFont(f);
       }},
      {"nothing again", [] {}},
  };
  const int before = put_back();
  int reading = 0;
  for (const auto& [what, change] : changes) {
    change();
    labels[7]->setText(QString::number(++reading * 0.25, 'f', 2));
    window.repaint();
    EXPECT_EQ(first_difference(window), "") << "after a change of " << what;
    labels[2]->repaint(4, 5, 50, 12);
    EXPECT_EQ(first_difference(window), "") << "after a partial repaint, " << what;
  }
  EXPECT_GE(put_back() - before, 18);
  // Neither the rich text, the label of its own class nor the reading was
  // put back.
  for (std::size_t k : {5, 6, 7}) EXPECT_EQ(widgets::label_paints_put_back(*labels[k]), 0) << k;
}


// Check boxes and read-only edits over the same changes as the labels, and
// over those of their own state: checked, partly checked, focus, selection,
// a text longer than the edit. A check box of a class of its own, an edit
// one types into and a live reading are drawn anew every time.
TEST(PaintMemo, CheckBoxesAndEditsPutBackLookAsIfDrawnAnew) {
  widgets_test_app();
  widgets::keep_label_paints();
  class own_check_t : public QCheckBox {
   public:
    using QCheckBox::QCheckBox;
  };
  panel_t window;
  window.resize(420, 200);
  auto* plain = new QCheckBox("Short trim", &window);
  auto* checked = new QCheckBox("Long trim", &window);
  checked->setChecked(true);
  auto* tristate = new QCheckBox("Oxygen", &window);
  tristate->setTristate(true);
  tristate->setCheckState(Qt::PartiallyChecked);
  auto* own = new own_check_t("Own", &window);
  auto* shown = new TEdit(&window);
  shown->setReadOnly(true);
  shown->setAlignment(Qt::AlignRight);
  shown->setText("12.50");
  auto* plain_edit = new QLineEdit("3.000", &window);
  plain_edit->setReadOnly(true);
  auto* typed = new TEdit(&window);
  typed->setText("7");
  auto* reading = new TEdit(&window);
  reading->setReadOnly(true);
  std::vector<QWidget*> kept{plain, checked, tristate, shown, plain_edit};
  std::vector<QWidget*> drawn{own, typed, reading};
  std::vector<QWidget*> all = kept;
  all.insert(all.end(), drawn.begin(), drawn.end());
  for (std::size_t k = 0; k < all.size(); ++k)
    all[k]->setGeometry(10 + 130 * static_cast<int>(k % 3), 10 + 50 * static_cast<int>(k / 3), 120, 26);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  const auto put_back = [](const std::vector<QWidget*>& ws) {
    int n = 0;
    for (const QWidget* w : ws) n += widgets::label_paints_put_back(*w);
    return n;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"nothing", [] {}},
      {"the window's size", [&] { window.resize(430, 210); }},
      {"places, at odd pixels", [&] {
         for (QWidget* w : all) w->move(w->pos() + QPoint(5, 3));
       }},
      {"a gradient under them", [&] { window.bottom = QColor(90, 40, 20); }},
      {"a check", [&] { plain->setChecked(true); }},
      {"a partial check", [&] { checked->setCheckState(Qt::PartiallyChecked); }},
      {"a box's text", [&] { tristate->setText("Oxygen 2"); }},
      {"boxes' widths, their texts still fitting", [&] {
         plain->resize(129, 26);
         checked->resize(111, 26);
       }},
      {"a width the box's text does not fit", [&] { plain->resize(45, 26); }},
      {"an edit's text", [&] { shown->setText("13.75"); }},
      {"nothing, after new texts", [] {}},
      {"disabling", [&] {
         plain->setEnabled(false);
         plain_edit->setEnabled(false);
       }},
      {"an alignment", [&] { shown->setAlignment(Qt::AlignLeft); }},
      {"a font", [&] {
         QFont f = checked->font();
         f.setPixelSize(17);
         checked->setFont(f);
         shown->setFont(f);
       }},
      {"focus", [&] {
         window.activateWindow();
         shown->setFocus(Qt::TabFocusReason);
       }},
      {"a selection", [&] { shown->selectAll(); }},
      {"focus elsewhere", [&] { plain_edit->setFocus(Qt::TabFocusReason); }},
      {"a text longer than the edit", [&] {
         shown->setText("A value far too long to fit in the edit that shows it");
         shown->setCursorPosition(0);
       }},
      {"the long text again", [] {}},
      {"a palette", [&] {
         QPalette pal = checked->palette();
         pal.setColor(QPalette::WindowText, QColor(160, 30, 30));
         pal.setColor(QPalette::Text, QColor(160, 30, 30));
         checked->setPalette(pal);
         plain_edit->setPalette(pal);
       }},
      {"nothing again", [] {}},
  };
  const int before = put_back(kept);
  int value = 0;
  for (const auto& [what, change] : changes) {
    change();
    reading->setText(QString::number(++value * 0.25, 'f', 2));
    window.repaint();
    EXPECT_EQ(first_difference(window), "") << "after a change of " << what;
    tristate->repaint(4, 5, 50, 12);
    EXPECT_EQ(first_difference(window), "") << "after a partial repaint, " << what;
  }
  EXPECT_GE(put_back(kept) - before, 30);
  EXPECT_EQ(put_back(drawn), 0);
}

// Captions and check boxes a few pixels wider or narrower at every step, as
// a drag of the window's size makes them, at places that move too: while the
// text fits, the paint is put back; once the width cuts into the text it is
// drawn anew, and a caption aligned anywhere but left always is.
TEST(PaintMemo, CaptionsOfANewWidthLookAsIfDrawnAnew) {
  widgets_test_app();
  widgets::keep_label_paints();
  panel_t window;
  window.resize(520, 260);
  struct case_t {
    QWidget* widget;
    bool kept;  // put back while its text fits
  };
  auto* left = new QLabel("Lambda sensor", &window);
  auto* centred = new QLabel("Centred", &window);
  centred->setAlignment(Qt::AlignCenter);
  auto* right = new QLabel("Right", &window);
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* tall = new QLabel("Top left", &window);
  tall->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* box = new QCheckBox("Cut-off", &window);
  auto* ticked = new QCheckBox("Heated", &window);
  ticked->setChecked(true);
  const std::vector<case_t> cases{{left, true},     {centred, false}, {right, false},
                                  {tall, true},     {box, true},      {ticked, true}};
  for (std::size_t k = 0; k < cases.size(); ++k)
    cases[k].widget->setGeometry(10, 10 + 40 * static_cast<int>(k), 150, 28);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  std::vector<int> before;
  for (const case_t& c : cases) before.push_back(widgets::label_paints_put_back(*c.widget));
  // Wider by turns, then narrower past the text, moving right.
  std::vector<int> widths;
  for (int w = 150; w <= 190; w += 3) widths.push_back(w);
  for (int w = 190; w >= 30; w -= 8) widths.push_back(w);
  int step = 0;
  for (int width : widths) {
    for (const case_t& c : cases) c.widget->setGeometry(10 + step % 3, c.widget->y(), width, 28);
    ++step;
    window.repaint();
    ASSERT_EQ(first_difference(window), "") << "width " << width;
  }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const int put_back = widgets::label_paints_put_back(*cases[k].widget) - before[k];
    if (cases[k].kept) {
      EXPECT_GT(put_back, 20) << k;
    } else {
      EXPECT_EQ(put_back, 0) << k;
    }
  }
}

}  // namespace
