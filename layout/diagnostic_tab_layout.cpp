#include "layout/diagnostic_tab_layout.h"

#include <QPointer>

#include <string>

#include "layout/table_feeder.h"
#include "widgets/string_grid.h"

namespace {
std::optional<std::array<std::int32_t, 2>> fixed_parent(const char* parent) {
  if (std::string(parent) == "TabDiagnostic") return std::array{diag_design_width, diag_design_height};
  return std::nullopt;
}
}  // namespace

void init_layout_tab_diagnostic(hierarhic_control_resizer_t& root, QWidget* TabDiagnostic) {
  table_feeder_t<diag_layout_row_t> feeder(root, TabDiagnostic,
                                          {"diagnostic page layout", "no TabDiagnostic", fixed_parent});
  for (const diag_layout_row_t& r : diag_layout_rows()) {
    feeder.add(r);
    if (std::string(r.control) == "StringGridObdErrors") {
      // Keyed, like the grid, to the page control's whole extent.
      auto& s = root[feeder.find("PageControlDiag")].get_named(obd_errors_cell_dim, 2, 1);
      s.h().add(730, 65, 380);
      s.v().add(571, 23, 23);
    }
  }
}

namespace {

// The page's controls the fix-ups work on, looked up by name once per page
// (every relayout comes here; a search of the whole page by name each time
// was a good part of a relayout that moves nothing).
struct diag_controls_t {
  QPointer<QWidget> tab;
  QPointer<QWidget> pages, panel, first, second;
  QPointer<TStringGrid> codes, sequence;
};

const diag_controls_t& controls_of(QWidget* tab) {
  static diag_controls_t c;
  // A control gone (or a page made anew) is looked up again.
  if (c.tab != tab || !c.pages || !c.panel || !c.first || !c.second || !c.codes || !c.sequence) {
    c.tab = tab;
    c.pages = tab->findChild<QWidget*>("PageControlDiag");
    c.codes = tab->findChild<TStringGrid*>("StringGridObdErrors");
    c.panel = tab->findChild<QWidget*>("PanelDiagWtr");
    c.sequence = tab->findChild<TStringGrid*>("StringGridSequenceType");
    c.first = tab->findChild<QWidget*>("PanelInj1");
    c.second = tab->findChild<QWidget*>("PanelInj2");
  }
  return c;
}

}  // namespace

bool prepare_diagnostic_layout(hierarhic_control_resizer_t& root, QWidget* tab) {
  const diag_controls_t& c = controls_of(tab);
  QWidget* panel = c.panel;
  TStringGrid* sequence = c.sequence;
  QWidget* first = c.first;
  QWidget* second = c.second;
  if (!panel || !sequence || !first || !second) return false;
  auto& rows = root[panel];
  auto& s = rows[sequence].streams();
  auto& h = s.h().out();
  auto& v = s.v().out();
  const auto& top1 = rows[first].streams().v().out();
  const auto& top2 = rows[second].streams().v().out();
  if (h.size() < 5 || v.size() < 5 || top1.empty() || top2.empty()) return false;
  const long double was_h = h[3], was_v = v[3];
  const int line = static_cast<int>(h[4]);
  // The eight places share the grid's width, with no spare strip at its end.
  const int inner = static_cast<int>(h[1]) - 2 * sequence->frameWidth();
  h[3] = std::max(1, inner / std::max<std::int32_t>(1, sequence->colCount()) - line);
  // Each row of the sequence stands level with its injector panel.
  const int pitch = static_cast<int>(top2[0]) - static_cast<int>(top1[0]);
  v[3] = std::max(1, pitch - line);
  return h[3] != was_h || v[3] != was_v;
}

void fix_diagnostic_layout(hierarhic_control_resizer_t& root, QWidget* tab) {
  const diag_controls_t& c = controls_of(tab);
  QWidget* pages = c.pages;
  TStringGrid* codes = c.codes;
  QWidget* panel = c.panel;
  TStringGrid* sequence = c.sequence;
  if (!pages || !codes || !panel || !sequence) return;
  const auto& cells = root[pages].named(obd_errors_cell_dim).h().out();
  if (cells.size() >= 2) {
    const int w0 = static_cast<int>(cells[0]), w1 = static_cast<int>(cells[1]);
    if (codes->colWidths(0) != w0) codes->setColWidths(0, w0);
    if (codes->colWidths(1) != w1) codes->setColWidths(1, w1);
  }
  const auto& seq = root[panel][sequence].streams().h().out();
  const int line = seq.size() > 4 ? static_cast<int>(seq[4]) : 2;
  if (sequence->gridLineWidth() != line) sequence->setGridLineWidth(line);
}
