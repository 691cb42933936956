// The window's own part: start-up of the window, its connection states, the
// caption, the welcome and normal screens and the view level in the menus.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>

#include "shell/caption.h"
#include "shell/connect_read.h"
#include "app/main_form_priv.h"
#include "readings/modify_value_form.h"
#include "params/params_page.h"
#include "shell/advanced_requests.h"
#include "shell/params_requests.h"
#include "app/shell_link.h"
#include "app/sub_forms.h"
#include "view3d/view3d_hooks.h"
#include "mapping/mapping_page.h"
#include "widgets/string_grid.h"
#include "app/texts.h"
#include "lang/languages.h"
#include "lang/localization.h"
#include "link/connection.h"
#include "link/error_memory.h"
#include "link/obd.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/ports.h"
#include "link/senders.h"
#include "platform/dirs.h"
#include "platform/settings.h"
#include "widgets/popup_menu.h"
#include "platform/qt/private_fonts.h"

void TMainForm::priv_t::main_form_t::init() {
  priv_t& p = priv();
  p.change_mask = 0;
  p.tick_status = {};
  p.view_mode = 0;
  p.trip_flags &= static_cast<std::uint8_t>(~(trip_flag::loaded | trip_flag::playing));
  // The replay boxes, unticked until the diagnostic page is built.
  const auto ticked = [](const QCheckBox* box) { return box && box->isChecked(); };
  p.trip_flags = static_cast<std::uint8_t>(
      (p.trip_flags & ~(trip_flag::loop | trip_flag::viz_only)) |
      (ticked(form.CheckBoxPlayTripLoop) ? trip_flag::loop : 0) |
      (ticked(form.CheckBoxPlayTripVizOnly) ? trip_flag::viz_only : 0));

  sizing = false;
  resize_pending = false;
  update_depth = 0;
  welcome_mode = true;
  activated = false;
  logging = 0;
  log_file_name.clear();
  recording = 0;
  record_file_name.clear();
  current_panel = form.TabWelcome;

  form.create_subforms();
  form.reduce_flicker();
  form.set_title();
  form.attach_progress_bar();
  form.init_folders();
  if (form.terminating()) return;  // nothing more may touch a folder
  form.init_fonts_and_languages();

  using namespace platform;
  const std::uint32_t styles[] = {mb_ok | mb_iconerror,   mb_ok | mb_iconerror,
                                  mb_ok | mb_iconerror,   mb_ok | mb_iconwarning,
                                  mb_yesno | mb_iconwarning, mb_ok | mb_iconwarning};
  for (std::size_t i = 0; i < std::size(styles); ++i) form.msgboxes[i].style = styles[i];

  form.MenuOptions->insertSeparator(form.MenuResetECU);
  form.MenuOptions->insertSeparator(form.MenuToPetrol);
  form.PopupMenuMap3D->insertSeparator(form.MenuItemAll3D);
}

void TMainForm::create_subforms() {
  auto& m = priv->main_form;
  // The windows themselves are built when first opened.
  Map2DForm.assign(15, nullptr);
  m.map2d_forms.assign(15, nullptr);
  Map3DForm.assign(3, nullptr);
  m.map3d_forms.assign(3, nullptr);
  Mapping3DForm = nullptr;
  OBDMap3DForm = nullptr;
  view3d_hooks().trip_flags = [this] { return priv->trip_flags; };
  view3d_hooks().run_command = [this](const std::function<void()>& command) { guarded(command); };
  // The correction plot follows the cells picked in the 16 x 8 map.
  view3d_hooks().mapping_selection = [this]() -> std::optional<std::array<int, 4>> {
    const mapping_page_t* page = priv->tab_adjustment.page.get();
    if (!page || !page->StringGridMapa) return std::nullopt;
    const TGridRect r = page->StringGridMapa->selection();
    return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
  };
}

