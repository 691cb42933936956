// The diagnostic page's part: init, update (the change broadcast and the
// page's own request bits) and tick (the live displays of the three sheets).
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

#include "diag/diag_page.h"
#include "lang/localization.h"
#include "lang/text_ids.h"
#include "link/drive_record.h"
#include "link/error_memory.h"
#include "link/log_values.h"
#include "link/obd.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/requests.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"
#include "widgets/group_box.h"
#include "widgets/string_grid.h"

namespace {

QString fmt(const char* f, long double v) { return QString::fromStdString(format_float(f, v)); }

// One row of the OBD INFO box. The position in the table below picks the widgets and item is the
// driver's number, so the two part after the gap: item 13 stands at position 12 and uses
// CheckBoxObd[12] and EditOdb[12]. The table fills all 21 places of those arrays, so a new row
// needs larger arrays too.
struct obd_row_t {
  std::uint16_t item;
  const char* format;
};
// The OBD INFO rows in box order; item 12 has no row.
constexpr obd_row_t obd_rows[] = {
    {0, "#0.00"},   {1, "#0.00"},   {2, "#0.00"},   {3, "#0.00"},   {4, "#0.000"},  {5, "#0.000"},
    {6, "#0.000"},  {7, "#0.000"},  {8, "#0.000"},  {9, "#0.000"},  {10, "#0.000"}, {11, "#0.000"},
    {13, "#0.00"},  {14, "#0"},     {15, "#0"},     {16, "#0.00"},  {17, "#0"},     {18, "#0.0"},
    {19, "#0"},     {20, "#0.00"},  {21, "#0.00"},
};

}  // namespace

// Members are initialised in the order of the header, so hooks is filled before logger reads it.
// The logger picks its own fallback clock here because hooks.now gets its default later, in the
// body.
diag_page_t::diag_page_t(QWidget* tab, page_part_t& s, diag_page_hooks_t h)
    : state(s), hooks(std::move(h)), logger(hooks.now ? hooks.now : std::chrono::steady_clock::now),
      TabDiagnostic(tab) {
  // record_step calls hooks.now without a test, so an empty clock has to be replaced here.
  if (!hooks.now) hooks.now = std::chrono::steady_clock::now;
  if (!hooks.guarded) hooks.guarded = [](const std::function<void()>& f) { f(); };
  build();
  connect_handlers();
  // Has to follow build, which creates the sheet. Without the filter, OBD values kept while the
  // sheet was hidden would not be shown as it appears.
  TabSheetOBD->installEventFilter(this);
}

diag_page_t::~diag_page_t() = default;

// Acts on the side and hands the event on to QObject, so the watched widget still handles its own
// Show and Resize.
bool diag_page_t::eventFilter(QObject* watched, QEvent* e) {
  if (watched == TabSheetOBD && e->type() == QEvent::Show && obd_values_pending) {
    // Shown before it is painted: the texts are those of the last frame, as
    // if they had been set all along.
    const obd_values_t v = std::move(*obd_values_pending);
    // Moving the value out leaves the optional engaged, so without this reset the next Show would
    // display the emptied value again.
    obd_values_pending.reset();
    show_obd_values(v);
  }
  if (e->type() == QEvent::Resize) {
    // The logger panels' own backgrounds come with the layout.
    for (TAbGradient* g : {AbGradient17, AbGradient16, AbGradient15, AbGradient32})
      if (g && g->parentWidget() == watched) g->setGeometry(g->parentWidget()->rect());
  }
  return QObject::eventFilter(watched, e);
}

// Also false when the window supplied no flags pointer.
bool diag_page_t::trip_loaded() const {
  return hooks.trip_flags && (*hooks.trip_flags & trip_flag::loaded);
}

