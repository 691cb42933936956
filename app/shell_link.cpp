#include "app/shell_link.h"

#include <QProgressBar>

#include "link/connection.h"
#include "link/drive_record.h"

bool shell_tick_link_t::is_online() { return drv::is_online(); }
bool shell_tick_link_t::poll_readings() { return drv::poll_readings(); }
void shell_tick_link_t::request_readings() { drv::request_readings(); }
std::uint32_t shell_tick_link_t::trip_count() { return drv::drv_exp::count(); }
bool shell_tick_link_t::restore(std::uint32_t index, bool viz_only) {
  return drv::drv_exp::restore(index, viz_only);
}

void shell_progress_bar_t::set_range(int minimum, int maximum) { bar_->setRange(minimum, maximum); }
void shell_progress_bar_t::set_position(int position) {
  bar_->setValue(position);
  bar_->repaint();  // the window thread is busy with the transfer
}
void shell_progress_bar_t::step_it() {
  bar_->setValue(bar_->value() + 1);
  bar_->repaint();
}
