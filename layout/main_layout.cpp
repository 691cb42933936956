/*
 * Recomputes the main window's layout on a resize, on a screen change and once more a few poll
 * ticks after the last resize. The panel pointers that init_frame stores are what switch_screen
 * later works on, so init_frame has to run first. The results reach the widgets only when the
 * caller applies them.
 */
#include "layout/main_layout.h"

#include <algorithm>

void main_layout_t::init_frame(const main_frame_widgets_t& w) {
  using namespace main_frame;
  panels_[form] = w.form;
  panels_[PanelAll] = w.PanelAll;
  panels_[PanelLeft] = w.PanelLeft;
  panels_[PanelDown] = w.PanelDown;
  panels_[PanelAllTabs] = w.PanelAllTabs;
  panels_[TabAdaptation] = w.TabAdaptation;
  panels_[TabAdjustment] = w.TabAdjustment;
  panels_[TabDiagnostic] = w.TabDiagnostic;
  panels_[TabParameters] = w.TabParameters;
  panels_[TabReadings] = w.TabReadings;
  panels_[TabWelcome] = w.TabWelcome;
  panels_[TabAdvanced] = w.TabAdvanced;
  main_frame::fill(*this, panels_);
  // One page is shown at a time: the others are laid out when shown.
  for (QWidget* page : {w.TabAdaptation, w.TabAdjustment, w.TabDiagnostic, w.TabParameters, w.TabReadings,
                        w.TabWelcome, w.TabAdvanced})
    if (page) lay_out_when_shown(page);
  screen_ = screen_t::welcome;
  // The rows change only with the screen: a relayout at the same size
  // computes nothing.
  skip_unchanged = true;
}

void main_layout_t::switch_screen(screen_t screen) {
  main_frame::show_screen(*this, panels_, screen);
  screen_ = screen;
  compute();
}

void main_layout_t::resized(std::uint32_t poll_count) {
  compute();
  // A new resize overwrites the pending tick: changes at polls 10 and 12 give one relayout, at 15
  // and not at 13.
  deferred_.size_changed(poll_count);
}

bool main_layout_t::tick(bool poll_tick, std::uint32_t poll_count, bool sizing) {
  if (!deferred_.due(poll_tick, poll_count, sizing)) return false;
  compute();
  return true;
}

QSize main_layout_t::minimum_client_size(QSize frame_extra) {
  // With a frame adding 16 x 39 the client minimum is 624 x 441; a frame larger than the whole
  // minimum gives 0 instead of a negative size.
  return {std::max(0, main_frame::min_window_width - frame_extra.width()),
          std::max(0, main_frame::min_window_height - frame_extra.height())};
}

void main_layout_t::keep_minimum_size(QWidget* form) {
  const QRect outer = form->frameGeometry();
  form->setMinimumSize(minimum_client_size({outer.width() - form->width(), outer.height() - form->height()}));
}
