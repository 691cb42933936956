// Handlers of the "DataLogger" sheet: the CSV logger, the drive recorder and
// the drive player.
#include <QCheckBox>
#include <QLabel>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "diag/diag_page.h"
#include "lang/localization.h"
#include "lang/text_ids.h"
#include "link/connection.h"
#include "link/drive_record.h"
#include "platform/date_time.h"
#include "platform/file_dialog.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"

namespace {

platform::file_dialog_request_t file_request(platform::file_dialog_request_t::mode_t mode, const QString& filter,
                                             const char* pattern, std::string initial_dir) {
  platform::file_dialog_request_t r;
  r.mode = mode;
  r.initial_dir = std::move(initial_dir);
  r.filters = {{filter.toStdString(), {pattern}}};  // the dialog writes the pattern after the name
  // The name written is dated: asking about the name typed would ask about another file.
  r.confirm_overwrite = false;
  return r;
}

// Whether `path` can be written, found without leaving anything behind: a
// file made for the test goes again, one that was there is not truncated.
bool can_write(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    const bool closed = ::close(fd) == 0;
    ::unlink(path.c_str());
    return closed;
  }
  if (errno != EEXIST) return false;
  fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

}  // namespace

// CSV logger.

void diag_page_t::AbColBitBtnLogStartClick() {
  if (!drv::is_online()) {
    if (hooks.show_box) hooks.show_box(platform::msgbox_no_connection);
    return;
  }
  // A log whose file could not be written is saved first, or nothing starts.
  if (logger.pending() && !retry_log_save()) return;
  const auto chosen = platform::file_dialog().run(file_request(
      platform::file_dialog_request_t::mode_t::save, text_of(txt::file_log), "*.csv",
      hooks.logs_folder ? hooks.logs_folder() : std::string()));
  if (!chosen) return;
  if (logger.logging()) stop_log();
  if (logger.pending()) return;
  platform::set_short_date_format(diag::csv_date_format);
  platform::set_long_time_format(diag::file_time_format);
  const std::string path = diag::csv_file_name(*chosen, platform::date_time_to_str(platform::now_local()));
  std::vector<diag::csv_header_column_t> columns;
  const auto defs = diag::csv_columns();
  for (std::size_t i = 0; i < defs.size(); ++i)
    columns.push_back({defs[i].name, log_boxes[i]->text().toStdString(), log_boxes[i]->isChecked()});
  logger.set_code_page(localization.selected_language().code_page());
  const bool opened = logger.start(path, text_of(txt::log_time_column).toStdString(), columns);
  if (hooks.show_log_name) hooks.show_log_name(diag::file_part(path));
  // The log runs in memory all the same; its save is tried again at the stop.
  if (!opened && hooks.show_box) hooks.show_box(platform::msgbox_save_error);
}

void diag_page_t::AbColBitBtnLogStopClick() {
  // A log that could not be saved: the stop button tries again.
  if (!logger.logging() && logger.pending()) {
    retry_log_save();
    return;
  }
  stop_log();
}

void diag_page_t::stop_log() {
  if (!logger.logging()) return;
  const bool saved = logger.stop();
  set_log_labels(0, 0);
  if (hooks.show_log_name) hooks.show_log_name(std::string());
  if (!saved && hooks.show_box) hooks.show_box(platform::msgbox_save_error);
}

bool diag_page_t::retry_log_save() {
  auto request = file_request(platform::file_dialog_request_t::mode_t::save, text_of(txt::file_log), "*.csv",
                              hooks.logs_folder ? hooks.logs_folder() : std::string());
  request.file_name = diag::file_part(logger.path());
  const auto chosen = platform::file_dialog().run(request);
  if (!chosen) return false;
  std::string path = *chosen;
  if (path.find(".csv") == std::string::npos) path += ".csv";
  if (logger.save_pending(path)) return true;
  if (hooks.show_box) hooks.show_box(platform::msgbox_save_error);
  return false;
}

// Drive recording.

