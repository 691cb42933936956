// The main menu's commands and the popup menus of the map grids.
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "app/auto_detect_form.h"
#include "app/main_form_priv.h"
#include "app/place_names.h"
#include "app/sub_forms.h"
#include "app/texts.h"
#include "lang/text_ids.h"
#include "link/connection.h"
#include "link/image_places.h"
#include "link/learned.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/pause.h"
#include "link/requests.h"
#include "link/senders.h"
#include "link/write_confirm.h"
#include "platform/date_time.h"
#include "platform/dirs.h"
#include "platform/file_dialog.h"
#include "platform/msgbox.h"
#include "platform/on_exit.h"
#include "shell/save_name.h"
#include "widgets/busy_cursor.h"

namespace {

platform::file_dialog_request_t parameter_dialog(platform::file_dialog_request_t::mode_t mode) {
  platform::file_dialog_request_t r;
  r.mode = mode;
  r.initial_dir = platform::app_dirs.parameters_dir();
  r.filters = {{text_utf8(txt::file_ecu_data), {"*.vtecu"}}};
  return r;
}

// The save dialog's own question, asked about the file that will be
// written: a second save on one day under one name would replace the first.
bool may_replace(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;
  const QString file_name = QFileInfo(QString::fromStdString(path)).fileName();
  platform::msgbox_t question;
  question.caption = text_utf8(txt::menu_save);
  question.text = QString::fromStdString(text_utf8(txt::file_replace_question)).arg(file_name).toStdString();
  question.style = platform::mb_yesno | platform::mb_iconwarning | platform::mb_defbutton2;
  return question.show() == platform::id_yes;
}

}  // namespace

void TMainForm::MenuCOMPortAutoconnectClick() {
  if (priv->trip_flags & trip_flag::loaded) AbColBitBtnPlayTripEjectClick();
  if (drv::is_online()) {
    drv::poll_readings();
    priv->change_mask |= change_bit::go_unconnected;
    update_all();
  }
  if (!AutoDetectForm) return;
  AutoDetectForm->reset_scan();
  if (show_modal(AutoDetectForm) != QDialog::Accepted) return;
  if (drv::get_sw_version() > drv::max_supported_sw_version()) {
    drv::disconnect();
    msgboxes[platform::msgbox_new_software].show();
    return;
  }
  {
    const timer_pause_t paused(*this);
    drv::set_online(true);
    priv->change_mask |= change_bit::connected;
    update_all();
    // A read the controller did not deliver has left the window unconnected.
    if (drv::is_online()) {
      drv::request_readings();
      drv::pause_ms(static_cast<unsigned>(Timer1->interval()));
    }
  }
  // Asked once the pages and the caption show the controller just read, with
  // the live poll running.
  if (offer_due_) {
    offer_due_ = false;
    if (drv::is_online()) offer_unfinished_change();
  }
}

TMainForm::timer_pause_t::timer_pause_t(TMainForm& form) : form_(form) { form_.Timer1->stop(); }

TMainForm::timer_pause_t::~timer_pause_t() {
  if (!form_.closed_ && !form_.destroyed_) form_.Timer1->start();
}

bool TMainForm::report_lost_port() {
  if (!drv::is_port_lost()) return false;
  priv->change_mask |= change_bit::go_unconnected;
  update_all();
  // Shown also when only the live poll noticed: the readings have stopped
  // and the fitter may be at the engine, not looking at the caption.
  msgboxes[platform::msgbox_no_connection].show();
  return true;
}

void TMainForm::MenuDisconnectClick() {
  if (!drv::is_online()) return;
  drv::poll_readings();
  priv->change_mask |= change_bit::go_unconnected;
  update_all();
}

void TMainForm::MenuSaveParametersClick() {
  auto request = parameter_dialog(platform::file_dialog_request_t::mode_t::save);
  // The dialog would ask about the name typed, not the dated one written.
  request.confirm_overwrite = false;
  const std::optional<std::string> chosen = platform::file_dialog().run(request);
  if (!chosen) return;
  platform::set_short_date_format("dd mmm yyyy");
  const std::string date =
      platform::format_date_time(platform::short_date_format(), platform::now_local());
  const std::string name = parameter_save_name(*chosen, date);
  if (!may_replace(name)) return;
  if (drv::save_param_file(name).failed()) msgboxes[platform::msgbox_save_error].show();
}