void TMainForm::bind_map_controls(QWidget* page) {
  auto& m = priv->main_form;
  struct binding_t {
    const char* control;
    std::initializer_list<int> modes;
  };
  const binding_t bindings[] = {
      {"StringGridDiffPEnr", {0}},         {"ButtonDiffPEnr", {0}},
      {"StringGridDiffPOffset", {1}},      {"ButtonDiffPOffset", {1}},
      {"StringGridMinInjDifP", {2}},       {"ButtonMinInjDifP", {2}},
      {"StringGridM1", {3, 4}},            {"ButtonM1", {3, 4}},
      {"StringGridM2", {5, 6, 7}},         {"ButtonM2", {5, 6, 7}},
      {"StringGridM4", {8, 9, 10}},        {"ButtonM4", {8, 9, 10}},
      {"StringGridM3", {11, 12}},          {"ButtonM3", {11, 12}},
      {"StringGridMapTempGaz", {13}},      {"StringGridMapTempRed", {14}},
  };
  for (const binding_t& b : bindings) {
    QWidget* control = page->findChild<QWidget*>(b.control);
    if (!control || m.map2d_bindings.count(control)) continue;
    for (int mode : b.modes) m.map2d_bindings.emplace(control, mode);
  }

  // The grid's context menu goes through the graph button beside the grid;
  // the advanced page opens the windows of its buttons itself.
  const std::pair<const char*, const char*> graph_buttons[] = {
      {"StringGridDiffPEnr", "ButtonDiffPEnr"}, {"StringGridDiffPOffset", "ButtonDiffPOffset"},
      {"StringGridMinInjDifP", "ButtonMinInjDifP"}, {"StringGridM1", "ButtonM1"},
      {"StringGridM2", "ButtonM2"}, {"StringGridM3", "ButtonM3"}, {"StringGridM4", "ButtonM4"},
  };
  for (const auto& [grid_name, button_name] : graph_buttons) {
    QWidget* grid = page->findChild<QWidget*>(grid_name);
    auto* button = page->findChild<QAbstractButton*>(button_name);
    if (!grid || !button) continue;
    priv->tab_advanced.grid_graph_buttons[grid] = button;
  }
}

TMap2DForm* TMainForm::curve_window(int mode) {
  auto& m = priv->main_form;
  if (mode < 0 || mode >= 15 || destroyed_) return nullptr;
  const auto i = static_cast<std::size_t>(mode);
  if (m.map2d_forms[i]) return m.map2d_forms[i];
  auto* w = new TMap2DForm(this, mode);
  // After a mouse edit the page that shows the curve in a grid refreshes:
  // the advanced page's one-dimensional cells (modes 0..2) or vector cells
  // (3..12), or the parameters page's correction rows (13, 14).
  w->owner_refresh = [this, mode] {
    if (mode <= 12) {
      priv->tab_advanced.dirty |= mode <= 2 ? adv::adv_dirty::curve_cells : adv::adv_dirty::vector_cells;
      priv->tab_advanced.update();
    } else {
      priv->tab_parameters.dirty |= params_dirty::A4;
      priv->tab_parameters.update();
    }
  };
  m.map2d_forms[i] = Map2DForm[i] = w;
  adopt_window(w, *w);
  return w;
}

TMapping3DForm* TMainForm::mapping3d_window() {
  if (Mapping3DForm || destroyed_) return Mapping3DForm;
  auto* w = new TMapping3DForm(this);
  Mapping3DForm = w;
  adopt_window(w, *w);
  return w;
}

TMap3DForm* TMainForm::map3d_window(int view) {
  auto& m = priv->main_form;
  if (view < 0 || view >= 3 || destroyed_) return nullptr;
  const auto i = static_cast<std::size_t>(view);
  if (m.map3d_forms[i]) return m.map3d_forms[i];
  // The views draw the mapping window's data.
  if (!mapping3d_window()) return nullptr;
  auto* w = new TMap3DForm(this, view);
  m.map3d_forms[i] = Map3DForm[i] = w;
  adopt_window(w, *w);
  return w;
}

