// Building the mapping page: every control of the settings strip and of the
// two sheets, with its parent, texts, items, range, step and format. The
// controls get no geometry here: the page's layout table places them by
// object name.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <stdexcept>
#include <string>

#include "mapping/mapping_page.h"
#include "adaptation/adaptation_rules.h"
#include "lang/text_ids.h"
#include "mapping/map_16x8_presets.h"
#include "widgets/paint_box.h"
#include "widgets/shape.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"
#include "widgets/form_rows.h"
#include "widgets/page_control.h"

namespace {

using P = mapping_page_t;

using namespace form_rows::captions;

// Fixes the page type, so each table below names only its control class. The tables serve twice:
// build() creates the controls from them and apply_texts() puts new captions on the same ones.
template <class T>
using row_t = form_rows::row_t<P, T>;

// Row order follows the indexes show_sheet takes: 0 for the mapping sheet, 1 for the advanced map.
// Swapping the rows would put the tabs out of step with its callers.
const form_rows::sheet_row_t<P> sheet_rows[] = {
    {&P::TabSheet41, "TabSheet41", txt::map_tab_mapping},
    {&P::TabSheet51, "TabSheet51", txt::map_tab_advanced},
};

const row_t<QLabel> label_rows[] = {
    ROW(LabelWzbogacenieGlowne, PanelAdj, id(txt::map_main_enrichment)),
    ROW(LabelWzbogacanieProc, PanelAdj, unit(u_pct)),
    ROW(LabelOffsetGlowny, PanelAdj, id(txt::map_idle_correction)),
    ROW(LabelOffsetGlownyJednostka, PanelAdj, unit(u_ms)),
    ROW(LabelCisnieniePracy, PanelAdj, id(txt::map_work_pressure)),
    ROW(LabelCisnieniePracyJednostka, PanelAdj, unit(u_bar)),
    ROW(Label10, PanelMapowaniePrzyciski, unit(u_ms)),
    ROW(Label9, PanelMapowaniePrzyciski, unit(u_pct)),
};

// The Plus and Minus buttons sit beside the 16-cell grid, the Inc and Decr ones beside the 16 x 8
// grid. Their captions are literals and need no text lookup.
const row_t<QPushButton> button_rows[] = {
    ROW(ButtonCallculateMap, PanelMapowaniePrzyciski, id(txt::map_calculate)),
    ROW(ButtonResetBenz, PanelMapowaniePrzyciski, id(txt::map_reset_petrol)),
    ROW(ButtonResetGaz, PanelMapowaniePrzyciski, id(txt::map_reset_gas)),
    ROW(ButtonPlus1, PanelMapowaniePrzyciski, lit("+1")),
    ROW(ButtonPlus5, PanelMapowaniePrzyciski, lit("+5")),
    ROW(ButtonMinus1, PanelMapowaniePrzyciski, lit("-1")),
    ROW(ButtonMinus5, PanelMapowaniePrzyciski, lit("-5")),
    ROW(ButtonMapowanieSmooth, PanelMapowaniePrzyciski, id(txt::map_smooth)),
    ROW(ButtonInc1, PanelMapAdj, lit("+1")),
    ROW(ButtonInc5, PanelMapAdj, lit("+5")),
    ROW(ButtonDecr1, PanelMapAdj, lit("-1")),
    ROW(ButtonDecr5, PanelMapAdj, lit("-5")),
    ROW(ButtonMapSmooth, PanelMapAdj, id(txt::map_adv_smooth)),
};

const row_t<QCheckBox> check_rows[] = {
    ROW(CheckBoxMap2DModCharPt, PanelMapowaniePrzyciski, id(txt::map_mod_char_point)),
    ROW(CheckBoxModPchar, PanelMapAdj, id(txt::map_mod_char_point)),
};

// The three settings of the strip.
const form_rows::spin_row_t<P> spin_rows[] = {
    SPIN(AbNumSpinWzbogacenieGlowne, PanelAdj, -25, 50, 1, "#0"),
    SPIN(AbNumSpinOffsetGlowny, PanelAdj, -2, 4, 0.05001, "#0.0#"),
    SPIN(AbNumSpinCisnieniePracy, PanelAdj, adaptation::work_pressure_min_bar, adaptation::work_pressure_max_bar,
         0.05001, "#0.0#"),
};

// Combo boxes: the looked-up texts of the first items, then the fixed ones.
using combo_row_t = form_rows::combo_row_t<P>;
// Holds just the items whose text is looked up. For the three axis combos that is item 0, and
// build() appends the presets behind it; ComboBoxMapReset has its six items, 0 to 5, from here
// alone.
const std::vector<combo_row_t>& combo_rows() {
  static const std::vector<combo_row_t> rows = {
      {&P::ComboBoxMap2DInjTDefs, "ComboBoxMap2DInjTDefs", "PanelMapowaniePrzyciski", {txt::map_axis_inj_time}},
      {&P::ComboBoxMapReset,
       "ComboBoxMapReset",
       "PanelMapAdj",
       {txt::map_reset, txt::map_reset_low_flow, txt::map_reset_average_flow, txt::map_reset_big_flow,
        txt::map_reset_very_big_flow, txt::map_reset_to_zero}},
      {&P::ComboBoxInjTdefs, "ComboBoxInjTdefs", "PanelMapAdj", {txt::map_axis_inj_time}},
      {&P::ComboBoxRpmDefs, "ComboBoxRpmDefs", "PanelMapAdj", {txt::map_axis_rpm}},
  };
  return rows;
}

#undef ROW
#undef COMBO
#undef SPIN

}  // namespace

