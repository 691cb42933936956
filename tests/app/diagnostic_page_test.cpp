// The diagnostic page in the real window against ecu-sim: the injector
// sheet, the error memory, the OBD sheet, the CSV logger, and drive
// recording and replay.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <thread>

#include "app/auto_detect_form.h"
#include "app/program.h"
#include "tests/app/main_window_fixture.h"
#include "tests/widgets/paint_counter.h"
#include "diag/diag_page.h"
#include "widgets/wrap_button.h"
#include "layout/diagnostic_tab_layout.h"
#include "layout/widget_layout.h"
#include "link/blocks.h"
#include "link/error_memory.h"
#include "link/obd.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/requests.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

diag_page_t& page(TMainForm& w) {
  w.build_page(w.TabDiagnostic);
  return *w.priv->tab_diagnostic.page;
}

using sample_copy_t = drv::drv_exp::priv_drive_exp_data_t;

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
    connect_online();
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

  // OBD sheet: settings from the image, values and codes as they stream in
  // (the values laid out while the sheet is in sight).
  p.PageControlDiag->setCurrentWidget(p.TabSheetOBD);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.TabSheetOBD->isVisible(); }, 20000));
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

namespace main_window_test {
namespace {

TEST_F(DiagnosticPage, ErrorMemoryFollowsTheLiveCountAndErases) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 1).toStdString(), "ErrTr_H  - Reducer Temp. Error High");
  const unsigned reads = sim->stats().error_reads;

  // Twelve errors come: the live count changes, and the list is read again.
  ecu_sim::error_block errors{};
  for (std::uint16_t i = 0; i < 12; ++i) ecu_sim::put_word(errors.data(), 2 * i, static_cast<std::uint16_t>(i + 10));
  ecu_sim::put_word(errors.data(), 64, 12);
  sim->set_error_memory(errors);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridErrorMemory->rowCount() == 13; }, 20000));
  EXPECT_GT(sim->stats().error_reads, reads);
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 12).toStdString(), drv::get_error_text(12));
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 1).toStdString(), "ErrMAF_L - Manifold Pressure Sensor Error Low");
  // The window kept polling through the read.
  wait_poll_ticks(w, 3);
  EXPECT_TRUE(w.Timer1->isActive());

  // Erase: the controller forgets, its count falls to 0, the list empties.
  p.AbColBitBtn42->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridErrorMemory->cells(0, 5) == "no errors!"; }, 20000));
  EXPECT_EQ(sim->stats().erase_errors, 1u);
  EXPECT_EQ(p.StringGridErrorMemory->rowCount(), 10);
  for (int r = 1; r <= 9; ++r)
    if (r != 5) { EXPECT_EQ(p.StringGridErrorMemory->cells(0, r).toStdString(), "") << r; }

  // OBD codes: erase asks the car to forget them and reads them again.
  p.PageControlDiag->setCurrentWidget(p.TabSheetOBD);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridObdErrors->cells(0, 0) == "P0171"; }, 20000));
  const unsigned dtc_reads = sim->stats().obd_read_dtcs;
  p.ButtonEraseObdErrors->click();
  // The simulator takes the frames on its own thread, in its own time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim->stats().obd_read_dtcs > dtc_reads; }, 20000));
  EXPECT_EQ(sim->stats().obd_erase_dtcs, 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridObdErrors->cells(1, 3) == "no errors!"; }, 20000));
  EXPECT_EQ(p.StringGridObdErrors->cells(0, 0).toStdString(), "");
}