void diag_page_t::AbColBitBtnRecTripStartClick() {
  if (!drv::is_online()) {
    if (hooks.show_box) hooks.show_box(platform::msgbox_no_connection);
    return;
  }
  // A recording that could not be saved is saved first, or nothing starts:
  // a new one would take its samples' place.
  if (record_pending && !retry_record_save()) return;
  const auto chosen = platform::file_dialog().run(file_request(
      platform::file_dialog_request_t::mode_t::save, text_of(txt::file_drive_recording), "*.vtdr",
      hooks.logs_folder ? hooks.logs_folder() : std::string()));
  if (!chosen) return;
  if (recording) stop_record();
  if (record_pending) return;
  platform::set_short_date_format(diag::drive_date_format);
  platform::set_long_time_format(diag::file_time_format);
  const std::string path = diag::drive_file_name(*chosen, platform::date_time_to_str(platform::now_local()));
  if (!can_write(path)) {
    if (hooks.show_box) hooks.show_box(platform::msgbox_save_error);
    return;
  }
  drv::drv_exp::clear();
  drv::drv_exp::capture();
  record_start = hooks.now();
  record_path = path;
  recording = true;
  if (hooks.show_record_name) hooks.show_record_name(diag::file_part(path));
}

void diag_page_t::AbColBitBtnRecTripStopClick() {
  // A recording that could not be saved: the stop button tries again.
  if (!recording && record_pending) {
    retry_record_save();
    return;
  }
  stop_record();
}

void diag_page_t::stop_record() {
  if (!recording) return;
  // The file is written beside and put in place whole; on failure the
  // samples stay in memory for another try.
  const bool failed = drv::drv_exp::save(record_path, 0).failed();
  recording = false;
  record_pending = failed;
  if (hooks.show_record_name) hooks.show_record_name(std::string());
  set_record_labels(0, 0);
  if (failed && hooks.show_box) hooks.show_box(platform::msgbox_save_error);
}

bool diag_page_t::retry_record_save() {
  auto request = file_request(platform::file_dialog_request_t::mode_t::save, text_of(txt::file_drive_recording),
                              "*.vtdr", hooks.logs_folder ? hooks.logs_folder() : std::string());
  request.file_name = diag::file_part(record_path);
  const auto chosen = platform::file_dialog().run(request);
  if (!chosen) return false;
  std::string path = *chosen;
  if (path.find(".vtdr") == std::string::npos) path += ".vtdr";
  if (drv::drv_exp::save(path, 0).ok()) {
    record_path = path;
    record_pending = false;
    return true;
  }
  if (hooks.show_box) hooks.show_box(platform::msgbox_save_error);
  return false;
}

bool diag_page_t::end_for_close() {
  stop_log();
  stop_record();
  return logger.pending() || record_pending;
}

bool diag_page_t::save_held() {
  if (logger.pending()) retry_log_save();
  if (record_pending) retry_record_save();
  return !logger.pending() && !record_pending;
}

// Drive replay.

void diag_page_t::show_playing(bool playing) {
  if (hooks.trip_flags) {
    if (playing)
      *hooks.trip_flags |= trip_flag::playing;
    else
      *hooks.trip_flags &= static_cast<std::uint8_t>(~trip_flag::playing);
  }
  AbColBitBtnPlayTripPlay->setVisible(!playing);
  AbColBitBtnPlayTripPause->setVisible(playing);
}

