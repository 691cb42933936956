#include "app/main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "app/auto_detect_form.h"
#include "shell/key_routing.h"
#include "shell/link_pump.h"
#include "app/main_form_priv.h"
#include "app/shell_link.h"
#include "app/sub_forms.h"
#include "app/texts.h"
#include "link/senders.h"
#include "lang/languages.h"
#include "lang/localization.h"
#include "layout/caption_fit.h"
#include "layout/diagnostic_tab_layout.h"
#include "layout/readings_tab_layout.h"
#include "layout/status_panel_layout.h"
#include "layout/welcome_tab_layout.h"
#include "widgets/ab_common.h"
#include "widgets/ab_controls.h"
#include "widgets/button_panel.h"
#include "widgets/label_memo.h"
#include "widgets/pictures.h"
#include "widgets/popup_menu.h"
#include "widgets/progress_bar.h"
#include "widgets/tab_stops.h"
#include "widgets/tool_button.h"
#include "platform/qt/screensaver_inhibit.h"

TMainForm* MainForm = nullptr;

namespace {

// Every role of every group named, so that none follows the parent's.
void use_own_palette(QWidget* w, const QPalette& palette) {
  QPalette own;
  for (int g = 0; g < QPalette::NColorGroups; ++g)
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto group = static_cast<QPalette::ColorGroup>(g);
      const auto role = static_cast<QPalette::ColorRole>(r);
      own.setBrush(group, role, palette.brush(group, role));
    }
  w->setPalette(own);
}

// A panel's ground in a colour of its own: a palette colour, not a style
// sheet, so that the controls on it can paint the colour under themselves
// and repaint alone, and are not polished by the style-sheet style.
void set_ground(QWidget* panel, const QColor& colour) {
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, colour);
  panel->setPalette(pal);
  panel->setAutoFillBackground(true);
}

QAction* make_action(QObject* owner, const char* name) {
  auto* a = new QAction(owner);
  a->setObjectName(name);
  return a;
}

// The focused control as the key routing sees it. The menu bar waits for
// keys while one of its items is highlighted; left by Escape it may keep the
// focus with none. A read-only box is a display.
focus_kind_t focus_kind(const QWidget* w) {
  if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
    if (bar->activeAction()) return focus_kind_t::menu_bar;
    return focus_kind_t::other;
  }
  const auto* edit = qobject_cast<const QLineEdit*>(w);
  if (edit && !edit->isReadOnly()) return focus_kind_t::editor;
  return focus_kind_t::other;
}

key_kind_t key_kind(const QKeyEvent& k) {
  const Qt::KeyboardModifiers mods = k.modifiers() & ~Qt::KeypadModifier;
  // Alt comes with its own modifier on some systems and without on others.
  if (k.key() == Qt::Key_Alt && (mods == Qt::AltModifier || mods == Qt::NoModifier)) return key_kind_t::alt_alone;
  if (k.key() == Qt::Key_Space && mods == Qt::NoModifier) return key_kind_t::space;
  const bool step_key = k.key() == Qt::Key_Up || k.key() == Qt::Key_Down || k.key() == Qt::Key_Left ||
                        k.key() == Qt::Key_Right || k.key() == Qt::Key_PageUp || k.key() == Qt::Key_PageDown;
  if (step_key && (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)))
    return key_kind_t::alt_step;
  const std::pair<QKeySequence::StandardKey, key_kind_t> standard[] = {
      {QKeySequence::Cancel, key_kind_t::escape}, {QKeySequence::SelectAll, key_kind_t::select_all},
      {QKeySequence::Copy, key_kind_t::copy},     {QKeySequence::Cut, key_kind_t::cut},
      {QKeySequence::Paste, key_kind_t::paste},   {QKeySequence::Undo, key_kind_t::undo},
  };
  for (const auto& [seq, kind] : standard)
    if (k.matches(seq)) return kind;
  return key_kind_t::other;
}

QWidget* make_panel(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  return w;
}

}  // namespace

TMainForm::priv_t::priv_t(TMainForm& f)
    : main_form(f),
      left_panel(f),
      down_panel(f),
      tab_readings(f),
      tab_parameters(f),
      tab_adjustment(f),
      tab_diagnostic(f),
      tab_adaptation(f),
      tab_welcome(f),
      tab_advanced(f) {}