// While the constructor runs, texts_ is still an empty function, so the lookup has to cope with
// that; apply_texts() supplies the real one.
QString mapping_page_t::text_of(std::uint32_t n) const { return form_rows::text_of(texts_, n); }

// The page keeps a reference to the state, which must therefore outlive it. The order of calls
// matters: setup_grids() and connect_handlers() need the controls that build() creates, and with
// the handlers connected last, filling the combos in build() sets none of them off.
mapping_page_t::mapping_page_t(QWidget* tab, page_part_t& s, mapping_page_hooks_t h)
    : state(s), hooks(std::move(h)), TabAdjustment(tab) {
  if (!hooks.run) hooks.run = [](const std::function<void()>& f) { f(); };
  // A null dialog gives 0, the value of QDialog::Rejected, so it reads like a cancelled one.
  if (!hooks.show_modal) hooks.show_modal = [](QDialog* d) { return d ? d->exec() : 0; };
  build();
  setup_grids();
  connect_handlers();
}

// Deletes no control: each has a Qt parent under TabAdjustment, which owns it.
mapping_page_t::~mapping_page_t() = default;

// Works from the outside in. The row tables give their parent by name, so a panel must be in the
// index before any row that sits on it is built; a new panel belongs above the first rows() call.
void mapping_page_t::build() {
  // Needed only during the build: afterwards the controls are reached through the page's members.
  form_rows::control_index_t index("mapping page");
  const form_rows::text_fn text = [this](std::uint32_t n) { return text_of(n); };
  auto named = [&](QWidget* w, const char* name) { index.add(w, name); };
  auto parent = [&](const char* name) { return index.parent(name); };
  auto rows = [&](const auto& table, auto make) { form_rows::build_rows(*this, table, index, text, make); };
  auto panel = [&](QWidget* owner, const char* name) {
    auto* f = new QFrame(owner);
    named(f, name);
    return f;
  };

  // The settings strip: three framed rows side by side.
  PanelAdj = panel(TabAdjustment, "PanelAdj");
  // Only the first entry spells out std::pair: it settles the element type of the list, and the
  // braced entries convert to it.
  for (auto [member, name] : {std::pair{&P::Shape9, "Shape9"}, {&P::Shape10, "Shape10"}, {&P::Shape11, "Shape11"}}) {
    auto* s = new TShape(PanelAdj);
    s->setBrushClear(true);
    s->setPenColor(clSilver);
    named(s, name);
    this->*member = s;
  }

  PageControlNastawy = new TPageControl(TabAdjustment);
  named(PageControlNastawy, "PageControlNastawy");
  // Fills TabSheet41 and TabSheet51, which the controls below take as parents, so it must come
  // before them.
  form_rows::add_sheets(*this, PageControlNastawy, sheet_rows, index, text);

  PaintBoxMapowanie = new TPaintBox(TabSheet41);
  named(PaintBoxMapowanie, "PaintBoxMapowanie");
  // Without tracking, Qt sends move events only while a button is held, and the graph could not
  // follow a pointer that merely hovers.
  PaintBoxMapowanie->setMouseTracking(true);
  // Qt no longer clears the background before a paint, so the paint handler must cover every pixel
  // it is asked for; it does so by copying the finished picture.
  PaintBoxMapowanie->setAttribute(Qt::WA_OpaquePaintEvent);
  PanelMapowaniePrzyciski = panel(TabSheet41, "PanelMapowaniePrzyciski");
  StringGridMapa2D = new TStringGrid(PanelMapowaniePrzyciski);
  named(StringGridMapa2D, "StringGridMapa2D");

  StringGridMapa = new TStringGrid(TabSheet51);
  named(StringGridMapa, "StringGridMapa");
  PanelMapAdj = panel(TabSheet51, "PanelMapAdj");
  PaintBoxMap2Din3D = new TPaintBox(PanelMapAdj);
  named(PaintBoxMap2Din3D, "PaintBoxMap2Din3D");
  PaintBoxMap2Din3D->setAttribute(Qt::WA_OpaquePaintEvent);

  rows(label_rows, form_rows::captioned<QLabel>);
  // The captions run under their spin's left end by design: left-aligned,
  // the text ends well before it.
  for (QLabel* l : {LabelWzbogacenieGlowne, LabelOffsetGlowny, LabelCisnieniePracy}) {
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    l->setIndent(6);
  }
  for (QLabel* l : {LabelWzbogacanieProc, LabelOffsetGlownyJednostka, LabelCisnieniePracyJednostka})
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  for (QLabel* l : {Label9, Label10}) l->setAlignment(Qt::AlignCenter);

  rows(button_rows, [](QWidget* p, const QString& caption) {
    auto* b = new QPushButton(caption, p);
    b->setFocusPolicy(Qt::NoFocus);  // the grid keeps the focus and its selection frame
    return b;
  });
  rows(check_rows, form_rows::captioned<QCheckBox>);
  // index.add hands the control back, so one statement both registers it under its name and sets
  // the member.
  for (const auto& r : spin_rows)
    this->*r.member = index.add(form_rows::make_num_spin(parent(r.parent), r.lo, r.hi, r.step, r.format), r.name);
  for (const auto& r : combo_rows())
    this->*r.member = index.add(form_rows::make_item_combo(parent(r.parent), r.ids, {}, text), r.name);
  // Presets count from 1 and item 0 is the axis caption, so a preset's number is also its index in
  // the combo: preset 3 is item 3. An item inserted before them would break this.
  for (QComboBox* c : {ComboBoxMap2DInjTDefs, ComboBoxInjTdefs})
    for (int item = 1; item <= inj_time_preset_count; ++item)
      c->addItem(QString::fromLatin1(inj_time_preset(item)->text));
  for (int item = 1; item <= rpm_preset_count; ++item)
    ComboBoxRpmDefs->addItem(QString::fromLatin1(rpm_preset(item)->text));
  for (const auto& r : combo_rows()) (this->*r.member)->setCurrentIndex(0);
  // The axis combos start hidden, in keeping with axis_edit being false at first; ComboBoxMapReset
  // stays in view.
  for (QComboBox* c : {ComboBoxMap2DInjTDefs, ComboBoxInjTdefs, ComboBoxRpmDefs}) c->hide();
  StringGridMapa2D->setToolTip(text_of(txt::map_2d_hint));
  StringGridMapa->setToolTip(text_of(txt::map_adv_hint));
  load_graph_texts();
}

