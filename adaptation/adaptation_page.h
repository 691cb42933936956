// The adaptation page: the wizard's three buttons, its step text and
// progress, the petrol and gas means, and the nozzle bar. The page is built
// under TabAdaptation with object names and no geometry (its layout table
// places it); the wizard's part of the main window owns it and hands it the
// broadcasts. The decisions are the wizard's (adaptation_wizard.h); the page
// draws what the wizard's view says.
// The page lives without a Qt parent; its owner destroys it before the
// widgets, so its connections are gone before teardown reaches the controls.
#pragma once

#include <QLabel>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

#include "adaptation/adaptation_wizard.h"
#include "lang/text_ids.h"
#include "platform/msgbox.h"
#include "shell/part_contract.h"
#include "shell/mapping_requests.h"
#include "shell/params_requests.h"

class QFrame;
class QProgressBar;
class QPushButton;
class TAbBar;
class TShape;

// A caption drawn one pixel larger than the font its layout gives it.
class TStaticText final : public QLabel {
 public:
  explicit TStaticText(QWidget* parent) : QLabel(parent) {}
  // The font height the text is drawn in (0 while the layout gave none).
  int shownFontHeight() const;

 protected:
  void paintEvent(QPaintEvent*) override;
};

struct adaptation_page_hooks_t {
  // Each ORs the request into that part's dirty and runs its update.
  std::function<void(mapping_dirty::request_t)> mapping;
  std::function<void(params_dirty::request_t)> parameters;
  std::function<std::uint8_t()> trip_flags;  // replay state (trip_flag bits)
  std::function<void()> no_connection;       // the "No connection" message box
  // Runs a button's handler; by default at once.
  std::function<void(const std::function<void()>&)> guarded;
};

class adaptation_page_t : public QObject {
 public:
  adaptation_page_t(QWidget* TabAdaptation, page_part_t& state, adaptation_page_hooks_t hooks,
                    adaptation_link_t& link = drv_adaptation_link());
  ~adaptation_page_t() override;

  void init();
  void update();
  // A tick in sight: gather, then show_live on fresh readings.
  void tick(const tick_status_t& ts);
  // What a tick does out of sight too: the wizard's steps and samples.
  void gather(const tick_status_t& ts);
  // The wizard's state on the page.
  void show_live() { render(); }
  void apply_texts(const std::function<QString(std::uint32_t)>& text);

  void ButtonAdaptacjaStartClick();
  void ButtonAdaptacjaStopClick();
  void ButtonAdaptNextClick();

  // Closing the window in the middle of a run asks first: true when there
  // is no run, or the fitter agreed to end it.
  bool ask_before_close();
  // Ends a run as STOP does. For the window's close and for going
  // unconnected, while the port is still open: the broadcast that follows
  // closes it before the wizard hears of it, and would leave the run half
  // done on the controller.
  void end_run();
  platform::msgbox_t msgbox_close_running{txt::box_adapt_running_caption, txt::box_adapt_running_text,
                                          platform::mb_yesno | platform::mb_iconwarning};

  // Shows what the wizard's view holds; sets only what differs.
  void render();

  page_part_t& state;
  adaptation_page_hooks_t hooks;
  adaptation_wizard_t wizard;

  QWidget* TabAdaptation = nullptr;
  QPushButton *ButtonAdaptacjaStart{}, *ButtonAdaptacjaStop{}, *ButtonAdaptNext{};
  QProgressBar* ProgressBarAdaptacja{};
  QLabel* RichEditAdapt{};  // the step text, read-only, centred in its window
  QFrame *PanelAdaptInjT{}, *PanelAdaptNozzle{};
  TShape *Shape67{}, *Shape68{};
  QLabel *LabelAdaptInjTPetr{}, *LabelAdaptInjTPetrV{}, *LabelAdaptInjTPetrU{};
  QLabel *LabelAdaptInjTGas{}, *LabelAdaptInjTGasV{}, *LabelAdaptInjTGasU{};
  TStaticText* StaticTextAdaptNozzle{};
  TAbBar* AbBarAdaptNozzle{};
  QLabel* LabelAdaptNozzleStatus{};

 private:
  void build();
  void connect_handlers();
  QString text_of(std::uint32_t id) const;
  // The progress bar's look: green, or red once a run failed or was stopped.
  static QString progress_style(bool failed);

  std::function<QString(std::uint32_t)> texts_;
  // What the last render put into the words and colours it builds as
  // strings (the step's text, the bar's colour, the nozzle's verdict; -1 for
  // none yet): a poll that leaves them as they were builds none.
  struct shown_t {
    std::int64_t step = -1;
    int failed = -1;
    int verdict = -1;
  };
  shown_t shown_;
};
