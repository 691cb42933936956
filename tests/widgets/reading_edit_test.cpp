// An edit showing a live reading paints the texts it showed before from
// pictures while nobody works in it: the screen shows exactly what an edit
// of Qt's own shows beside it, through texts that come back, new ones, a
// text too long for it and every state it is not idle in; and it edits as
// Qt's own does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/widgets/image_difference.h"
#include "tests/widgets/paint_counter.h"
#include "tests/widgets/test_app.h"
#include "widgets/edit.h"
#include "widgets/edit_panel_picture.h"
#include "widgets/reading_edit.h"

namespace {

// Where the edit lies: on a plain panel, as the status panel's trims, or on
// a tab's page, whose pane the style paints under it, as the diagnostic
// page's readings.
enum class ground_t { plain, tab_page };

// A window in the status panel's colour with a panel in it, and the edit
// on the panel as the status panel sets up its trims: read-only, right
// aligned, its frame from a picture.
struct scene_t {
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  TEdit* edit = nullptr;

  explicit scene_t(TEdit* e, ground_t ground = ground_t::plain) {
    host->resize(220, 80);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, QColor(0xd9, 0xde, 0xe3));
    host->setPalette(pal);
    host->setAutoFillBackground(true);
    QWidget* panel = nullptr;
    if (ground == ground_t::tab_page) {
      auto* tabs = new QTabWidget(host.get());
      tabs->setGeometry(0, 0, 220, 80);
      panel = new QWidget;
      tabs->addTab(panel, "OBD");
    } else {
      panel = new QWidget(host.get());
      panel->setGeometry(5, 5, 210, 70);
    }
    edit = e;
    edit->setParent(panel);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setGeometry(28, 20, 72, 18);
    widgets::keep_panel_picture(*edit);
  }
};

QImage on_screen(QWidget& w) {
  return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window's backing store holds: pixels written there outside what
// is flushed do not show on the screen until a later flush.
QImage in_store(QWidget& w) {
  QPaintDevice* device = w.backingStore() ? w.backingStore()->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return {};
  return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
}

// The trim texts of a byte walking up and down again, and back over the
// same values.
std::vector<QString> trims() {
  std::vector<QString> texts;
  for (int step = 0; step < 120; ++step) {
    const int byte = 128 + (step < 60 ? step : 120 - step) * 3 % 97 - 40;
    texts.push_back(QString::number((byte - 128) * 100.0 / 128, 'f', 2));
  }
  return texts;
}

}  // namespace

class ReadingEditOn : public testing::TestWithParam<ground_t> {};

