// Handlers of the "ECU" and "EOBD/OBD/OBDII" sheets, and the connections of
// every control of the page to its handler.
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>

#include "platform/on_exit.h"
#include "diag/diag_page.h"
#include "link/connection.h"
#include "link/error_memory.h"
#include "link/obd.h"
#include "link/params.h"
#include "link/pause.h"
#include "link/requests.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace {
constexpr unsigned timer_interval_ms = 20;

void draw_centred(TCanvas* c, const TRect& r, const QString& text) {
  const int x = (r.left + r.right - c->textWidth(text)) / 2;
  const int y = (r.top + r.bottom - c->textHeight(text)) / 2;
  c->textOut(x, y, text);
}

// A cell of the error and trouble-code grids: codes centred, the wrapped
// description column from the left.
void draw_code_cell(TStringGrid* g, int col, int row, const TRect& rect, unsigned st) {
  TCanvas* c = g->canvas();
  c->setFont(g->font());
  c->setFontColor(clBlack);
  c->setBrushStyle(TBrushStyle::bsSolid);
  c->setBrushColor((st & gdFixed) ? g->fixedColor() : g->color());
  c->fillRect(rect);
  if (col != g->wrappedCol()) {
    draw_centred(c, rect, g->cells(col, row));
    return;
  }
  // The description from the left, over as many lines as its row holds: a
  // long one centred on one line ran over the code and out of the grid.
  if (QPainter* p = c->painter()) {
    p->setFont(c->font());
    p->setPen(to_qcolor(c->fontColor()));
    p->drawText(TStringGrid::wrappedTextRect(rect), TStringGrid::wrap_flags, g->cells(col, row));
  }
}
}  // namespace