// Copies the texts into graph_texts, which the painters read, so it must run again whenever the
// language changes.
void mapping_page_t::load_graph_texts() {
  graph_texts.legend = text_of(txt::map_legend);
  graph_texts.petrol = text_of(txt::map_legend_petrol);
  graph_texts.gas = text_of(txt::map_legend_gas);
  graph_texts.current_correction = text_of(txt::map_legend_current);
  graph_texts.calculated_correction = text_of(txt::map_legend_calculated);
  graph_texts.ms = text_of(u_ms);
  graph_texts.percent = text_of(u_pct);
  graph_texts.bar = text_of(u_bar);
}

// The function is kept and called on later lookups, so whatever it captures must live as long as
// the page. It is stored first because every lookup below goes through text_of().
void mapping_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  texts_ = text;
  const form_rows::text_fn page_text = [this](std::uint32_t n) { return text_of(n); };
  // An empty text leaves a caption as it was.
  form_rows::retext_rows(*this, label_rows, page_text, true);
  form_rows::retext_rows(*this, button_rows, page_text, true);
  form_rows::retext_rows(*this, check_rows, page_text, true);
  form_rows::retext_sheets(PageControlNastawy, sheet_rows, page_text);
  // Only the looked-up ids are passed on; the preset items behind them come from fixed tables and
  // do not depend on the language.
  for (const auto& r : combo_rows()) form_rows::retext_items(this->*r.member, r.ids, page_text);
  StringGridMapa2D->setToolTip(text_of(txt::map_2d_hint));
  StringGridMapa->setToolTip(text_of(txt::map_adv_hint));
  load_graph_texts();
  // Asks for the whole box, not a changed part; the paint handler then composes the picture with
  // the new graph_texts before copying it.
  for (TPaintBox* b : {PaintBoxMapowanie, PaintBoxMap2Din3D}) b->update();
}
