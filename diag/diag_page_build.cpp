// Building the diagnostic page: every control of its three sheets with its
// parent, items, range and format, from the tables below. The controls get
// no geometry here: the page's layout table places them by object name.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <stdexcept>
#include <string>

#include "diag/diag_page.h"
#include "widgets/wrap_button.h"
#include "layout/caption_fit.h"
#include "lang/localization.h"
#include "lang/text_ids.h"
#include "widgets/shape.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"
#include "widgets/edit_panel_picture.h"
#include "widgets/reading_edit.h"
#include "widgets/string_grid.h"
#include "widgets/form_rows.h"
#include "widgets/group_box.h"
#include "widgets/page_control.h"

namespace {

using P = diag_page_t;

// A row's caption is a text id, 0 for none.
template <class T>
using row_t = form_rows::row_t<P, T>;

// build() makes the sheets from this table and apply_texts walks it again for their captions, so a
// sheet added here gets both its control and its translation.
const form_rows::sheet_row_t<P> sheet_rows[] = {
    {&P::TabSheet6, "TabSheet6", txt::page_ecu},
    {&P::TabSheetOBD, "TabSheetOBD", txt::page_obd},
    {&P::TabSheet8, "TabSheet8", txt::page_data_logger},
};

// Parents are looked up among the controls built so far, so a panel must stand after its parent:
// PanelErory lies in PanelErrDol and therefore follows it.
const row_t<QFrame> panel_rows[] = {
    ROW(PanelDiagWtr, TabSheet6, 0), ROW(PanelErrDol, TabSheet6, 0), ROW(PanelErory, PanelErrDol, 0),
    ROW(PanelLog, TabSheet8, 0),     ROW(PanelRecTrip, TabSheet8, 0), ROW(PanelPlayTrip, TabSheet8, 0),
};

// One background for each of the six panels above and one for TabSheet8 itself. backgrounds()
// walks the same rows to put them under their siblings.
const row_t<TAbGradient> gradient_rows[] = {
    ROW(AbGradient32, TabSheet8, 0),    ROW(AbGradient17, PanelDiagWtr, 0), ROW(AbGradient16, PanelErrDol, 0),
    ROW(AbGradient15, PanelErory, 0),   ROW(AbGradient29, PanelLog, 0),     ROW(AbGradient30, PanelRecTrip, 0),
    ROW(AbGradient31, PanelPlayTrip, 0),
};

// Two outlines for each of the three panels on TabSheet8.
const row_t<TShape> shape_rows[] = {
    ROW(Shape53, PanelLog, 0),      ROW(Shape62, PanelLog, 0),      ROW(Shape63, PanelRecTrip, 0),
    ROW(Shape64, PanelRecTrip, 0),  ROW(Shape66, PanelPlayTrip, 0), ROW(Shape65, PanelPlayTrip, 0),
};

// Headings and captions (a 0 caption: a value the page writes).
const row_t<QLabel> label_rows[] = {
    ROW(LabelDiagInj, PanelDiagWtr, txt::diag_injectors),
    ROW(LabelCutOFF, PanelDiagWtr, txt::diag_cut_off),
    ROW(LabelDiagBenzyna, PanelDiagWtr, txt::diag_petrol),
    ROW(LabelDiagGaz, PanelDiagWtr, txt::diag_gas),
    ROW(LabelDiagIjnOffset, PanelDiagWtr, txt::diag_inj_offset),
    ROW(LabelSequenceType, PanelDiagWtr, txt::diag_sequence),
    ROW(Label14, PanelDiagWtr, txt::par_switch_to_gas),
    ROW(LabelDiagErrorAuto, PanelErory, txt::errors_return_to_gas),
    ROW(Label88, TabSheetOBD, txt::obd_status),
    ROW(LabelObd, TabSheetOBD, txt::obd_connection),
    ROW(LabelObdSelfCtrl, TabSheetOBD, txt::obd_mixture_correction),
    ROW(Label89, TabSheetOBD, txt::obd_sustain),
    ROW(Label44, TabSheetOBD, txt::obd_correction),
    ROW(StaticTextLog, PanelLog, txt::log_caption),
    ROW(LabelLogTime, PanelLog, txt::trip_time),
    ROW(LabelLogFrame, PanelLog, txt::trip_frame),
    ROW(LabelLogHNr, PanelLog, 0),
    ROW(LabelLogFrameNr, PanelLog, 0),
    ROW(LabelLogH, PanelLog, txt::unit_h),
    ROW(LabelLogMinNr, PanelLog, 0),
    ROW(LabelLogMin, PanelLog, txt::unit_min),
    ROW(LabelLogSecNr, PanelLog, 0),
    ROW(LabelLogSec, PanelLog, txt::unit_s),
    ROW(StaticTextRecTrip, PanelRecTrip, txt::trip_record),
    ROW(LabelRecTripTime, PanelRecTrip, txt::trip_time),
    ROW(LabelRecTripFrame, PanelRecTrip, txt::trip_frame),
    ROW(LabelRecTripHNr, PanelRecTrip, 0),
    ROW(LabelRecTripFrameNr, PanelRecTrip, 0),
    ROW(LabelRecTripH, PanelRecTrip, txt::unit_h),
    ROW(LabelRecTripMinNr, PanelRecTrip, 0),
    ROW(LabelRecTripMin, PanelRecTrip, txt::unit_min),
    ROW(LabelRecTripSecNr, PanelRecTrip, 0),
    ROW(LabelRecTripSec, PanelRecTrip, txt::unit_s),
    ROW(StaticTextPlayTrip, PanelPlayTrip, txt::trip_replay),
    ROW(LabelPlayTripTime, PanelPlayTrip, txt::trip_time),
    ROW(LabelPlayTripFrame, PanelPlayTrip, txt::trip_frame),
    ROW(LabelPlayTripHNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripH, PanelPlayTrip, txt::unit_h),
    ROW(LabelPlayTripMinNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripMin, PanelPlayTrip, txt::unit_min),
    ROW(LabelPlayTripSecNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripSec, PanelPlayTrip, txt::unit_s),
    ROW(LabelPlayTripFrameNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripFrameTotalNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripFramePerc, PanelPlayTrip, 0),
};

// These captions are set when the buttons are made and again by apply_texts, both from the same
// ids.
const row_t<QPushButton> button_rows[] = {
    ROW(ButtonErrorShow, PanelErory, txt::errors_show),
    ROW(ButtonObdCorr3D, TabSheetOBD, txt::diag_show_3d_map),
    ROW(ButtonReadObdErrors, TabSheetOBD, txt::obd_read_errors),
    ROW(ButtonEraseObdErrors, TabSheetOBD, txt::obd_erase_errors),
    ROW(Button6, TabSheetOBD, txt::obd_read_all),
};
// The two sequence buttons carry captions of two or three lines.
const row_t<QPushButton> wrap_button_rows[] = {
    ROW(Button8, PanelDiagWtr, txt::diag_sequence_from_engine), ROW(Button9, PanelDiagWtr, txt::diag_sequence_reset),
};

// Instrument buttons: caption when off, when on.
struct colour_button_row_t {
  // A pointer to the page's member: buttons() stores the new button through it, and apply_texts
  // finds the same button through it later.
  TAbColBitBtn* P::*member;
  const char* name;
  // The parent's object name, resolved in the builder's index. It must belong to a control that
  // was registered before buttons() runs.
  const char* parent;
  // Text ids, not texts, so that a change of language can look both captions up again.
  std::uint32_t off, on;
  // Used for the off state only; no row sets a colour for the on state.
  tcolor colour;
};
// Turns the member's identifier into the object name, so the two can't drift apart and the layout
// table finds the button by its member's name. The parent is turned into a string as well, so a
// misspelt parent shows up only when the page is built.
#define CBTN(m, parent, off, on, colour) {&P::m, #m, #parent, off, on, colour}
// Apart from AbColBitBtn42, the rows give the same id for off and on: those buttons keep one
// caption whatever their state.
const colour_button_row_t colour_button_rows[] = {
    CBTN(AbColBitBtn42, PanelErory, txt::errors_erase, txt::errors_erase_on, 0x4040C0),
    CBTN(AbColBitBtnLogStart, PanelLog, txt::log_start, txt::log_start, 0x40A040),
    CBTN(AbColBitBtnLogStop, PanelLog, txt::log_end, txt::log_end, 0x4040C0),
    CBTN(AbColBitBtnRecTripStart, PanelRecTrip, txt::trip_record_start, txt::trip_record_start, 0x40A040),
    CBTN(AbColBitBtnRecTripStop, PanelRecTrip, txt::trip_record_stop, txt::trip_record_stop, 0x4040C0),
    CBTN(AbColBitBtnPlayTripOpen, PanelPlayTrip, txt::trip_open, txt::trip_open, 0xA07840),
    CBTN(AbColBitBtnPlayTripPause, PanelPlayTrip, txt::trip_pause, txt::trip_pause, 0x40B0D0),
    CBTN(AbColBitBtnPlayTripPlay, PanelPlayTrip, txt::trip_play, txt::trip_play, 0x40A040),
    CBTN(AbColBitBtnPlayTripEject, PanelPlayTrip, txt::trip_eject, txt::trip_eject, 0x4040C0),
};

// The ids in braces become the items in that order, so moving an id moves the index of its item.
// ComboBoxOBDholdValue has no ids because its 256 items are numbers, which choices() computes.
const form_rows::combo_row_t<P> combo_rows[] = {
    {&P::ComboBoxGazAutoOn, "ComboBoxGazAutoOn", "PanelErory", {txt::errors_no, txt::errors_yes}},
    {&P::ComboBoxObd, "ComboBoxObd", "TabSheetOBD", {txt::obd_off, txt::obd_on}},
    {&P::ComboBoxObdCorr,
     "ComboBoxObdCorr",
     "TabSheetOBD",
     {txt::obd_corr_off, txt::obd_corr_both_trims, txt::obd_corr_short_trim, txt::obd_corr_long_trim}},
    {&P::ComboBoxObdInvert, "ComboBoxObdInvert", "TabSheetOBD", {txt::obd_standard, txt::obd_reversed}},
    {&P::ComboBoxOBDholdValue, "ComboBoxOBDholdValue", "TabSheetOBD", {}},
};

// Built by choices() and given new captions by apply_texts.
const row_t<QCheckBox> check_rows[] = {
    ROW(CheckBoxPlayTripLoop, PanelPlayTrip, txt::trip_loop),
    ROW(CheckBoxPlayTripVizOnly, PanelPlayTrip, txt::trip_visual_only),
};

#undef ROW
#undef COMBO
#undef SPIN
#undef CBTN

// The counters of the logger and the recorder read like a panel meter.
void style_counter(QLabel* l) {
  // Right-aligned, so the last digit stays in place beside its unit while the number grows.
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
}

// The build's steps, in the order the controls are made: they share the
// page, the index of the controls built so far and the text lookup.
struct builder_t {
  P& page;
  // Maps object names to controls while the page is being built. It goes away with the builder;
  // afterwards the controls are reached through the page's members.
  form_rows::control_index_t index{"diagnostic page"};
  // Asks the page at each call instead of holding texts of its own, so the build and apply_texts
  // read the same source. The lambda captures this builder's address.
  form_rows::text_fn text = [this](std::uint32_t n) { return page.text_of(n); };