void diag_page_t::AbColBitBtnPlayTripOpenClick() {
  // The replay shares the recording's samples: one whose save failed is
  // saved first, or nothing opens.
  if (record_pending && !retry_record_save()) return;
  if (drv::is_online()) {
    if (msgbox_disconnect.show() != platform::id_yes) return;
    if (hooks.disconnect) hooks.disconnect();
  }
  const auto chosen = platform::file_dialog().run(file_request(
      platform::file_dialog_request_t::mode_t::open, text_of(txt::file_drive_recording), "*.vtdr",
      hooks.logs_folder ? hooks.logs_folder() : std::string()));
  if (!chosen) return;
  // The file is read first: one that fails leaves the loaded recording as it was.
  if (drv::drv_exp::load(*chosen).failed()) {
    if (hooks.show_box) hooks.show_box(platform::msgbox_load_error);
    return;
  }
  if (trip_loaded()) eject(false);
  if (hooks.trip_file_name) *hooks.trip_file_name = diag::file_part(*chosen);
  show_playing(false);
  const std::uint32_t count = drv::drv_exp::count();
  if (hooks.trip_index) *hooks.trip_index = 0;
  if (hooks.trip_count) *hooks.trip_count = count;
  trip_start_time = drv::drv_exp::time_of(0);
  slider_guard &= static_cast<std::uint8_t>(~1u);
  AbHSliderPlayTrip->setRange(0, count);
  // The arrows step one sample; PgUp and PgDn a twentieth of the drive.
  AbHSliderPlayTrip->setSmallStep(1);
  AbHSliderPlayTrip->setPageStep(std::max<std::uint32_t>(1, count / 20));
  AbHSliderPlayTrip->setValue(0);
  slider_guard |= 1;
  LabelPlayTripFrameTotalNr->setText(QString::fromStdString(diag::replay_total_text(count)));
  drv::drv_exp::restore(0, false);
  if (hooks.trip_flags) *hooks.trip_flags |= trip_flag::loaded;
  if (hooks.broadcast) hooks.broadcast(change_bit::recording_loaded);
}

void diag_page_t::AbColBitBtnPlayTripPlayClick() { show_playing(true); }

void diag_page_t::AbColBitBtnPlayTripPauseClick() { show_playing(false); }

void diag_page_t::AbColBitBtnPlayTripEjectClick() { eject(true); }

void diag_page_t::eject(bool drop_samples) {
  if (!trip_loaded()) return;
  show_playing(false);
  if (hooks.trip_index) *hooks.trip_index = 0;
  *hooks.trip_flags &= static_cast<std::uint8_t>(~trip_flag::loaded);
  if (drop_samples) {
    // An hour of drive holds some 90 MB: nothing replays it once ejected.
    drv::drv_exp::clear();
    if (hooks.trip_count) *hooks.trip_count = 0;
    if (hooks.trip_file_name) hooks.trip_file_name->clear();
  }
  if (hooks.broadcast) hooks.broadcast(change_bit::recording_ejected);
  slider_guard &= static_cast<std::uint8_t>(~1u);
  AbHSliderPlayTrip->setValue(0);
  slider_guard |= 1;
  AbHSliderPlayTrip->setRange(0, 1.0);
  AbHSliderPlayTrip->setSmallStep(0);
  AbHSliderPlayTrip->setPageStep(0);
}

void diag_page_t::CheckBoxPlayTripLoopClick() {
  if (!hooks.trip_flags) return;
  if (CheckBoxPlayTripLoop->isChecked())
    *hooks.trip_flags |= trip_flag::loop;
  else
    *hooks.trip_flags &= static_cast<std::uint8_t>(~trip_flag::loop);
}

void diag_page_t::CheckBoxPlayTripVizOnlyClick() {
  if (!hooks.trip_flags) return;
  if (CheckBoxPlayTripVizOnly->isChecked())
    *hooks.trip_flags |= trip_flag::viz_only;
  else
    *hooks.trip_flags &= static_cast<std::uint8_t>(~trip_flag::viz_only);
}

void diag_page_t::AbHSliderPlayTripValueChanged() {
  if (!trip_loaded() || !(slider_guard & 1)) return;
  show_playing(false);
  const auto a = static_cast<std::uint32_t>(std::max(0.0, std::trunc(AbHSliderPlayTrip->value())));
  if (hooks.trip_index) *hooks.trip_index = a;
  const bool viz = (*hooks.trip_flags & trip_flag::viz_only) != 0;
  const bool ok = drv::drv_exp::restore(a, viz);
  if (!hooks.tick_status || !hooks.tick_all) return;
  hooks.tick_status->frame_bits = ok ? frame_bit::replay : frame_bit::none;
  slider_sample = a;
  hooks.tick_all();
  slider_sample.reset();
}