// Needs the controls of build. The maps are cleared and refilled, so running it again leaves no
// stale entries; until it has run obd_items is empty and the OBD steps have no rows to work on.
void diag_page_t::init() {
  state.update_depth = 0;
  PageControlDiag->setCurrentWidget(TabSheet6);
  recording = false;
  record_pending = false;
  set_record_labels(0, 0);
  AbHSliderPlayTrip->setRange(0, 1.0);
  LabelPlayTripFramePerc->setText(fmt("#0.00%", 0));
  LabelPlayTripFrameTotalNr->setText(fmt("[/#0]", 0));
  LabelPlayTripFrameNr->setText(fmt("#0", 0));
  LabelPlayTripHNr->setText(fmt("#0 ", 0));
  LabelPlayTripMinNr->setText(fmt("00 ", 0));
  LabelPlayTripSecNr->setText(fmt("00 ", 0));
  set_log_labels(0, 0);
  emu_button_injectors.clear();
  gas_off_button_injectors.clear();
  offset_spin_injectors.clear();
  for (int n = 1; n <= 8; ++n) {
    // The handlers receive the sending widget and look up its injector here. Injector numbers run
    // from 1 to 8 and the arrays from 0, hence n - 1.
    offset_spin_injectors[AbNumSpinDiagOffsetIn[n - 1]] = n;
    gas_off_button_injectors[AbColBitBtnDiagGoff[n - 1]] = n;
    emu_button_injectors[AbColBitBtnDiagEmu[n - 1]] = n;
  }
  injector_order = diag::default_injector_order();
  obd_items.clear();
  obd_formats.clear();
  for (std::size_t k = 0; k < std::size(obd_rows); ++k) {
    // Keyed by item number, so the live steps can ask the driver about an item and reach its check
    // box and edit without knowing the row position.
    obd_items[obd_rows[k].item] = {CheckBoxObd[k], EditOdb[k]};
    obd_formats[obd_rows[k].item] = obd_rows[k].format;
  }
  obd_check_guard = 0;
}

// Works off two masks in one pass. The change bits come first because their steps raise dirty
// bits, which the second half then handles; a step that raises a bit tested further up would have
// to wait for another pass. Each bit is cleared after its step.
void diag_page_t::update() {
  run_update(state, [&] {
    std::uint32_t& m = state.change_mask;
    // References, not copies: reset_step, image_step and obd_lost_step write to state.dirty
    // directly, and the tests below have to see those bits.
    std::uint32_t& d = state.dirty;
    if (m & change_bit::source_lost) {
      // Raised before the image_replaced test below, so the settings are reloaded in this same
      // pass after the reset.
      m |= change_bit::image_replaced;
      reset_step();
      m &= ~change_bit::source_lost;
    }
    // Comes after source_lost, so when both are set the reset runs first and the new source's
    // error count, OBD sheet and invert option have the last word.
    if (m & change_bit::source_new) {
      m |= change_bit::image_replaced;
      // Takes the present count as seen, so the next tick does not start a read of the error
      // memory for entries the grid is about to list anyway.
      error_count_seen = drv::get_error_count();
      errors_unread = false;
      d |= diag_dirty::errors;
      PageControlDiag->setTabVisible(PageControlDiag->indexOf(TabSheetOBD), drv::has_obd());
      ComboBoxObdInvert->setVisible(drv::has_obd_invert_option());
      m &= ~change_bit::source_new;
    }
    if (m & change_bit::image_replaced) {
      d |= diag_dirty::injectors;
      image_step();
      m &= ~change_bit::image_replaced;
    }
    if (m & change_bit::obd_no_link) {
      obd_lost_step();
      m &= ~change_bit::obd_no_link;
    }
    if (m & change_bit::language_changed) {
      d |= diag_dirty::errors | diag_dirty::obd_codes;
      m &= ~change_bit::language_changed;
    }
    if (d & diag_dirty::injectors) {
      injector_count_step();
      d &= ~diag_dirty::injectors;
    }
    if (d & diag_dirty::errors) {
      error_grid_step();
      d &= ~diag_dirty::errors;
    }
    if (d & diag_dirty::obd_colours) {
      obd_colours_step();
      d &= ~diag_dirty::obd_colours;
    }
    if (d & diag_dirty::obd_codes) {
      obd_codes_step();
      d &= ~diag_dirty::obd_codes;
    }
  });
}