  explicit builder_t(P& p) : page(p) {}
  // A copy would carry a text lambda that still points at the first builder, so copying is ruled
  // out.
  builder_t(const builder_t&) = delete;
  builder_t& operator=(const builder_t&) = delete;

  // Controls made by hand go through here. Without it the layout table would have no name to place
  // them by, and later rows could not use them as a parent.
  void named(QWidget* w, const std::string& name) { index.add(w, name); }
  QWidget* parent(const char* name) const { return index.parent(name); }
  // Builds a whole table: make receives the parent widget and the caption of a row and returns the
  // new control. The factories in frames() ignore the caption, since their rows have id 0.
  template <class Rows, class Make>
  void rows(const Rows& table, Make make) {
    form_rows::build_rows(page, table, index, text, make);
  }

  void sheets();
  void frames();
  void injector_panels();
  void captions();
  void buttons();
  void choices();
  void obd_info();
  void sequence_grid();
  void error_grid();
  void obd_error_grid();
  void log_selector();
  void backgrounds();
};

// Has to run first, because the other steps hang their controls on these sheets. TabDiagnostic
// must already exist, as it is only registered here and not created.
void builder_t::sheets() {
  index.add(page.TabDiagnostic, "TabDiagnostic");  // the parent of the page's top rows
  page.PageControlDiag = new TPageControl(page.TabDiagnostic);
  named(page.PageControlDiag, "PageControlDiag");
  form_rows::add_sheets(page, page.PageControlDiag, sheet_rows, index, text);
}

// The panels, their backgrounds and the frames of the logger's rows.
void builder_t::frames() {
  // The panels come before the gradients and shapes, whose rows name them as parents.
  rows(panel_rows, [](QWidget* p, const QString&) {
    auto* f = new QFrame(p);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
  });
  // All gradients share one style and one pair of colours, so the panels look alike. Their
  // stacking order is settled later, in backgrounds().
  rows(gradient_rows, [](QWidget* p, const QString&) {
    auto* g = new TAbGradient(p);
    g->setGradientStyle(TAbGradient::style_t::vertical);
    g->setColorFrom(QColor(0xEE, 0xF2, 0xF6));
    g->setColorTo(QColor(0xC9, 0xD3, 0xDD));
    return g;
  });
  rows(shape_rows, [](QWidget* p, const QString&) {
    auto* s = new TShape(p);
    // Without a filled inside the shape is only a gray outline and does not cover the controls and
    // the background within it.
    s->setBrushClear(true);
    s->setPenColor(clGray);
    return s;
  });
}

// The injector panels, one row per injector.
void builder_t::injector_panels() {
  // The arrays count from 0 and the object names from 1: i = 0 fills PanelInj[0] with the control
  // named PanelInj1, and i = 7 ends at PanelInj8. The controls of a row are children of its panel,
  // so hiding or moving the panel takes them along.
  for (unsigned i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i + 1);
    auto* panel = new QFrame(page.PanelDiagWtr);
    panel->setFrameShape(QFrame::NoFrame);
    named(panel, "PanelInj" + n);
    page.PanelInj[i] = panel;
    page.LabelDin[i] = new QLabel(QString::fromStdString(n), panel);
    page.LabelDin[i]->setAlignment(Qt::AlignCenter);
    page.LabelDin[i]->setStyleSheet("color: #1a3a5a; font-weight: bold;");
    named(page.LabelDin[i], "LabelDin" + n);
    page.AbLEDcut[i] = new TAbLED(panel);
    page.AbLEDcut[i]->setColorOn(QColor(230, 30, 30));
    page.AbLEDcut[i]->setColorOff(QColor(90, 30, 30));
    named(page.AbLEDcut[i], "AbLEDcut" + n);
    // Each tuple carries the address of a page array, so the store at the end of the body reaches
    // the page itself and not a copy. One pass makes the B bar and the next the G bar, which
    // differ only in name and colour.
    for (auto [bars, name, colour] :
         {std::tuple{&page.AbBarDiagInjB, "AbBarDiagInjB", QColor(200, 60, 40)},
          std::tuple{&page.AbBarDiagInjG, "AbBarDiagInjG", QColor(40, 140, 60)}}) {
      auto* b = new TAbBar(panel);
      // Both bars get the same range, so their lengths can be compared directly within a row and
      // from one injector to the next.
      b->setRange(0, 35);
      b->setFormat("##0.00");
      b->setBarColor(colour);
      named(b, name + n);
      (*bars)[i] = b;
    }
    // The same pattern for the two buttons of a row: shared on and off captions, but a tooltip of
    // their own. Since no table lists these buttons, apply_texts repeats the texts by hand.
    for (auto [buttons, name, hint] :
         {std::tuple{&page.AbColBitBtnDiagEmu, "AbColBitBtnDiagEmu", txt::emu_petrol_hint},
          std::tuple{&page.AbColBitBtnDiagGoff, "AbColBitBtnDiagGoff", txt::emu_gas_off_hint}}) {
      auto* b = new TAbColBitBtn(panel);
      b->setOffText(page.text_of(txt::emu_off));
      b->setOnText(page.text_of(txt::emu_on));
      b->setToolTip(page.text_of(hint));
      named(b, name + n);
      (*buttons)[i] = b;
    }
    // The on colours differ between the two buttons, so they are set once the loop has filled both
    // arrays.
    page.AbColBitBtnDiagEmu[i]->setColorOn(QColor(230, 160, 30));
    page.AbColBitBtnDiagGoff[i]->setColorOn(QColor(60, 190, 80));
    auto* s = new TAbNumSpin(panel);
    // From -2 to 4 in steps of 0.05 there are 120 steps. The format shows the second decimal only
    // where it is needed: 0.05 takes two decimals, 0.1 takes one.
    s->setLimits(-2, 4);
    s->setIncrement(0.05);
    s->setFormat("#0.0#");
    named(s, "AbNumSpinDiagOffsetIn" + n);
    page.AbNumSpinDiagOffsetIn[i] = s;
  }
}