// Erase reaches the controller but the read after it gets no answer: the
// three erased errors must not stay listed as the controller's, and the
// fitter is told. The next read that is answered shows the empty memory.
TEST_F(DiagnosticPage, AFailedErrorReadSaysSoAndListsNothingStale) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  ASSERT_EQ(p.StringGridErrorMemory->cells(0, 1).toStdString(), "ErrTr_H  - Reducer Temp. Error High");
  boxes.shown.clear();

  // No event runs between the clicks: the window's tick cannot read first.
  p.AbColBitBtn42->clicked();
  // The simulator takes the frame on its own thread: waited for without
  // running the window's events.
  for (int i = 0; i < 20000 && sim->stats().erase_errors == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(sim->stats().erase_errors, 1u);
  const unsigned reads = sim->stats().error_reads;
  sim->set_fault(ecu_sim::fault::silence);
  p.ButtonErrorShow->click();
  sim->set_fault(ecu_sim::fault::none);
  // Both halves were asked for, and asked again once.
  EXPECT_EQ(sim->stats().error_reads - reads, 2 * drv::error_read_attempts);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(p.StringGridErrorMemory->cells(0, r).toStdString(), "") << r;
  EXPECT_TRUE(w.Timer1->isActive());

  // The live count has fallen to 0: the window reads again, and is answered.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridErrorMemory->cells(0, 5) == "no errors!"; }, 60000));
  EXPECT_EQ(p.StringGridErrorMemory->cells(0, 1).toStdString(), "");
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// Codes this program has no text for (30 and above) still show which error
// the controller stored.
TEST_F(DiagnosticPage, ErrorCodesWithoutATextShowTheirNumber) {
  start_car();
  ecu_sim::error_block errors{};
  const std::uint16_t codes[] = {1, 30, 32, 45, 200};
  for (std::size_t i = 0; i < std::size(codes); ++i) ecu_sim::put_word(errors.data(), 2 * i, codes[i]);
  ecu_sim::put_word(errors.data(), 64, static_cast<std::uint16_t>(std::size(codes)));
  sim->set_error_memory(errors);
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  const char* rows[] = {"ErrTr_H  - Reducer Temp. Error High", "30", "32", "45", "200"};
  for (std::size_t r = 0; r < std::size(rows); ++r)
    EXPECT_EQ(p.StringGridErrorMemory->cells(0, static_cast<int>(r + 1)).toStdString(), rows[r]) << r;
  p.PageControlDiag->setCurrentIndex(0);
  shot(w, "diagnostic_error_numbers");
}

TEST_F(DiagnosticPage, CsvLogUnderACommaDecimalLocale) {
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));
  platform::set_decimal_separator(',');
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  p.PageControlDiag->setCurrentWidget(p.TabSheet8);
  files.answer = (home / "trip").string();
  p.AbColBitBtnLogStart->clicked();
  ASSERT_TRUE(p.logger.logging());
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(files.requests[0].initial_dir, platform::app_dirs.logs_dir());
  EXPECT_NE(caption().find(" -> trip."), std::string::npos) << caption();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.logger.record_count() >= 12; }, 20000));
  EXPECT_EQ(p.LabelLogFrameNr->text().toStdString(), std::to_string(p.logger.record_count()));
  // The page's other displays keep the comma.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.EditOdb[0]->text().contains(','); }, 20000));
  p.AbColBitBtnLogStop->clicked();
  platform::set_decimal_separator('.');
  std::locale::global(old);
  EXPECT_FALSE(p.logger.logging());
  EXPECT_EQ(p.LabelLogFrameNr->text().toStdString(), "0");
  EXPECT_EQ(caption().find(" -> trip."), std::string::npos) << caption();

  const auto logs = files_like(home, "trip.", ".csv");
  ASSERT_EQ(logs.size(), 1u);
  // trip.DD Mmm YYYY HH MM SS.csv
  EXPECT_EQ(logs[0].filename().string().size(), std::string("trip.05 Mar 2026 14 07 09.csv").size())
      << logs[0].filename();
  const std::string text = read_file(logs[0]);
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 13u);
  EXPECT_TRUE(lines[0].starts_with("time [s], [PTIME] petrol work time [s], [GTIME] gas work time [s], "))
      << lines[0];
  double previous = -1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_EQ(std::count(l.begin(), l.end(), ','), 36) << l;
    EXPECT_EQ(l.find_first_not_of("0123456789.,-"), std::string::npos) << l;
    // Seconds rise with every frame; a frame comes every 80 ms or later.
    const double t = std::stod(l.substr(0, l.find(',')));
    EXPECT_GT(t, previous) << l;
    previous = t;
  }
  // The RPM column holds whole numbers; the injection times two decimals.
  const std::string& last = lines.back();
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t end = last.find(',', at);
    fields.push_back(last.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  ASSERT_EQ(fields.size(), 37u);
  EXPECT_EQ(fields[19].find('.'), std::string::npos) << fields[19];
  EXPECT_EQ(fields[3].size() - fields[3].find('.'), 3u) << fields[3];
}