// Brings the widgets and the remembered masks back to zero together. panel_refresh compares
// against those masks, so clearing just one side would leave the display wrong: with cut_mask_seen
// still 4, a new source reporting 4 would count as unchanged and its LED would stay dark.
void diag_page_t::reset_step() {
  for (unsigned i = 0; i < 8; ++i) {
    AbLEDcut[i]->setLit(false);
    AbBarDiagInjB[i]->setValue(0);
    AbBarDiagInjG[i]->setValue(0);
    AbColBitBtnDiagEmu[i]->setChecked(false);
    AbColBitBtnDiagGoff[i]->setChecked(false);
  }
  injector_order = diag::default_injector_order();
  // ranking_step repaints changed cells by comparing with injector_order, which was just
  // overwritten, so the whole grid is repainted here.
  StringGridSequenceType->invalidate();
  cut_mask_seen = 0;
  gas_injector_flags_seen = 0;
  emulated_mask_seen = 0;
  error_count_seen = 0;
  errors_unread = false;
  state.dirty |= diag_dirty::errors;
  // Undoes the hiding done for a source without OBD; the next source_new decides afresh.
  PageControlDiag->setTabVisible(PageControlDiag->indexOf(TabSheetOBD), true);
  ComboBoxObdInvert->setVisible(true);
  // Both end with the source, as a running log or recording gets its samples from it.
  stop_log();
  stop_record();
}

void diag_page_t::image_step() {
  // Values from the image are not the fitter's edits: nothing is written back,
  // not even a value the spin limits to its range.
  for (int n = 1; n <= 8; ++n) {
    // Lives for one turn of the loop, so the spin's signals are back on as soon as its value is
    // set.
    const QSignalBlocker quiet(AbNumSpinDiagOffsetIn[n - 1]);
    AbNumSpinDiagOffsetIn[n - 1]->setValue(static_cast<double>(drv::get_inj_offset(n)));
  }
  ComboBoxGazAutoOn->setCurrentIndex(drv::get_gas_auto_on() ? 1 : 0);
  ComboBoxObd->setCurrentIndex(drv::get_obd_on() ? 1 : 0);
  // Larger stored modes are shown as the entry at index 3: a mode of 5 gives min(5, 3) = 3.
  ComboBoxObdCorr->setCurrentIndex(std::min<int>(drv::get_obd_correction_mode(), 3));
  // The row colours depend on the correction mode, so they are redone later in the same update.
  state.dirty |= diag_dirty::obd_colours;
  ComboBoxObdInvert->setCurrentIndex(drv::get_obd_invert() ? 1 : 0);
  ComboBoxOBDholdValue->setCurrentIndex(drv::get_obd_hold_value());
}

void diag_page_t::obd_lost_step() {
  // The rows keep the last frame's values, as if they had been shown.
  if (obd_values_pending) {
    show_obd_values(*obd_values_pending);
    // Values left pending would be written over the zeros set below when the sheet is next shown.
    obd_values_pending.reset();
  }
  EditActualCorrObd->setText(fmt("#0.0", 0));
  // Matches the boxes cleared below, so the first nonzero mask after the link returns counts as a
  // change and sets them again.
  obd_supported_seen = 0;
  obd_active_seen = 0;
  // Raised while code sets the check boxes, so that these changes can be told from the user's
  // clicks; it has to be lowered again afterwards.
  obd_check_guard = 1;
  for (const auto& [id, row] : obd_items) {
    row.first->setChecked(false);
    row.first->setEnabled(true);
    row.second->setText(fmt(obd_formats[id], 0));
  }
  obd_check_guard = 0;
  state.dirty |= diag_dirty::obd_codes;
}

// Leaves at once when the number is unchanged, which spares the window a new layout at each image
// change. The number kept here also bounds the ranking in ranking_step.
void diag_page_t::injector_count_step() {
  const auto shown = static_cast<std::uint8_t>(diag::shown_injector_count(drv::get_injector_count()));
  if (shown == shown_injectors) return;
  shown_injectors = shown;
  // With 4 shown, panels 1 to 4 are visible and 5 to 8 hidden.
  for (unsigned n = 1; n <= 8; ++n) PanelInj[n - 1]->setVisible(n <= shown);
  StringGridSequenceType->setRowCount(shown);
  if (hooks.relayout) hooks.relayout();
}