// The headings, captions and counters.
void builder_t::captions() {
  // The rows fill the label members, so this call must come before the styling below, which goes
  // through those members.
  rows(label_rows, form_rows::captioned<QLabel>);
  P& p = page;
  for (QLabel* l : {p.LabelDiagInj, p.LabelCutOFF, p.LabelDiagBenzyna, p.LabelDiagGaz, p.LabelDiagIjnOffset,
                    p.LabelSequenceType, p.Label14}) {
    // Centres all seven headings, LabelDiagInj among them; the line after the loop then sets that
    // one back to the left, so the two must keep this order.
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
  }
  p.LabelDiagInj->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (QLabel* l : {p.StaticTextLog, p.StaticTextRecTrip, p.StaticTextPlayTrip})
    l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
  // The numbers that change while logging, recording or replaying; their unit labels keep the
  // plain look.
  for (QLabel* l : {p.LabelLogHNr, p.LabelLogFrameNr, p.LabelLogMinNr, p.LabelLogSecNr, p.LabelRecTripHNr,
                    p.LabelRecTripFrameNr, p.LabelRecTripMinNr, p.LabelRecTripSecNr, p.LabelPlayTripHNr,
                    p.LabelPlayTripMinNr, p.LabelPlayTripSecNr, p.LabelPlayTripFrameNr})
    style_counter(l);
  // The total and the percentage take the counters' colour and weight but not their right
  // alignment.
  for (QLabel* l : {p.LabelPlayTripFrameTotalNr, p.LabelPlayTripFramePerc})
    l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
}

