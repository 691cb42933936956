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
#include "diag/wrap_button.h"
#include "lang/localization.h"
#include "widgets/shape.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"
#include "widgets/form_rows.h"
#include "widgets/page_control.h"
#include "widgets/wheel_guard.h"

namespace {

using P = diag_page_t;

template <class T>
struct row_t {
  T* P::*member;
  const char* name;
  const char* parent;
  std::uint32_t caption;  // 0: none
};
#define ROW(m, parent, cap) {&P::m, #m, #parent, cap}

const row_t<QFrame> panel_rows[] = {
    ROW(PanelDiagWtr, TabSheet6, 0), ROW(PanelErrDol, TabSheet6, 0), ROW(PanelErory, PanelErrDol, 0),
    ROW(PanelLog, TabSheet8, 0),     ROW(PanelRecTrip, TabSheet8, 0), ROW(PanelPlayTrip, TabSheet8, 0),
};

const row_t<TAbGradient> gradient_rows[] = {
    ROW(AbGradient32, TabSheet8, 0),    ROW(AbGradient17, PanelDiagWtr, 0), ROW(AbGradient16, PanelErrDol, 0),
    ROW(AbGradient15, PanelErory, 0),   ROW(AbGradient29, PanelLog, 0),     ROW(AbGradient30, PanelRecTrip, 0),
    ROW(AbGradient31, PanelPlayTrip, 0),
};

const row_t<TShape> shape_rows[] = {
    ROW(Shape53, PanelLog, 0),      ROW(Shape62, PanelLog, 0),      ROW(Shape63, PanelRecTrip, 0),
    ROW(Shape64, PanelRecTrip, 0),  ROW(Shape66, PanelPlayTrip, 0), ROW(Shape65, PanelPlayTrip, 0),
};

// Headings and captions (a 0 caption: a value the page writes).
const row_t<QLabel> label_rows[] = {
    ROW(LabelDiagInj, PanelDiagWtr, 101001),      ROW(LabelCutOFF, PanelDiagWtr, 101002),
    ROW(LabelDiagBenzyna, PanelDiagWtr, 101003),  ROW(LabelDiagGaz, PanelDiagWtr, 101004),
    ROW(LabelDiagIjnOffset, PanelDiagWtr, 101005), ROW(LabelSequenceType, PanelDiagWtr, 101006),
    ROW(Label14, PanelDiagWtr, 100464),           ROW(LabelDiagErrorAuto, PanelErory, 100611),
    ROW(Label88, TabSheetOBD, 103100),            ROW(LabelObd, TabSheetOBD, 103101),
    ROW(LabelObdSelfCtrl, TabSheetOBD, 103104),   ROW(Label89, TabSheetOBD, 103111),
    ROW(Label44, TabSheetOBD, 103112),
    ROW(StaticTextLog, PanelLog, 103197),         ROW(LabelLogTime, PanelLog, 103187),
    ROW(LabelLogFrame, PanelLog, 103186),         ROW(LabelLogHNr, PanelLog, 0),
    ROW(LabelLogFrameNr, PanelLog, 0),            ROW(LabelLogH, PanelLog, 100283),
    ROW(LabelLogMinNr, PanelLog, 0),              ROW(LabelLogMin, PanelLog, 100282),
    ROW(LabelLogSecNr, PanelLog, 0),              ROW(LabelLogSec, PanelLog, 100281),
    ROW(StaticTextRecTrip, PanelRecTrip, 103198), ROW(LabelRecTripTime, PanelRecTrip, 103187),
    ROW(LabelRecTripFrame, PanelRecTrip, 103186), ROW(LabelRecTripHNr, PanelRecTrip, 0),
    ROW(LabelRecTripFrameNr, PanelRecTrip, 0),    ROW(LabelRecTripH, PanelRecTrip, 100283),
    ROW(LabelRecTripMinNr, PanelRecTrip, 0),      ROW(LabelRecTripMin, PanelRecTrip, 100282),
    ROW(LabelRecTripSecNr, PanelRecTrip, 0),      ROW(LabelRecTripSec, PanelRecTrip, 100281),
    ROW(StaticTextPlayTrip, PanelPlayTrip, 103190), ROW(LabelPlayTripTime, PanelPlayTrip, 103187),
    ROW(LabelPlayTripFrame, PanelPlayTrip, 103186), ROW(LabelPlayTripHNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripH, PanelPlayTrip, 100283),   ROW(LabelPlayTripMinNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripMin, PanelPlayTrip, 100282), ROW(LabelPlayTripSecNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripSec, PanelPlayTrip, 100281), ROW(LabelPlayTripFrameNr, PanelPlayTrip, 0),
    ROW(LabelPlayTripFrameTotalNr, PanelPlayTrip, 0), ROW(LabelPlayTripFramePerc, PanelPlayTrip, 0),
};

const row_t<QPushButton> button_rows[] = {
    ROW(ButtonErrorShow, PanelErory, 100612),        ROW(ButtonObdCorr3D, TabSheetOBD, 103199),
    ROW(ButtonReadObdErrors, TabSheetOBD, 103113),   ROW(ButtonEraseObdErrors, TabSheetOBD, 103114),
    ROW(Button6, TabSheetOBD, 103115),
};
// The two sequence buttons carry captions of two or three lines.
const row_t<QPushButton> wrap_button_rows[] = {
    ROW(Button8, PanelDiagWtr, 103180), ROW(Button9, PanelDiagWtr, 103181),
};

// Instrument buttons: caption when off, when on.
struct colour_button_row_t {
  TAbColBitBtn* P::*member;
  const char* name;
  const char* parent;
  std::uint32_t off, on;
  tcolor colour;
};
#define CBTN(m, parent, off, on, colour) {&P::m, #m, #parent, off, on, colour}
const colour_button_row_t colour_button_rows[] = {
    CBTN(AbColBitBtn42, PanelErory, 100614, 100613, 0x4040C0),
    CBTN(AbColBitBtnLogStart, PanelLog, 103138, 103138, 0x40A040),
    CBTN(AbColBitBtnLogStop, PanelLog, 103139, 103139, 0x4040C0),
    CBTN(AbColBitBtnRecTripStart, PanelRecTrip, 103188, 103188, 0x40A040),
    CBTN(AbColBitBtnRecTripStop, PanelRecTrip, 103189, 103189, 0x4040C0),
    CBTN(AbColBitBtnPlayTripOpen, PanelPlayTrip, 103193, 103193, 0xA07840),
    CBTN(AbColBitBtnPlayTripPause, PanelPlayTrip, 103194, 103194, 0x40B0D0),
    CBTN(AbColBitBtnPlayTripPlay, PanelPlayTrip, 103195, 103195, 0x40A040),
    CBTN(AbColBitBtnPlayTripEject, PanelPlayTrip, 103196, 103196, 0x4040C0),
};

struct combo_row_t {
  QComboBox* P::*member;
  const char* name;
  const char* parent;
  std::vector<std::uint32_t> items;
};
const combo_row_t combo_rows[] = {
    {&P::ComboBoxGazAutoOn, "ComboBoxGazAutoOn", "PanelErory", {100621, 100622}},
    {&P::ComboBoxObd, "ComboBoxObd", "TabSheetOBD", {103103, 103102}},
    {&P::ComboBoxObdCorr, "ComboBoxObdCorr", "TabSheetOBD", {103105, 103106, 103107, 103108}},
    {&P::ComboBoxObdInvert, "ComboBoxObdInvert", "TabSheetOBD", {103109, 103110}},
    {&P::ComboBoxOBDholdValue, "ComboBoxOBDholdValue", "TabSheetOBD", {}},
};

const row_t<QCheckBox> check_rows[] = {
    ROW(CheckBoxPlayTripLoop, PanelPlayTrip, 103191), ROW(CheckBoxPlayTripVizOnly, PanelPlayTrip, 103192),
};

#undef ROW
#undef CBTN

// The counters of the logger and the recorder read like a panel meter.
void style_counter(QLabel* l) {
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
}

}  // namespace