void diag_page_t::error_grid_step() {
  // After a failed read the list is empty, without "no errors" either.
  const std::vector<std::string> rows = diag::error_grid_rows(
      errors_unread ? 0 : drv::get_error_count(),
      [](std::uint16_t entry) { return drv::get_error_text(entry); },
      errors_unread ? std::string() : drv::no_errors_text);
  TStringGrid* g = StringGridErrorMemory;
  // One row more than the list, for the heading in row 0: three entries give four rows, and list
  // entry r goes to grid row r + 1.
  g->setRowCount(static_cast<std::int32_t>(rows.size()) + 1);
  g->setCells(0, 0, text_of(txt::diag_error_history));
  for (std::size_t r = 0; r < rows.size(); ++r)
    g->setCells(0, static_cast<std::int32_t>(r + 1), QString::fromStdString(rows[r]));
}

// With a correction mode set the rows are greyed and zeroed. obd_values uses the same test to
// leave the rows out, so both have to keep agreeing on it.
void diag_page_t::obd_colours_step() {
  const bool on = drv::get_obd_correction_mode() != 0;
  GroupBoxObdInfo->setFlat(!on);
  // Palettes, not style sheets: the box and its rows keep the plain style,
  // which paints them faster; the title stays where the sheets had it.
  GroupBoxObdInfo->set_title_centred(true);
  set_text_colour(*GroupBoxObdInfo, on ? QColor(0xc0, 0xc0, 0xc0) : QColor(Qt::black));
  const QColor item_colour = on ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
  for (const auto& [id, row] : obd_items) {
    set_text_colour(*row.first, item_colour);
    set_text_colour(*row.second, item_colour);
    // The zero stays, since frames gathered in this mode carry no row values.
    if (on) row.second->setText(fmt(obd_formats[id], 0));
  }
}

// The descriptions come from the selected language, which is why a language change marks the codes
// dirty. Unlike the error memory this grid has no heading row, so list row r is grid row r.
void diag_page_t::obd_codes_step() {
  const lang_data_t& lang = localization.selected_language();
  const auto rows = diag::trouble_code_rows(
      drv::get_obd_error_count(),
      [](unsigned i) { return drv::get_obd_error_text(static_cast<std::uint16_t>(i)); },
      [&](unsigned i) { return lang.text_utf8(drv::get_obd_error_number(static_cast<std::uint16_t>(i))); },
      drv::no_errors_text);
  TStringGrid* g = StringGridObdErrors;
  g->setRowCount(static_cast<std::int32_t>(rows.size()));
  // The codes are read again with every OBD block: a cell is set, and
  // repainted, only where its text changed.
  const auto set = [g](std::int32_t col, std::int32_t row, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (g->cells(col, row) != t) g->setCells(col, row, t);
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    set(0, static_cast<std::int32_t>(r), rows[r].first);
    set(1, static_cast<std::int32_t>(r), rows[r].second);
  }
}

// gather tests for a fresh frame itself because it can also be called alone, while the page is out
// of sight. The test is repeated here so that the live widgets are left alone without new
// readings.
void diag_page_t::tick(const tick_status_t& ts) {
  gather(ts);
  if (fresh_frame(ts)) show_live();
}

void diag_page_t::show_live() {
  panel_refresh();
  ranking_step();
}

// Everything here happens at most once per fresh frame, so a tick without new data adds no line to
// the log and no sample to the recording.
void diag_page_t::gather(const tick_status_t& ts) {
  if (!fresh_frame(ts)) return;
  const std::uint16_t live_errors = drv::get_live_error_count();
  // Taken as seen before the read: a failed read says so in a box, and ticks
  // run while it is open.
  if (live_errors != error_count_seen) {
    error_count_seen = live_errors;
    ButtonErrorShowClick();
  }
  if (drv::get_obd_on() && drv::get_obd_state() != drv::obd_no_link_state) obd_live_step();
  if (logger.logging()) log_record_step();
  if (recording) record_step();
  if (ts.frame_bits & frame_bit::replay) replay_display_step();
}

