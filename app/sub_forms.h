// The map windows of the main window: 15 curve windows (readings/map2d_form.h),
// the mapping 3D window, three 3D views and the OBD 3D window. Each exists
// from start-up to the end of the run, hidden until the user opens it, and
// takes part in both broadcasts of the main window. The 3D ones hold only
// that contract here; their views come with the 3D-view work.
#pragma once

#include <QDialog>

#include <vector>

#include "app/part_contract.h"
#include "readings/map2d_form.h"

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

class TMapping3DForm : public sub_form_t {
  Q_OBJECT
 public:
  explicit TMapping3DForm(QWidget* owner);
};

// View 0 the correction map, 1 learned petrol and gas values, 2 their difference.
class TMap3DForm : public sub_form_t {
  Q_OBJECT
 public:
  TMap3DForm(QWidget* owner, int view);
  int view() const { return view_; }

 private:
  int view_;
};

class TOBDMap3DForm : public sub_form_t {
  Q_OBJECT
 public:
  explicit TOBDMap3DForm(QWidget* owner);
};

// Program-wide holders, filled by the main window's start-up.
extern std::vector<TMap2DForm*> Map2DForm;
extern TMapping3DForm* Mapping3DForm;
extern std::vector<TMap3DForm*> Map3DForm;
extern TOBDMap3DForm* OBDMap3DForm;
