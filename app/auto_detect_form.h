// The small modal dialog that finds the controller. It has no timer of its
// own: the main window's 20 ms timer hands it the tick status, and its tick
// makes one trial per scan step while it is shown.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "shell/auto_detect_scan.h"
#include "shell/part_contract.h"

class QLabel;
class QPushButton;

class TAutoDetectForm : public QDialog, public broadcast_window_t {
  Q_OBJECT
 public:
  explicit TAutoDetectForm(QWidget* owner);

  window_state_t& broadcast_state() override { return priv.state; }
  void update() override;
  void tick() override;

  // Empties the candidate list and hides every animation frame.
  void reset_scan();

  void FormCreate();
  void init();
  void init_layout() {}

  QLabel* AbGradient7 = nullptr;
  // The port the scan tries next, beside the spinning frames.
  QLabel* LabelPort = nullptr;
  std::array<QLabel*, 8> images{};  // Image1 .. Image8
  QPushButton* BitBtnAnuluj = nullptr;

  struct priv_t {
    window_state_t state;
    std::vector<QLabel*> frames;
    auto_detect_scan_t scan;
  } priv;

  // Discovery and connection attempts; the controller link's by default.
  auto_detect_scan_t::services_t services;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool frames_read_ = false;  // the animation's pictures are in the frames
};

extern TAutoDetectForm* AutoDetectForm;