// The three masks are compared with the last ones shown, and a group of eight widgets is set only
// when its mask changed. The injection times are passed on at each call.
void diag_page_t::panel_refresh() {
  if (const std::uint8_t m = drv::get_cylinder_cut_mask(); m != cut_mask_seen) {
    for (unsigned n = 1; n <= 8; ++n) AbLEDcut[n - 1]->setLit(drv::get_cylinder_cut(n));
    cut_mask_seen = m;
  }
  if (const std::uint8_t m = drv::get_emulated_mask(); m != emulated_mask_seen) {
    for (unsigned n = 1; n <= 8; ++n) AbColBitBtnDiagEmu[n - 1]->setChecked(drv::get_cylinder_emulated(n));
    emulated_mask_seen = m;
  }
  if (const std::uint16_t f = drv::get_gas_injector_flags(); f != gas_injector_flags_seen) {
    for (unsigned n = 1; n <= 8; ++n) AbColBitBtnDiagGoff[n - 1]->setChecked(drv::get_gas_injector_on(n));
    gas_injector_flags_seen = f;
  }
  // Set bottom row first, right to left: the status panel below has already
  // asked for its repaints, and Qt only puts a rectangle in front of the
  // region it gathers when it lies above the first row or left of it in that
  // row; one anywhere else makes it merge the whole region again.
  for (unsigned n = 8; n >= 1; --n) {
    AbBarDiagInjG[n - 1]->setValue(static_cast<double>(drv::get_inj_time(n, false)));
    AbBarDiagInjB[n - 1]->setValue(static_cast<double>(drv::get_inj_time(n, true)));
  }
}

// Ranks the shown injectors by their sequence keys, with the cut mask taken into account, and
// leaves early when the order is the one already on screen.
void diag_page_t::ranking_step() {
  std::array<std::uint16_t, 8> keys{};
  for (unsigned n = 1; n <= 8; ++n) keys[n - 1] = drv::get_sequence_key(n);
  const diag::injector_order_t order = diag::rank_injectors(keys, drv::get_cylinder_cut_mask(), shown_injectors);
  if (order == injector_order) return;
  // Only the cells that show otherwise: the whole grid at every poll was
  // most of the pixels the page sent.
  const auto cells = diag::sequence_cells_changed(injector_order, order);
  injector_order = order;
  for (const auto& [col, row] : cells) StringGridSequenceType->invalidateCell(col, row);
}

void diag_page_t::obd_live_step() {
  // Laying out some twenty texts no one sees was the page's largest share
  // of a frame while another page, or another of its sheets, is shown.
  if (TabSheetOBD->isVisible())
    show_obd_values(obd_values());
  else
    obd_values_pending = obd_values();
  // Kept outside the visibility test above: the boxes follow the masks even while the sheet is
  // hidden, and cost nothing as long as the masks stay the same.
  if (const std::uint64_t s = drv::get_obd_supported_mask(); s != obd_supported_seen) {
    for (const auto& [id, row] : obd_items) row.first->setEnabled(drv::get_obd_item_supported(id));
    obd_supported_seen = s;
  }
  if (const std::uint64_t a = drv::get_obd_active_mask(); a != obd_active_seen) {
    obd_check_guard = 1;
    for (const auto& [id, row] : obd_items) row.first->setChecked(drv::get_obd_item_active(id));
    obd_check_guard = 0;
    obd_active_seen = a;
  }
  if (drv::is_obd_block_complete()) {
    // The bit has to be set before the call, as update does just what the two masks ask for. The
    // call also works off whatever else is pending.
    state.dirty |= diag_dirty::obd_codes;
    update();
  }
}

// Takes a snapshot without touching a widget, so it can be shown now or kept. In a correction mode
// it holds the correction alone.
diag_page_t::obd_values_t diag_page_t::obd_values() const {
  obd_values_t v;
  v.correction = drv::get_obd_cor();
  v.rows = drv::get_obd_correction_mode() == 0;
  if (!v.rows) return v;
  v.row_values.reserve(obd_items.size());
  for (const auto& [id, row] : obd_items) {
    const int s = drv::get_obd_item_supported(id) ? 1 : 0;
    const int a = drv::get_obd_item_active(id) ? 1 : 0;
    // Both factors are 0 or 1, so a value counts only when the item is supported and active: a
    // supported but inactive item reading 87.5 gives 1 * 0 * 87.5 = 0.
    v.row_values.emplace_back(id, s * a * drv::get_obd_item_value(id, false));
  }
  return v;
}