QFont TMainForm::design_font() {
  QFont f("Arial");
  f.setPixelSize(13);
  return f;
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  setWindowTitle("Vantoro");
  setFont(design_font());
  priv = std::make_unique<priv_t>(*this);
  shown_writes_ = drv::param_write_count();
  msgboxes = platform::shell_msgboxes();
  open_folder = [](const std::string& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
  };

  build_frame();
  // Push buttons repaint at every step of a drag of the window's size.
  widgets::band_button_panels(*this);
  build_menus();
  build_shortcuts();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(20);
  Timer1->setTimerType(Qt::PreciseTimer);
  // A tick that falls inside a link operation is skipped, never held: ticks
  // are not made up. The tick runs as a posted call, not inside the timer's
  // own signal: Qt never fires a timer again while its signal is still being
  // delivered, so a box opened by a tick would stop every later tick, and
  // with them the live poll, until it is closed.
  connect(Timer1, &QTimer::timeout, this, [this] {
    if (tick_posted_) return;
    tick_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          tick_posted_ = false;
          if (!link_busy()) guarded([this] { Timer1Timer(); });
        },
        Qt::QueuedConnection);
  });

  part_list_ = {&priv->main_form,     &priv->left_panel,     &priv->down_panel,
                &priv->tab_readings,  &priv->tab_parameters, &priv->tab_adjustment,
                &priv->tab_diagnostic, &priv->tab_adaptation, &priv->tab_welcome,
                &priv->tab_advanced};
  resize(805, 695);
  // The pages' captions repaint at every step of a drag of the window's size.
  widgets::keep_label_paints();
  qApp->installEventFilter(this);
  install_window_pump();
  FormCreate();
}

TMainForm::~TMainForm() {
  remove_window_pump();
  qApp->removeEventFilter(this);
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
  // The sub-windows go with their owner.
  Map2DForm.clear();
  Map3DForm.clear();
  Mapping3DForm = nullptr;
  OBDMap3DForm = nullptr;
  AutoDetectForm = nullptr;
}

void TMainForm::build_frame() {
  PanelAll = make_panel(this, "PanelAll");
  setCentralWidget(PanelAll);

  PanelLeft = make_panel(PanelAll, "PanelLeft");
  set_ground(PanelLeft, QColor(0x2b, 0x3a, 0x4a));

  PanelAllTabs = make_panel(PanelAll, "PanelAllTabs");

  PanelDown = make_panel(PanelAll, "PanelDown");
  set_ground(PanelDown, QColor(0xd9, 0xde, 0xe3));

  // The left bar.
  LabelMenu = new QLabel(PanelLeft);
  LabelMenu->setObjectName("LabelMenu");
  {
    QPalette pal = QApplication::palette(LabelMenu);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      pal.setColor(role, Qt::yellow);
    use_own_palette(LabelMenu, pal);
    QFont f = LabelMenu->font();
    f.setBold(true);
    LabelMenu->setFont(f);
  }
  for (int k = 0; k < 7; ++k) {
    auto* b = new TToolButton(PanelLeft);
    b->setObjectName(QString("SpeedButton%1").arg(k + 1));
    connect(b, &QToolButton::clicked, this, [this, k] { guarded([this, k] { SpeedButtonClick(k); }); });
    SpeedButton[k] = b;
    auto* image = new widgets::picture_control_t(PanelLeft);
    image->setObjectName(QString("Image32%1").arg(k + 1));
    connect(image, &widgets::picture_control_t::clicked, b, &QToolButton::click);
    Image32[k] = image;
  }
  SpeedButton[6]->hide();
  Image32[6]->hide();

  // The seven pages, one above the other.
  const char* page_names[] = {"TabReadings", "TabParameters", "TabAdjustment", "TabDiagnostic",
                              "TabAdaptation", "TabWelcome", "TabAdvanced"};
  for (std::size_t i = 0; i < page_panels.size(); ++i) {
    QWidget* page = make_panel(PanelAllTabs, page_names[i]);
    page->setAutoFillBackground(true);
    page->hide();
    page_panels[i] = page;
  }
  TabReadings = page_panels[0];
  TabParameters = page_panels[1];
  TabAdjustment = page_panels[2];
  TabDiagnostic = page_panels[3];
  TabAdaptation = page_panels[4];
  TabWelcome = page_panels[5];
  TabAdvanced = page_panels[6];
  set_ground(TabWelcome, Qt::white);
  TabWelcome->show();

  // The welcome page's buttons, placed by the page's layout table.
  const char* welcome_names[] = {"Readings", "Settings", "Mapping", "AdvancedMap",
                                 "Diagnostic", "Autoadaptation", "Advanced"};
  for (int k = 0; k < 7; ++k) {
    auto* b = new TToolButton(TabWelcome);
    b->setObjectName(QString("SpeedButtonWelcomeShow%1").arg(welcome_names[k]));
    connect(b, &QToolButton::clicked, this,
            [this, k] { guarded([this, k] { SpeedButtonWelcomeClick(k); }); });
    SpeedButtonWelcome[k] = b;
    auto* image = new widgets::picture_control_t(TabWelcome);
    image->setObjectName(QString("Image32WelcomeShow%1").arg(welcome_names[k]));
    connect(image, &widgets::picture_control_t::clicked, b, &QToolButton::click);
    Image32Welcome[k] = image;
  }
  SpeedButtonWelcome[6]->hide();
  Image32Welcome[6]->hide();
  CheckBoxShowWelcomeScr = new QCheckBox(TabWelcome);
  CheckBoxShowWelcomeScr->setObjectName("CheckBoxShowWelcomeScr");
  CheckBoxShowWelcomeScr->setChecked(true);
  // Setting the box from code runs the handler, as the settings loader needs.
  connect(CheckBoxShowWelcomeScr, &QCheckBox::toggled, this,
          [this] { guarded([this] { CheckBoxShowWelcomeScrClick(); }); });

  // The status panel's frame: six instrument panels, the fuel switch, the
  // progress bar (shared with the link's long operations) and the status line.
  // The panel builds its controls into them; the layout table places all.
  for (int k = 0; k < 6; ++k) {
    auto* p = new QFrame(PanelDown);
    p->setObjectName(QString("PanelP%1").arg(k + 1));
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Sunken);
    PanelP[k] = p;
  }
  BitBtn1 = new QPushButton(PanelP[0]);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setFocusPolicy(Qt::NoFocus);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });

  ProgressBar1 = new TProgressBar(PanelDown);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 128);
  ProgressBar1->setTextVisible(false);

  PanelStatus = make_panel(PanelDown, "PanelStatus");
  LabelFirmSoft = new QLabel(PanelStatus);
  LabelFirmSoft->setObjectName("LabelFirmSoft");
  priv->down_panel.build();
  // The controls on the grounds draw their edges and texts in the
  // application's shades, not in those of the ground under them.
  for (QWidget* ground : {PanelLeft, TabWelcome, PanelDown})
    for (QWidget* c : ground->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (c != LabelMenu) use_own_palette(c, QApplication::palette(c));
  for (TAbColBitBtn* b : priv->down_panel.panel->AbColBitBtnPasEmu) {
    // The panel's own connection runs the click; the window only guards it
    // against a running link operation.
    b->disconnect(priv->down_panel.panel.get());
    connect(b, &TAbColBitBtn::clicked, this, [this, b] {
      guarded([this, b] {
        if (priv->down_panel.panel) priv->down_panel.panel->AbColBitBtnPasEmuClick(b);
      });
    });
  }

  // The pages are built when first wanted (build_page).
}