TOBDMap3DForm* TMainForm::obd3d_window() {
  if (OBDMap3DForm || destroyed_) return OBDMap3DForm;
  auto* w = new TOBDMap3DForm(this);
  OBDMap3DForm = w;
  adopt_window(w, *w);
  return w;
}

void TMainForm::reduce_flicker() {
  // Qt draws every widget double-buffered already; the frame panels fill
  // their backgrounds themselves so that nothing shows through on a resize.
  for (QWidget* w : {PanelAll, PanelLeft, PanelAllTabs, PanelDown}) w->setAutoFillBackground(true);
}

void TMainForm::set_title() {
  version_text = "1.892";
  product_title = "TALVOR";
  // The name only: a display name would be appended to every window title.
  QApplication::setApplicationName(QString::fromStdString(product_title));
}

void TMainForm::attach_progress_bar() {
  ProgressBar1->setRange(0, 128);
  progress_ = std::make_unique<shell_progress_bar_t>(ProgressBar1);
  drv::set_progress_bar(progress_.get());
}

void TMainForm::init_folders() {
  try {
    platform::app_dirs.init();
  } catch (const platform::dir_error& e) {
    show_exception(e.what());
    request_termination();
    return;
  }
  priv->settings_file = std::make_unique<platform::ini_file_t>(platform::app_dirs.data_dir() +
                                                                platform::settings_file_name);
}

void TMainForm::init_fonts_and_languages() {
  // The font files come in with the first language that asks for them.
  platform::install_font_substitutes();
  register_known_languages(localization, platform::app_dirs.lang_dir());
  auto& m = priv->main_form;
  for (std::size_t i = 0; i < known_languages.size(); ++i) {
    QAction* item = language_items[i];
    item->setVisible(known_languages[i].shown);
    m.menu_to_language[item] = known_languages[i].key;
    m.language_to_menu[known_languages[i].key] = item;
  }
  default_language = english_language_key;
}

// Closes the port, falls back to the default image and tells every other
// part and window together with bit 5.
void TMainForm::priv_t::main_form_t::go_unconnected() {
  // A value dialog still open was asked about the controller's cells; the
  // default image that replaces them must not take its answer.
  if (ModifyValueForm && ModifyValueForm->isVisible()) ModifyValueForm->reject();
  // A running adaptation ends as STOP ends it while the controller can still
  // hear it (a disconnect or a new connect in the middle of a run).
  if (drv::is_online() && !drv::is_port_lost())
    if (adaptation_page_t* adaptation = priv().tab_adaptation.page.get()) adaptation->end_run();
  drv::disconnect();
  drv::load_defaults(1);
  dirty |= dirty_caption;
  priv().change_mask |= change_bit::obd_no_link;
  form.update_all();
}

void TMainForm::priv_t::main_form_t::read_connected_controller() {
  QProgressBar* bar = form.ProgressBar1;
  bar->setMinimum(0);
  bar->setValue(0);
  bar->setMaximum(7);
  const bool ok = read_controller({[](unsigned page) { return drv::read_param_page(page); },
                                   [] { return drv::read_error_block(drv::error_memory.data()); },
                                   [bar] {
                                     bar->setValue(bar->value() + 1);
                                     bar->repaint();  // the reads hold the window thread
                                   }});
  dirty |= dirty_caption;
  if (ok) {
    form.offer_due_ = true;
    return;
  }
  // What the controller did not deliver must not pass for its values: go
  // unconnected as the disconnect does, then say so. No file is involved:
  // the controller stopped answering, or the adapter went away.
  priv().change_mask &= ~change_bit::connected;
  priv().change_mask |= change_bit::go_unconnected;
  go_unconnected();
  change_mask &= ~change_bit::source_lost;
  bar->setValue(0);
  bar->repaint();
  form.msgboxes[platform::msgbox_no_connection].show();
}

