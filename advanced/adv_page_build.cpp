// Building the advanced page: every control of its two sheets with its
// parent, caption, items, range, step and format. The controls get no
// geometry here: the page's layout table places them by object name.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "advanced/adv_page.h"
#include "lang/localization.h"
#include "lang/text_ids.h"
#include "widgets/shape.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"
#include "widgets/page_control.h"
#include "widgets/group_box.h"

namespace {

using P = adv_page_t;

using namespace form_rows::captions;

// These ids sit in one place because they recur: t_graph and t_char_points caption one button or
// check box per group, while t_off and t_on fill combo items and label the toggle switches, both
// in build and again in apply_texts.
inline constexpr std::uint32_t t_off = txt::toggle_off, t_on = txt::toggle_on, t_graph = txt::adv_graphically,
                               t_char_points = txt::map_mod_char_point;

// A control kept in a member of the page (or, with a null member, by name only).
template <class T>
using row_t = form_rows::row_t<P, T>;
// The member pointer is null, so the page holds no typed pointer to such a control and later code
// has to look it up by the string made from m. That string must stay equal to the name the layout
// uses, so renaming a label here means renaming it there too.
#define NAMED(m, parent, cap) {nullptr, #m, #parent, cap}

// These boxes hang on the two tab sheets and are in turn the parents named by the tables below. A
// new group has to be listed here, because a child row finds its parent only by this name.
const row_t<QGroupBox> group_rows[] = {
    ROW(GroupBoxDiffPEnr, TabSheetAdv, id(txt::adv_enrich_diff_p)),
    ROW(GroupBoxDiffPOffset, TabSheetAdv, id(txt::adv_offset_diff_p)),
    ROW(GroupBoxMinInjDifP, TabSheetAdv, id(txt::adv_min_inj_diff_p)),
    ROW(GroupBoxAdvSwithToGas, TabSheetAdv, id(txt::adv_switchover)),
    ROW(GroupBoxEmission, TabSheetAdv, id(txt::adv_emission)),
    ROW(GroupBoxM1, TabSheetAdvInj, id(txt::adv_map_manifold)),
    ROW(GroupBoxM2, TabSheetAdvInj, id(txt::adv_map_diff_p)),
    ROW(GroupBoxM4, TabSheetAdvInj, id(txt::adv_map_gas_pressure)),
    ROW(GroupBoxM3, TabSheetAdvInj, id(txt::adv_map_inj_time)),
    ROW(GroupBox1, TabSheetAdvInj, id(txt::adv_injector_setting)),
};

// Frames behind the rows of the settings groups.
const char* const shape_rows[][2] = {
    {"Shape55", "GroupBoxAdvSwithToGas"}, {"Shape56", "GroupBoxAdvSwithToGas"},
    {"Shape59", "GroupBoxEmission"},      {"Shape24", "GroupBoxEmission"},
    {"Shape58", "GroupBoxEmission"},      {"Shape57", "GroupBoxEmission"},
    {"Shape61", "GroupBox1"},             {"Shape54", "GroupBox1"},
    {"Shape60", "GroupBox1"},
};

// Captions come in two kinds: id(...) is a text looked up by number, unit(...) a measuring unit
// beside a value. Row order sets the order of creation; position on the page comes from the
// layout, so rows may be regrouped within the table.
const row_t<QLabel> label_rows[] = {
    NAMED(Label38, GroupBoxDiffPEnr, unit(u_bar)),
    NAMED(Label40, GroupBoxDiffPEnr, unit(u_pct)),
    NAMED(Label11, GroupBoxDiffPOffset, unit(u_bar)),
    NAMED(Label37, GroupBoxDiffPOffset, unit(u_ms)),
    NAMED(Label41, GroupBoxMinInjDifP, unit(u_bar)),
    NAMED(Label42, GroupBoxMinInjDifP, unit(u_ms)),
    NAMED(LabelInjTimeSwitch, GroupBoxAdvSwithToGas, id(txt::adv_min_petrol_inj)),
    NAMED(LabelInjTSwOpis, GroupBoxAdvSwithToGas, id(txt::adv_min_petrol_inj_note)),
    NAMED(Label48, GroupBoxAdvSwithToGas, unit(u_ms)),
    NAMED(LabelEmuSwOn, GroupBoxAdvSwithToGas, id(txt::adv_sequence_on)),
    NAMED(Label49, GroupBoxAdvSwithToGas, unit(u_s)),
    NAMED(LabelEmuSwOff, GroupBoxAdvSwithToGas, id(txt::adv_sequence_off)),
    NAMED(Label57, GroupBoxAdvSwithToGas, unit(u_s)),
    NAMED(LabelEmmision, GroupBoxEmission, id(txt::adv_emission_status)),
    NAMED(LabelEmisActCor, GroupBoxEmission, id(txt::adv_emission_correction)),
    NAMED(Label68, GroupBoxEmission, unit(u_pct)),
    NAMED(LabelEmisCorL, GroupBoxEmission, id(txt::adv_emission_min_corr)),
    NAMED(Label59, GroupBoxEmission, unit(u_pct)),
    NAMED(LabelEmisCorH, GroupBoxEmission, id(txt::adv_emission_max_corr)),
    NAMED(Label61, GroupBoxEmission, unit(u_pct)),
    NAMED(LabelEmmisionMinInj, GroupBoxEmission, id(txt::adv_emission_min_inj)),
    NAMED(Label66, GroupBoxEmission, unit(u_ms)),
    NAMED(LabelEmmisionLambdaLow, GroupBoxEmission, id(txt::adv_emission_min_voltage)),
    NAMED(Label63, GroupBoxEmission, unit(u_v)),
    NAMED(LabelEmissLambdaH, GroupBoxEmission, id(txt::adv_emission_max_voltage)),
    NAMED(Label64, GroupBoxEmission, unit(u_v)),
    NAMED(LabelEmmisionMaxInj, GroupBoxEmission, id(txt::adv_emission_max_inj)),
    NAMED(Label67, GroupBoxEmission, unit(u_ms)),
    NAMED(LabelM1DistVec, GroupBoxM1, id(txt::adv_manifold_filter)),
    NAMED(LabelM1OffsetVec, GroupBoxM1, id(txt::adv_manifold_offset)),
    NAMED(LabelM2DistVec, GroupBoxM2, id(txt::adv_diff_p_filter)),
    NAMED(LabelM2BlowPressure, GroupBoxM2, id(txt::adv_relief_pressure)),
    NAMED(LabelM2Delay, GroupBoxM2, id(txt::adv_switch_on_delay)),
    NAMED(LabelM3MixtRich, GroupBoxM3, id(txt::adv_mixture_enrichment)),
    NAMED(LabelM3OffsetVec, GroupBoxM3, id(txt::adv_inj_time_offset)),
    NAMED(LabelM4FullCurr, GroupBoxM4, id(txt::adv_full_current)),
    NAMED(LabelM4AddInjT, GroupBoxM4, id(txt::adv_extra_inj_time)),
    NAMED(LabelM4Delay, GroupBoxM4, id(txt::adv_switch_on_delay)),
    NAMED(LabelMaxInjT, GroupBox1, id(txt::adv_max_inj_time)),
    NAMED(Label72, GroupBox1, unit(u_ms)),
    NAMED(LabelGasInjDelay, GroupBox1, id(txt::adv_gas_inj_delay)),
    NAMED(Label73, GroupBox1, unit(u_ms)),
    NAMED(LabelDisturbInj, GroupBox1, id(txt::adv_injector_filter)),
    NAMED(Label47, GroupBox1, unit(u_ms)),
    NAMED(LabelMaxPsysCorr, GroupBox1, id(txt::adv_max_pressure_corr)),
    NAMED(Label22, GroupBox1, unit(u_bar)),
    NAMED(LabelCurrSens, GroupBox1, id(txt::adv_current_sensitivity)),
};

// The seven buttons carry the same caption, so the group a button sits in is what tells the user
// which curve or map it belongs to.
const row_t<QPushButton> button_rows[] = {
    ROW(ButtonDiffPEnr, GroupBoxDiffPEnr, id(t_graph)),     ROW(ButtonDiffPOffset, GroupBoxDiffPOffset, id(t_graph)),
    ROW(ButtonMinInjDifP, GroupBoxMinInjDifP, id(t_graph)), ROW(ButtonM1, GroupBoxM1, id(t_graph)),
    ROW(ButtonM2, GroupBoxM2, id(t_graph)),                 ROW(ButtonM3, GroupBoxM3, id(t_graph)),
    ROW(ButtonM4, GroupBoxM4, id(t_graph)),
};

// The caption is none() because a switch shows two texts, not one. build and apply_texts set the
// off and on texts themselves, and a switch added here is picked up by both loops.
const row_t<TAbToggleSwitch> switch_rows[] = {
    ROW(AbToggleSwitchDiffPEnr, GroupBoxDiffPEnr, none()),
    ROW(AbToggleSwitchDiffPOffset, GroupBoxDiffPOffset, none()),
    ROW(AbToggleSwitchMinInjDifP, GroupBoxMinInjDifP, none()),
};

// Live-value edits are read-only; the curves' start with the design's " 0.0".
const row_t<TEdit> edit_rows[] = {
    ROW(EditDiffPEnr, GroupBoxDiffPEnr, lit(" 0.0")),     ROW(EditDiffPOffset, GroupBoxDiffPOffset, lit(" 0.0")),
    ROW(EditMinInjDifP, GroupBoxMinInjDifP, lit(" 0.0")), ROW(EditEmisActualCor, GroupBoxEmission, lit("0.0")),
    ROW(EditM1DistVec, GroupBoxM1, none()),               ROW(EditM1OffsetVec, GroupBoxM1, none()),
    ROW(EditM2DistVec, GroupBoxM2, none()),               ROW(EditM2BlowPressure, GroupBoxM2, none()),
    ROW(EditM2Delay, GroupBoxM2, none()),                 ROW(EditM3MixtRich, GroupBoxM3, none()),
    ROW(EditM3OffsetVec, GroupBoxM3, none()),             ROW(EditM4FullCurr, GroupBoxM4, none()),
    ROW(EditM4AddInjT, GroupBoxM4, none()),               ROW(EditM4Delay, GroupBoxM4, none()),
};

// One box per map group M1 to M4, all with the same text; the three curve groups on the other
// sheet have none.
const row_t<QCheckBox> check_rows[] = {
    ROW(CheckBoxM1, GroupBoxM1, id(t_char_points)), ROW(CheckBoxM2, GroupBoxM2, id(t_char_points)),
    ROW(CheckBoxM3, GroupBoxM3, id(t_char_points)), ROW(CheckBoxM4, GroupBoxM4, id(t_char_points)),
};

// This table only creates the grids and sets their parents. Column and row counts and colours come
// from grid_shapes, so a grid added here needs a row there as well, or it keeps the widget's
// defaults.
const row_t<TStringGrid> grid_rows[] = {
    ROW(StringGridDiffPEnr, GroupBoxDiffPEnr, none()),     ROW(StringGridDiffPOffset, GroupBoxDiffPOffset, none()),
    ROW(StringGridMinInjDifP, GroupBoxMinInjDifP, none()), ROW(StringGridM1, GroupBoxM1, none()),
    ROW(StringGridM2, GroupBoxM2, none()),                 ROW(StringGridM3, GroupBoxM3, none()),
    ROW(StringGridM4, GroupBoxM4, none()),
};

using combo_row_t = form_rows::combo_row_t<P>;

using form_rows::numbers;

// The rows own vectors, so the table is built on the first call instead of being a plain constant
// array. It then lives until the program ends, which keeps the returned reference valid for both
// build and apply_texts.
const std::vector<combo_row_t>& combo_rows() {
  // A row fills either its text ids or its fixed items, and leaves the other empty.
  // ComboBoxCurSens is the one with fixed items: they are numbers, so they need no translation.
  // The order of the ids matters, since off stands before on in every on/off row and code that
  // works with the item index depends on it.
  static const std::vector<combo_row_t> rows = {
      COMBO(ComboBoxInjTimeSwitch, GroupBoxAdvSwithToGas, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxEmmision, GroupBoxEmission,
            (std::vector<std::uint32_t>{txt::adv_emission_none, txt::adv_emission_lambda_1, txt::adv_emission_egt}),
            {}),
      COMBO(ComboBoxFastCutoff, GroupBoxM2,
            (std::vector<std::uint32_t>{txt::adv_cut_off_fast, txt::adv_cut_off_normal}), {}),
      COMBO(ComboBoxBlowPressure, GroupBoxM2, (std::vector<std::uint32_t>{txt::adv_no_relief, txt::adv_high_relief}),
            {}),
      COMBO(ComboBoxCurSens, GroupBox1, {}, numbers(2, 15)),
      COMBO(ComboBoxM1DistVec, GroupBoxM1, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM1OffsetVec, GroupBoxM1, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM2DistVec, GroupBoxM2, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM2BlowPressure, GroupBoxM2, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM2Delay, GroupBoxM2, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM3MixtRich, GroupBoxM3, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM3OffsetVec, GroupBoxM3, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM4FullCurr, GroupBoxM4, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM4AddInjT, GroupBoxM4, (std::vector<std::uint32_t>{t_off, t_on}), {}),
      COMBO(ComboBoxM4Delay, GroupBoxM4, (std::vector<std::uint32_t>{t_off, t_on}), {}),
  };
  return rows;
}

// The numbers are lower bound, upper bound and step, followed by the display format. The two
// sequence times step by 0.01 and use a two-decimal format, matching the hundredths in which such
// times are counted. AbNumSpinMaxPsysCorr starts at 0.1, so zero cannot be chosen there.
const form_rows::spin_row_t<P> spin_rows[] = {
    SPIN(AbNumSpinSwInjTime, GroupBoxAdvSwithToGas, 0, 5, 0.5, "#0.0#"),
    SPIN(AbNumSpinEmuSwitchOn, GroupBoxAdvSwithToGas, 0, 6, 0.01, "#0.00#"),
    SPIN(AbNumSpinSwitchOff, GroupBoxAdvSwithToGas, 0, 2, 0.01, "#0.00#"),
    SPIN(AbNumSpinCorL, GroupBoxEmission, -20, 20, 0.1, "#0.0#"),
    SPIN(AbNumSpinEmisCorH, GroupBoxEmission, -20, 20, 0.1, "#0.0#"),
    SPIN(AbNumSpinEmisLambdaL, GroupBoxEmission, 0, 5, 0.1, "#0.0#"),
    SPIN(AbNumSpinEmisLambdaH, GroupBoxEmission, 0, 5, 0.1, "#0.0#"),
    SPIN(AbNumSpinEmmisionMinInj, GroupBoxEmission, 0, 10, 0.1, "#0.0#"),
    SPIN(AbNumSpinEmmisionMaxInj, GroupBoxEmission, 0, 30, 0.5, "#0.0#"),
    SPIN(AbNumSpinMaxInjT, GroupBox1, 0, 99, 1, "#0.0#"),
    SPIN(AbNumSpinGasInjDelay, GroupBox1, 0, 4, 0.1, "#0.0#"),
    SPIN(AbNumSpinDisturbInj, GroupBox1, 0, 4, 0.1, "#0.0#"),
    SPIN(AbNumSpinMaxPsysCorr, GroupBox1, 0.1, 4, 0.1, "#0.0#"),
};

#undef ROW
#undef NAMED
#undef COMBO
#undef SPIN

// Grid shapes as the form has them; cell sizes come from the layout.
struct grid_shape_t {
  // A pointer to member, not a widget: the table is constant and exists before any page does, and
  // build applies it to the page being made.
  TStringGrid* P::*member;
  // Rows include the heading row that build fixes at the top, so 2 rows leave one row of values
  // and 4 rows leave three.
  std::int32_t cols, rows;
  tcolor fixed_colour;
};
// Heading colours that set the two kinds of grid apart: curve_fixed for the three curves,
// vector_fixed for the four maps.
constexpr tcolor curve_fixed = 0xCDC5BE, vector_fixed = 0xB1857A;
// Below its heading, a map grid has one row per vector in its group: M1 and M3 have two (3 rows),
// M2 and M4 have three (4 rows), the same as their on/off combo boxes. Adding a vector therefore
// means changing the row count here along with the edit and combo tables.
const grid_shape_t grid_shapes[] = {
    {&P::StringGridDiffPEnr, 25, 2, curve_fixed}, {&P::StringGridDiffPOffset, 24, 2, curve_fixed},
    {&P::StringGridMinInjDifP, 24, 2, curve_fixed}, {&P::StringGridM1, 8, 3, vector_fixed},
    {&P::StringGridM2, 8, 4, vector_fixed},        {&P::StringGridM3, 8, 3, vector_fixed},
    {&P::StringGridM4, 8, 4, vector_fixed},
};

}  // namespace