void TMainForm::build_menus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu");
  auto item = [this](QMenu* menu, const char* name, void (TMainForm::*handler)()) {
    QAction* a = make_action(this, name);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return a;
  };

  MenuFile = bar->addMenu(QString());
  MenuFile->setObjectName("MenuFile");
  MenuSaveParameters = item(MenuFile, "MenuSaveParameters", &TMainForm::MenuSaveParametersClick);
  MenuLoadParameters = item(MenuFile, "MenuLoadParameters", &TMainForm::MenuLoadParametersClick);
  MenuExit = item(MenuFile, "MenuExit", &TMainForm::MenuExitClick);

  MenuCOMPort = bar->addMenu(QString());
  MenuCOMPort->setObjectName("MenuCOMPort");
  MenuCOMPortAutoconnect =
      item(MenuCOMPort, "MenuCOMPortAutoconnect", &TMainForm::MenuCOMPortAutoconnectClick);
  MenuDisconnect = item(MenuCOMPort, "MenuDisconnect", &TMainForm::MenuDisconnectClick);

  MenuOptions = bar->addMenu(QString());
  MenuOptions->setObjectName("MenuOptions");
  MenuShowWelcomeScr = item(MenuOptions, "MenuShowWelcomeScr", &TMainForm::MenuShowWelcomeScrClick);
  MenuShowWelcomeScr->setVisible(false);
  MenuWelcomeScr = item(MenuOptions, "MenuWelcomeScr", &TMainForm::MenuWelcomeScrClick);
  MenuReadings = item(MenuOptions, "MenuReadings", &TMainForm::MenuReadingsClick);
  MenuParameters = item(MenuOptions, "MenuParameters", &TMainForm::MenuParametersClick);
  MenuMapping = item(MenuOptions, "MenuMapping", &TMainForm::MenuMappingClick);
  MenuAdvancedMap = item(MenuOptions, "MenuAdvancedMap", &TMainForm::MenuAdvancedMapClick);
  MenuDiagnostic = item(MenuOptions, "MenuDiagnostic", &TMainForm::MenuDiagnosticClick);
  MenuAdaptation = item(MenuOptions, "MenuAdaptation", &TMainForm::MenuAdaptationClick);
  MenuAdvanced = item(MenuOptions, "MenuAdvanced", &TMainForm::MenuAdvancedClick);
  MenuAdvanced->setVisible(false);  // shown in the advanced and developer views
  MenuResetECU = item(MenuOptions, "MenuResetECU", &TMainForm::MenuResetECUClick);
  MenuToPetrol = item(MenuOptions, "MenuToPetrol", &TMainForm::MenuToPetrolClick);
  MenuToAuto = item(MenuOptions, "MenuToAuto", &TMainForm::MenuToAutoClick);
  MenuToGas = item(MenuOptions, "MenuToGas", &TMainForm::MenuToGasClick);

  MenuView = bar->addMenu(QString());
  MenuView->setObjectName("MenuView");
  view_group = new QActionGroup(this);
  view_group->setExclusive(true);
  for (QAction** slot : {&MenuViewSimple, &MenuViewAdv, &MenuViewAll}) {
    const char* name = slot == &MenuViewSimple ? "MenuViewSimple"
                       : slot == &MenuViewAdv  ? "MenuViewAdv"
                                               : "MenuViewAll";
    QAction* a = make_action(this, name);
    a->setCheckable(true);
    view_group->addAction(a);
    MenuView->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { guarded([this, a] { MenuViewClick(a); }); });
    *slot = a;
  }
  MenuViewSimple->setChecked(true);

  MenuLanguage = bar->addMenu(QString());
  MenuLanguage->setObjectName("MenuLanguage");
  for (std::size_t i = 0; i < known_languages.size(); ++i) {
    QAction* a = make_action(this, known_languages[i].menu_item);
    a->setCheckable(true);
    a->setProperty("talvor_text_id", known_languages[i].caption_id);
    MenuLanguage->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { guarded([this, a] { MenuTranslateClick(a); }); });
    language_items[i] = a;
  }

  MenuHelp = make_action(this, "MenuHelp");
  bar->addAction(MenuHelp);
  connect(MenuHelp, &QAction::triggered, this, [this] { guarded([this] { MenuHelpClick(); }); });

  // Never shown; reached only through the space bar.
  MenuSwithPetrolGas = make_action(this, "MenuSwithPetrolGas");
  MenuSwithPetrolGas->setVisible(false);
  connect(MenuSwithPetrolGas, &QAction::triggered, this,
          [this] { guarded([this] { MenuSwithPetrolGasClick(); }); });

  PopupMenuMapEdit = new TPopupMenu(this);
  PopupMenuMapEdit->setObjectName("PopupMenuMapEdit");
  MenuShowGraphMap = make_action(this, "MenuShowGraphMap");
  PopupMenuMapEdit->addAction(MenuShowGraphMap);
  // The graph item only where a curve window or a graph button stands behind it.
  PopupMenuMapEdit->OnPopup = [this](QWidget* c) { MenuShowGraphMap->setVisible(can_show_graph_map(c)); };
  connect(MenuShowGraphMap, &QAction::triggered, this, [this] {
    guarded([this] {
      MenuShowGraphMapClick(PopupMenuMapEdit->popupComponent());
    });
  });

  PopupMenuMap3D = new TPopupMenu(this);
  PopupMenuMap3D->setObjectName("PopupMenuMap3D");
  MenuItemShow = item(PopupMenuMap3D, "MenuItemShow", &TMainForm::MenuItemShowClick);
  MenuItemAll3D = item(PopupMenuMap3D, "MenuItemAll3D", &TMainForm::MenuItemAll3DClick);
  MenuItemMPG3D = item(PopupMenuMap3D, "MenuItemMPG3D", &TMainForm::MenuItemMPG3DClick);
  MenuItemDiff3D = item(PopupMenuMap3D, "MenuItemDiff3D", &TMainForm::MenuItemDiff3DClick);
}