void builder_t::buttons() {
  rows(button_rows, form_rows::captioned<QPushButton>);
  // The rows are typed as QPushButton, yet the objects made are wrap_button_t, because a plain
  // QPushButton does not break its caption into lines by itself.
  rows(wrap_button_rows, form_rows::captioned<wrap_button_t>);
  // Fitted to a language's longer caption by its font only, never wider.
  for (const auto& r : wrap_button_rows) set_wrapping_caption(page.*r.member);
  // Done by hand and not through rows(), because a colour button needs two captions and a colour
  // where a table row carries a single caption.
  for (const auto& r : colour_button_rows) {
    auto* b = new TAbColBitBtn(parent(r.parent));
    b->setOffText(page.text_of(r.off));
    b->setOnText(page.text_of(r.on));
    b->setColorOff(to_qcolor(r.colour));
    // Registered under the member's name, which is how the layout table finds it.
    named(b, r.name);
    page.*r.member = b;
  }
}

// The drop-down lists and the player's check boxes.
void builder_t::choices() {
  // Makes the combos with their translated items; the hold-value list comes out without any and is
  // filled next.
  for (const auto& r : combo_rows)
    page.*r.member = index.add(form_rows::make_item_combo(parent(r.parent), r.ids, r.fixed, text), r.name);
  // The item's index is the argument of hold_value_text, so index and percentage belong together:
  // 0 is -100 %, 128 is zero and 255 is +99,22 %. Inserting or sorting items would break that.
  for (unsigned i = 0; i < 256; ++i)
    page.ComboBoxOBDholdValue->addItem(QString::fromStdString(diag::hold_value_text(i)));
  // Item 128 is the zero correction. It can be selected only after the loop, since an empty combo
  // box has no such index.
  page.ComboBoxOBDholdValue->setCurrentIndex(128);
  // Built, named and translated like the others but kept out of sight. In Qt a child hidden
  // explicitly stays hidden when its parent is shown.
  page.ComboBoxObdInvert->hide();
  rows(check_rows, form_rows::captioned<QCheckBox>);
}

