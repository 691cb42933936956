/*
 * Checks the Qt message box and file dialog by answering them from inside their own blocking
 * calls. Each test first arms answer_next, then calls show or run; that call spins an event loop
 * in which a timer finds the open dialog and acts on it. Arming must therefore come before the
 * blocking call, and the values an action captures can be read once the call has returned. The
 * message box cases run from a table, both on a box that is only built and on one that is shown,
 * and the file dialog tests work in a temporary folder of their own.
 */
#include "platform/qt/qt_dialogs.h"

#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace platform;

// Runs `act` on the next modal dialog once it is up. Should it never come,
// every modal dialog is rejected after a while so that the test fails
// instead of hanging.
template <typename Dialog>
void answer_next(std::function<void(Dialog*)> act) {
  // The timer outlives this function, so it is allocated here and deletes itself on either way out
  // of the handler. The count is shared for the same reason.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    // A modal widget of another type, or one not yet visible, counts as a miss, and the next tick
    // looks again.
    if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
      // Stopped before acting, so that a tick during `act` cannot answer a second time or reach
      // the dialog of a later call.
      timer->stop();
      timer->deleteLater();
      act(d);
      return;
    }
    // With a tick every 10 ms, 500 misses give the dialog about five seconds; the next miss gives
    // up.
    if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
      if (auto* any = qobject_cast<QDialog*>(QApplication::activeModalWidget())) any->reject();
      ADD_FAILURE() << "no dialog came up";
    }
  });
  timer->start(10);
}

// The events are delivered directly and synchronously to `w`, so the test does not depend on which
// window has the keyboard focus.
void press_key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(QtMessageBox, ButtonsIconsAndAnswers) {
  widgets_test_app();
  struct case_t {
    const char* name;
    std::uint32_t style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
    std::function<void(QMessageBox*)> act;
    std::int32_t answer;
  };
  // The button is looked up when the action runs, because the box shown by the presenter does not
  // exist yet when the table is filled.
  auto click = [](QMessageBox::StandardButton b) {
    return [b](QMessageBox* box) { box->button(b)->click(); };
  };
  auto key = [](int k) { return [k](QMessageBox* box) { press_key(box, k); }; };
  const case_t cases[] = {
      {"already running: OK with error icon", mb_ok | mb_iconerror, QMessageBox::Critical,
       QMessageBox::Ok, QMessageBox::Ok, key(Qt::Key_Return), id_ok},
      {"Esc on an OK box is OK", mb_ok | mb_iconwarning, QMessageBox::Warning, QMessageBox::Ok,
       QMessageBox::Ok, key(Qt::Key_Escape), id_ok},
      {"reset question answered Yes", mb_yesno | mb_iconwarning, QMessageBox::Warning,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, click(QMessageBox::Yes), id_yes},
      {"reset question answered No", mb_yesno | mb_iconwarning, QMessageBox::Warning,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, click(QMessageBox::No), id_no},
      {"Esc on a question is No", mb_yesno, QMessageBox::NoIcon,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, key(Qt::Key_Escape), id_no},
      {"second button as default", mb_yesno | mb_iconquestion | mb_defbutton2,
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
       key(Qt::Key_Return), id_no},
      {"Esc with a Cancel button", mb_yesnocancel | mb_iconinformation, QMessageBox::Information,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
       key(Qt::Key_Escape), id_cancel},
  };
  platform::qt_msgbox_presenter_t presenter;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // This box is never shown: it is there to have its properties read. The presenter below is
    // given the same caption, text and style and shows a box itself.
    std::unique_ptr<QMessageBox> built(platform::make_message_box("Caption", "Line 1\nLine 2", c.style));
    EXPECT_EQ(built->icon(), c.icon);
    EXPECT_EQ(built->standardButtons(), c.buttons);
    // Compares the button objects of this one box, so the default must be the very button that
    // stands for the expected answer.
    EXPECT_EQ(built->defaultButton(), built->button(c.default_button));
    EXPECT_EQ(built->windowTitle(), "Caption");
    EXPECT_EQ(built->text(), "Line 1\nLine 2");
    EXPECT_EQ(built->windowModality(), Qt::ApplicationModal);

    answer_next<QMessageBox>(c.act);
    EXPECT_EQ(presenter.show("Caption", "Line 1\nLine 2", c.style), c.answer);
  }
}

TEST(QtMessageBox, InstalledBehindTheSeam) {
  widgets_test_app();
  platform::install_qt_dialogs();
  msgbox_t box(0, 0, mb_yesno | mb_iconwarning);
  box.caption = "Reset settings";
  box.text = "Sure?";
  std::string seen;
  answer_next<QMessageBox>([&](QMessageBox* b) {
    seen = b->windowTitle().toStdString();
    b->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(box.show(), id_no);
  EXPECT_EQ(seen, "Reset settings");
  // Both settings outlast the test, so they are set to null before later tests in the same process
  // run.
  set_msgbox_presenter(nullptr);
  set_file_dialog(nullptr);
}

// Gives each test a fresh folder with one file that matches the parameter filter and one that does
// not, and deletes it afterwards.
class QtFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets_test_app();
    char tmpl[] = "/tmp/file_dialog_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ + "/car.vtecu") << "x";
    std::ofstream(dir_ + "/notes.txt") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(QtFileDialog, OpenSaveAndCancel) {
  platform::qt_file_dialog_t dialog;
  file_dialog_request_t req;
  req.title = "Load";
  req.initial_dir = dir_;
  req.filters = {{"Parameter files", {"*.vtecu"}}, {"All files", {"*"}}};

  QString filter_seen;
  answer_next<QFileDialog>([&](QFileDialog* d) {
    filter_seen = d->selectedNameFilter();
    d->selectFile("car.vtecu");
    // QFileDialog declares accept() protected, while QDialog has it public; the virtual call
    // through the base still runs the file dialog's own version.
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(dialog.run(req), dir_ + "/car.vtecu");
  EXPECT_EQ(filter_seen, "Parameter files (*.vtecu)");

  answer_next<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(dialog.run(req), std::nullopt);

  // The same request is reused, so the folder and the filters carry over to the save.
  req.mode = file_dialog_request_t::mode_t::save;
  req.title = "Save";
  req.file_name = "new car.vtecu";
  QString proposed;
  answer_next<QFileDialog>([&](QFileDialog* d) {
    // The name field is found by the object name it has in Qt's own widget dialog, so this relies
    // on the dialog not being a native one. The proposal is read before accepting closes it.
    proposed = d->findChild<QLineEdit*>("fileNameEdit")->text();
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(dialog.run(req), dir_ + "/new car.vtecu");
  EXPECT_EQ(proposed, "new car.vtecu");
}

}  // namespace
