// The floor of what the controller link itself costs: the bare window of
// bare_window.h changing its label at every poll, and beside it the
// program's own window-free link (link/, platform/ and the tick of shell/)
// talking to a controller simulator at the same 20 ms tick and 80 ms poll:
// the same requests, waits and reads as the program online, and nothing of
// the program's windows. idle_bench starts it beside the program.
//   bare_link_window --link=PATH   PATH: the simulator's end of the line
// It exits with 2 when no controller answered.
#include <QApplication>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/bare_window.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/write_confirm.h"
#include "shell/part_contract.h"
#include "shell/timer_loop.h"

namespace {

// The tick's view of the link, as the program's is, without a recording.
class wire_link_t final : public tick_link_t {
 public:
  bool is_online() override { return drv::is_online(); }
  bool poll_readings() override { return drv::poll_readings(); }
  void request_readings() override { drv::request_readings(); }
  std::uint32_t trip_count() override { return 0; }
  bool restore(std::uint32_t, bool) override { return false; }
  std::uint32_t write_count() override { return drv::param_write_count(); }
  bool writes_unconfirmed() override { return drv::writes_unconfirmed(); }
  void confirm_writes() override { (void)drv::confirm_writes(false); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string line;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith("--link=")) line = arg.mid(7).toStdString();
  }
  if (line.empty()) return 1;
  // The program finds the simulator as COM9 the same way.
  setenv("TALVOR_PORTS", ("COM9=" + line).c_str(), 1);
  bool connected = false;
  for (std::uint8_t variant : {std::uint8_t{0}, std::uint8_t{1}})
    if (!connected) connected = drv::connect(9, variant);
  if (!connected) return 2;
  drv::set_online(true);

  bare_window_t w;
  w.show();
  tick_status_t status;
  std::uint32_t trip_index = 0;
  wire_link_t link;
  QTimer timer;
  timer.setInterval(20);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &w, [&] {
    timer_tick(status, 0, trip_index, link);
    if (status.tick_bits & tick_bit::poll) w.reading->setText(QString::number(status.poll_count));
  });
  timer.start();
  return app.exec();
}
