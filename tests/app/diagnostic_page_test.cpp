// The diagnostic page in the real window against ecu-sim: the injector
// sheet, the error memory, the OBD sheet, the CSV logger, and drive
// recording and replay.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <fstream>
#include <locale>
#include <sstream>

#include "app/auto_detect_form.h"
#include "app/program.h"
#include "tests/app/main_window_fixture.h"
#include "diag/diag_page.h"
#include "diag/wrap_button.h"
#include "layout/diagnostic_tab_layout.h"
#include "layout/widget_layout.h"
#include "link/error_memory.h"
#include "link/obd.h"
#include "link/readings.h"
#include "link/requests.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

diag_page_t& page(TMainForm& w) { return *w.priv->tab_diagnostic.page; }

void shot(QWidget& w, const QString& name) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/" + name + ".png"));
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> files_like(const fs::path& dir, const std::string& prefix, const std::string& ext) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(prefix) && n.ends_with(ext)) out.push_back(e.path());
  }
  return out;
}

// A comma-decimal locale, as much of Europe writes numbers.
struct comma_numpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

struct DiagnosticPage : MainWindow {
  // The controller as a car with OBD on, three stored errors and two trouble codes.
  void start_car() {
    start_sim();
    ecu_sim::param_image image = sim->image();
    image[0x21D] |= 0x01;                // OBD on
    image[0x225] &= 0xF9;                // no OBD correction: the values show
    image[0x1B0] = 140;                  // hold value +9,38 %
    sim->set_image(image);
    ecu_sim::error_block errors{};
    const std::uint16_t codes[] = {1, 21, 29};
    for (std::size_t i = 0; i < 3; ++i) ecu_sim::put_word(errors.data(), 2 * i, codes[i]);
    ecu_sim::put_word(errors.data(), 64, 3);
    sim->set_error_memory(errors);
    ecu_sim::obd_block obd{};
    ecu_sim::put_dword(obd.data(), 0x00, 0x003FEFFF);  // items supported
    ecu_sim::put_dword(obd.data(), 0x04, 0x002F600F);  // items being read
    obd[0x08] = 1;                                     // link up
    obd[0x2C] = 0x01, obd[0x2D] = 0x71;                // P0171
    obd[0x2E] = 0x03, obd[0x2F] = 0x00;                // P0300
    sim->set_obd_data(obd);
    sim->set_animate(true);
  }

  TMainForm& connected_on_page() {
    TMainForm& w = open_window();
    connect_with_f10();
    EXPECT_TRUE(drv::is_online());
    w.MenuDiagnosticClick();
    EXPECT_EQ(w.current_tab(), "TabDiagnostic");
    return w;
  }
};

TEST_F(DiagnosticPage, SheetsAgainstTheSimulator) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);

  // Injector sheet: the panels of the car's injectors, their live times.
  const unsigned shown = p.shown_injectors;
  ASSERT_GE(shown, 1u);
  ASSERT_LE(shown, 8u);
  for (unsigned n = 1; n <= 8; ++n) EXPECT_EQ(p.PanelInj[n - 1]->isVisibleTo(w.TabDiagnostic), n <= shown) << n;
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.AbBarDiagInjB[0]->value() > 0; }, 20000));
  wait_poll_ticks(w, 2);
  for (unsigned n = 1; n <= shown; ++n)
    EXPECT_DOUBLE_EQ(p.AbBarDiagInjB[n - 1]->value(), static_cast<double>(drv::get_inj_time(n, true))) << n;

  // Error memory: the stored codes with their texts.
  EXPECT_EQ(p.StringGridErrorMemory->rowCount(), 10);
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 0).toStdString(), "errors history");
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 1).toStdString(), "ErrTr_H  - Reducer Temp. Error High");
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 2).toStdString(), "ErrInjGchk1- Injector 1 Error");
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 3).toStdString(), "ErrorEgtTH - EGT Temp. High");
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 4).toStdString(), "");

  // OBD sheet: settings from the image, values and codes as they stream in.
  EXPECT_EQ(p.ComboBoxObd->currentIndex(), 1);
  EXPECT_EQ(p.ComboBoxObdCorr->currentIndex(), 0);
  EXPECT_EQ(p.ComboBoxOBDholdValue->currentText().toStdString(), "+9,38 %");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridObdErrors->cells(0, 1) == "P0300"; }, 20000));
  EXPECT_EQ(p.StringGridObdErrors->cells(0, 0).toStdString(), "P0171");
  EXPECT_EQ(p.StringGridObdErrors->rowCount(), 7);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.CheckBoxObd[13]->isChecked(); }, 20000));  // coolant
  EXPECT_FALSE(p.CheckBoxObd[4]->isChecked());  // lambda 1 bank 1: not being read
  EXPECT_EQ(p.EditOdb[4]->text().toStdString(), "0.000");
  EXPECT_NE(p.EditOdb[13]->text().toStdString(), "0");

  // A mark cannot be changed by a click.
  const bool mark = p.CheckBoxObd[13]->isChecked();
  p.CheckBoxObd[13]->click();
  EXPECT_EQ(p.CheckBoxObd[13]->isChecked(), mark);

  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    for (int k = 0; k < p.PageControlDiag->count(); ++k) {
      p.PageControlDiag->setCurrentIndex(k);
      ASSERT_TRUE(QTest::qWaitFor([&] { return p.PageControlDiag->currentWidget()->isVisible(); }, 20000));
      wait_poll_ticks(w, 2);
      shot(w, QString("diagnostic_%1x%2_%3").arg(size.width()).arg(size.height()).arg(k));
    }
  }
}

}  // namespace
}  // namespace main_window_test
