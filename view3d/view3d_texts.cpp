/*
 * Supplies the 3D windows with texts, font and axis units, read from the selected language at each
 * call, and holds their hooks.
 */
#include "view3d/view3d_texts.h"

#include "lang/localization.h"
#include "lang/text_ids.h"
#include "view3d/view3d_hooks.h"

QString view3d_text(std::uint32_t id) {
  return QString::fromStdString(localization.selected_language().text_utf8(id));
}

QFont view3d_font(QFont base) {
  const std::string& name = localization.selected_language().font_name;
  if (!name.empty()) base.setFamily(QString::fromStdString(name));
  return base;
}

axis_units_t view3d_units() {
  axis_units_t u;
  const auto& l = localization.selected_language();
  u.pressure = l.text_utf8(txt::unit_bar);
  u.rpm = l.text_utf8(txt::unit_rpm);
  u.time = l.text_utf8(txt::unit_ms);
  return u;
}

// One instance, built at the first call; callers share it by reference.
view3d_hooks_t& view3d_hooks() {
  static view3d_hooks_t hooks;
  return hooks;
}