// The OBD correction value and the OBD INFO group: six panels of up to four
// items each.
void builder_t::obd_info() {
  // The readings are set at every poll: each new one repaints the pixels
  // it changes, over a panel painted from a picture.
  page.EditActualCorrObd = new TReadingEdit(page.TabSheetOBD);
  // The field only displays a value; the user can't type into it.
  page.EditActualCorrObd->setReadOnly(true);
  page.EditActualCorrObd->setAlignment(Qt::AlignCenter);
  widgets::keep_panel_picture(*page.EditActualCorrObd);
  named(page.EditActualCorrObd, "EditActualCorrObd");

  // The group box is the parent of the six panels below, so it has to exist before them.
  // apply_texts sets its title again.
  page.GroupBoxObdInfo = new TGroupBox(page.text_of(txt::obd_readings), page.TabSheetOBD);
  named(page.GroupBoxObdInfo, "GroupBoxObdInfo");
  // Kept in PanelObd as well as named, because the next loop picks a panel by number.
  for (unsigned p = 0; p < 6; ++p) {
    auto* panel = new QFrame(page.GroupBoxObdInfo);
    named(panel, "Panel" + std::to_string(p + 1));
    page.PanelObd[p] = panel;
  }
  // Item k goes to panel k / 4: items 0 to 3 land in the first panel, 4 to 7 in the second, and
  // item 20 sits alone in the sixth, as 20 / 4 = 5. More than 24 items would run past the six
  // panels.
  for (unsigned k = 0; k < 21; ++k) {
    QWidget* panel = page.PanelObd[k / 4];
    // The captions are read as consecutive text ids from obd_st_bank_1 on, so those 21 ids must
    // stay together and in this order. apply_texts counts on the same run.
    auto* c = new QCheckBox(page.text_of(txt::obd_st_bank_1 + k), panel);
    named(c, "CheckBox" + std::to_string(k + 1));
    page.CheckBoxObd[k] = c;
    // The reading that belongs to the check box of the same k: CheckBox1 and EditOdb1 form a pair,
    // both at array index 0.
    auto* e = new TReadingEdit(panel);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    widgets::keep_panel_picture(*e);
    named(e, "EditOdb" + std::to_string(k + 1));
    page.EditOdb[k] = e;
  }
}