TEST_F(DiagnosticPage, CsvLogThatCannotBeSavedKeepsItsRecords) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  files.answer = (home / "gone" / "trip").string();
  p.AbColBitBtnLogStart->clicked();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Save error");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.logger.record_count() >= 3; }, 20000));
  p.AbColBitBtnLogStop->clicked();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].caption, "Save error");
  EXPECT_TRUE(p.logger.pending());
  const std::uint32_t kept = p.logger.record_count();
  EXPECT_GE(kept, 3u);
  // Stop again: the save is offered once more, to a folder that exists.
  files.answer = (home / "kept").string();
  p.AbColBitBtnLogStop->clicked();
  EXPECT_FALSE(p.logger.pending());
  const std::string text = read_file(home / "kept.csv");
  EXPECT_EQ(static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n')), kept);
}

// Runs `f` with files of this process held to `bytes`, as a full disk holds them.
template <typename F>
void with_full_disk(std::size_t bytes, F f) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = bytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  f();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
}

TEST_F(DiagnosticPage, DriveRecordingThatCannotBeSavedIsKeptAndOfferedAgain) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  files.answer = (home / "drive").string();
  p.AbColBitBtnRecTripStart->clicked();
  ASSERT_TRUE(p.recording);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drv::drv_exp::count() >= 4; }, 60000));
  // The disk fills up: "Save error", the samples stay, and no file is left.
  with_full_disk(3000, [&] { p.AbColBitBtnRecTripStop->clicked(); });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Save error");
  EXPECT_FALSE(p.recording);
  EXPECT_TRUE(p.record_pending);
  const std::vector<sample_copy_t> kept(drv::drive_samples.begin(), drv::drive_samples.end());
  EXPECT_GE(kept.size(), 4u);
  EXPECT_TRUE(files_like(home, "drive", ".vtdr").empty());
  EXPECT_EQ(caption().find(" -> "), std::string::npos) << caption();

  // Neither a new recording nor a replay takes the samples' place unsaved:
  // each offers the save first, and a cancelled dialog starts nothing.
  files.answer.reset();
  files.requests.clear();
  p.AbColBitBtnRecTripStart->clicked();
  p.AbColBitBtnPlayTripOpen->clicked();
  EXPECT_FALSE(p.recording);
  EXPECT_FALSE(w.priv->trip_flags & trip_flag::loaded);
  ASSERT_EQ(files.requests.size(), 2u);
  for (const auto& r : files.requests) {
    EXPECT_EQ(r.mode, platform::file_dialog_request_t::mode_t::save);
    EXPECT_TRUE(r.file_name.starts_with("drive.")) << r.file_name;
  }
  EXPECT_TRUE(p.record_pending);
  EXPECT_EQ(drv::drv_exp::count(), kept.size());

  // Stop again: the save is offered once more; still full, then with room.
  files.answer = (home / "kept").string();
  boxes.shown.clear();
  with_full_disk(3000, [&] { p.AbColBitBtnRecTripStop->clicked(); });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Save error");
  EXPECT_TRUE(p.record_pending);
  EXPECT_FALSE(fs::exists(home / "kept.vtdr"));
  p.AbColBitBtnRecTripStop->clicked();
  EXPECT_FALSE(p.record_pending);
  const std::string file = read_file(home / "kept.vtdr");
  ASSERT_EQ(file.size(), 20u + 1952u * kept.size());
  EXPECT_EQ(std::memcmp(file.data() + 20, kept.data(), 1952u * kept.size()), 0);
  // Nothing is held any more: stop does nothing, and a recording starts.
  files.requests.clear();
  p.AbColBitBtnRecTripStop->clicked();
  EXPECT_TRUE(files.requests.empty());
  files.answer = (home / "next").string();
  p.AbColBitBtnRecTripStart->clicked();
  EXPECT_TRUE(p.recording);
}

// Closing the program with a log or recording whose save failed asks first:
// Cancel stays, Yes offers the save, No closes without it.
TEST_F(DiagnosticPage, ClosingWithAnUnsavedLogAsksFirst) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  files.answer = (home / "gone" / "trip").string();
  p.AbColBitBtnLogStart->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.logger.record_count() >= 3; }, 60000));
  files.answer = (home / "drive").string();
  p.AbColBitBtnRecTripStart->clicked();
  ASSERT_TRUE(p.recording);
  boxes.shown.clear();

  // The window's close ends the log and the recording; the log cannot be
  // written, so the question comes, and Cancel keeps the window.
  boxes.answers = {platform::id_ok, platform::id_cancel};
  w.close();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].caption, "Save error");
  EXPECT_EQ(boxes.shown[1].caption, "Save error");
  EXPECT_EQ(boxes.shown[1].text, "The log or the drive recording could not be saved.\nSave it before closing?");
  EXPECT_EQ(boxes.shown[1].style & platform::mb_type_mask, platform::mb_yesnocancel);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_TRUE(p.logger.pending());
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(files_like(home, "drive.", ".vtdr").size(), 1u);

  // Yes: the save is offered; a dialog cancelled keeps the window open.
  boxes.shown.clear();
  files.answer.reset();
  boxes.answers = {platform::id_yes};
  w.close();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(p.logger.pending());
  // Yes, and saved: the window closes with the log on the disk.
  files.answer = (home / "kept").string();
  boxes.answers = {platform::id_yes};
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(p.logger.pending());
  EXPECT_TRUE(fs::exists(home / "kept.csv"));
}