void TMainForm::build_shortcuts() {
  // Each key has one binding at a time: with two (an item's shortcut and a
  // window shortcut) Qt calls the key ambiguous whenever both match, as after
  // a menu was left with Esc, and serves them in turn, so every second press
  // is lost. The item's own shortcut, which also shows the key in the menu,
  // is the binding while the item is shown; a hidden item's shortcut never
  // matches, so a window shortcut stands in for it then, as the keys work
  // whether or not their item is shown.
  const std::pair<QAction*, QKeySequence> keys[] = {
      {MenuSaveParameters, QKeySequence(Qt::CTRL | Qt::Key_S)},
      {MenuLoadParameters, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {MenuExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {MenuCOMPortAutoconnect, QKeySequence(Qt::Key_F10)},
      {MenuWelcomeScr, QKeySequence(Qt::Key_Escape)},
      {MenuReadings, QKeySequence(Qt::Key_F2)},
      {MenuParameters, QKeySequence(Qt::Key_F3)},
      {MenuMapping, QKeySequence(Qt::Key_F4)},
      {MenuAdvancedMap, QKeySequence(Qt::Key_F5)},
      {MenuDiagnostic, QKeySequence(Qt::Key_F6)},
      {MenuAdaptation, QKeySequence(Qt::Key_F7)},
      {MenuAdvanced, QKeySequence(Qt::Key_F8)},
      {MenuToPetrol, QKeySequence(Qt::CTRL | Qt::Key_P)},
      {MenuToAuto, QKeySequence(Qt::CTRL | Qt::Key_A)},
      {MenuToGas, QKeySequence(Qt::CTRL | Qt::Key_L)},
      {MenuHelp, QKeySequence(Qt::Key_F1)},
      {MenuSwithPetrolGas, QKeySequence(Qt::Key_Space)},
  };
  // A held fuel key switches once: the key's repeats would flip the car
  // between petrol and gas as fast as they come.
  const QAction* once_per_press[] = {MenuSwithPetrolGas, MenuToPetrol, MenuToAuto, MenuToGas};
  for (const auto& [action, key] : keys) {
    const bool repeats = std::find(std::begin(once_per_press), std::end(once_per_press), action) ==
                         std::end(once_per_press);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setAutoRepeat(repeats);
    auto* s = new QShortcut(key, this);
    s->setContext(Qt::WindowShortcut);
    s->setAutoRepeat(repeats);
    const auto stand_in = [action, s] { s->setEnabled(!action->isVisible()); };
    stand_in();
    connect(action, &QAction::changed, s, stand_in);
    connect(s, &QShortcut::activated, action, &QAction::trigger);
    menu_keys_.push_back(key);
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  // Input that comes in while a link operation runs is dropped, not held:
  // a key acts when it is pressed or not at all. A cancel button of the
  // operation's own keeps working: its click comes once the wait is over.
  if (link_busy() && is_user_input(*e)) {
    hold_cancel(watched, *e);
    return true;
  }
  // A key that the focused control uses for its editing stays with it (no
  // menu key acts, and the menu bar never sees Alt); any other key of the
  // main menu wins over the focused control. The first receiver is the
  // focused control; the rest are its parents. A key that belongs to nobody
  // is dropped before the control sees it.
  if (e->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this && w == QApplication::focusWidget() &&
        route_key(focus_kind(w), key_kind(*static_cast<QKeyEvent*>(e))) == key_route_t::nobody)
      return true;
  }
  if (e->type() == QEvent::ShortcutOverride) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(e);
      const key_route_t route = route_key(focus_kind(w), key_kind(*k));
      if (route == key_route_t::control || route == key_route_t::nobody) {
        k->accept();
        return true;
      }
      const QKeySequence seq(k->keyCombination());
      for (const QKeySequence& key : menu_keys_)
        if (key == seq) return true;
    }
  }
  // A window closed while a link operation waits closes after it.
  if (e->type() == QEvent::Close && link_busy()) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->isWindow()) {
      e->ignore();
      held_handlers_.push_back([w = QPointer<QWidget>(w)] {
        if (w) w->close();
      });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TMainForm::collect_windows() {
  // Room for every window: a window built while a broadcast walks the list
  // must not move it.
  window_list_.reserve(21);
  window_list_.clear();
  if (AutoDetectForm) window_list_.push_back(AutoDetectForm);
  for (TMap2DForm* w : Map2DForm)
    if (w) window_list_.push_back(w);
  if (Mapping3DForm) window_list_.push_back(Mapping3DForm);
  for (TMap3DForm* w : Map3DForm)
    if (w) window_list_.push_back(w);
  if (OBDMap3DForm) window_list_.push_back(OBDMap3DForm);
}

void TMainForm::adopt_window(QWidget* window, broadcast_window_t& target) {
  apply_language_font(window);
  // What a window built at start took from the broadcasts: the first show's
  // going unconnected (which clears what the window held) and the reload of
  // the present image, and the texts of the present language.
  target.broadcast_state().change_mask |= change_bit::go_unconnected | change_bit::language_changed;
  target.update();
  if (!window_list_.empty()) collect_windows();
}

broadcast_targets_t TMainForm::targets() {
  if (window_list_.empty()) collect_windows();
  return {part_list_, window_list_};
}

void TMainForm::init_all() { ::init_all({part_list_, {}}); }

std::array<std::pair<TMainForm::priv_t::lazy_page_t*, QWidget*>, 6> TMainForm::priv_t::lazy_pages() {
  return {{{&tab_readings, main_form.form.TabReadings},
           {&tab_parameters, main_form.form.TabParameters},
           {&tab_adjustment, main_form.form.TabAdjustment},
           {&tab_diagnostic, main_form.form.TabDiagnostic},
           {&tab_adaptation, main_form.form.TabAdaptation},
           {&tab_advanced, main_form.form.TabAdvanced}}};
}

bool TMainForm::build_page(QWidget* panel) {
  const auto pages = priv->lazy_pages();
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].second == panel) return build_lazy_page(i);
  return false;
}

