// The main window's layout root with its frame, its two screens and the
// relayout after a size change.
//
// The window calls, in this order:
//   constructor / FormCreate, after every part's init:
//     init_frame(panels), then the area tables through operator[], then close()
//   first show:       keep_minimum_size(form)
//   every resize:     resized(poll_count), then its FormResize
//   every timer tick: if (tick(poll_tick, poll_count, sizing)) FormResize
//   screen switch:    switch_screen(screen), then FormResize (and show the page)
//   FormResize:       apply() (repaints held back), then its own fix-ups
#pragma once

#include <QSize>

#include <cstdint>

#include "layout/main_frame.h"
#include "layout/widget_layout.h"

struct main_frame_widgets_t {
  QWidget* form = nullptr;  // the window: the frame fills its client area
  QWidget* PanelAll = nullptr;
  QWidget* PanelLeft = nullptr;
  QWidget* PanelDown = nullptr;
  QWidget* PanelAllTabs = nullptr;
  QWidget* TabAdaptation = nullptr;
  QWidget* TabAdjustment = nullptr;
  QWidget* TabDiagnostic = nullptr;
  QWidget* TabParameters = nullptr;
  QWidget* TabReadings = nullptr;
  QWidget* TabWelcome = nullptr;
  QWidget* TabAdvanced = nullptr;
};

class main_layout_t : public hierarhic_control_resizer_t {
 public:
  using screen_t = main_frame::screen_t;

  // The frame's rows; the window starts on the welcome screen.
  void init_frame(const main_frame_widgets_t& w);
  screen_t screen() const { return screen_; }
  // Takes the screen's templates and computes; the caller applies.
  void switch_screen(screen_t screen);
  // A size change: computes at the new client size and schedules the
  // relayout three poll ticks on; the caller applies.
  void resized(std::uint32_t poll_count);
  // On every timer tick: computes when the relayout is due and then returns
  // true; the caller applies.
  bool tick(bool poll_tick, std::uint32_t poll_count, bool sizing);
  const main_frame::deferred_relayout_t& deferred() const { return deferred_; }

  // The least client size that keeps the whole window at 640 x 480, given
  // how much the frame adds.
  static QSize minimum_client_size(QSize frame_extra);
  // Sets that minimum on the window (its frame is known once it is shown).
  static void keep_minimum_size(QWidget* form);

 private:
  main_frame::panels_t<QWidget> panels_{};
  screen_t screen_ = screen_t::welcome;
  main_frame::deferred_relayout_t deferred_;
};