// Petrol, the bulk write and its read-back (and, for a reset, the learned
// samples cleared), then back to automatic. The fuel requests decide from
// the last live answer, which can be stale with the timer off: whenever the
// switch to petrol went out, the return to automatic goes out too, so a
// controller is never left on petrol (unless the line is lost meanwhile,
// which the next connect says).
drv::write_check_t TMainForm::write_image_to_controller(bool clear_learned) {
  const bool petrol_sent = !drv::is_petrol_mode();
  drv::request_petrol(true);
  if (petrol_sent && !drv::is_port_lost()) drv::note_left_on_petrol(true);
  drv::write_all_params(0);
  // No write is answered: only the pages read back show what arrived.
  const drv::write_check_t check = drv::confirm_writes(true);
  if (clear_learned) {
    drv::clear_mapping_table_petrol();
    drv::clear_mapping_table_gas();
    drv::clear_mapping_grid_petrol();
    drv::clear_mapping_grid_gas();
  }
  if (petrol_sent)
    drv::send_to_auto();
  else
    drv::request_auto(true);
  if (petrol_sent && !drv::is_port_lost()) drv::note_left_on_petrol(false);
  return check;
}

void TMainForm::report_write_check(const drv::write_check_t& check) {
  if (!drv::is_online()) return;
  // The pages show the controller's values before the box names them.
  show_image_writes();
  if (check.read) read_back_failure_said_ = false;
  // The live poll goes on while a box is open, and with it the read-backs:
  // what they find meanwhile is said when the open box is closed, in one
  // box, never in a second box stacked on the first.
  for (const std::uint16_t word : check.still_differ) {
    auto& held = held_check_.still_differ;
    if (std::find(held.begin(), held.end(), word) == held.end()) held.push_back(word);
    for (const std::size_t byte : {2u * word, 2u * word + 1}) held_check_.meant[byte] = check.meant[byte];
    held_check_.causes[word] = check.causes[word];
  }
  if (!check.read && !read_back_failure_said_) read_failure_due_ = true;
  if (reporting_check_) return;
  reporting_check_ = true;
  const on_exit_t done{[this] {
    reporting_check_ = false;
    held_check_ = {};
    read_failure_due_ = false;
  }};
  while (drv::is_online()) {
    if (!held_check_.still_differ.empty()) {
      const drv::write_check_t said = std::exchange(held_check_, {});
      platform::msgbox_t box = msgbox_not_taken;
      box.text += place_lines(drv::places_differing(said.still_differ, said.meant, drv::param_image, said.causes));
      box.show();
    } else if (read_failure_due_) {
      read_failure_due_ = false;
      if (read_back_failure_said_) continue;
      read_back_failure_said_ = true;
      msgbox_read_back_failed.show();
    } else {
      break;
    }
  }
}

void TMainForm::offer_unfinished_change() {
  const drv::unfinished_change_t change = drv::unfinished_change_after_connect();
  if (!change.any()) {
    drv::forget_unconfirmed_writes();
    return;
  }
  platform::msgbox_t box = msgbox_change_cut;
  const std::string names =
      place_lines(drv::places_differing(change.words, drv::unconfirmed_writes.meant, drv::param_image,
                                        drv::unconfirmed_writes.causes));
  box.text = QString::fromStdString(box.text).arg(QString::fromStdString(names)).toStdString();
  if (change.left_on_petrol) box.text += "\n" + msgbox_left_on_petrol.text;
  if (box.show() == platform::id_yes) {
    // They stay unconfirmed: the next pause reads them back.
    drv::send_unfinished_change(change);
  } else {
    drv::forget_unconfirmed_writes();
  }
}

void TMainForm::MenuLoadParametersClick() {
  auto request = parameter_dialog(platform::file_dialog_request_t::mode_t::open);
  const std::optional<std::string> chosen = platform::file_dialog().run(request);
  if (!chosen) return;
  if (drv::load_param_file(*chosen).failed()) {
    msgboxes[platform::msgbox_load_error].show();
    return;
  }
  const bool online = drv::is_online();
  drv::write_check_t check;
  {
    const timer_pause_t paused(*this);
    drv::pause_ms(250);
    check = write_image_to_controller(false);
    priv->change_mask |= change_bit::image_replaced;
    update_all();
    drv::pause_ms(250);
  }
  if (report_lost_port()) return;
  // What this bulk write's own read-back found is said, whatever was said before.
  read_back_failure_said_ = false;
  if (online)
    report_write_check(check);
  else if (!(priv->trip_flags & trip_flag::loaded))
    msgboxes[platform::msgbox_no_connection].show();
}

void TMainForm::MenuExitClick() { close(); }

void TMainForm::MenuResetECUClick() {
  const bool live = drv::is_online() || (priv->trip_flags & trip_flag::loaded);
  if (live && msgboxes[platform::msgbox_reset_question].show() != platform::id_yes) return;
  drv::load_defaults(live ? 0 : 1);
  const bool online = drv::is_online();
  std::optional<drv::write_check_t> check;
  if (live) {
    const timer_pause_t paused(*this);
    drv::pause_ms(250);
    check = write_image_to_controller(true);
    drv::pause_ms(250);
  }
  priv->change_mask |= change_bit::image_replaced;
  update_all();
  if (report_lost_port()) return;
  if (!live) msgboxes[platform::msgbox_no_connection].show();
  else if (online && check) {
    read_back_failure_said_ = false;
    report_write_check(*check);
  }
}