TEST_F(DiagnosticPage, ClosingWithAnUnsavedRecordingAndNoClosesWithoutIt) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  files.answer = (home / "drive").string();
  p.AbColBitBtnRecTripStart->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drv::drv_exp::count() >= 3; }, 60000));
  with_full_disk(3000, [&] { p.AbColBitBtnRecTripStop->clicked(); });
  ASSERT_TRUE(p.record_pending);
  boxes.shown.clear();
  boxes.answers = {platform::id_no};
  w.close();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].style & platform::mb_type_mask, platform::mb_yesnocancel);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(files_like(home, "drive", ".vtdr").empty());
}

}  // namespace
}  // namespace main_window_test

namespace main_window_test {
namespace {

bool same_readings(std::uint32_t sample) {
  return drv::readings == drv::drive_samples.at(sample).readings;
}

TEST_F(DiagnosticPage, RecordTenLiveFramesAndReplayThem) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  p.PageControlDiag->setCurrentWidget(p.TabSheet8);

  files.answer = (home / "drive.vtdr").string();
  p.AbColBitBtnRecTripStartClick();
  ASSERT_TRUE(p.recording);
  EXPECT_NE(caption().find(" -> drive."), std::string::npos) << caption();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drv::drv_exp::count() >= 11; }, 20000));
  p.AbColBitBtnRecTripStop->clicked();
  ASSERT_FALSE(p.recording);
  const std::uint32_t recorded = static_cast<std::uint32_t>(drv::drive_samples.size());
  ASSERT_GE(recorded, 11u);
  const auto files_made = files_like(home, "drive.", ".vtdr");
  ASSERT_EQ(files_made.size(), 1u);
  EXPECT_EQ(fs::file_size(files_made[0]), 20u + 1952u * recorded);

  // Opening while connected asks first; No changes nothing.
  files.answer = files_made[0].string();
  boxes.answers = {platform::id_no};
  p.AbColBitBtnPlayTripOpen->clicked();
  EXPECT_TRUE(drv::is_online());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Disconnection ");
  // Yes: the link is closed and the file opened.
  boxes.answers = {platform::id_yes};
  p.AbColBitBtnPlayTripOpen->clicked();
  ASSERT_FALSE(drv::is_online());
  ASSERT_TRUE(w.priv->trip_flags & trip_flag::loaded);
  EXPECT_EQ(w.priv->trip_count, recorded);
  EXPECT_EQ(p.LabelPlayTripFrameTotalNr->text().toStdString(), "[/" + std::to_string(recorded) + "]");
  EXPECT_NE(caption().find("<- " + files_made[0].filename().string()), std::string::npos) << caption();
  EXPECT_TRUE(same_readings(0));
  const std::size_t frames_before = sim->frames().size();

  // Play to the end: the replay stands on the last sample, still playing.
  p.AbColBitBtnPlayTripPlay->clicked();
  EXPECT_TRUE(p.AbColBitBtnPlayTripPause->isVisibleTo(w.TabDiagnostic));
  EXPECT_FALSE(p.AbColBitBtnPlayTripPlay->isVisibleTo(w.TabDiagnostic));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->trip_index == recorded; }, 20000));
  wait_poll_ticks(w, 2);
  EXPECT_EQ(w.priv->trip_index, recorded);
  EXPECT_TRUE(w.priv->trip_flags & trip_flag::playing);
  EXPECT_EQ(p.LabelPlayTripFramePerc->text().toStdString(), "100.00%");
  EXPECT_EQ(p.LabelPlayTripFrameNr->text().toStdString(), std::to_string(recorded - 1));
  EXPECT_TRUE(same_readings(recorded - 1));
  // The other pages show the replayed sample as if live.
  EXPECT_DOUBLE_EQ(p.AbBarDiagInjB[0]->value(), static_cast<double>(drv::get_inj_time(1, true)));

  // Loop: the sample after the last is the first again.
  p.CheckBoxPlayTripLoop->click();
  ASSERT_TRUE(w.priv->trip_flags & trip_flag::loop);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->trip_index > 0 && w.priv->trip_index < recorded; }, 20000));
  shot(w, "diagnostic_replay_805x695_2");

  // Pause: the position stands.
  p.AbColBitBtnPlayTripPause->clicked();
  const std::uint32_t at = w.priv->trip_index;
  wait_poll_ticks(w, 3);
  EXPECT_EQ(w.priv->trip_index, at);

  // The slider shows the sample chosen at once, and pauses a playing replay.
  p.AbColBitBtnPlayTripPlay->clicked();
  p.AbHSliderPlayTrip->setValue(3);
  EXPECT_FALSE(w.priv->trip_flags & trip_flag::playing);
  EXPECT_EQ(w.priv->trip_index, 3u);
  EXPECT_TRUE(same_readings(3));
  EXPECT_EQ(p.LabelPlayTripFrameNr->text().toStdString(), "3");
  EXPECT_EQ(p.LabelPlayTripFramePerc->text().toStdString(),
            platform::format_float("#0.00%", 400.0L / recorded));
  wait_poll_ticks(w, 2);
  EXPECT_EQ(w.priv->trip_index, 3u);
  // The arrow keys step one sample.
  QTest::keyClick(p.AbHSliderPlayTrip, Qt::Key_Right);
  EXPECT_EQ(w.priv->trip_index, 4u);
  EXPECT_TRUE(same_readings(4));

  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    for (QWidget* sheet : {p.TabSheet6, p.TabSheet8}) {
      p.PageControlDiag->setCurrentWidget(sheet);
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 20000));
      shot(w, QString("diagnostic_replay_%1x%2_%3").arg(size.width()).arg(size.height()).arg(sheet->objectName()));
    }
  }

  // Nothing of the replay went to the controller.
  EXPECT_EQ(sim->frames().size(), frames_before);

  // Eject: unloaded, the slider back at 0 of 1, the samples let go.
  p.AbColBitBtnPlayTripEject->clicked();
  EXPECT_FALSE(w.priv->trip_flags & trip_flag::loaded);
  EXPECT_EQ(p.AbHSliderPlayTrip->valueTo(), 1.0);
  EXPECT_EQ(p.AbHSliderPlayTrip->value(), 0.0);
  EXPECT_EQ(drv::drv_exp::count(), 0u);
  EXPECT_EQ(caption().find("<- "), std::string::npos) << caption();
}