bool TMainForm::build_lazy_page(std::size_t index) {
  const auto [p, panel] = priv->lazy_pages()[index];
  priv_t::lazy_page_t& part = *p;
  if (part.built() || destroyed_) return false;
  part.panel = panel;
  part.build();
  widgets::band_button_panels(*panel);
  bind_map_controls(panel);
  auto& layout = priv->main_form.layout;
  part.lay_out(layout);
  layout.close();
  part.init();
  keep_design_families(panel);
  // Polished as the window's first show polished the pages built with it,
  // before the language's font pass takes their fonts as the design's (a
  // window not polished yet polishes them with itself).
  if (testAttribute(Qt::WA_WState_Polished))
    for (QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) c->ensurePolished();
  // What a page built with the window took from the broadcasts since: the
  // first show's going unconnected (a reload of the present image), the
  // language's texts and fonts, and the view level. A data source finds
  // every page built (update_all), so there is no connection to catch up on.
  part.change_mask = change_bit::go_unconnected | change_bit::obd_no_link;
  part.update();
  if (!localization.current_language().empty()) {
    apply_window_fonts();
    part.apply_texts();
    part.change_mask = change_bit::language_changed;
    part.update();
  }
  part.change_mask = change_bit::view_changed;
  part.update();
  // Placed at the window's present size.
  layout.compute();
  return true;
}