// Reads texts at the moment of the call, so the same lookup gives the new language once
// apply_texts has replaced the function.
QString adv_page_t::text_of(std::uint32_t n) const { return form_rows::text_of(texts, n); }

// Searches the index that build fills. Labels and frames have no member in the page, so this
// lookup by name is how apply_texts reaches the labels.
QWidget* adv_page_t::control(const std::string& name) const { return index_.find(name); }

// The order in the body matters: the hooks are completed first, build then creates the controls
// and reads the popup menu from the hooks, and connect_handlers comes last because it needs the
// controls to exist.
adv_page_t::adv_page_t(QWidget* tab, page_part_t& st, adv_page_hooks_t h)
    : state(st), hooks(std::move(h)), TabAdvanced(tab) {
  // Without a hook a dialog runs its own modal loop. A null dialog gives 0, which is the value of
  // QDialog::Rejected, so a caller sees it as a cancelled dialog.
  if (!hooks.show_modal) hooks.show_modal = [](QDialog* d) { return d ? d->exec() : 0; };
  // The default runs the function directly, so callers can use guarded without testing whether a
  // hook was supplied.
  if (!hooks.guarded) hooks.guarded = [](const std::function<void()>& f) { f(); };
  build();
  connect_handlers();
}

adv_page_t::~adv_page_t() = default;