TEST_P(ReadingEditOn, ShowsWhatThePlainEditShowsThroughTextsAndStates) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  auto* reading = new TReadingEdit;
  scene_t kept(reading, GetParam());
  scene_t plain(new TEdit, GetParam());
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  plain.host->move(kept.host->x() + kept.host->width() + 40, kept.host->y());
  for (scene_t* s : {&kept, &plain}) {
    s->host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s->host.get(), 60000));
  }
  ASSERT_TRUE(settled(counter));
  using change_t = std::function<void(TEdit&)>;
  struct step_t {
    std::string what;
    change_t change;
  };
  std::vector<step_t> steps;
  for (const QString& t : trims()) steps.push_back({"trim " + t.toStdString(), [t](TEdit& e) { e.setText(t); }});
  // As a page sets them at every poll: texts not shown before, then those
  // shown.
  for (const QString& t : trims())
    steps.push_back({"new live trim " + t.toStdString() + "0", [t](TEdit& e) { e.setLiveText(t + "0"); }});
  for (const QString& t : trims())
    steps.push_back({"live trim " + t.toStdString(), [t](TEdit& e) { e.setLiveText(t); }});
  const std::vector<step_t> states = {
      {"too long", [](TEdit& e) { e.setText("-123456789.123456789"); }},
      {"too long, from its start", [](TEdit& e) { e.setCursorPosition(0); }},
      {"a trim after it", [](TEdit& e) { e.setText("12.50"); }},
      {"a trim it showed", [](TEdit& e) { e.setText(trims()[3]); }},
      {"another too long", [](TEdit& e) { e.setText("-12345678.9123456789"); }},
      {"selected", [](TEdit& e) { e.selectAll(); }},
      {"a trim again", [](TEdit& e) { e.setText("-3.13"); }},
      {"cursor inside", [](TEdit& e) { e.setCursorPosition(2); }},
      {"disabled", [](TEdit& e) { e.setText("-3.13"); e.setEnabled(false); }},
      {"enabled", [](TEdit& e) { e.setEnabled(true); }},
      {"resized", [](TEdit& e) { e.setGeometry(20, 10, 110, 26); }},
      {"a trim resized", [](TEdit& e) { e.setText("0.78"); }},
      {"another base", [](TEdit& e) {
         QPalette pal = e.palette();
         pal.setColor(QPalette::Base, QColor(255, 250, 200));
         e.setPalette(pal);
       }},
      {"a trim on it", [](TEdit& e) { e.setText("-3.13"); }},
      {"left aligned", [](TEdit& e) { e.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }},
      {"a trim left", [](TEdit& e) { e.setText("12.50"); }},
      {"a trim it showed, left", [](TEdit& e) { e.setText("-3.13"); }},
      {"a corner of it painted", [](TEdit& e) { e.update(QRect(0, 0, 9, 7)); }},
      {"the panel over a part of it painted", [](TEdit& e) {
         e.parentWidget()->update(e.geometry().adjusted(6, 4, -30, -3));
       }},
      {"a panel over a part of it", [](TEdit& e) {
         auto* over = new QWidget(e.parentWidget());
         QPalette pal = over->palette();
         pal.setColor(QPalette::Window, QColor(200, 40, 40));
         over->setPalette(pal);
         over->setAutoFillBackground(true);
         over->setGeometry(e.geometry().adjusted(30, 3, 10, -4));
         over->show();
       }},
      {"a trim under it", [](TEdit& e) { e.setText("0.78"); }},
      {"a trim it showed under it", [](TEdit& e) { e.setText("12.50"); }},
      // Texts that lay out otherwise without shaping, in fonts that differ.
      {"ligatures", [](TEdit& e) { e.setText("fi ffl"); }},
      {"kerned pairs", [](TEdit& e) { e.setText("AVAT.Yo"); }},
      {"a trim after them", [](TEdit& e) { e.setText("-3.13"); }},
      {"another family", [](TEdit& e) {
         QFont f = e.font();
         f.setFamily("DejaVu Serif");
         e.setFont(f);
       }},
      {"a trim in it", [](TEdit& e) { e.setText("0.78"); }},
      {"ligatures in it", [](TEdit& e) { e.setText("office"); }},
      {"a script that needs shaping", [](TEdit& e) { e.setText(QString::fromUtf8("\u0e01\u0e33\u0e49")); }},
      {"bold, larger", [](TEdit& e) {
         QFont f = e.font();
         f.setBold(true);
         f.setPixelSize(15);
         e.setFont(f);
       }},
      {"a trim bold", [](TEdit& e) { e.setText("-12.50"); }},
      {"right to left", [](TEdit& e) { e.setLayoutDirection(Qt::RightToLeft); }},
      {"a trim it showed, right to left", [](TEdit& e) { e.setText("0.78"); }},
      {"mixed directions", [](TEdit& e) { e.setText(QString::fromUtf8("-1.5 \u05d0\u05d1 fi")); }},
  };
  steps.insert(steps.end(), states.begin(), states.end());
  for (const step_t& step : steps) {
    // The trims come out of the usual fonts alike without shaping; a text
    // that does not keeps the shaping on until the font changes.
    if (step.what == "too long" || step.what == "a trim in it") {
      EXPECT_TRUE(reading->lays_out_unshaped()) << step.what;
    }
    if (step.what == "another family") {
      EXPECT_FALSE(reading->lays_out_unshaped());
    }
    step.change(*kept.edit);
    step.change(*plain.edit);
    ASSERT_TRUE(settled(counter));
    const QImage a = on_screen(*kept.host);
    const QImage b = on_screen(*plain.host);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(image_difference(a, b).pixels, 0) << step.what;
    const QImage stored_a = in_store(*kept.host);
    const QImage stored_b = in_store(*plain.host);
    ASSERT_FALSE(stored_a.isNull());
    ASSERT_EQ(stored_a.size(), stored_b.size());
    ASSERT_EQ(image_difference(stored_a, stored_b).pixels, 0) << step.what << ", in the backing store";
  }
  // The walk came back over its values: most of them were pictures, copied
  // straight into the window's backing store.
  EXPECT_GT(reading->kept_paints(), 40);
  EXPECT_EQ(reading->copied_paints(), reading->kept_paints());
  qApp->removeEventFilter(&counter);
}