// Sized in pixels and not in points, because the grids' cells are given in pixels too: the text
// then keeps its proportion to the cell at any screen resolution.
QFont bold_arial(int pixels) {
  QFont f("Arial");
  f.setPixelSize(pixels);
  f.setBold(true);
  return f;
}

// Eight columns for the ranks 0 to 7 and eight rows for the places. Rank 8, an injector out of the
// sequence, has no column and so shows nothing in its row.
void builder_t::sequence_grid() {
  TStringGrid* g = page.StringGridSequenceType = new TStringGrid(page.PanelDiagWtr);
  named(g, "StringGridSequenceType");
  g->setColCount(8);
  g->setRowCount(8);
  g->setFixedCols(0);
  g->setFixedRows(0);
  g->setDefaultColWidth(26);
  g->setDefaultRowHeight(28);
  g->setGridLineWidth(2);
  g->setColor(clWhite);
  // The grid leaves the cell contents to a drawing handler, so text put into a cell does not
  // appear by itself.
  g->setDefaultDrawing(false);
  // With no scroll bars, the layout must give the grid room for all cells: the columns alone take
  // 8 x 26 = 208 pixels, and the lines of 2 pixels come on top.
  g->setScrollBars(TScrollStyle::ssNone);
  // The grid only displays, so neither a click nor the Tab key should move the keyboard focus to
  // it.
  g->setFocusPolicy(Qt::NoFocus);
  g->setFont(bold_arial(16));
}