void TMainForm::priv_t::main_form_t::switch_screen() {
  form.MenuWelcomeScr->setVisible(welcome_mode);
  form.MenuShowWelcomeScr->setVisible(!welcome_mode);
  layout.switch_screen(welcome_mode ? main_layout_t::screen_t::welcome
                                    : main_layout_t::screen_t::normal);
  form.show_tab(welcome_mode ? "TabWelcome" : "TabReadings");
  form.FormResize();
  priv().tab_welcome.dirty |= tab_welcome_t::dirty_check_box;
  priv().tab_welcome.update();
}

void TMainForm::priv_t::main_form_t::follow_view_level() {
  priv_t& p = priv();
  if (p.view_mode == 0 && form.current_tab() == "TabAdvanced")
    form.show_tab(welcome_mode ? "TabWelcome" : "TabReadings");
  form.MenuAdvanced->setVisible(p.view_mode > 0);
}

std::string TMainForm::priv_t::main_form_t::caption() const {
  const priv_t& p = *form.priv;
  caption_info_t c;
  c.product_title = form.product_title;
  c.version_text = form.version_text;
  c.online = drv::is_online();
  c.hw_code = drv::get_hw_code();
  c.sw_version = drv::get_sw_version();
  c.serial_number = drv::get_serial_number();
  c.connected_port = drv::get_connected_port();
  if (c.connected_port < drv::com_port_count) {
    const drv::com_port_info_t& info = drv::com_ports[c.connected_port];
    c.port_is_ftdi = info.is_ftdi != 0;
    c.ftdi_index = info.ftdi_index;
  }
  c.trip_loaded = (p.trip_flags & trip_flag::loaded) != 0;
  c.trip_file_name = p.trip_file_name;
  c.logging = logging != 0;
  c.log_file_name = log_file_name;
  c.recording = recording != 0;
  c.record_file_name = record_file_name;
  c.poll_count = p.tick_status.poll_count;
  return build_caption(c);
}

void TMainForm::priv_t::main_form_t::update() {
  run_update(*this, [&] {
    if (change_mask & change_bit::source_lost) {
      go_unconnected();
      change_mask &= ~change_bit::source_lost;
    }
    if (change_mask & change_bit::connected) {
      read_connected_controller();
      change_mask &= ~change_bit::connected;
    }
    if (change_mask & change_bit::recording_loaded) {
      dirty |= dirty_caption;
      change_mask &= ~change_bit::recording_loaded;
    }
    if (change_mask & change_bit::obd_no_link) {
      obd_state = drv::obd_no_link_state;
      drv::reset_obd_state();
      change_mask &= ~change_bit::obd_no_link;
    }
    if (dirty & dirty_screen) {
      switch_screen();
      dirty &= ~dirty_screen;
    }
    if (change_mask & change_bit::view_changed) {
      follow_view_level();
      change_mask &= ~change_bit::view_changed;
    }
    if (dirty & (dirty_logging | dirty_recording)) {
      dirty |= dirty_caption;
      dirty &= ~(dirty_logging | dirty_recording);
    }
    if (dirty & dirty_caption) {
      form.setWindowTitle(QString::fromStdString(caption()));
      dirty &= ~dirty_caption;
    }
  });
}

void TMainForm::priv_t::main_form_t::tick() {
  priv_t& p = priv();
  const tick_status_t& ts = p.tick_status;
  if (layout.tick((ts.tick_bits & tick_bit::poll) != 0, ts.poll_count, sizing)) form.FormResize();
  if (!(ts.frame_bits & (frame_bit::live | frame_bit::replay))) return;
  if ((logging || recording) && caption_refresh_due(ts.poll_count)) {
    dirty |= dirty_caption;
    update();
  }
  const std::uint8_t state = drv::get_obd_state();
  if (state != obd_state) {
    obd_state = state;
    p.change_mask |= state == drv::obd_no_link_state ? change_bit::obd_no_link
                                                     : change_bit::obd_link_changed;
    form.update_all();
  }
}
