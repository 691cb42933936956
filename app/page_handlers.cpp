// Handlers of later pages' controls that the shell itself uses: the fuel
// button, the oscilloscope channel boxes and the replay controls. Their pages
// extend them.
#include <QCheckBox>
#include <QComboBox>

#include "app/main_form_priv.h"
#include "link/connection.h"
#include "link/requests.h"

void TMainForm::BitBtn1Click() {
  if (priv->down_panel.panel) priv->down_panel.panel->BitBtn1Click();
}

void TMainForm::ComboBoxOscChange(QComboBox* sender) {
  if (priv->tab_readings.page) priv->tab_readings.page->ComboBoxOscChange(sender);
}

void TMainForm::AbColBitBtnPlayTripEjectClick() {
  if (!(priv->trip_flags & trip_flag::loaded)) return;
  priv->trip_flags &= static_cast<std::uint8_t>(~trip_flag::playing);
  priv->trip_index = 0;
  priv->trip_flags &= static_cast<std::uint8_t>(~trip_flag::loaded);
  priv->change_mask |= change_bit::recording_ejected;
  update_all();
}

void TMainForm::CheckBoxPlayTripLoopClick() {
  if (CheckBoxPlayTripLoop->isChecked())
    priv->trip_flags |= trip_flag::loop;
  else
    priv->trip_flags &= static_cast<std::uint8_t>(~trip_flag::loop);
}

void TMainForm::CheckBoxPlayTripVizOnlyClick() {
  if (CheckBoxPlayTripVizOnly->isChecked())
    priv->trip_flags |= trip_flag::viz_only;
  else
    priv->trip_flags &= static_cast<std::uint8_t>(~trip_flag::viz_only);
}
