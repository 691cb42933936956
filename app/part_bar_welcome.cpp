// The left button bar and the welcome page: picture buttons that click the
// page items of the options menu, the advanced buttons that follow the view
// level, and the welcome page's check box.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include <array>
#include <future>
#include <utility>
#include <vector>

#include "app/main_form_priv.h"
#include "widgets/pictures.h"

namespace {

// Page picture `row` in the form the picture controls scale from
// (premultiplied ARGB32), so that the bar's and the welcome page's controls
// share one copy instead of each converting its own.
QImage decode_page_picture(int row) {
  return widgets::decode_page_picture(static_cast<widgets::page_picture_t>(row));
}

struct page_pictures_t {
  std::array<QImage, widgets::page_picture_count> kept;
  std::array<std::future<QImage>, widgets::page_picture_count> coming;
  // One thread decodes the pictures in row order: seven at once would take
  // the processor from the window thread building the pages meanwhile, and
  // one finishes them before the window first asks for them.
  std::future<void> decoder;
};

page_pictures_t& page_pictures() {
  static page_pictures_t pictures;
  return pictures;
}

// The picture decoded once: taken from the decoding thread, or decoded now.
QImage shared_page_picture(int row) {
  page_pictures_t& p = page_pictures();
  const auto i = static_cast<std::size_t>(row);
  if (p.coming[i].valid()) p.kept[i] = p.coming[i].get();
  if (p.kept[i].isNull()) p.kept[i] = decode_page_picture(row);
  return p.kept[i];
}

// Menu item of each bar and welcome button, in the buttons' row order.
std::array<QAction*, 7> row_items(TMainForm& f) {
  return {f.MenuReadings, f.MenuParameters, f.MenuMapping, f.MenuAdvancedMap,
          f.MenuDiagnostic, f.MenuAdaptation, f.MenuAdvanced};
}

}  // namespace

void TMainForm::priv_t::left_panel_t::start_decoding_pictures() {
  page_pictures_t& p = page_pictures();
  if (p.decoder.valid()) p.decoder.wait();  // an earlier window's run has ended
  std::vector<std::pair<int, std::promise<QImage>>> rows;
  for (std::size_t i = 0; i < p.kept.size(); ++i) {
    if (!p.kept[i].isNull() || p.coming[i].valid()) continue;
    rows.emplace_back(static_cast<int>(i), std::promise<QImage>());
    p.coming[i] = rows.back().second.get_future();
  }
  if (rows.empty()) return;
  p.decoder = std::async(std::launch::async, [rows = std::move(rows)]() mutable {
    for (auto& [row, promise] : rows) promise.set_value(decode_page_picture(row));
  });
}

void TMainForm::priv_t::left_panel_t::init() {
  update_depth = 0;
  for (int row = 0; row < 7; ++row) form.Image32[row]->set_picture(shared_page_picture(row));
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
  for (int row = 0; row < 7; ++row) form.Image32Welcome[row]->set_picture(shared_page_picture(row));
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