void diag_page_t::connect_handlers() {
  // Every user action runs the way the window runs its handlers.
  const auto on = [this](auto* sender, auto signal, auto handler) {
    connect(sender, signal, this, [this, handler] { hooks.guarded(handler); });
  };
  for (unsigned i = 0; i < 8; ++i) {
    TAbColBitBtn* emu = AbColBitBtnDiagEmu[i];
    on(emu, &TAbColBitBtn::clicked, [this, emu] { AbColBitBtnDiagEmuClick(emu); });
    TAbColBitBtn* goff = AbColBitBtnDiagGoff[i];
    on(goff, &TAbColBitBtn::clicked, [this, goff] { AbColBitBtnDiagGoffClick(goff); });
    TAbNumSpin* s = AbNumSpinDiagOffsetIn[i];
    // The fitter's edit only: the page filling the spin writes nothing.
    on(s, &TAbNumSpin::edited, [this, s] { AbNumSpinDiagOffsetInChange(s); });
  }
  StringGridSequenceType->onDrawCell = [this](QObject* sender, std::int32_t c, std::int32_t r, const TRect& rect,
                                              TGridDrawState) { StringGridSequenceTypeDrawCell(sender, c, r, rect); };
  StringGridErrorMemory->onDrawCell = [this](QObject* sender, std::int32_t c, std::int32_t r, const TRect& rect,
                                             TGridDrawState st) { StringGridErrorMemoryDrawCell(sender, c, r, rect, st); };
  StringGridObdErrors->onDrawCell = [this](QObject* sender, std::int32_t c, std::int32_t r, const TRect& rect,
                                           TGridDrawState st) { StringGridObdErrorsDrawCell(sender, c, r, rect, st); };
  on(Button8, &QPushButton::clicked, [this] { Button8Click(); });
  on(Button9, &QPushButton::clicked, [this] { Button9Click(); });
  on(ButtonErrorShow, &QPushButton::clicked, [this] { ButtonErrorShowClick(); });
  on(AbColBitBtn42, &TAbColBitBtn::clicked, [this] { AbColBitBtn42Click(); });
  // Lists follow only the fitter's choices: a list set from the image writes nothing.
  on(ComboBoxGazAutoOn, &QComboBox::activated, [this] { ComboBoxGazAutoOnChange(); });
  on(ComboBoxObd, &QComboBox::activated, [this] { ComboBoxObdChange(); });
  on(ComboBoxObdCorr, &QComboBox::activated, [this] { ComboBoxObdCorrChange(); });
  on(ComboBoxObdInvert, &QComboBox::activated, [this] { ComboBoxObdInvertChange(); });
  on(ComboBoxOBDholdValue, &QComboBox::activated, [this] { ComboBoxOBDholdValueChange(); });
  on(ButtonReadObdErrors, &QPushButton::clicked, [this] { ButtonReadObdErrorsClick(); });
  on(ButtonEraseObdErrors, &QPushButton::clicked, [this] { ButtonEraseObdErrorsClick(); });
  on(Button6, &QPushButton::clicked, [this] { Button6Click(); });
  on(ButtonObdCorr3D, &QPushButton::clicked, [this] { ButtonObdCorr3DClick(); });
  for (QCheckBox* c : CheckBoxObd) on(c, &QCheckBox::clicked, [this, c] { CheckBoxOBDMarkClick(c); });
  on(AbColBitBtnLogStart, &TAbColBitBtn::clicked, [this] { AbColBitBtnLogStartClick(); });
  on(AbColBitBtnLogStop, &TAbColBitBtn::clicked, [this] { AbColBitBtnLogStopClick(); });
  on(AbColBitBtnRecTripStart, &TAbColBitBtn::clicked, [this] { AbColBitBtnRecTripStartClick(); });
  on(AbColBitBtnRecTripStop, &TAbColBitBtn::clicked, [this] { AbColBitBtnRecTripStopClick(); });
  on(AbColBitBtnPlayTripOpen, &TAbColBitBtn::clicked, [this] { AbColBitBtnPlayTripOpenClick(); });
  on(AbColBitBtnPlayTripPlay, &TAbColBitBtn::clicked, [this] { AbColBitBtnPlayTripPlayClick(); });
  on(AbColBitBtnPlayTripPause, &TAbColBitBtn::clicked, [this] { AbColBitBtnPlayTripPauseClick(); });
  on(AbColBitBtnPlayTripEject, &TAbColBitBtn::clicked, [this] { AbColBitBtnPlayTripEjectClick(); });
  // The page's own moves of the slider are told apart at once, not when a
  // held handler would run.
  connect(AbHSliderPlayTrip, &TAbHSlider::valueChanged, this, [this] {
    if (slider_guard & 1) hooks.guarded([this] { AbHSliderPlayTripValueChanged(); });
  });
  // The two replay boxes are the window's: it connects them to its handlers.
}

// Injector sheet.

void diag_page_t::AbColBitBtnDiagEmuClick(QObject* sender) {
  if (!drv::is_online()) return;
  const auto it = emu_button_injectors.find(sender);
  if (it != emu_button_injectors.end() && hooks.emulate) hooks.emulate(static_cast<unsigned>(it->second));
}

void diag_page_t::AbColBitBtnDiagGoffClick(QObject* sender) {
  const auto it = gas_off_button_injectors.find(sender);
  if (it != gas_off_button_injectors.end()) drv::toggle_gas_injector_off(static_cast<unsigned>(it->second));
}

void diag_page_t::AbNumSpinDiagOffsetInChange(QObject* sender) {
  const auto it = offset_spin_injectors.find(sender);
  if (it == offset_spin_injectors.end()) return;
  drv::set_inj_offset(it->second, static_cast<TAbNumSpin*>(sender)->value());
}

void diag_page_t::StringGridSequenceTypeDrawCell(QObject*, int col, int row, const TRect& rect) {
  TCanvas* c = StringGridSequenceType->canvas();
  c->setBrushStyle(TBrushStyle::bsSolid);
  if (row < 0 || row >= 8) return;
  const diag::order_pair_t e = injector_order[static_cast<std::size_t>(row)];
  if (e.rank == col) {
    c->setFont(StringGridSequenceType->font());
    c->setFontColor(clWhite);
    c->setBrushColor(clNavy);
    c->fillRect(rect);
    draw_centred(c, rect, QString::fromStdString(format_float("#0", e.injector)));
  } else {
    c->setBrushColor(rgb_color(0xF4, 0xF6, 0xF8));
    c->fillRect(rect);
  }
}