// Without row values the row texts stay as they are and only the correction is renewed.
void diag_page_t::show_obd_values(const obd_values_t& v) {
  EditActualCorrObd->setLiveText(fmt("+#0.0;-#0.0;#0.0", v.correction));
  if (!v.rows) return;
  for (const auto& [id, value] : v.row_values)
    if (const auto row = obd_items.find(id); row != obd_items.end())
      row->second.second->setLiveText(fmt(obd_formats[id], value));
}

void diag_page_t::set_log_labels(std::uint32_t frames, std::uint64_t seconds) {
  const diag::hms_texts_t t = diag::hms_texts(seconds);
  LabelLogFrameNr->setText(fmt("#0", frames));
  LabelLogHNr->setText(QString::fromStdString(t.hours));
  LabelLogMinNr->setText(QString::fromStdString(t.minutes));
  LabelLogSecNr->setText(QString::fromStdString(t.seconds));
}

void diag_page_t::set_record_labels(std::uint32_t frames, std::uint64_t seconds) {
  const diag::hms_texts_t t = diag::hms_texts(seconds);
  LabelRecTripFrameNr->setText(fmt("#0", frames));
  LabelRecTripHNr->setText(QString::fromStdString(t.hours));
  LabelRecTripMinNr->setText(QString::fromStdString(t.minutes));
  LabelRecTripSecNr->setText(QString::fromStdString(t.seconds));
}

void diag_page_t::log_record_step() {
  // The logger decides which values it wants and asks for each by its selector. The labels are set
  // afterwards, from the count and time the logger then holds.
  logger.record([](std::uint32_t selector) { return drv::get_log_value(selector); });
  set_log_labels(logger.record_count(), static_cast<std::uint64_t>(logger.last_seconds()));
}

// Whole seconds since record_start, with fractions dropped: 59.9 s shows as 59. The start time has
// to come from the same clock as hooks.now.
void diag_page_t::record_step() {
  const auto e = std::chrono::duration_cast<std::chrono::seconds>(hooks.now() - record_start).count();
  drv::drv_exp::capture();
  // The count is read after the capture, so it includes this sample. The floor of 0 matters
  // because a negative time cast to unsigned would become a huge one.
  set_record_labels(drv::drv_exp::count(), static_cast<std::uint64_t>(std::max<long long>(e, 0)));
}

// Shows the place of the replay. A sample chosen with the slider goes before the window's index.
void diag_page_t::replay_display_step() {
  std::uint32_t a = 0;
  if (slider_sample) {
    a = *slider_sample;
  } else if (hooks.trip_index && *hooks.trip_index > 0) {
    a = *hooks.trip_index - 1;
  }
  // A sample stamped earlier than the start of the trip shows as zero, which also keeps the cast
  // to unsigned below within range.
  const std::int64_t e =
      std::max<std::int64_t>(0, diag::whole_seconds_between(trip_start_time, drv::drv_exp::time_of(a)));
  set_slider(a);
  const diag::hms_texts_t t = diag::hms_texts(static_cast<std::uint64_t>(e));
  LabelPlayTripHNr->setText(QString::fromStdString(t.hours));
  LabelPlayTripMinNr->setText(QString::fromStdString(t.minutes));
  LabelPlayTripSecNr->setText(QString::fromStdString(t.seconds));
  LabelPlayTripFrameNr->setText(fmt("#0", a));
  const std::uint32_t count = hooks.trip_count ? *hooks.trip_count : 0;
  LabelPlayTripFramePerc->setText(QString::fromStdString(diag::replay_percent_text(a, count)));
}

// Moves the slider from code. Bit 0 of the guard is down during setValue and up afterwards, so
// that a change made here can be told from the user's; the other bits are left alone.
void diag_page_t::set_slider(double value) {
  slider_guard &= static_cast<std::uint8_t>(~1u);
  AbHSliderPlayTrip->setValue(value);
  slider_guard |= 1;
}
