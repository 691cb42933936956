// The map windows of the main window: 15 curve windows (readings/map2d_form.h),
// the mapping 3D window, three 3D views and the OBD 3D window. Each is built
// the first time it is asked for (TMainForm::curve_window and the like),
// lives to the end of the run, and from then on takes part in both
// broadcasts of the main window. The 3D windows live in
// view3d/ (Mapping3DForm, Map3DForm and OBDMap3DForm are declared there).
#pragma once

#include <QDialog>

#include <vector>

#include "readings/map2d_form.h"
#include "shell/part_contract.h"
#include "view3d/map3d_form.h"
#include "view3d/mapping3d_form.h"
#include "view3d/obd_map3d_form.h"

// A window that follows the data parts' convention: a lost (0, 1, 12) or new
// (2, 13) data source ends in a reload of everything bound to the parameter
// image (bit 3); bit 9 re-applies texts.
class sub_form_t : public QDialog, public broadcast_window_t {
  Q_OBJECT
 public:
  window_state_t& broadcast_state() override { return state_; }
  void update() override;
  void tick() override;

  // How many reloads and text passes the window has made (for the owner's
  // checks and for tests of the broadcast reaching it).
  unsigned reloads() const { return reloads_; }
  unsigned text_passes() const { return text_passes_; }

 protected:
  // lost/new: the source bits this window acts on; the rest are cleared unseen.
  sub_form_t(QWidget* owner, const char* object_name, std::uint32_t lost_bits,
             std::uint32_t new_bits, bool reloads_image, bool applies_texts);
  virtual void reload() {}
  virtual void apply_texts() {}

 private:
  window_state_t state_;
  std::uint32_t lost_bits_;
  std::uint32_t new_bits_;
  bool reloads_image_;
  bool applies_texts_;
  unsigned reloads_ = 0;
  unsigned text_passes_ = 0;
};

// Program-wide holder by mode, null until the window is built.
extern std::vector<TMap2DForm*> Map2DForm;

// A request to curve window `mode` (window_request); no such window, or one
// not built yet (it reads everything when built), takes none.
void curve_window_request(int mode, std::uint32_t bits);