QString diag_page_t::text_of(std::uint32_t n) const {
  if (texts) return texts(n);
  return QString::fromStdString(localization.selected_language().text_utf8(n));
}

void diag_page_t::build() {
  form_rows::control_index_t index("diagnostic page");
  auto named = [&](QWidget* w, const std::string& name) { index.add(w, name); };
  auto parent = [&](const char* name) { return index.parent(name); };
  auto caption = [&](std::uint32_t id) { return id ? text_of(id) : QString(); };
  index.add(TabDiagnostic, "TabDiagnostic");  // the parent of the page's top rows

  PageControlDiag = new TPageControl(TabDiagnostic);
  named(PageControlDiag, "PageControlDiag");
  const std::pair<QWidget* P::*, std::pair<const char*, std::uint32_t>> sheets[] = {
      {&P::TabSheet6, {"TabSheet6", 100008}},
      {&P::TabSheetOBD, {"TabSheetOBD", 100009}},
      {&P::TabSheet8, {"TabSheet8", 100010}}};
  for (const auto& [member, row] : sheets) {
    auto* sheet = new QWidget;
    named(sheet, row.first);
    PageControlDiag->addTab(sheet, text_of(row.second));
    this->*member = sheet;
  }

  for (const auto& r : panel_rows) {
    auto* f = new QFrame(parent(r.parent));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    named(f, r.name);
    this->*r.member = f;
  }
  for (const auto& r : gradient_rows) {
    auto* g = new TAbGradient(parent(r.parent));
    g->setGradientStyle(TAbGradient::style_t::vertical);
    g->setColorFrom(QColor(0xEE, 0xF2, 0xF6));
    g->setColorTo(QColor(0xC9, 0xD3, 0xDD));
    named(g, r.name);
    this->*r.member = g;
  }
  for (const auto& r : shape_rows) {
    auto* s = new TShape(parent(r.parent));
    s->setBrushClear(true);
    s->setPenColor(clGray);
    named(s, r.name);
    this->*r.member = s;
  }

  // The injector panels, one row per injector.
  for (unsigned i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i + 1);
    auto* panel = new QFrame(PanelDiagWtr);
    panel->setFrameShape(QFrame::NoFrame);
    named(panel, "PanelInj" + n);
    PanelInj[i] = panel;
    LabelDin[i] = new QLabel(QString::fromStdString(n), panel);
    LabelDin[i]->setAlignment(Qt::AlignCenter);
    LabelDin[i]->setStyleSheet("color: #1a3a5a; font-weight: bold;");
    named(LabelDin[i], "LabelDin" + n);
    AbLEDcut[i] = new TAbLED(panel);
    AbLEDcut[i]->setColorOn(QColor(230, 30, 30));
    AbLEDcut[i]->setColorOff(QColor(90, 30, 30));
    named(AbLEDcut[i], "AbLEDcut" + n);
    for (auto [bars, name, colour] :
         {std::tuple{&AbBarDiagInjB, "AbBarDiagInjB", QColor(200, 60, 40)},
          std::tuple{&AbBarDiagInjG, "AbBarDiagInjG", QColor(40, 140, 60)}}) {
      auto* b = new TAbBar(panel);
      b->setRange(0, 35);
      b->setFormat("##0.00");
      b->setBarColor(colour);
      named(b, name + n);
      (*bars)[i] = b;
    }
    for (auto [buttons, name, hint] :
         {std::tuple{&AbColBitBtnDiagEmu, "AbColBitBtnDiagEmu", 103182u},
          std::tuple{&AbColBitBtnDiagGoff, "AbColBitBtnDiagGoff", 103183u}}) {
      auto* b = new TAbColBitBtn(panel);
      b->setOffText(text_of(100224));
      b->setOnText(text_of(100225));
      b->setToolTip(text_of(hint));
      named(b, name + n);
      (*buttons)[i] = b;
    }
    AbColBitBtnDiagEmu[i]->setColorOn(QColor(230, 160, 30));
    AbColBitBtnDiagGoff[i]->setColorOn(QColor(60, 190, 80));
    auto* s = new TAbNumSpin(panel);
    s->setLimits(-2, 4);
    s->setIncrement(0.05);
    s->setFormat("#0.0#");
    named(s, "AbNumSpinDiagOffsetIn" + n);
    AbNumSpinDiagOffsetIn[i] = s;
  }

  for (const auto& r : label_rows) {
    auto* l = new QLabel(caption(r.caption), parent(r.parent));
    named(l, r.name);
    this->*r.member = l;
  }
  for (QLabel* l : {LabelDiagInj, LabelCutOFF, LabelDiagBenzyna, LabelDiagGaz, LabelDiagIjnOffset,
                    LabelSequenceType, Label14}) {
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
  }
  LabelDiagInj->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (QLabel* l : {StaticTextLog, StaticTextRecTrip, StaticTextPlayTrip})
    l->setStyleSheet("color: #1a3a5a; font-weight: bold;");
  for (QLabel* l : {LabelLogHNr, LabelLogFrameNr, LabelLogMinNr, LabelLogSecNr, LabelRecTripHNr,
                    LabelRecTripFrameNr, LabelRecTripMinNr, LabelRecTripSecNr, LabelPlayTripHNr,
                    LabelPlayTripMinNr, LabelPlayTripSecNr, LabelPlayTripFrameNr})
    style_counter(l);
  for (QLabel* l : {LabelPlayTripFrameTotalNr, LabelPlayTripFramePerc})
    l->setStyleSheet("color: #1a3a5a; font-weight: bold;");

  for (const auto& r : button_rows) {
    auto* b = new QPushButton(caption(r.caption), parent(r.parent));
    named(b, r.name);
    this->*r.member = b;
  }
  for (const auto& r : wrap_button_rows) {
    auto* b = new wrap_button_t(caption(r.caption), parent(r.parent));
    named(b, r.name);
    this->*r.member = b;
  }
  for (const auto& r : colour_button_rows) {
    auto* b = new TAbColBitBtn(parent(r.parent));
    b->setOffText(text_of(r.off));
    b->setOnText(text_of(r.on));
    b->setColorOff(to_qcolor(r.colour));
    named(b, r.name);
    this->*r.member = b;
  }
  for (const auto& r : combo_rows) {
    auto* c = new QComboBox(parent(r.parent));
    widgets::wheel_needs_focus(c);
    for (std::uint32_t id : r.items) c->addItem(text_of(id));
    named(c, r.name);
    this->*r.member = c;
  }
  for (unsigned i = 0; i < 256; ++i) ComboBoxOBDholdValue->addItem(QString::fromStdString(diag::hold_value_text(i)));
  ComboBoxOBDholdValue->setCurrentIndex(128);
  ComboBoxObdInvert->hide();
  for (const auto& r : check_rows) {
    auto* c = new QCheckBox(caption(r.caption), parent(r.parent));
    named(c, r.name);
    this->*r.member = c;
  }

  EditActualCorrObd = new TEdit(TabSheetOBD);
  EditActualCorrObd->setReadOnly(true);
  EditActualCorrObd->setAlignment(Qt::AlignCenter);
  named(EditActualCorrObd, "EditActualCorrObd");

  // The OBD INFO group: six panels of up to four items each.
  GroupBoxObdInfo = new QGroupBox(text_of(103116), TabSheetOBD);
  named(GroupBoxObdInfo, "GroupBoxObdInfo");
  for (unsigned p = 0; p < 6; ++p) {
    auto* panel = new QFrame(GroupBoxObdInfo);
    named(panel, "Panel" + std::to_string(p + 1));
    PanelObd[p] = panel;
  }
  for (unsigned k = 0; k < 21; ++k) {
    QWidget* panel = PanelObd[k / 4];
    auto* c = new QCheckBox(text_of(103117 + k), panel);
    named(c, "CheckBox" + std::to_string(k + 1));
    CheckBoxObd[k] = c;
    auto* e = new TEdit(panel);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    named(e, "EditOdb" + std::to_string(k + 1));
    EditOdb[k] = e;
  }

  // The grids.
  StringGridSequenceType = new TStringGrid(PanelDiagWtr);
  named(StringGridSequenceType, "StringGridSequenceType");
  StringGridSequenceType->setColCount(8);
  StringGridSequenceType->setRowCount(8);
  StringGridSequenceType->setFixedCols(0);
  StringGridSequenceType->setFixedRows(0);
  StringGridSequenceType->setDefaultColWidth(26);
  StringGridSequenceType->setDefaultRowHeight(28);
  StringGridSequenceType->setGridLineWidth(2);
  StringGridSequenceType->setColor(clWhite);
  StringGridSequenceType->setDefaultDrawing(false);
  StringGridSequenceType->setScrollBars(TScrollStyle::ssNone);
  StringGridSequenceType->setFocusPolicy(Qt::NoFocus);
  {
    QFont f("Arial");
    f.setPixelSize(16);
    f.setBold(true);
    StringGridSequenceType->setFont(f);
  }

  StringGridErrorMemory = new TStringGrid(PanelErrDol);
  named(StringGridErrorMemory, "StringGridErrorMemory");
  StringGridErrorMemory->setColCount(1);
  StringGridErrorMemory->setRowCount(10);
  StringGridErrorMemory->setFixedCols(0);
  StringGridErrorMemory->setFixedRows(1);
  StringGridErrorMemory->setDefaultColWidth(505);
  StringGridErrorMemory->setDefaultRowHeight(20);
  StringGridErrorMemory->setColor(14869218);
  StringGridErrorMemory->setFixedColor(7105791);
  StringGridErrorMemory->setDefaultDrawing(false);
  StringGridErrorMemory->setScrollBars(TScrollStyle::ssVertical);
  {
    QFont f("Arial");
    f.setPixelSize(15);
    f.setBold(true);
    StringGridErrorMemory->setFont(f);
  }

  StringGridObdErrors = new TStringGrid(TabSheetOBD);
  named(StringGridObdErrors, "StringGridObdErrors");
  StringGridObdErrors->setColCount(2);
  StringGridObdErrors->setRowCount(7);
  StringGridObdErrors->setFixedCols(0);
  StringGridObdErrors->setFixedRows(0);
  StringGridObdErrors->setColWidths(0, 70);
  StringGridObdErrors->setColWidths(1, 337);
  StringGridObdErrors->setDefaultDrawing(false);
  StringGridObdErrors->setScrollBars(TScrollStyle::ssVertical);

  AbHSliderPlayTrip = new TAbHSlider(PanelPlayTrip);
  named(AbHSliderPlayTrip, "AbHSliderPlayTrip");

  // The logger's column boxes: all checked, the group never shown.
  GroupBoxLogsSelector = new QGroupBox(PanelLog);
  named(GroupBoxLogsSelector, "GroupBoxLogsSelector");
  GroupBoxLogsSelector->hide();
  for (const diag::csv_column_def_t& c : diag::csv_columns()) {
    auto* box = new QCheckBox(text_of(c.caption_id), GroupBoxLogsSelector);
    box->setChecked(true);
    named(box, c.check_box);
    log_boxes.push_back(box);
  }

  // The panels' backgrounds lie under everything else and fill their panel.
  for (const auto& r : gradient_rows) {
    TAbGradient* g = this->*r.member;
    g->lower();
    g->parentWidget()->installEventFilter(this);
  }
  AbColBitBtnPlayTripPause->hide();
}