void TMainForm::MenuToPetrolClick() { drv::request_petrol(true); }
void TMainForm::MenuToAutoClick() { drv::request_auto(true); }
void TMainForm::MenuToGasClick() { drv::request_gas(true); }
void TMainForm::MenuSwithPetrolGasClick() { BitBtn1->click(); }

void TMainForm::MenuViewClick(QAction* sender) {
  const std::uint32_t level = sender == MenuViewAdv ? 1 : sender == MenuViewAll ? 2 : 0;
  if (level == priv->view_mode) {
    // The radio group has moved the check; put it back on the level in force.
    (priv->view_mode == 1 ? MenuViewAdv : priv->view_mode == 2 ? MenuViewAll : MenuViewSimple)
        ->setChecked(true);
    return;
  }
  priv->view_mode = level;
  sender->setChecked(true);
  priv->change_mask |= change_bit::view_changed;
  update_all();
}

void TMainForm::MenuHelpClick() {
  // An empty folder, or one that nothing on this desktop opens, is said
  // rather than left to a message on standard error.
  const std::string folder = platform::app_dirs.sch_dir();
  if (platform::holds_document(folder) && open_folder && open_folder(folder)) return;
  platform::msgbox_t box = msgbox_no_help;
  box.text += "\n" + folder;
  box.show();
}

void TMainForm::MenuWelcomeScrClick() {
  if (priv->main_form.welcome_mode) show_tab("TabWelcome");
}

void TMainForm::MenuShowWelcomeScrClick() {
  priv->main_form.welcome_mode = true;
  priv->main_form.dirty |= priv_t::main_form_t::dirty_screen;
  priv->main_form.update();
}

void TMainForm::MenuReadingsClick() { show_tab("TabReadings"); }
void TMainForm::MenuParametersClick() { show_tab("TabParameters"); }
// Both items open the mapping page, each on its own sheet.
void TMainForm::MenuMappingClick() {
  show_tab("TabAdjustment");
  if (priv->tab_adjustment.page) priv->tab_adjustment.page->show_sheet(0);
}
void TMainForm::MenuAdvancedMapClick() {
  show_tab("TabAdjustment");
  if (priv->tab_adjustment.page) priv->tab_adjustment.page->show_sheet(1);
}
void TMainForm::MenuDiagnosticClick() { show_tab("TabDiagnostic"); }
void TMainForm::MenuAdaptationClick() { show_tab("TabAdaptation"); }
void TMainForm::MenuAdvancedClick() { show_tab("TabAdvanced"); }

namespace {
// What the map menu's graph item does on a control: click the advanced
// grid's graph button, else show the curve windows bound to the control.
struct graph_target_t {
  QAbstractButton* button = nullptr;
  std::vector<int> modes;
  bool empty() const { return !button && modes.empty(); }
};

graph_target_t graph_target(const TMainForm::priv_t& priv, QWidget* component) {
  graph_target_t t;
  if (!component) return t;
  if (component->objectName().startsWith("StringGrid")) {
    // A lookup, never an insert: a grid without a button adds no empty entry.
    const auto& buttons = priv.tab_advanced.grid_graph_buttons;
    const auto it = buttons.find(component);
    t.button = it == buttons.end() ? nullptr : qobject_cast<QAbstractButton*>(it->second);
    if (t.button) return t;
  }
  const auto [first, last] = priv.main_form.map2d_bindings.equal_range(component);
  for (auto it = first; it != last; ++it) t.modes.push_back(it->second);
  return t;
}
}  // namespace

bool TMainForm::can_show_graph_map(QWidget* component) const { return !graph_target(*priv, component).empty(); }

void TMainForm::MenuShowGraphMapClick(QWidget* component) {
  const graph_target_t t = graph_target(*priv, component);
  if (t.button) {
    t.button->click();
    return;
  }
  for (int mode : t.modes) {
    if (TMap2DForm* f = curve_window(mode)) {
      f->show();
      f->raise();
    }
  }
}

namespace {
void bring_up(QWidget* w) {
  if (!w) return;
  // A 3D window's first showing makes its OpenGL contexts and glyphs.
  if (!w->isVisible()) widgets::busy_until_painted(w);
  w->show();
  w->raise();
  w->activateWindow();
}
}  // namespace

void TMainForm::MenuItemShowClick() { bring_up(map3d_window(0)); }
void TMainForm::MenuItemAll3DClick() { bring_up(mapping3d_window()); }
void TMainForm::MenuItemMPG3DClick() { bring_up(map3d_window(1)); }
void TMainForm::MenuItemDiff3DClick() { bring_up(map3d_window(2)); }
void TMainForm::ButtonObdCorr3DClick() { bring_up(obd3d_window()); }
