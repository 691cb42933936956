// Handlers of the status panel's and the pages' controls that the shell
// itself uses: the fuel button, the oscilloscope channel boxes and the replay
// controls. Each passes the event on to the panel or page that owns the
// control, and does nothing while that is not built.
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
  if (priv->tab_diagnostic.page) priv->tab_diagnostic.page->AbColBitBtnPlayTripEjectClick();
}

void TMainForm::CheckBoxPlayTripLoopClick() {
  if (priv->tab_diagnostic.page) priv->tab_diagnostic.page->CheckBoxPlayTripLoopClick();
}

void TMainForm::CheckBoxPlayTripVizOnlyClick() {
  if (priv->tab_diagnostic.page) priv->tab_diagnostic.page->CheckBoxPlayTripVizOnlyClick();
}