// A recording made here, without a controller: `n` samples a second apart.
fs::path make_recording(const fs::path& path, std::uint32_t n) {
  drv::drv_exp::clear();
  for (std::uint32_t i = 0; i < n; ++i) {
    drv::readings.fill(static_cast<std::uint8_t>(i + 1));
    drv::drv_exp::capture();
    drv::drive_samples.back().time_stamp = 46000.5 + i / 86400.0;
  }
  EXPECT_TRUE(drv::drv_exp::save(path.string(), 0).ok());
  drv::drv_exp::clear();
  return path;
}

TEST_F(DiagnosticPage, BadDriveFilesAreRefusedAndTheLoadedOneStays) {
  TMainForm& w = open_window();
  diag_page_t& p = page(w);
  w.MenuDiagnosticClick();
  files.answer = make_recording(home / "good.vtdr", 5).string();
  p.AbColBitBtnPlayTripOpen->clicked();
  ASSERT_TRUE(w.priv->trip_flags & trip_flag::loaded);
  ASSERT_EQ(w.priv->trip_count, 5u);
  p.AbHSliderPlayTrip->setValue(2);
  ASSERT_EQ(drv::readings[0], 3);

  const std::string good = read_file(home / "good.vtdr");
  struct bad_t {
    const char* what;
    std::string bytes;
  };
  std::string wrong_format = good;
  wrong_format[0] = 2;
  std::string too_many = good;
  too_many[12] = 9;  // the header counts more samples than the file holds
  std::string no_sample = good.substr(0, 20);
  no_sample[12] = 0;  // a header alone, counting no sample
  const bad_t bad[] = {
      {"empty", ""},
      {"short header", good.substr(0, 12)},
      {"short sample", good.substr(0, 20 + 1952 * 2 + 100)},
      {"wrong format word", wrong_format},
      {"count beyond the data", too_many},
      {"no sample", no_sample},
  };
  for (const bad_t& b : bad) {
    const fs::path path = home / (std::string(b.what) + ".vtdr");
    std::ofstream(path, std::ios::binary) << b.bytes;
    files.answer = path.string();
    boxes.shown.clear();
    p.AbColBitBtnPlayTripOpen->clicked();
    ASSERT_EQ(boxes.shown.size(), 1u) << b.what;
    EXPECT_EQ(boxes.shown[0].caption, "Load error") << b.what;
    EXPECT_TRUE(w.priv->trip_flags & trip_flag::loaded) << b.what;
    EXPECT_EQ(w.priv->trip_count, 5u) << b.what;
    EXPECT_EQ(drv::drv_exp::count(), 5u) << b.what;
    EXPECT_EQ(w.priv->trip_file_name, "good.vtdr") << b.what;
    EXPECT_EQ(p.LabelPlayTripFrameTotalNr->text().toStdString(), "[/5]") << b.what;
  }
  // A folder is no recording either.
  files.answer = home.string();
  boxes.shown.clear();
  p.AbColBitBtnPlayTripOpen->clicked();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(drv::drv_exp::count(), 5u);
  // The loaded recording still plays from where it stood.
  p.AbColBitBtnPlayTripPlay->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->trip_index == 5; }, 20000));
  EXPECT_EQ(drv::readings[0], 5);
}

