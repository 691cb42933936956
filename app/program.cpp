#include "app/program.h"

#include <QApplication>

#include <exception>
#include <string>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "readings/modify_value_form.h"
#include "platform/msgbox.h"

namespace {

void show_error(const std::string& message) {
  platform::msgbox_t box;
  box.caption = QApplication::applicationName().toStdString();
  box.text = message;
  box.style = platform::mb_ok | platform::mb_iconerror;
  box.show();
}

}  // namespace

void create_windows() {
  MainForm = new TMainForm();
  make_modify_value_form = [] { return MainForm ? MainForm->make_value_dialog() : nullptr; };
  AutoDetectForm = new TAutoDetectForm(MainForm);
  // The detection dialog exists only now: give it the language the window
  // applied.
  if (!MainForm->terminating()) MainForm->apply_language();
}

void destroy_windows() {
  delete MainForm;  // owns the dialogs and the map windows
  MainForm = nullptr;
  make_modify_value_form = nullptr;
  ModifyValueForm = nullptr;
  AutoDetectForm = nullptr;
}

int run_program() {
  QApplication::setApplicationName("OSTREL");
  try {
    create_windows();
    // Quitting has no effect before the loop runs: the first show can refuse
    // this copy, so the loop only starts when the window is still wanted.
    MainForm->terminate_application = [] { QApplication::quit(); };
    if (!MainForm->terminating()) MainForm->show();
    if (!MainForm->terminating()) QApplication::exec();
  } catch (const std::exception& e) {
    show_error(e.what());
  } catch (...) {
    show_error("");
  }
  destroy_windows();
  return 0;
}
