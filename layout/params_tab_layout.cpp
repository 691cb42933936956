/*
 * Checks each control of the parameters page against the widget class its table row names, then
 * hands the row to the feeder. init_layout_tab_parameters walks the table in order and
 * params_control_is decides by a Qt cast, so a control of the wrong class stops the set-up with an
 * error before its own row is added.
 */
#include "layout/params_tab_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <string>

#include "layout/table_feeder.h"

#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

bool params_control_is(const QWidget* w, param_ctl_t kind) {
  // A null widget matches no kind, not even shape, which accepts whatever widget it is given.
  if (!w) return false;
  switch (kind) {
    case param_ctl_t::tabs: return qobject_cast<const QTabWidget*>(w);
    case param_ctl_t::group: return qobject_cast<const QGroupBox*>(w);
    // These three kinds differ only in the table; the cast cannot tell one from another.
    case param_ctl_t::label:
    case param_ctl_t::display:
    case param_ctl_t::picture: return qobject_cast<const QLabel*>(w);
    case param_ctl_t::ab_label: return qobject_cast<const TAbLabel*>(w);
    case param_ctl_t::combo: return qobject_cast<const QComboBox*>(w);
    case param_ctl_t::spin: return qobject_cast<const TAbNumSpin*>(w);
    case param_ctl_t::check: return qobject_cast<const QCheckBox*>(w);
    case param_ctl_t::toggle: return qobject_cast<const TAbToggleSwitch*>(w);
    case param_ctl_t::track: return qobject_cast<const QSlider*>(w);
    case param_ctl_t::edit: return qobject_cast<const TEdit*>(w);
    case param_ctl_t::button: return qobject_cast<const QPushButton*>(w);
    case param_ctl_t::shape: return true;
    // Derived classes pass as well: a QLabel is a QFrame, so it would be accepted as a panel.
    case param_ctl_t::panel: return qobject_cast<const QFrame*>(w);
    case param_ctl_t::grid: return qobject_cast<const TStringGrid*>(w);
    case param_ctl_t::led: return qobject_cast<const TAbLED*>(w);
    case param_ctl_t::bar: return qobject_cast<const TAbBar*>(w);
  }
  return false;
}

void init_layout_tab_parameters(hierarhic_control_resizer_t& root, QWidget* TabParameters) {
  table_feeder_t<params_layout_row_t> feeder(
      root, TabParameters,
      {"parameters page layout", "no TabParameters", [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> {
         // Only the page itself gets its design size from here; for other parent names the result
         // is empty.
         if (std::string(parent) == "TabParameters") return std::array{params_design_width, params_design_height};
         return std::nullopt;
       }});
  for (const params_layout_row_t& r : params_layout_rows()) {
    // The class is checked as the control is found, before the feeder's own checks.
    if (!params_control_is(feeder.find(r.control), r.kind))
      feeder.fail(std::string(r.control) + " is not of the expected class");
    feeder.add(r);
  }
}