INSTANTIATE_TEST_SUITE_P(Grounds, ReadingEditOn, testing::Values(ground_t::plain, ground_t::tab_page),
                         [](const testing::TestParamInfo<ground_t>& i) {
                           return std::string(i.param == ground_t::plain ? "PlainPanel" : "TabPage");
                         });

TEST(ReadingEdit, EditsAsQtsOwnEditWithItsPicturesKept) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  auto* reading = new TReadingEdit;
  scene_t kept(reading);
  scene_t plain(new TEdit);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  for (scene_t* s : {&kept, &plain}) {
    s->edit->setReadOnly(false);
    s->edit->setFocusPolicy(Qt::StrongFocus);
    s->host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s->host.get(), 60000));
  }
  // Pictures of a few texts first, then the same keys on both.
  for (const char* t : {"1.56", "2.34", "1.56", "2.34"}) {
    kept.edit->setText(t);
    ASSERT_TRUE(settled(counter));
  }
  ASSERT_GT(reading->kept_paints(), 0);
  const auto keys = [](QWidget& host, TEdit& e) {
    host.activateWindow();
    e.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.hasFocus(); }, 60000));
    QTest::keyClick(&e, Qt::Key_End);
    QTest::keyClicks(&e, "78");
    QTest::keyClick(&e, Qt::Key_Left);
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClick(&e, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(&e, "-");
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
  };
  plain.edit->setText("2.34");
  keys(*kept.host, *kept.edit);
  keys(*plain.host, *plain.edit);
  EXPECT_EQ(kept.edit->text(), plain.edit->text());
  EXPECT_EQ(kept.edit->selectedText(), plain.edit->selectedText());
  EXPECT_EQ(kept.edit->cursorPosition(), plain.edit->cursorPosition());
  EXPECT_EQ(kept.edit->isUndoAvailable(), plain.edit->isUndoAvailable());
  // Left again, with the cursor at the end and nothing selected, both show
  // the same pixels.
  for (scene_t* s : {&kept, &plain}) {
    s->edit->deselect();
    s->edit->end(false);
    s->edit->clearFocus();
  }
  ASSERT_TRUE(settled(counter));
  EXPECT_EQ(image_difference(on_screen(*kept.host), on_screen(*plain.host)).pixels, 0);
  qApp->removeEventFilter(&counter);
}