void TMainForm::catch_up(QWidget* panel) {
  for (const auto& [part, shown_on] : priv->lazy_pages())
    if (shown_on == panel) part->catch_up();
}

void TMainForm::build_pages() {
  bool built = false;
  for (std::size_t i = 0; i < priv->lazy_pages().size(); ++i) built |= build_lazy_page(i);
  if (built) FormResize();
}

void TMainForm::update_all() {
  if (destroyed_) return;
  // The pages gather what a data source brings from its first moment on.
  if (priv->change_mask & change_bit::source_new) build_pages();
  ::update_all(priv->change_mask, targets());
}

void TMainForm::tick_all() {
  if (destroyed_) return;
  if (priv->tick_status.frame_bits & (frame_bit::live | frame_bit::replay)) build_pages();
  ::tick_all(priv->change_mask, priv->tick_status, priv->trip_flags, targets());
}

void TMainForm::Timer1Timer() {
  if (link_busy()) return;  // no second exchange inside a running one
  shell_tick_link_t link;
  timer_tick(priv->tick_status, priv->trip_flags, priv->trip_index, link);
  // Flashing lamps turn at the poll and repaint in its flush, not on a
  // clock of their own between polls.
  if (priv->tick_status.tick_bits & tick_bit::poll) ab_flash_clock_t::instance().step();
  if (report_lost_port()) return;
  tick_all();
  if (link.check) report_write_check(*link.check);
}

void TMainForm::show_tab(const QString& name) {
  auto& m = priv->main_form;
  if (name != current_tab()) {
    priv->change_mask |= change_bit::leaving_tab;
    update_all();
  }
  QWidget* panel = TabReadings;
  for (QWidget* p : page_panels) {
    if (p->objectName() == name) {
      panel = p;
      break;
    }
  }
  if (panel == m.current_panel) return;
  const bool built = build_page(panel);
  m.current_panel->hide();
  m.current_panel = panel;
  panel->show();
  if (built) FormResize();
  catch_up(panel);
  priv->change_mask |= change_bit::tab_changed;
  update_all();
}

QString TMainForm::current_tab() const {
  const QWidget* p = priv->main_form.current_panel;
  return p ? p->objectName() : QString();
}

int TMainForm::show_modal(QDialog* form) {
  if (!form) return 0;
  return form->exec();
}

void TMainForm::FormCreate() {
  init_all();
  init_layout();
  keep_design_families(this);
}

void TMainForm::init_layout() {
  auto& layout = priv->main_form.layout;
  // A page or sheet about to be shown with its controls left where they
  // stood while it was hidden: laid out now, before any of them shows; and
  // once Qt has sized its sheets, which the rows of a sheet's own area are
  // computed from, laid out again in the next turn, before it is painted.
  layout.relayout = [this] {
    FormResize();
    auto& m = priv->main_form;
    if (m.shown_relayout_queued) return;
    m.shown_relayout_queued = true;
    QTimer::singleShot(0, this, [this] {
      auto& m = priv->main_form;
      m.shown_relayout_queued = false;
      if (m.sizing) return;
      m.layout.compute();
      FormResize();
    });
  };
  layout.init_frame({this, PanelAll, PanelLeft, PanelDown, PanelAllTabs, TabAdaptation,
                     TabAdjustment, TabDiagnostic, TabParameters, TabReadings, TabWelcome,
                     TabAdvanced});
  init_layout_left_menu(layout, PanelAll);
  init_layout_down_panel(layout, PanelAll);
  init_layout_tab_welcome(layout, TabWelcome);
  for (const auto& [part, panel] : priv->lazy_pages())
    if (part->built()) part->lay_out(layout);
  layout.close();
}

void TMainForm::setVisible(bool visible) {
  // The first show's steps come before the widgets are shown: the saved size,
  // the language and the view reach them while hidden, so that they are laid
  // out and given their texts once, at the size and in the language they are
  // first painted in.
  if (visible && !first_show_done_ && !priv->main_form.activated) {
    first_show_done_ = true;
    guarded([this] { FormShow(); });
  }
  QMainWindow::setVisible(visible);
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (QWidget* shown = priv->main_form.current_panel) guarded([this, shown] { catch_up(shown); });
  if (!settings_due_ || terminating_) return;
  settings_due_ = false;
  guarded([this] {
    // Written once the window's layout has given the frame its size.
    save_settings();
    if (!pictures_ahead_) scale_shown_pictures_ahead();
  });
}

void TMainForm::FormShow() {
  if (terminating_) return;
  // Polished as a show would: the style sheets give their controls their
  // fonts, which the language's font pass takes as the design's.
  ensurePolished();
  main_layout_t::keep_minimum_size(this);
  collect_windows();
  priv->change_mask |= change_bit::go_unconnected;
  update_all();
  // A refused copy ends here, before it writes the settings the running copy
  // owns or starts the timer that would let it reach a port.
  if (!priv->main_form.instance_mutex.acquire()) {
    msgboxes[platform::msgbox_already_running].show();
    request_termination();
    return;
  }
  load_settings();
  settings_due_ = true;
  Timer1->start();
  // The screen saver stays away while the program runs.
  screensaver_ = std::make_unique<platform::screensaver_inhibitor_t>(
      QString::fromStdString(product_title), "Controller link");
}