void diag_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  texts = text;
  PageControlDiag->setTabText(0, text_of(100008));
  PageControlDiag->setTabText(1, text_of(100009));
  PageControlDiag->setTabText(2, text_of(100010));
  for (const auto& r : label_rows)
    if (r.caption) (this->*r.member)->setText(text_of(r.caption));
  for (const auto& r : button_rows) (this->*r.member)->setText(text_of(r.caption));
  for (const auto& r : wrap_button_rows) (this->*r.member)->setText(text_of(r.caption));
  for (const auto& r : colour_button_rows) {
    (this->*r.member)->setOffText(text_of(r.off));
    (this->*r.member)->setOnText(text_of(r.on));
  }
  // Items are replaced in place, so the selection stays.
  for (const auto& r : combo_rows)
    for (std::size_t i = 0; i < r.items.size() && static_cast<int>(i) < (this->*r.member)->count(); ++i)
      (this->*r.member)->setItemText(static_cast<int>(i), text_of(r.items[i]));
  for (const auto& r : check_rows) (this->*r.member)->setText(text_of(r.caption));
  for (unsigned i = 0; i < 8; ++i) {
    for (TAbColBitBtn* b : {AbColBitBtnDiagEmu[i], AbColBitBtnDiagGoff[i]}) {
      b->setOffText(text_of(100224));
      b->setOnText(text_of(100225));
    }
    AbColBitBtnDiagEmu[i]->setToolTip(text_of(103182));
    AbColBitBtnDiagGoff[i]->setToolTip(text_of(103183));
  }
  GroupBoxObdInfo->setTitle(text_of(103116));
  for (unsigned k = 0; k < 21; ++k) CheckBoxObd[k]->setText(text_of(103117 + k));
  const auto cols = diag::csv_columns();
  for (std::size_t i = 0; i < cols.size() && i < log_boxes.size(); ++i)
    log_boxes[i]->setText(text_of(cols[i].caption_id));
  msgbox_disconnect.apply_texts([&](std::uint32_t id) { return text_of(id).toStdString(); });
}
