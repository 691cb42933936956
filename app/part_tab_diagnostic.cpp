// Part of the main window for the diagnostic page: it owns the page and
// passes the broadcasts through; the page reaches the window and the other
// parts through the hooks set here.
#include <QCheckBox>
#include <QProgressBar>
#include <QTimer>

#include "app/main_form_priv.h"
#include "app/sub_forms.h"
#include "app/texts.h"
#include "layout/diagnostic_tab_layout.h"
#include "platform/dirs.h"
#include "readings/status_panel.h"
#include "widgets/ab_controls.h"

void TMainForm::priv_t::tab_diagnostic_t::build() {
  priv_t& p = priv();
  TMainForm& f = form;
  diag_page_hooks_t h;
  h.guarded = [&f](const std::function<void()>& handler) { f.guarded(handler); };
  // The page gets pointers, not copies, so it works on the same fields the other parts read, such
  // as the trip_flags returned by the mapping and adaptation hooks. These fields must outlive the
  // page.
  h.trip_flags = &p.trip_flags;
  h.trip_index = &p.trip_index;
  h.trip_count = &p.trip_count;
  h.trip_file_name = &p.trip_file_name;
  h.tick_status = &p.tick_status;
  // Bits already waiting in the mask are kept, and the new ones are in place before update_all
  // runs.
  h.broadcast = [&f, &p](std::uint32_t bits) {
    p.change_mask |= bits;
    f.update_all();
  };
  h.tick_all = [&f] { f.tick_all(); };
  // An empty name ends the logging state. The update turns dirty_logging into dirty_caption and so
  // rewrites the window title.
  h.show_log_name = [&p](const std::string& name) {
    auto& m = p.main_form;
    m.logging = name.empty() ? 0 : 1;
    m.log_file_name = name;
    m.dirty |= main_form_t::dirty_logging;
    m.update();
  };
  h.show_record_name = [&p](const std::string& name) {
    auto& m = p.main_form;
    m.recording = name.empty() ? 0 : 1;
    m.record_file_name = name;
    m.dirty |= main_form_t::dirty_recording;
    m.update();
  };
  h.disconnect = [&f] { f.MenuDisconnectClick(); };
  h.emulate = [&p](unsigned cylinder) {
    status_panel_t* panel = p.down_panel.panel.get();
    // Cylinders count from 1 and the buttons from 0, so cylinder 1 clicks button 0. Zero is
    // refused first, as the unsigned subtraction would wrap; numbers past the last button do
    // nothing.
    if (panel && cylinder >= 1 && cylinder <= panel->AbColBitBtnPasEmu.size())
      panel->AbColBitBtnPasEmuClick(panel->AbColBitBtnPasEmu[cylinder - 1]);
  };
  h.show_obd_3d = [&f] { f.ButtonObdCorr3DClick(); };
  h.status_panel_obd = [&p] {
    p.down_panel.dirty |= status_dirty::obd;
    p.down_panel.update();
  };
  // The range goes first because QProgressBar ignores a value outside its current range, which
  // other users of the bar set differently.
  h.progress = [&f](int position, int maximum) {
    f.ProgressBar1->setRange(0, maximum);
    f.ProgressBar1->setValue(position);
  };
  h.timer_enabled = [&f](bool on) {
    if (on)
      f.Timer1->start();
    else
      f.Timer1->stop();
  };
  h.relayout = [&f] { f.FormResize(); };
  h.show_box = [&f](platform::shell_msgbox_t box) { f.msgboxes[box].show(); };
  h.logs_folder = [] { return platform::app_dirs.logs_dir(); };
  page = std::make_unique<diag_page_t>(form.TabDiagnostic, *this, std::move(h));
  // The replay boxes the window reads for the replay's flags.
  f.CheckBoxPlayTripLoop = page->CheckBoxPlayTripLoop;
  QObject::connect(f.CheckBoxPlayTripLoop, &QCheckBox::toggled, &f, [&f] { f.CheckBoxPlayTripLoopClick(); });
  f.CheckBoxPlayTripVizOnly = page->CheckBoxPlayTripVizOnly;
  QObject::connect(f.CheckBoxPlayTripVizOnly, &QCheckBox::toggled, &f,
                   [&f] { f.CheckBoxPlayTripVizOnlyClick(); });
}

void TMainForm::priv_t::tab_diagnostic_t::lay_out(main_layout_t& layout) {
  init_layout_tab_diagnostic(layout, form.TabDiagnostic);
}

// Needs build() to have run, as the page is used here without the null test that init() makes.
void TMainForm::priv_t::tab_diagnostic_t::apply_texts() { page->apply_texts(qtext); }

void TMainForm::priv_t::tab_diagnostic_t::init() {
  if (page) page->init();
}