TEST_F(DiagnosticPage, SequenceButtonCaptionsWrap) {
  TMainForm& w = open_window();
  diag_page_t& p = page(w);
  w.MenuDiagnosticClick();
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Button8->isVisible() && w.TabDiagnostic->width() > 600; }, 20000));
    for (QPushButton* b : {p.Button8, p.Button9}) {
      ASSERT_NE(dynamic_cast<wrap_button_t*>(b), nullptr);
      const QFontMetrics fm(b->font());
      // On one line the caption would not fit; wrapped, it does.
      EXPECT_GT(fm.horizontalAdvance(b->text()), b->width()) << b->objectName().toStdString();
      const QRect wrapped = fm.boundingRect(QRect(0, 0, b->width() - 12, 1000), Qt::TextWordWrap, b->text());
      EXPECT_GE(wrapped.height(), 2 * fm.lineSpacing());
      EXPECT_LE(wrapped.height(), b->height());
      // The picture has text on more than one line: dark rows in separate bands.
      const QImage image = b->grab().toImage();
      int bands = 0;
      bool in_text = false;
      for (int y = 0; y < image.height(); ++y) {
        bool dark = false;
        for (int x = 4; x < image.width() - 4 && !dark; ++x) dark = qGray(image.pixel(x, y)) < 90;
        if (dark && !in_text) ++bands;
        in_text = dark;
      }
      EXPECT_GE(bands, 2) << b->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace main_window_test

namespace main_window_test {
namespace {

TEST_F(DiagnosticPage, FollowsItsLayoutTable) {
  TMainForm& w = open_window();
  diag_page_t& p = page(w);
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();  // the normal screen: the page is 730 x 579
  w.MenuDiagnosticClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabDiagnostic->size() == QSize(730, 579); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.PageControlDiag->geometry() == QRect(0, 8, 730, 571); }, 30000));
  std::map<std::string, const diag_layout_row_t*> by_name;
  for (const diag_layout_row_t& r : diag_layout_rows()) by_name[r.control] = &r;
  EXPECT_EQ(by_name.size(), 202u);
  // The controls of a sheet are laid out as it is shown: each sheet in turn.
  for (int sheet = p.PageControlDiag->count() - 1; sheet >= 0; --sheet) {
    show_sheet(p.PageControlDiag, sheet);
    for (const diag_layout_row_t& r : diag_layout_rows()) {
      auto* c = w.TabDiagnostic->findChild<QWidget*>(r.control);
      ASSERT_NE(c, nullptr) << r.control;
      if (!on_sheet_in_front(p.PageControlDiag, c)) continue;
      // A control that shares a column stands, in its own panel, where the column's owner does.
      const diag_layout_row_t& g = r.share ? *by_name.at(r.share) : r;
      const QRect at = c->geometry();
      EXPECT_EQ(std::pair(at.x(), at.width()), std::pair(g.h[0], g.h[1])) << r.control;
      if (!qobject_cast<QComboBox*>(c)) { EXPECT_EQ(std::pair(at.y(), at.height()), std::pair(g.v[0], g.v[1])) << r.control; }
      if (g.font != 0) { EXPECT_EQ(font_height(c), g.font) << r.control; }
    }
  }
  for (TAbLED* led : p.AbLEDcut) EXPECT_EQ(QSize(led->ledWidth(), led->ledHeight()), QSize(22, 22));
  EXPECT_EQ(p.StringGridObdErrors->colWidths(0), 65);
  EXPECT_EQ(p.StringGridObdErrors->colWidths(1), 380);
  EXPECT_EQ(p.StringGridErrorMemory->defaultRowHeight(), 20);

  // 1000 x 768: everything scales; the code grid's columns with the page's width.
  w.resize(QSize(1000, 768) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.StringGridObdErrors->colWidths(0) == 80; }, 30000));
  show_sheet(p.PageControlDiag, p.PageControlDiag->indexOf(p.TabSheetOBD));
  EXPECT_EQ(p.StringGridObdErrors->colWidths(1), 472);
  EXPECT_EQ(p.StringGridObdErrors->width(), 575);
  show_sheet(p.PageControlDiag, 0);
  EXPECT_EQ(p.AbLEDcut[5]->ledWidth(), p.AbLEDcut[5]->ledHeight());
  EXPECT_EQ(p.AbLEDcut[5]->ledWidth(), 24);
  EXPECT_EQ(p.AbColBitBtnDiagGoff[5]->geometry(), p.AbColBitBtnDiagGoff[0]->geometry());
  EXPECT_EQ(p.PanelObd[5]->y(), p.PanelObd[3]->y());
  // The sequence grid's rows stand level with the injector panels.
  const int pitch = p.PanelInj[1]->y() - p.PanelInj[0]->y();
  EXPECT_EQ(p.StringGridSequenceType->rowHeights(0) + p.StringGridSequenceType->gridLineWidth(), pitch);
}

}  // namespace
}  // namespace main_window_test