// Creates the controls from the outside in: tab control, sheets, groups, then the contents of the
// groups. Each step looks up its parents by name in index_, so moving a table ahead of the one
// that creates its parents breaks the lookup.
void adv_page_t::build() {
  using form_rows::captioned;
  const form_rows::text_fn text = [this](std::uint32_t n) { return text_of(n); };
  auto named = [&](QWidget* w, const char* name) { index_.add(w, name); };
  auto parent = [&](const char* name) { return index_.parent(name); };
  // Shared path for the tables whose rows have a caption: make receives the parent and the
  // resolved caption and returns the new widget. It is generic because each table has its own
  // widget type.
  auto rows = [&](const auto& table, auto make) { form_rows::build_rows(*this, table, index_, text, make); };

  PageControlAdvanced = new TPageControl(TabAdvanced);
  named(PageControlAdvanced, "PageControlAdvanced");
  // The sheets start without a parent; addTab below places them in the tab control, which then
  // owns them. They are indexed at once so that group_rows can name them as parents.
  TabSheetAdv = new QWidget;
  named(TabSheetAdv, "TabSheetAdv");
  TabSheetAdvInj = new QWidget;
  named(TabSheetAdvInj, "TabSheetAdvInj");
  // The order of these two calls fixes the tab indices 0 and 1, which apply_texts uses to rename
  // the tabs.
  PageControlAdvanced->addTab(TabSheetAdv, text_of(txt::adv_tab_advanced));
  PageControlAdvanced->addTab(TabSheetAdvInj, text_of(txt::adv_tab_injector));

  rows(group_rows, captioned<TGroupBox>);
  // In each pair the first string is the frame's own name and the second its group. Frames are
  // pure decoration, so no member of the page keeps them.
  for (const auto& r : shape_rows) {
    auto* sh = new TShape(parent(r[1]));
    sh->setBrushClear(true);
    sh->setPenColor(clSilver);
    named(sh, r[0]);
    sh->lower();  // behind the row it frames
  }
  rows(label_rows, captioned<QLabel>);
  rows(button_rows, captioned<QPushButton>);
  // The caption argument is ignored, as the two state texts replace it.
  rows(switch_rows, [this](QWidget* p, const QString&) {
    auto* sw = new TAbToggleSwitch(p);
    sw->setOffText(text_of(t_off));
    sw->setOnText(text_of(t_on));
    return sw;
  });
  rows(edit_rows, [](QWidget* p, const QString& caption) {
    auto* e = new TEdit(p);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    // Read-only alone would still let a click or the Tab key put the cursor here; these fields
    // only display values, so they take no focus either.
    e->setFocusPolicy(Qt::NoFocus);
    e->setText(caption);
    return e;
  });
  rows(check_rows, captioned<QCheckBox>);
  // index_.add hands the widget back, so one statement creates the combo box, registers its name
  // and stores it in the member.
  for (const auto& r : combo_rows())
    this->*r.member = index_.add(form_rows::make_item_combo(parent(r.parent), r.ids, r.fixed, text), r.name);
  for (const auto& r : spin_rows)
    this->*r.member = index_.add(form_rows::make_num_spin(parent(r.parent), r.lo, r.hi, r.step, r.format), r.name);
  rows(grid_rows, [](QWidget* p, const QString&) { return new TStringGrid(p); });
  // Needs grid_rows to have been built just before, since the members dereferenced here are set by
  // that step.
  for (const grid_shape_t& gs : grid_shapes) {
    TStringGrid* g = this->*gs.member;
    g->setColCount(gs.cols);
    g->setRowCount(gs.rows);
    g->setFixedCols(0);
    g->setFixedRows(1);
    g->setFixedColor(gs.fixed_colour);
    g->setColor(clWhite);
    g->setOptions(default_grid_options);  // range selection, no editing
    g->setDefaultDrawing(false);          // the page paints every cell
    g->setScrollBars(TScrollStyle::ssNone);
    g->setBorder(false);
    // The menu is read once, here, and shared by all seven grids; changing the hook after
    // construction does not reach them.
    g->setPopupMenu(hooks.map_popup);
  }
  // Hiding the box hides its children with it, but they are still created, indexed and given new
  // texts, so the group is up to date whenever it is shown.
  GroupBoxEmission->hide();  // shown in the developer view only
}

// Changes the language of a page that is already built, without recreating any control. The new
// function is stored first because text_of reads it for everything that follows. Edits, spin boxes
// and grids are left alone here: their contents are values, not captions.
void adv_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  texts = text;
  PageControlAdvanced->setTabText(0, text_of(txt::adv_tab_advanced));
  PageControlAdvanced->setTabText(1, text_of(txt::adv_tab_injector));
  const form_rows::text_fn page_text = [this](std::uint32_t n) { return text_of(n); };
  // Finds each control by name and not through the row's member, because the label rows carry a
  // null member.
  auto set_rows = [&](const auto& rows) {
    form_rows::retext_rows_by(rows, page_text, [this](const auto& r) { return control(r.name); }, false);
  };
  set_rows(group_rows);
  set_rows(label_rows);
  set_rows(button_rows);
  set_rows(check_rows);
  // Handled apart from set_rows because the table holds no caption for a switch.
  for (const auto& r : switch_rows) {
    (this->*r.member)->setOffText(text_of(t_off));
    (this->*r.member)->setOnText(text_of(t_on));
  }
  // Walks the same table as build, so the new item texts come from the same ids in the same order.
  for (const auto& r : combo_rows()) form_rows::retext_items(this->*r.member, r.ids, page_text);
}