// One fixed header row and nine rows below it, the least that diag::error_grid_rows returns. That
// function gives up to 32 entries, hence the vertical scroll bar.
void builder_t::error_grid() {
  TStringGrid* g = page.StringGridErrorMemory = new TStringGrid(page.PanelErrDol);
  named(g, "StringGridErrorMemory");
  g->setColCount(1);
  g->setRowCount(10);
  g->setFixedCols(0);
  g->setFixedRows(1);
  g->setDefaultColWidth(505);
  g->setDefaultRowHeight(20);
  // In hex this is E2E2E2, a light gray with three equal parts.
  g->setColor(14869218);
  g->setFixedColor(7105791);
  g->setDefaultDrawing(false);
  g->setScrollBars(TScrollStyle::ssVertical);
  g->setFont(bold_arial(15));
}

// Two columns, the code and its description, and seven rows, the least that
// diag::trouble_code_rows returns; up to 16 codes may need the scroll bar.
void builder_t::obd_error_grid() {
  TStringGrid* g = page.StringGridObdErrors = new TStringGrid(page.TabSheetOBD);
  named(g, "StringGridObdErrors");
  g->setColCount(2);
  g->setRowCount(7);
  g->setFixedCols(0);
  g->setFixedRows(0);
  g->setColWidths(0, 70);
  g->setColWidths(1, 337);
  // Column 1 holds the descriptions, which can be longer than its 337 pixels; the codes in column
  // 0 are short and stay on one line.
  g->setWrappedCol(1);
  g->setDefaultDrawing(false);
  g->setScrollBars(TScrollStyle::ssVertical);
}

// The player's slider, then the logger's column boxes: all checked, the
// group never shown.
void builder_t::log_selector() {
  page.AbHSliderPlayTrip = new TAbHSlider(page.PanelPlayTrip);
  named(page.AbHSliderPlayTrip, "AbHSliderPlayTrip");

  page.GroupBoxLogsSelector = new QGroupBox(page.PanelLog);
  named(page.GroupBoxLogsSelector, "GroupBoxLogsSelector");
  // Hidden explicitly, so showing PanelLog does not bring the group up with it. The boxes inside
  // still hold their checked state.
  page.GroupBoxLogsSelector->hide();
  // The boxes follow the order of csv_columns(), so log_boxes[i] belongs to column i. apply_texts
  // pairs them by index, which holds only if log_boxes was empty before.
  for (const diag::csv_column_def_t& c : diag::csv_columns()) {
    auto* box = new QCheckBox(page.text_of(c.caption_id), page.GroupBoxLogsSelector);
    box->setChecked(true);
    named(box, c.check_box);
    page.log_boxes.push_back(box);
  }
}

