// The left button bar and the welcome page: picture buttons that click the
// page items of the options menu, the advanced buttons that follow the view
// level, and the welcome page's check box.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include <array>

#include "app/main_form_priv.h"
#include "widgets/pictures.h"

namespace {

// Menu item of each bar and welcome button, in the buttons' row order.
std::array<QAction*, 7> row_items(TMainForm& f) {
  return {f.MenuReadings, f.MenuParameters, f.MenuMapping, f.MenuAdvancedMap,
          f.MenuDiagnostic, f.MenuAdaptation, f.MenuAdvanced};
}

}  // namespace

void TMainForm::priv_t::left_panel_t::init() {
  update_depth = 0;
  // Decoded when first scaled, at the size shown.
  for (int row = 0; row < 7; ++row) form.Image32[row]->set_page_picture(static_cast<widgets::page_picture_t>(row));
}

void TMainForm::priv_t::left_panel_t::update() {
  run_update(*this, [&] {
    if (change_mask & change_bit::view_changed) {
      const bool shown = priv().view_mode != 0;
      form.SpeedButton[6]->setVisible(shown);
      form.Image32[6]->setVisible(shown);
      change_mask &= ~change_bit::view_changed;
    }
  });
}

void TMainForm::priv_t::tab_welcome_t::init() {
  update_depth = 0;
  check_box_events = true;
  for (int row = 0; row < 7; ++row)
    form.Image32Welcome[row]->set_page_picture(static_cast<widgets::page_picture_t>(row));
}

void TMainForm::priv_t::tab_welcome_t::update() {
  run_update(*this, [&] {
    if (dirty & dirty_check_box) {
      // The box is the choice to start on this page, saved in settings.ini:
      // leaving the page clears it, coming back through the menu keeps it.
      check_box_events = false;
      if (!priv().main_form.welcome_mode) form.CheckBoxShowWelcomeScr->setChecked(false);
      check_box_events = true;
      dirty &= ~dirty_check_box;
    }
    if (change_mask & change_bit::view_changed) {
      const bool shown = priv().view_mode != 0;
      form.SpeedButtonWelcome[6]->setVisible(shown);
      form.Image32Welcome[6]->setVisible(shown);
      change_mask &= ~change_bit::view_changed;
    }
  });
}

void TMainForm::SpeedButtonClick(int row) { row_items(*this)[static_cast<std::size_t>(row)]->trigger(); }

void TMainForm::SpeedButtonWelcomeClick(int row) {
  row_items(*this)[static_cast<std::size_t>(row)]->trigger();
}

void TMainForm::CheckBoxShowWelcomeScrClick() {
  if (!priv->tab_welcome.check_box_events) return;
  priv->main_form.welcome_mode = CheckBoxShowWelcomeScr->isChecked();
  priv->main_form.dirty |= priv_t::main_form_t::dirty_screen;
  priv->main_form.update();
}