namespace main_window_test {
namespace {

// The timer's relayout of an unchanged window moves and paints nothing on
// this page either, whichever sheet is shown (its grids are sized by the page).
TEST_F(DiagnosticPage, ARelayoutThatMovesNothingPaintsNothing) {
  TMainForm& w = open_window();
  diag_page_t& p = page(w);
  w.Timer1->stop();
  w.findChild<TAbLED*>("AbLEDStatus")->setFlashing(false);
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(1000, 768) + extra);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuDiagnosticClick();
  for (int k = 0; k < p.PageControlDiag->count(); ++k) {
    p.PageControlDiag->setCurrentIndex(k);
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    ASSERT_TRUE(settled(counter));
    counter.paints = 0;
    w.priv->main_form.layout.compute();
    w.FormResize();
    ASSERT_TRUE(settled(counter));
    EXPECT_EQ(counter.paints, 0) << k;
    qApp->removeEventFilter(&counter);
  }
}

// The injector bars are set at every poll: each repaints alone, painting the
// gradient of its sheet under itself, and the screen shows what the whole
// page drawn at once shows.
TEST_F(DiagnosticPage, InjectorBarsRepaintAloneAndShowWhatThePageShows) {
  TMainForm& w = open_window();
  diag_page_t& p = page(w);
  w.Timer1->stop();
  w.findChild<TAbLED*>("AbLEDStatus")->setFlashing(false);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuDiagnosticClick();
  p.PageControlDiag->setCurrentIndex(0);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  ASSERT_TRUE(settled(counter));
  std::vector<TAbBar*> bars;
  for (unsigned i = 0; i < 8; ++i)
    for (TAbBar* b : {p.AbBarDiagInjB[i], p.AbBarDiagInjG[i]})
      if (b->isVisible()) bars.push_back(b);
  ASSERT_FALSE(bars.empty());
  for (TAbBar* b : bars) EXPECT_TRUE(b->testAttribute(Qt::WA_OpaquePaintEvent)) << b->objectName().toStdString();
  struct behind_t : QObject {
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && !qobject_cast<TAbBar*>(o)) ++paints;
      return false;
    }
  } behind;
  for (const double v : {0.0, 4.37, 12.5, 35.0, 21.08}) {
    qApp->installEventFilter(&behind);
    for (std::size_t k = 0; k < bars.size(); ++k) bars[k]->setValue(v + 0.31 * double(k));
    ASSERT_TRUE(settled(counter));
    qApp->removeEventFilter(&behind);
    // Drawn whole by the grab, which paints every widget afresh.
    const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), whole.size());
    EXPECT_TRUE(screen == whole) << v;
  }
  EXPECT_EQ(behind.paints, 0);
  qApp->removeEventFilter(&counter);
}

}  // namespace
}  // namespace main_window_test

