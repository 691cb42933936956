#include "app/shell_link.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QEventLoop>
#include <QProgressBar>

#include <chrono>
#include <memory>

#include "shell/link_pump.h"

#include "link/connection.h"
#include "link/drive_record.h"
#include "link/pause.h"
#include "link/senders.h"

bool shell_tick_link_t::is_online() { return drv::is_online(); }
bool shell_tick_link_t::poll_readings() { return drv::poll_readings(); }
void shell_tick_link_t::request_readings() { drv::request_readings(); }
std::uint32_t shell_tick_link_t::trip_count() { return drv::drv_exp::count(); }
bool shell_tick_link_t::restore(std::uint32_t index, bool viz_only) {
  return drv::drv_exp::restore(index, viz_only);
}
std::uint32_t shell_tick_link_t::write_count() { return drv::param_write_count(); }
bool shell_tick_link_t::writes_unconfirmed() { return drv::writes_unconfirmed(); }
void shell_tick_link_t::confirm_writes() { check = drv::confirm_writes(false); }

void shell_progress_bar_t::set_range(int minimum, int maximum) { bar_->setRange(minimum, maximum); }
void shell_progress_bar_t::set_position(int position) { show_value(position); }
void shell_progress_bar_t::step_it() { show_value(bar_->value() + 1); }

// QProgressBar repaints at once at every step, and a window resized during a
// transfer would be painted whole at the next: the bar asks for a paint
// instead, which the window pump makes once per pump with the window's.
void shell_progress_bar_t::show_value(int value) {
  bar_->setUpdatesEnabled(false);
  bar_->setValue(value);
  bar_->setUpdatesEnabled(true);  // and asks for the paint
}

namespace {

// About a display frame: often enough to look alive, rare enough that a live
// poll's few 2 ms receive cycles never pump.
constexpr std::chrono::milliseconds pump_every{16};

std::unique_ptr<link_pump_t> pump;
bool wait_cursor = false;

void pump_window_events() {
  if (!wait_cursor) {
    wait_cursor = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

void on_link_wait() {
  if (pump) pump->on_wait();
}

}  // namespace

void install_window_pump() {
  if (!pump) pump = std::make_unique<link_pump_t>(pump_window_events, pump_every);
  drv::set_wait_hook(on_link_wait);
}

void remove_window_pump() { drv::set_wait_hook(nullptr); }

link_pump_t* window_pump() { return pump.get(); }

bool link_busy() { return pump && pump->pumping(); }

bool end_link_operation() {
  const bool ended = pump && pump->handler_ended();
  if (wait_cursor && !link_busy()) {
    wait_cursor = false;
    QGuiApplication::restoreOverrideCursor();
  }
  return ended;
}

bool is_user_input(const QEvent& e) {
  switch (e.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}