// The panels' backgrounds lie under everything else and fill their panel.
void builder_t::backgrounds() {
  // Qt stacks a new child above its older siblings. AbGradient16 is made after PanelErory in the
  // same parent and would cover it; lower() sends it to the bottom. The event filter lets the page
  // see the panel's events, a resize among them, before the panel handles them.
  for (const auto& r : gradient_rows) {
    TAbGradient* g = page.*r.member;
    g->lower();
    g->parentWidget()->installEventFilter(&page);
  }
  // Starts out of sight and stays so until other code shows it.
  page.AbColBitBtnPlayTripPause->hide();
}

}  // namespace

// Looks the id up in the texts that apply_texts stored last, so a caption asked for later is in
// the current language.
QString diag_page_t::text_of(std::uint32_t n) const { return form_rows::text_of(texts, n); }

// The order matters: sheets before panels, panels before the controls on them, and backgrounds()
// last, since it needs the gradients from frames() and the pause button from buttons(). The
// controls belong to their Qt parents, so they outlive the local builder.
void diag_page_t::build() {
  builder_t b(*this);
  b.sheets();
  b.frames();
  b.injector_panels();
  b.captions();
  b.buttons();
  b.choices();
  b.obd_info();
  b.sequence_grid();
  b.error_grid();
  b.obd_error_grid();
  b.log_selector();
  b.backgrounds();
}

// Switches the language of a page that is already built: it goes through the members that build()
// fills, so it must not run before it. Controls stay as they are and only their texts are
// replaced.
void diag_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  // Stored first, because text_of reads this member in each of the lookups below.
  texts = text;
  const form_rows::text_fn page_text = [this](std::uint32_t n) { return text_of(n); };
  form_rows::retext_sheets(PageControlDiag, sheet_rows, page_text);
  form_rows::retext_rows(*this, label_rows, page_text, false);
  form_rows::retext_rows(*this, button_rows, page_text, false);
  form_rows::retext_rows(*this, wrap_button_rows, page_text, false);
  for (const auto& r : colour_button_rows) {
    (this->*r.member)->setOffText(text_of(r.off));
    (this->*r.member)->setOnText(text_of(r.on));
  }
  // The items are rewritten from the same ids that made them. The hold-value list has none, and
  // its numbers are the same in each language.
  for (const auto& r : combo_rows) form_rows::retext_items(this->*r.member, r.ids, page_text);
  form_rows::retext_rows(*this, check_rows, page_text, false);
  // The injector buttons stand in no table, so their texts are repeated here. A new text in
  // injector_panels() needs its line here too, or it keeps the old language.
  for (unsigned i = 0; i < 8; ++i) {
    for (TAbColBitBtn* b : {AbColBitBtnDiagEmu[i], AbColBitBtnDiagGoff[i]}) {
      b->setOffText(text_of(txt::emu_off));
      b->setOnText(text_of(txt::emu_on));
    }
    AbColBitBtnDiagEmu[i]->setToolTip(text_of(txt::emu_petrol_hint));
    AbColBitBtnDiagGoff[i]->setToolTip(text_of(txt::emu_gas_off_hint));
  }
  GroupBoxObdInfo->setTitle(text_of(txt::obd_readings));
  // Uses the same run of 21 consecutive ids as obd_info().
  for (unsigned k = 0; k < 21; ++k) CheckBoxObd[k]->setText(text_of(txt::obd_st_bank_1 + k));
  const auto cols = diag::csv_columns();
  // Stops at the shorter of the two lists, so neither is read past its end if their lengths
  // differ.
  for (std::size_t i = 0; i < cols.size() && i < log_boxes.size(); ++i)
    log_boxes[i]->setText(text_of(cols[i].caption_id));
  // The message box takes its texts as std::string, so each QString is converted, which in Qt
  // gives UTF-8.
  msgbox_disconnect.apply_texts([&](std::uint32_t id) { return text_of(id).toStdString(); });
}