namespace main_window_test {
namespace {

bool image_matches(const ecu_sim::simulator& sim) {
  const auto s = sim.image();
  return std::equal(s.begin(), s.end(), drv::param_image.begin());
}

TEST_F(DiagnosticPage, SingleCylindersOffsetsAndFiringOrderReachTheController) {
  start_car();
  TMainForm& w = connected_on_page();
  ASSERT_TRUE(drv::is_online());
  diag_page_t& p = page(w);
  ASSERT_TRUE(image_matches(*sim));

  // Cut the gas injector of cylinder 2; its button follows the controller.
  const unsigned masks = sim->stats().gas_off_masks;
  p.AbColBitBtnDiagGoff[1]->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim->stats().gas_off_masks > masks; }, 20000));
  EXPECT_TRUE(sim->gas_off_word() & (1u << 9)) << std::hex << sim->gas_off_word();
  wait_poll_ticks(w, 3);
  EXPECT_EQ(p.AbColBitBtnDiagGoff[1]->isChecked(), drv::get_gas_injector_on(2));

  // Cylinder 3 alone on gas (the controller is in automatic mode): every
  // other cylinder on petrol emulation.
  p.AbColBitBtnDiagEmu[2]->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sim->emulation_request() & 0xFF) == 0xFB; }, 20000))
      << std::hex << sim->emulation_request();
  EXPECT_GE(sim->stats().to_gas, 1u);

  // An offset typed in the spin is written at once.
  p.AbNumSpinDiagOffsetIn[0]->editor()->selectAll();
  QTest::keyClicks(p.AbNumSpinDiagOffsetIn[0]->editor(), "1.25");
  QTest::keyClick(p.AbNumSpinDiagOffsetIn[0]->editor(), Qt::Key_Return);
  EXPECT_NEAR(static_cast<double>(drv::get_inj_offset(1)), 1.25, 0.01);
  ASSERT_TRUE(QTest::qWaitFor([&] { return image_matches(*sim); }, 20000));

  // The firing order: reset to 1-2-...-8, then as the engine shows it.
  p.Button9->click();
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(drv::get_injector_order(n), n - 1) << n;
  EXPECT_EQ(w.ProgressBar1->maximum(), 8);
  EXPECT_EQ(w.ProgressBar1->value(), 8);
  ASSERT_TRUE(QTest::qWaitFor([&] { return image_matches(*sim); }, 20000));
  p.Button8->click();
  const auto places = diag::sequence_places(p.injector_order);
  for (const auto& [injector, place] : places)
    if (injector >= 2) { EXPECT_EQ(drv::get_injector_order(injector), place) << injector; }
  ASSERT_TRUE(QTest::qWaitFor([&] { return image_matches(*sim); }, 20000));
}

}  // namespace
}  // namespace main_window_test

namespace main_window_test {
namespace {

TEST_F(DiagnosticPage, StartsThatCannotBeMadeSaySo) {
  TMainForm& w = open_window();
  diag_page_t& p = page(w);
  w.MenuDiagnosticClick();
  // Unconnected: neither a log nor a recording starts, and no dialog opens.
  files.answer = (home / "x").string();
  p.AbColBitBtnLogStart->clicked();
  p.AbColBitBtnRecTripStart->clicked();
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (const shown_box_t& b : boxes.shown) EXPECT_EQ(b.caption, "No connection");
  EXPECT_TRUE(files.requests.empty());
  EXPECT_FALSE(p.logger.logging());
  EXPECT_FALSE(p.recording);

  // Connected, to a folder that is not there: "Save error", no recording.
  start_sim();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  boxes.shown.clear();
  files.answer = (home / "gone" / "drive").string();
  p.AbColBitBtnRecTripStart->clicked();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Save error");
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(caption().find(" -> "), std::string::npos) << caption();
}

}  // namespace
}  // namespace main_window_test