// A live reading shown from its pictures is held, not handed to the line
// edit: whatever reads it, selects it, copies it or sets another text finds
// the text shown, as on an edit of Qt's own that was given it.
TEST(ReadingEdit, HeldTextReadsSelectsAndCopiesAsShown) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  auto* reading = new TReadingEdit;
  scene_t kept(reading);
  scene_t plain(new TEdit);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  plain.host->move(kept.host->x() + kept.host->width() + 40, kept.host->y());
  for (scene_t* s : {&kept, &plain}) {
    s->host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s->host.get(), 60000));
  }
  // Pictures of both texts.
  for (const char* t : {"-2.34", "1.56", "-2.34"}) {
    kept.edit->setText(t);
    ASSERT_TRUE(settled(counter));
  }
  const QString clipboard_was = QStringLiteral("before");
  struct case_t {
    std::string what;
    std::function<void(TEdit&)> act;
    // Not where the two windows take the focus in turn: only one of them
    // shows it then.
    bool same_screens = true;
  };
  const QPoint on_figures(60, 9);
  const std::vector<case_t> cases = {
      {"left alone", [](TEdit&) {}},
      {"all selected", [](TEdit& e) { e.selectAll(); }},
      {"all selected and copied", [](TEdit& e) {
         e.selectAll();
         e.copy();
       }},
      {"part selected", [](TEdit& e) { e.setSelection(1, 2); }},
      {"cursor placed", [](TEdit& e) { e.setCursorPosition(2); }},
      {"cursor home", [](TEdit& e) { e.home(false); }},
      {"figures double-clicked", [&](TEdit& e) { QTest::mouseDClick(&e, Qt::LeftButton, {}, on_figures); }},
      {"dragged across", [](TEdit& e) {
         QTest::mousePress(&e, Qt::LeftButton, {}, QPoint(3, 9));
         QTest::mouseMove(&e, QPoint(e.width() - 3, 9));
         QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(e.width() - 3, 9));
       }},
      {"set to the text the line edit had", [](TEdit& e) { e.setText("-2.34"); }},
      {"set to the text shown", [](TEdit& e) { e.setText("1.56"); }},
      {"set to another", [](TEdit& e) { e.setText("7.00"); }},
      {"live, the text the line edit had", [](TEdit& e) { e.setLiveText("-2.34"); }},
      {"text inserted", [](TEdit& e) { e.insert("9"); }},
      {"cleared", [](TEdit& e) { e.clear(); }},
      {"focused", [](TEdit& e) {
         e.setFocusPolicy(Qt::StrongFocus);
         e.window()->activateWindow();
         e.setFocus();
         QTest::qWaitFor([&] { return e.hasFocus(); }, 60000);
       }, false},
  };
  for (const case_t& c : cases) {
    for (scene_t* s : {&kept, &plain}) {
      s->edit->setFocusPolicy(Qt::NoFocus);
      s->edit->clearFocus();
      s->edit->setText("-2.34");
    }
    ASSERT_TRUE(settled(counter));
    kept.edit->setLiveText("1.56");
    plain.edit->setText("1.56");
    ASSERT_TRUE(settled(counter));
    ASSERT_TRUE(reading->holds_text()) << c.what;
    std::array<QString, 2> copied;
    for (int k = 0; k < 2; ++k) {
      QApplication::clipboard()->setText(clipboard_was);
      c.act(*(k == 0 ? kept : plain).edit);
      ASSERT_TRUE(settled(counter));
      copied[k] = QApplication::clipboard()->text();
    }
    TEdit& a = *kept.edit;
    TEdit& b = *plain.edit;
    EXPECT_EQ(a.text(), b.text()) << c.what;
    EXPECT_EQ(a.displayText(), b.displayText()) << c.what;
    EXPECT_EQ(a.cursorPosition(), b.cursorPosition()) << c.what;
    EXPECT_EQ(a.selectedText(), b.selectedText()) << c.what;
    EXPECT_EQ(copied[0], copied[1]) << c.what;
    // Where the line edit was handed the text, it has the one shown.
    if (!reading->holds_text()) {
      EXPECT_EQ(static_cast<QLineEdit&>(a).text(), b.text()) << c.what;
      EXPECT_EQ(static_cast<QLineEdit&>(a).cursorPosition(), b.cursorPosition()) << c.what;
    }
    if (c.same_screens) EXPECT_EQ(image_difference(on_screen(*kept.host), on_screen(*plain.host)).pixels, 0) << c.what;
  }
  // A listener for its changes gets every text: none is held then.
  std::vector<QString> heard;
  QObject::connect(kept.edit, &QLineEdit::textChanged, [&](const QString& t) { heard.push_back(t); });
  kept.edit->setFocusPolicy(Qt::NoFocus);
  kept.edit->clearFocus();
  kept.edit->setText("-2.34");
  ASSERT_TRUE(settled(counter));
  heard.clear();
  kept.edit->setLiveText("1.56");
  EXPECT_FALSE(reading->holds_text());
  EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("1.56")});
  qApp->removeEventFilter(&counter);
}

// The edit passes through the fonts its parents and the layout give it
// before it is first shown: it takes the unshaped font only once shown, and
// from then on with every new font, hidden again or not.
TEST(ReadingEdit, TakesItsUnshapedFontWhenFirstShown) {
  widgets_test_app();
  auto* reading = new TReadingEdit;
  scene_t scene(reading);
  for (const int px : {12, 8, 11}) {
    QFont f = reading->font();
    f.setPixelSize(px);
    reading->setFont(f);
    EXPECT_FALSE(reading->lays_out_unshaped()) << px;
  }
  scene.host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.host.get(), 60000));
  EXPECT_TRUE(reading->lays_out_unshaped());
  EXPECT_EQ(reading->font().pixelSize(), 11);
  // A font of another family, without the strategy.
  scene.host->hide();
  QFont other(QString::fromLatin1("DejaVu Sans"));
  other.setPixelSize(9);
  reading->setFont(other);
  EXPECT_TRUE(reading->lays_out_unshaped());
  EXPECT_EQ(reading->font().pixelSize(), 9);
}