void TMainForm::scale_shown_pictures_ahead() {
  // The window is painted next, at the size just restored: the pictures it
  // will paint (shown and not covered, as the left bar is by the welcome
  // page) are decoded and scaled on other threads while the window is made
  // and drawn. Before the window is shown (its first show scales them once
  // it is laid out), those it will show.
  const bool shown_now = isVisible();
  std::vector<widgets::picture_control_t*> shown;
  for (const auto* pictures : {&Image32, &Image32Welcome})
    for (widgets::picture_control_t* p : *pictures)
      if (shown_now ? p->isVisible() && !p->visibleRegion().isEmpty()
                    : widgets::in_sight(*p, true))
        shown.push_back(p);
  widgets::picture_control_t::scale_ahead(shown);
}

void TMainForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainForm::FormActivate() {
  if (priv->main_form.activated) return;
  QWidget::update();
  priv->main_form.activated = true;
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // A refused second copy ends without the close steps.
  if (!terminating_ && !closed_) {
    if (!ask_guarded([this] { return FormCloseQuery(); }, false)) {
      e->ignore();
      return;
    }
    closed_ = true;
    guarded([this] { FormClose(); });
  }
  e->accept();
}

bool TMainForm::FormCloseQuery() {
  // A log or drive recording that could not be written is offered for
  // saving once more; without an answer the window stays open.
  const auto unsaved_answered = [this] {
    diag_page_t* diag = priv->tab_diagnostic.page.get();
    if (!diag || !diag->end_for_close()) return true;
    switch (msgbox_unsaved.show()) {
      case platform::id_no:
        return true;
      case platform::id_yes:
        return diag->save_held();
      default:
        return false;
    }
  };
  // A running adaptation is asked about first: No then leaves everything
  // running, the log too. The run is ended only once the window is sure to
  // go, and before the closing broadcast closes the port.
  adaptation_page_t* adaptation = priv->tab_adaptation.page.get();
  if (adaptation && !adaptation->ask_before_close()) return false;
  if (!unsaved_answered()) return false;
  if (adaptation) adaptation->end_run();
  return true;
}

void TMainForm::FormClose() {
  priv->change_mask |= change_bit::closing;
  update_all();
  Timer1->stop();
  save_settings();
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  priv->main_form.sizing = true;
  destroyed_ = true;
  Timer1->stop();
  screensaver_.reset();
  priv->main_form.instance_mutex.release();
  priv->settings_file.reset();
  delete_instruments();
  for (TMap2DForm* w : priv->main_form.map2d_forms)
    if (w) w->hide();
  for (TMap3DForm* w : priv->main_form.map3d_forms)
    if (w) w->hide();
  if (Mapping3DForm) Mapping3DForm->hide();
  if (OBDMap3DForm) OBDMap3DForm->hide();
}

void TMainForm::delete_instruments() {
  if (priv->down_panel.panel) priv->down_panel.panel->delete_instruments();
  if (priv->tab_readings.page) priv->tab_readings.page->delete_instruments();
}

void TMainForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  auto& m = priv->main_form;
  m.store_headroom.keep(*this);
  if (m.sizing) return;
  // The protocol's pauses hold whatever the window does: while the link
  // waits, the window paints but is laid out only when the wait is over.
  if (link_busy()) {
    relayout_due_ = true;
    return;
  }
  relayout_after_resize();
}

void TMainForm::relayout_after_resize() {
  auto& m = priv->main_form;
  m.resize_pending = true;
  m.layout.resized(priv->tick_status.poll_count);
  FormResize();
  // The first show lays the window out here, before its controls are shown
  // and polished: the pictures it will paint are scaled meanwhile.
  if (first_show_done_ && !pictures_ahead_ && !isVisible() && !terminating_) {
    pictures_ahead_ = true;
    scale_shown_pictures_ahead();
  }
}

void TMainForm::FormResize() {
  if (priv->main_form.sizing) return;
  readings_page_t* readings = priv->tab_readings.page.get();
  if (readings) fix_readings_layout(*readings);
  // Outputs set by hand anew: the controls may no longer stand where they put them.
  if (priv->tab_diagnostic.page && prepare_diagnostic_layout(priv->main_form.layout, TabDiagnostic))
    priv->main_form.layout.outputs_rewritten();
  priv->main_form.layout.apply();
  if (readings) readings->set_scope_geometry();
  if (priv->tab_diagnostic.page) fix_diagnostic_layout(priv->main_form.layout, TabDiagnostic);
  // Last: a caption grows or shrinks from where everything else has put it.
  fit_captions(PanelAll);
}

