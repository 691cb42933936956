// A read-only edit showing a live reading paints its frame from a picture:
// the screen shows exactly what an edit of Qt's own shows beside it, in every
// state the picture is made for (texts, a selection, disabled, another size
// or palette), with or without a style sheet over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "tests/widgets/image_difference.h"
#include "tests/widgets/paint_counter.h"
#include "tests/widgets/test_app.h"
#include "widgets/edit.h"
#include "widgets/edit_panel_picture.h"

namespace {

// A window in the status panel's colour, a panel in it (under an empty
// style sheet, as the status panel is) and an edit as the status panel sets
// it up on the panel.
struct scene_t {
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  QWidget* panel = nullptr;
  TEdit* edit = nullptr;

  explicit scene_t(bool style_sheet) {
    host->resize(200, 80);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, QColor(0xd9, 0xde, 0xe3));
    host->setPalette(pal);
    host->setAutoFillBackground(true);
    panel = new QWidget(host.get());
    panel->setObjectName("panel");
    if (style_sheet) panel->setStyleSheet("#panel { }");
    panel->setGeometry(5, 5, 190, 70);
    edit = new TEdit(panel);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setGeometry(28, 20, 72, 18);
  }
};

QImage on_screen(QWidget& w) {
  return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(EditPanelPicture, ShowsWhatThePlainEditShowsInEveryState) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  using change_t = std::function<void(TEdit&)>;
  struct step_t {
    const char* what;
    change_t change;
  };
  const std::vector<step_t> steps = {
      {"a reading", [](TEdit& e) { e.setText("-3.91"); }},
      {"another", [](TEdit& e) { e.setText("100.00"); }},
      {"nothing", [](TEdit& e) { e.setText(""); }},
      {"selected", [](TEdit& e) { e.setText("12.50"); e.selectAll(); }},
      {"disabled", [](TEdit& e) { e.deselect(); e.setEnabled(false); }},
      {"enabled", [](TEdit& e) { e.setEnabled(true); }},
      {"resized", [](TEdit& e) { e.setGeometry(20, 10, 110, 26); }},
      {"another base", [](TEdit& e) {
         QPalette pal = e.palette();
         pal.setColor(QPalette::Base, QColor(255, 250, 200));
         e.setPalette(pal);
       }},
      {"a reading again", [](TEdit& e) { e.setText("0.00"); }},
  };
  for (const bool style_sheet : {false, true}) {
    scene_t kept(style_sheet);
    scene_t plain(style_sheet);
    widgets::keep_panel_picture(*kept.edit);
    if (!style_sheet) {
      EXPECT_TRUE(qobject_cast<QProxyStyle*>(kept.edit->style()));
    }
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    plain.host->move(kept.host->x() + kept.host->width() + 40, kept.host->y());
    for (scene_t* s : {&kept, &plain}) {
      s->host->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(s->host.get(), 60000));
    }
    ASSERT_TRUE(settled(counter));
    EXPECT_TRUE(kept.edit->testAttribute(Qt::WA_OpaquePaintEvent));
    for (const step_t& step : steps) {
      step.change(*kept.edit);
      step.change(*plain.edit);
      ASSERT_TRUE(settled(counter));
      const QImage a = on_screen(*kept.host);
      const QImage b = on_screen(*plain.host);
      ASSERT_EQ(a.size(), b.size());
      EXPECT_EQ(image_difference(a, b).pixels, 0) << step.what << (style_sheet ? " under a style sheet" : "");
    }
    qApp->removeEventFilter(&counter);
  }
}
