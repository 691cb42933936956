// Program entry: the floating-point unit as the controller arithmetic
// expects it, the application object and the run.
#include <QApplication>

#include <fpu_control.h>

#include "app/program.h"
#include "platform/qt/font_preload.h"
#include "platform/qt/qt_dialogs.h"

int main(int argc, char** argv) {
  // All x87 exceptions masked, 64-bit mantissa, rounding to nearest: faulty
  // operations give infinities and NaN instead of traps.
  fpu_control_t saved = 0;
  _FPU_GETCW(saved);
  fpu_control_t cw = 0x133F;
  _FPU_SETCW(cw);

  int result = 0;
  {
    // Read while the application object connects to the display.
    platform::font_config_read_t font_config;
    QApplication app(argc, argv);
    font_config.wait();
    platform::install_qt_dialogs();
    result = run_program();
  }
  _FPU_SETCW(saved);
  return result;
}