// What the layout cannot give the readings page: the meters held to their
// design aspect (cut in the computed width, so the apply moves them once),
// the meters' own fonts from their named streams, and the thermometers'
// scale fonts. Fonts are set only when their height changes.
void TMainForm::fix_readings_layout(readings_page_t& r) {
  if (!r.Ab270MeterRPM) return;
  auto& panel = priv->main_form.layout[r.PanelReadings];
  const auto out = [](const size_stream_t& s, std::size_t i) {
    return i < s.out().size() ? static_cast<int>(s.out()[i]) : 0;
  };
  r.set_font_heights(r.AbThermometer1, 0, out(panel[r.AbThermometer1].streams().h(), 2));
  r.set_font_heights(r.AbThermometer2, 0, out(panel[r.AbThermometer1].streams().h(), 2));
  const auto fix_meter = [&](ab_dial_base_t* m, const char* stream, int aw, int ah) {
    size_stream_pair_t& s = panel[m].streams();
    if (s.h().out().size() > 1 && s.v().out().size() > 1) {
      const long double cut = static_cast<long double>(static_cast<int>(s.v().out()[1]) * aw / ah);
      if (s.h().out()[1] > cut) s.h().out()[1] = cut;
    }
    const size_stream_t& f = panel.named(stream).h();
    r.set_font_heights(m, out(f, 0), out(f, 1));
  };
  fix_meter(r.Ab270MeterRPM, "Ab270MeterRPMFontsFix", 220, 200);
  fix_meter(r.Ab180MeterDIFP, "Ab180MeterDIFPFontsFix", 217, 123);
}

void TMainForm::request_termination() {
  terminating_ = true;
  if (terminate_application) terminate_application();
}

void TMainForm::guarded(const std::function<void()>& handler) {
  if (link_busy()) {
    held_handlers_.push_back(handler);
    return;
  }
  ++handler_depth_;
  run_guarded(handler);
  --handler_depth_;
  // Held handlers wait for the outermost handler: a modal dialog's loop may
  // still have its caller half-way through.
  if (handler_depth_ == 0) {
    run_held_handlers();
    show_image_writes();
  }
}

bool TMainForm::ask_guarded(const std::function<bool()>& question, bool otherwise) {
  if (link_busy()) return otherwise;
  bool answer = otherwise;
  // Runs now, never held: the caller takes the answer on return.
  guarded([&answer, &question] { answer = question(); });
  return answer;
}

void TMainForm::hold_cancel(QObject* watched, const QEvent& e) {
  QAbstractButton* cancel = nullptr;
  if (e.type() == QEvent::MouseButtonRelease) {
    auto* b = qobject_cast<QAbstractButton*>(watched);
    if (b && b->property(cancel_property).toBool() && b->isVisible() &&
        b->rect().contains(static_cast<const QMouseEvent&>(e).position().toPoint()))
      cancel = b;
  } else if (e.type() == QEvent::KeyPress && static_cast<const QKeyEvent&>(e).key() == Qt::Key_Escape) {
    if (auto* w = qobject_cast<QWidget*>(watched))
      for (auto* b : w->window()->findChildren<QAbstractButton*>())
        if (b->property(cancel_property).toBool() && b->isVisible()) cancel = b;
  }
  if (!cancel) return;
  for (const QPointer<QAbstractButton>& held : cancels_after_wait_)
    if (held == cancel) return;
  cancels_after_wait_.emplace_back(cancel);
}

void TMainForm::after_link_operation() {
  if (link_busy()) return;
  end_link_operation();
  if (relayout_due_ && !destroyed_) {
    relayout_due_ = false;
    relayout_after_resize();
  }
  // Still shown: the operation did not end what it would cancel.
  for (const QPointer<QAbstractButton>& b : std::exchange(cancels_after_wait_, {}))
    if (b && b->isVisible()) b->click();
}

void TMainForm::show_image_writes() {
  if (destroyed_ || link_busy() || drv::param_write_count() == shown_writes_) return;
  shown_writes_ = drv::param_write_count();
  priv->change_mask |= change_bit::image_written;
  update_all();
  // What a refresh itself wrote (it should write nothing) starts no second one.
  shown_writes_ = drv::param_write_count();
}

void TMainForm::run_held_handlers() {
  while (!held_handlers_.empty() && !link_busy()) {
    const std::function<void()> next = std::move(held_handlers_.front());
    held_handlers_.erase(held_handlers_.begin());
    ++handler_depth_;
    run_guarded(next);
    --handler_depth_;
  }
}

void TMainForm::run_guarded(const std::function<void()>& handler) {
  if (link_pump_t* pump = window_pump()) pump->handler_started();
  try {
    handler();
  } catch (const std::exception& e) {
    after_link_operation();
    show_exception(e.what());
  }
  after_link_operation();
}

void TMainForm::show_exception(const std::string& message) {
  platform::msgbox_t box;
  box.caption = product_title.empty() ? "TALVOR" : product_title;
  box.text = message;
  box.style = platform::mb_ok | platform::mb_iconerror;
  box.show();
}