void diag_page_t::Button8Click() {
  if (!drv::is_online()) return;
  const auto places = diag::sequence_places(injector_order);
  if (hooks.progress) hooks.progress(0, 8);
  int step = 0;
  for (const auto& [injector, place] : places) {
    drv::set_injector_order(injector, place);
    if (hooks.progress) hooks.progress(++step, 8);
  }
}

void diag_page_t::Button9Click() {
  if (hooks.progress) hooks.progress(0, 8);
  for (int n = 1; n <= 8; ++n) {
    drv::set_injector_order(n, n - 1);
    if (hooks.progress) hooks.progress(n, 8);
  }
}

// Error memory.

void diag_page_t::ButtonErrorShowClick() {
  // Unconnected (a replay), nothing would answer: the memory shown is the
  // replayed sample's, and the window is not held up by reads without reply.
  if (drv::is_online()) {
    bool read = false;
    {
      // The timer runs again however the read ends.
      if (hooks.timer_enabled) hooks.timer_enabled(false);
      const on_exit_t restart{[this] {
        if (hooks.timer_enabled) hooks.timer_enabled(true);
      }};
      drv::pause_ms(timer_interval_ms);
      drv::poll_readings();
      read = drv::read_error_memory();
      errors_unread = !read;
      state.dirty |= diag_dirty::errors;
      update();
      drv::pause_ms(timer_interval_ms);
      drv::request_readings();
      drv::pause_ms(timer_interval_ms);
    }
    // A vanished adapter is reported by the window's next tick.
    if (!read && !drv::is_port_lost() && hooks.show_box) hooks.show_box(platform::msgbox_no_connection);
    return;
  }
  state.dirty |= diag_dirty::errors;
  update();
}

void diag_page_t::StringGridErrorMemoryDrawCell(QObject*, int col, int row, const TRect& rect, unsigned st) {
  draw_code_cell(StringGridErrorMemory, col, row, rect, st);
}

void diag_page_t::AbColBitBtn42Click() {
  drv::erase_errors();
  drv::request_auto(true);
}

void diag_page_t::ComboBoxGazAutoOnChange() { drv::set_gas_auto_on(ComboBoxGazAutoOn->currentIndex() != 0); }

// OBD sheet.

void diag_page_t::ComboBoxObdChange() {
  drv::set_obd_on(ComboBoxObd->currentIndex() != 0);
  if (hooks.status_panel_obd) hooks.status_panel_obd();
}

void diag_page_t::ComboBoxObdCorrChange() {
  drv::set_obd_correction_mode(static_cast<std::uint8_t>(std::max(0, ComboBoxObdCorr->currentIndex())));
  state.dirty |= diag_dirty::obd_colours;
  update();
}

void diag_page_t::ComboBoxObdInvertChange() { drv::set_obd_invert(ComboBoxObdInvert->currentIndex() != 0); }

void diag_page_t::ComboBoxOBDholdValueChange() {
  drv::set_obd_hold_value(static_cast<std::uint8_t>(std::clamp(ComboBoxOBDholdValue->currentIndex(), 0, 255)));
}

void diag_page_t::ButtonReadObdErrorsClick() {
  if (drv::is_online()) drv::read_obd_errors();
}

void diag_page_t::ButtonEraseObdErrorsClick() {
  if (!drv::is_online()) return;
  drv::erase_obd_errors();
  drv::pause_ms(1000);
  drv::read_obd_errors();
}

void diag_page_t::Button6Click() {
  if (drv::is_online()) drv::read_obd_all_data();
}

void diag_page_t::ButtonObdCorr3DClick() {
  if (hooks.show_obd_3d) hooks.show_obd_3d();
}

void diag_page_t::CheckBoxOBDMarkClick(QCheckBox* sender) {
  if (obd_check_guard) return;
  obd_check_guard = 1;
  sender->setChecked(!sender->isChecked());
  obd_check_guard = 0;
}

void diag_page_t::StringGridObdErrorsDrawCell(QObject*, int col, int row, const TRect& rect, unsigned st) {
  draw_code_cell(StringGridObdErrors, col, row, rect, st);
}
