// The main window: its frame panels and pages, menus, the 20 ms timer loop,
// both broadcasts over its ten parts and its sub-windows, connection and
// disconnection, parameter files and the window's own events.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lang/text_ids.h"
#include "link/write_confirm.h"
#include "platform/msgbox.h"
#include "shell/part_contract.h"

class readings_page_t;
class TMap2DForm;
class TModifyValueForm;
class TMap3DForm;
class TMapping3DForm;
class TOBDMap3DForm;
class QAbstractButton;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TPopupMenu;
class shell_progress_bar_t;
namespace widgets {
class picture_control_t;
}  // namespace widgets
namespace platform {
class screensaver_inhibitor_t;
}  // namespace platform

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // The font the window is designed in, which its controls inherit.
  static QFont design_font();

  struct priv_t;

  // Frame and pages.
  QWidget* PanelAll = nullptr;
  QWidget* PanelLeft = nullptr;
  QWidget* PanelAllTabs = nullptr;
  QWidget* PanelDown = nullptr;
  QWidget* TabReadings = nullptr;
  QWidget* TabParameters = nullptr;
  QWidget* TabAdjustment = nullptr;
  QWidget* TabDiagnostic = nullptr;
  QWidget* TabAdaptation = nullptr;
  QWidget* TabWelcome = nullptr;
  QWidget* TabAdvanced = nullptr;
  std::array<QWidget*, 7> page_panels{};  // in the order show_tab compares names

  // Left bar and welcome page.
  QLabel* LabelMenu = nullptr;
  std::array<QToolButton*, 7> SpeedButton{};  // SpeedButton1 .. SpeedButton7
  std::array<widgets::picture_control_t*, 7> Image32{};  // Image321 .. Image327
  std::array<QToolButton*, 7> SpeedButtonWelcome{};
  std::array<widgets::picture_control_t*, 7> Image32Welcome{};
  QCheckBox* CheckBoxShowWelcomeScr = nullptr;

  // Status panel.
  std::array<QWidget*, 6> PanelP{};  // PanelP1 .. PanelP6
  QPushButton* BitBtn1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QWidget* PanelStatus = nullptr;
  QLabel* LabelFirmSoft = nullptr;

  // Controls of the readings and diagnostic pages that the shell reads or
  // writes (the pages own them; null until the page is built).
  std::array<QComboBox*, 4> ComboBoxOsc{};  // ComboBoxOsc1 .. ComboBoxOsc4
  QCheckBox* CheckBoxPlayTripLoop = nullptr;
  QCheckBox* CheckBoxPlayTripVizOnly = nullptr;

  // Menus.
  QMenu* MenuFile = nullptr;
  QAction* MenuSaveParameters = nullptr;
  QAction* MenuLoadParameters = nullptr;
  QAction* MenuExit = nullptr;
  QMenu* MenuCOMPort = nullptr;
  QAction* MenuCOMPortAutoconnect = nullptr;
  QAction* MenuDisconnect = nullptr;
  QMenu* MenuOptions = nullptr;
  QAction* MenuShowWelcomeScr = nullptr;
  QAction* MenuWelcomeScr = nullptr;
  QAction* MenuReadings = nullptr;
  QAction* MenuParameters = nullptr;
  QAction* MenuMapping = nullptr;
  QAction* MenuAdvancedMap = nullptr;
  QAction* MenuDiagnostic = nullptr;
  QAction* MenuAdaptation = nullptr;
  QAction* MenuAdvanced = nullptr;
  QAction* MenuResetECU = nullptr;
  QAction* MenuToPetrol = nullptr;
  QAction* MenuToAuto = nullptr;
  QAction* MenuToGas = nullptr;
  QMenu* MenuView = nullptr;
  QActionGroup* view_group = nullptr;
  QAction* MenuViewSimple = nullptr;
  QAction* MenuViewAdv = nullptr;
  QAction* MenuViewAll = nullptr;
  QMenu* MenuLanguage = nullptr;
  std::array<QAction*, 14> language_items{};  // MenuCzech .. MenuThai, registration order
  QAction* MenuHelp = nullptr;
  QAction* MenuSwithPetrolGas = nullptr;
  TPopupMenu* PopupMenuMapEdit = nullptr;
  QAction* MenuShowGraphMap = nullptr;
  TPopupMenu* PopupMenuMap3D = nullptr;
  QAction* MenuItemShow = nullptr;
  QAction* MenuItemAll3D = nullptr;
  QAction* MenuItemMPG3D = nullptr;
  QAction* MenuItemDiff3D = nullptr;

  QTimer* Timer1 = nullptr;

  // Product title and version, for the caption.
  std::string product_title;
  std::string version_text;
  // The shell's fixed message boxes.
  std::array<platform::msgbox_t, platform::shell_msgbox_count> msgboxes;
  // The readings page's refusal of a channel already shown on another trace.
  platform::msgbox_t msgbox_graph_shown{txt::box_graph_shown_caption, txt::box_graph_shown_text,
                                        platform::mb_ok | platform::mb_iconinformation};
  // Its refusal of the lambda reading while no lambda sensor is set.
  platform::msgbox_t msgbox_no_lambda{txt::box_no_lambda_caption, txt::box_no_lambda_text,
                                      platform::mb_ok | platform::mb_iconinformation};
  // The mapping page's question before a calculated map is written.
  platform::msgbox_t msgbox_calc_map{txt::box_calc_map_caption, txt::box_calc_map_text,
                                     platform::mb_yesno | platform::mb_iconwarning};
  // Before closing with a log or drive recording whose save failed.
  platform::msgbox_t msgbox_unsaved{txt::box_save_error_caption, txt::box_unsaved_text,
                                    platform::mb_yesnocancel | platform::mb_iconwarning};
  // Help when the help folder cannot be shown or holds no document (the
  // folder is added to the text).
  platform::msgbox_t msgbox_no_help{txt::menu_help, txt::box_no_help_text,
                                    platform::mb_ok | platform::mb_iconinformation};
  // Writes read back: values the controller kept (their names are added),
  // and a read-back it did not answer.
  platform::msgbox_t msgbox_not_taken{txt::box_write_unconfirmed_caption,
                                      txt::box_write_not_taken_text,
                                      platform::mb_ok | platform::mb_iconwarning};
  platform::msgbox_t msgbox_read_back_failed{txt::box_write_unconfirmed_caption,
                                             txt::box_read_back_failed_text,
                                             platform::mb_ok | platform::mb_iconwarning};
  // On a connect: a change the lost line cut, with what did not arrive and
  // whether the controller was left on petrol.
  platform::msgbox_t msgbox_change_cut{txt::box_change_cut_caption, txt::box_change_cut_text,
                                       platform::mb_yesno | platform::mb_iconwarning};
  platform::msgbox_t msgbox_left_on_petrol{0, txt::box_left_on_petrol_text, platform::mb_ok};

  std::unique_ptr<priv_t> priv;

  // After a connect read: a change to this controller that a lost line cut
  // is said, and sent again only when the fitter says so.
  void offer_unfinished_change();

  // Parts contract.
  void init_all();
  void update_all();
  void tick_all();

  // Pages.
  void show_tab(const QString& name);
  QString current_tab() const;
  // Builds the page shown on `panel` if it is one built when first wanted
  // and not built yet, and catches it up with what one built at start would
  // show; true when it built it. The window lays it out at its next relayout.
  bool build_page(QWidget* panel);
  // Every such page not built yet, laid out at once.
  void build_pages();

  // 0 without a form, else the dialog's result (1 accepted).
  int show_modal(QDialog* form);

  // True once start-up failed or a second copy was refused: the program ends
  // without running its loop.
  bool terminating() const { return terminating_; }

  // The map windows, each built the first time it is asked for (null for a
  // mode or view there is none of, or once the window is being destroyed):
  // the curve window of `mode` 0..14, the mapping 3D window, the 3D view
  // 0..2 (with the mapping window, which holds its data) and the OBD 3D
  // window. A window built late shows what one built at start would.
  TMap2DForm* curve_window(int mode);
  TMapping3DForm* mapping3d_window();
  TMap3DForm* map3d_window(int view);
  TOBDMap3DForm* obd3d_window();

  // Start-up.
  void create_subforms();
  void reduce_flicker();
  void set_title();
  void attach_progress_bar();
  void init_folders();
  void init_fonts_and_languages();
  // The fonts the program brings along, added when the selected language
  // is the first to ask for them.
  void add_language_fonts();
  void init_layout();

  // Settings and languages.
  void load_settings();
  void save_settings();
  void MenuTranslateClick(QAction* item);
  void apply_language();
  // The language's font on the main window and the controls that show texts;
  // every other named control keeps the typeface it was designed with.
  void apply_window_fonts();
  // The language's font on a sub-window and its controls that show texts.
  void apply_language_font(QWidget* window);
  // The value dialog, made when first wanted, in the present language.
  TModifyValueForm* make_value_dialog();
  // The language's font and texts on the value dialog.
  void apply_value_dialog_language(TModifyValueForm& v);
  // Notes the family each named control under `root` is built with, which
  // the language's font pass gives back to the controls the language does not
  // reach. Taken once the controls are made and before the window polishes
  // them: from then on Qt may put the application's default in the place of
  // a font a control only inherits (a style sheet set again on a group box
  // does so to its controls).
  void keep_design_families(QWidget* root);

  // Window events.
  void FormCreate();
  // The first show's steps, run before the window is first shown.
  void FormShow();
  void scale_shown_pictures_ahead();
  void FormActivate();
  // False keeps the window open.
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  void FormResize();
  void delete_instruments();
  void fix_readings_layout(readings_page_t& r);
  void Timer1Timer();

  // Menu commands.
  void MenuCOMPortAutoconnectClick();
  void MenuDisconnectClick();
  void MenuSaveParametersClick();
  void MenuLoadParametersClick();
  void MenuExitClick();
  void MenuResetECUClick();
  void MenuToPetrolClick();
  void MenuToAutoClick();
  void MenuToGasClick();
  void MenuSwithPetrolGasClick();
  void MenuViewClick(QAction* sender);
  void MenuHelpClick();
  void MenuWelcomeScrClick();
  void MenuShowWelcomeScrClick();
  void MenuReadingsClick();
  void MenuParametersClick();
  void MenuMappingClick();
  void MenuAdvancedMapClick();
  void MenuDiagnosticClick();
  void MenuAdaptationClick();
  void MenuAdvancedClick();
  void MenuShowGraphMapClick(QWidget* popup_component);
  // Whether the graph item can show anything for the control.
  bool can_show_graph_map(QWidget* popup_component) const;
  void MenuItemShowClick();
  void MenuItemAll3DClick();
  void MenuItemMPG3DClick();
  void MenuItemDiff3DClick();
  // The OBD sheet's "Show 3D map" button (wired with the diagnostic page).
  void ButtonObdCorr3DClick();

  // Left bar and welcome page.
  void SpeedButtonClick(int row);
  void SpeedButtonWelcomeClick(int row);
  void CheckBoxShowWelcomeScrClick();

  // Handlers of the status panel's and the pages' controls that the shell
  // calls; each passes the event on to the panel or page that owns the control.
  void BitBtn1Click();
  void ComboBoxOscChange(QComboBox* sender);
  void AbColBitBtnPlayTripEjectClick();
  void CheckBoxPlayTripLoopClick();
  void CheckBoxPlayTripVizOnlyClick();

  // Where the sch folder is opened (the desktop's file browser by default);
  // false when nothing could open it.
  std::function<bool(const std::string& folder)> open_folder;
  // How the program is asked to end (leaving its message loop by default).
  std::function<void()> terminate_application;

  // Runs a handler; an exception that leaves it is shown as the program's
  // error message, and the program goes on. A handler that comes in while a
  // link operation waits (its window events running) is held and runs after
  // the operation, as a queued message would.
  void guarded(const std::function<void()>& handler);
  // Asks now, for an answer the caller waits for: never held, as nothing
  // would be left to take a later answer. `otherwise` while a link operation
  // runs, or when the question fails.
  bool ask_guarded(const std::function<bool()>& question, bool otherwise);
  // A guarded handler is running (a link wait outside one is a fault).
  bool in_handler() const { return handler_depth_ > 0; }
  // A button with this property set is a cancel of the operations it runs
  // beside: a click on it (or Escape in its window) during a link wait is
  // not dropped with the rest of the input but made once the wait is over.
  static constexpr const char* cancel_property = "talvor_cancel";
  void show_exception(const std::string& message);

 public:
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Tab and Shift+Tab pass over the controls out of sight (tab_keys.cpp).
  bool focusNextPrevChild(bool next) override;

 private:
  void build_frame();
  void build_menus();
  void build_shortcuts();
  broadcast_targets_t targets();
  void collect_windows();
  // The page at `index` of priv_t::lazy_pages.
  bool build_lazy_page(std::size_t index);
  // The page on `panel`, come into sight, shows the latest readings.
  void catch_up(QWidget* panel);
  // The grids and buttons of a page just built that open curve windows,
  // found by name.
  void bind_map_controls(QWidget* page);
  // A map window just built joins the broadcasts and takes the present
  // language and data.
  void adopt_window(QWidget* window, broadcast_window_t& target);
  void request_termination();
  // Holds Timer1 still for a link operation between two ticks, and starts it
  // again however the operation ends (unless the window closed meanwhile).
  class timer_pause_t {
   public:
    explicit timer_pause_t(TMainForm& form);
    ~timer_pause_t();
    timer_pause_t(const timer_pause_t&) = delete;
    timer_pause_t& operator=(const timer_pause_t&) = delete;

   private:
    TMainForm& form_;
  };
  drv::write_check_t write_image_to_controller(bool clear_learned);
  // Says what a read-back of the writes found wrong, if anything: the values
  // the controller did not take, by name, or that it did not answer (once
  // until a read-back completes again).
  void report_write_check(const drv::write_check_t& check);
  void run_guarded(const std::function<void()>& handler);
  // After a handler: the end of its long link operation (the input that
  // came in is dropped, the wait cursor goes), the relayout a resize during
  // it left due, and the cancel clicks it held.
  void after_link_operation();
  void hold_cancel(QObject* watched, const QEvent& e);
  // The size changed: lay the window out for it.
  void relayout_after_resize();
  void run_held_handlers();
  // After a handler: when it (or a control's own slot before it) wrote to the
  // parameter image, every page and window shows the image again.
  void show_image_writes();
  // The adapter vanished under the open port: goes unconnected as a
  // disconnect does and says so, once. True when it did.
  bool report_lost_port();

  std::vector<page_part_t*> part_list_;
  std::vector<broadcast_window_t*> window_list_;
  std::vector<QKeySequence> menu_keys_;
  std::vector<std::function<void()>> held_handlers_;
  int handler_depth_ = 0;
  bool tick_posted_ = false;  // a tick waits in the event queue
  // The connect read found a change cut short, to be offered once the
  // connect has shown the controller.
  bool offer_due_ = false;
  bool relayout_due_ = false;  // resized while the link waited
  std::vector<QPointer<QAbstractButton>> cancels_after_wait_;
  std::uint32_t shown_writes_ = 0;  // drv::param_write_count() the pages last showed
  bool read_back_failure_said_ = false;
  // What read-backs found while a box of theirs was open, said after it.
  drv::write_check_t held_check_;
  bool read_failure_due_ = false;
  bool reporting_check_ = false;
  std::unique_ptr<shell_progress_bar_t> progress_;
  std::unique_ptr<platform::screensaver_inhibitor_t> screensaver_;
  bool terminating_ = false;
  bool first_show_done_ = false;
  bool pictures_ahead_ = false;  // the first show's pictures are being scaled ahead
  bool settings_due_ = false;  // loaded before the first show, written at it
  bool closed_ = false;
  bool destroyed_ = false;
};

extern TMainForm* MainForm;
