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
  auto& r = priv->tab_readings;
  std::size_t trace = 0;
  while (trace < ComboBoxOsc.size() && ComboBoxOsc[trace] != sender) ++trace;
  if (trace == ComboBoxOsc.size()) return;
  const int channel = sender->currentIndex();
  for (std::size_t other = 0; other < r.osc_channel.size(); ++other) {
    if (other == trace || channel == 0 || r.osc_channel[other] != channel) continue;
    // A channel shows on one trace only.
    sender->setCurrentIndex(r.osc_channel[trace]);
    if (!(r.quiet_flags & 0x1)) msgbox_graph_shown.show();
    return;
  }
  r.osc_channel[trace] = channel;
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
