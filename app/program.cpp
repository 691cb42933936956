#include "app/program.h"

#include <QApplication>

#include <exception>
#include <string>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "readings/modify_value_form.h"
#include "platform/msgbox.h"
#include "platform/qt/font_preload.h"
#include "platform/qt/image_preload.h"
#include "platform/qt/private_fonts.h"
#include "widgets/font_lines.h"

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
  // The families the window's first texts fall back to, resolved on another
  // thread while the window is built. Latin and Greek (the status panel's
  // lambda) are resolved apart; the substitutes take part, so they come
  // first. The default font before the window's: the first text measured
  // (a line edit's, made before the window's font reaches it) is in it.
  platform::install_font_substitutes();
  const platform::font_resolve_ahead_t fonts_ahead(
      {QApplication::font().toString(), TMainForm::design_font().toString()}, QString::fromUtf8("A\u03bb"));
  // The window's family at the size the layout works font sizes out at
  // (ab_font_with_height), plain and bold.
  QFont line = TMainForm::design_font();
  line.setPixelSize(100);
  QFont bold_line = line;
  bold_line.setBold(true);
  const font_lines::measure_ahead_t lines_ahead({line.toString(), bold_line.toString()});
  // The menu bar's first icon would load every image plugin meanwhile.
  const platform::image_plugins_ahead_t images_ahead;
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
