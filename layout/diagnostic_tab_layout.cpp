#include "layout/diagnostic_tab_layout.h"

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

void fix_diagnostic_layout(hierarhic_control_resizer_t& root, QWidget* tab) {
  auto* pages = tab->findChild<QWidget*>("PageControlDiag");
  auto* codes = tab->findChild<TStringGrid*>("StringGridObdErrors");
  auto* panel = tab->findChild<QWidget*>("PanelDiagWtr");
  auto* sequence = tab->findChild<TStringGrid*>("StringGridSequenceType");
  auto* first = tab->findChild<QWidget*>("PanelInj1");
  auto* second = tab->findChild<QWidget*>("PanelInj2");
  if (!pages || !codes || !panel || !sequence || !first || !second) return;
  const auto& cells = root[pages].named(obd_errors_cell_dim).h().out();
  if (cells.size() >= 2) {
    const int w0 = static_cast<int>(cells[0]), w1 = static_cast<int>(cells[1]);
    if (codes->colWidths(0) != w0) codes->setColWidths(0, w0);
    if (codes->colWidths(1) != w1) codes->setColWidths(1, w1);
  }
  const auto& seq = root[panel][sequence].streams().h().out();
  const int line = seq.size() > 4 ? static_cast<int>(seq[4]) : 2;
  if (sequence->gridLineWidth() != line) sequence->setGridLineWidth(line);
  // The eight places fill the grid's width, with no spare strip at its end.
  const std::int32_t cols = std::max<std::int32_t>(1, sequence->colCount());
  const int room = sequence->viewport()->width() - cols * line;
  const int col = std::max(1, room / cols);
  for (std::int32_t c = 0; c < cols; ++c) {
    const int wc = c + 1 == cols ? std::max(1, room - col * (cols - 1)) : col;
    if (sequence->colWidths(c) != wc) sequence->setColWidths(c, wc);
  }
  // Each row of the sequence stands level with its injector panel.
  const int pitch = second->y() - first->y();
  const int row = std::max(1, pitch - line);
  for (std::int32_t r = 0; r < sequence->rowCount(); ++r)
    if (sequence->rowHeights(r) != row) sequence->setRowHeights(r, row);
}
