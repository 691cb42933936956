// settings.ini at the first show and at close, and the language menu.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/auto_detect_form.h"
#include "app/language_fonts.h"
#include "app/main_form_priv.h"
#include "app/texts.h"
#include "layout/caption_fit.h"
#include "lang/languages.h"
#include "lang/localization.h"
#include "lang/text_ids.h"
#include "link/error_memory.h"
#include "link/injector_types.h"
#include "link/params.h"
#include "platform/dirs.h"
#include "platform/qt/private_fonts.h"
#include "platform/qt/qt_translations.h"
#include "platform/screen_place.h"
#include "platform/settings.h"
#include "readings/modify_value_form.h"
#include "readings/readings_rules.h"
#include "widgets/ab_controls.h"

namespace {

// The client area the settings keep is the window's area under the menu.
int menu_height(const TMainForm& f) { return f.menuBar()->sizeHint().height(); }

// False when a file of the language is there but cannot be read as one (a
// folder in its place, a file without read access) or the load stopped.
bool language_files_usable(const lang_data_t& lang, const std::string& folder) {
  if (!lang.loaded) return false;
  for (const std::string& name : {lang.file_name, lang.obd_file_name}) {
    if (name.empty()) continue;
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    if (!std::filesystem::is_regular_file(path, ec) || ::access(path.c_str(), R_OK) != 0) return false;
  }
  return true;
}

// The language's font name on a window; its children that have no font of
// their own follow it.
void set_language_font(QWidget* w, const lang_data_t& lang) {
  if (lang.font_name.empty()) return;
  QFont f = w->font();
  f.setFamily(QString::fromStdString(lang.font_name));
  w->setFont(f);
}

QString family_of(const lang_data_t& lang) { return QString::fromStdString(lang.font_name); }

void set_family(QWidget* w, const QString& family) {
  QFont f = w->font();
  if (f.family() == family && (f.resolveMask() & QFont::FamilyResolved)) return;
  f.setFamily(family);
  w->setFont(f);
}

// The object-named controls under `root` that belong to `window` (not to the
// windows it owns).
QHash<QString, QWidget*> named_controls(QWidget* window, QWidget* root) {
  QHash<QString, QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith("qt_") || w->window() != window) continue;
    out.insert(name, w);
  }
  return out;
}

QHash<QString, QWidget*> named_controls(QWidget* window) { return named_controls(window, window); }

// The family a control shows before any language reaches it. A family it
// inherits is its parent's designed one, up to the window's as designed:
// by the time a control is first seen, the window may show a language's
// family, and a line edit may still show the typeface the platform gives its
// class rather than its parent's.
QString designed_family_of(const QWidget* w) {
  const QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
  if (!parent) return design_family(w).isEmpty() ? w->font().family() : design_family(w);
  const QFont f = w->font();
  const bool names_one = f.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved);
  if (names_one && f.family() != parent->font().family()) return f.family();
  return designed_family_of(parent);
}

// The family a control is designed with, noted once.
void keep_design_family(QWidget* w) {
  if (design_family(w).isEmpty()) set_design_family(w, designed_family_of(w));
}

// The window takes the language's font name, and its children that have no
// family of their own follow it. Every listed control takes the language's
// font name; every other named control of the window keeps the family it was
// designed with, so it does not follow the window's new font.
void apply_control_fonts(QWidget* window, const QSet<QString>& listed, const lang_data_t& lang) {
  if (lang.font_name.empty()) return;
  const QHash<QString, QWidget*> controls = named_controls(window);
  // Before the window's font changes, so that what follows it is seen as
  // designed.
  if (design_family(window).isEmpty()) set_design_family(window, window->font().family());
  for (QWidget* w : controls) keep_design_family(w);
  const QString family = family_of(lang);
  set_family(window, family);
  // In the order of the widget tree, parents before their children, not in
  // the hash's, which changes from run to run: a control given its family
  // names the rest of the font it has then, inherited or not.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (controls.value(name) == w) set_family(w, listed.contains(name) ? family : design_family(w));
  }
}

// The sub-windows' controls that show a looked-up text.
const QSet<QString>& sub_window_font_controls() {
  static const QSet<QString> names = {
      "GroupBoxSelAction", "ListBoxSelectOpt", "GroupBoxValue", "CheckBoxModifyNeighbours", "BitBtnAnuluj",
      "BitBtnOK", "PaintBoxPlot"};
  return names;
}

}  // namespace

void TMainForm::load_settings() {
  if (!priv->settings_file) return;
  const platform::ini_file_t& file = *priv->settings_file;
  // The language first: the client area is kept under the menu, and a
  // language whose letters take a taller line has a taller menu bar. Sized
  // by the menu of another language, the window would open with a client
  // area that much smaller than the one saved, and save that back.
  const platform::saved_choices_t choices = platform::read_saved_choices(file, default_language);
  auto& m = priv->main_form;
  auto language = m.language_to_menu.find(choices.language);
  if (language == m.language_to_menu.end()) language = m.language_to_menu.find(default_language);
  if (language != m.language_to_menu.end() && language->second) language->second->trigger();

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect frame = frameGeometry();
  const int frame_w = frame.width() - width();
  const int frame_h = frame.height() - height() + menu_height(*this);
  // A place saved on a monitor that has gone since would put the window out
  // of sight; it is brought onto a screen there is.
  std::vector<platform::screen_rect_t> screens;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect a = s->availableGeometry();
    screens.push_back({a.left(), a.top(), a.width(), a.height()});
  }
  // The window is never restored smaller than it may be made by hand.
  const QSize least = minimumSize() + (frame.size() - size());
  const platform::screen_rect_t bounds = platform::keep_on_screens(
      platform::saved_window_bounds(file, {work.left(), work.top(), work.width(), work.height()},
                                    frame_w, frame_h),
      screens, least.width(), least.height());
  resize(bounds.width - (frame.width() - width()), bounds.height - (frame.height() - height()));
  move(bounds.left, bounds.top);

  if (choices.show_welcome_tab != CheckBoxShowWelcomeScr->isChecked())
    CheckBoxShowWelcomeScr->setChecked(choices.show_welcome_tab);

  // Judged by the image now, as the selectors would judge them.
  priv->tab_readings.set_traces(readings::saved_traces(choices.osc, drv::get_lambda_type()));

  QAction* view_items[] = {MenuViewSimple, MenuViewAdv, MenuViewAll};
  view_items[choices.view]->trigger();
}

void TMainForm::save_settings() {
  if (!priv->settings_file) return;
  platform::settings_snapshot_t s;
  const QRect frame = frameGeometry();
  s.top = frame.top();
  s.left = frame.left();
  s.client_width = PanelAll->width();
  s.client_height = PanelAll->height();
  s.language = localization.current_language();
  s.show_welcome_tab = CheckBoxShowWelcomeScr->isChecked();
  const std::array<int, 4> traces = priv->tab_readings.traces();
  std::copy(traces.begin(), traces.end(), s.osc.begin());
  s.view = (MenuViewAdv->isChecked() ? 1 : 0) + (MenuViewAll->isChecked() ? 2 : 0);
  platform::write_settings(*priv->settings_file, s);
  priv->settings_file->flush();
}

void TMainForm::MenuTranslateClick(QAction* item) {
  auto& m = priv->main_form;
  const auto found = m.menu_to_language.find(item);
  if (found == m.menu_to_language.end()) return;
  const std::string key = found->second;
  const std::string previous = localization.current_language();
  if (key == previous) {
    item->setChecked(true);
    return;
  }
  // The language is chosen only once its files are in: a file that is there
  // but cannot be read leaves the previous language, its texts, its check
  // mark and its saved setting as they were. A missing file is reported and
  // the language goes on with the built-in texts in its own font.
  const std::optional<std::string> error = localization.load_language(key);
  if (error && !language_files_usable(localization.find_language(key), localization.folder)) {
    for (QAction* a : language_items) a->setChecked(m.language_to_menu.count(previous) != 0 &&
                                                     a == m.language_to_menu.at(previous));
    show_exception(*error);
    // The first choice has no previous language to keep: the default one is.
    if (previous.empty() && key != default_language) {
      const auto fallback = m.language_to_menu.find(default_language);
      if (fallback != m.language_to_menu.end() && fallback->second) MenuTranslateClick(fallback->second);
    }
    return;
  }
  localization.current_language() = key;
  add_language_fonts();
  if (error) show_exception(*error);
  apply_language();
  for (QAction* a : language_items) a->setChecked(a == item);
  priv->change_mask |= change_bit::language_changed;
  update_all();
  // A menu bar of another height (letters that take a taller line) leaves
  // the pages another client area: they are laid out as after a resize. The
  // new texts, composed ones included, are then fitted in the boxes they have.
  // A window not shown yet is laid out and fitted when its first show lays it
  // out.
  if (isVisible()) {
    if (m.sizing) {
      fit_captions(PanelAll);
    } else {
      m.layout.resized(priv->tick_status.poll_count);
      FormResize();
    }
  }
  for (QWidget* w : findChildren<QWidget*>())
    if (w->isWindow()) fit_captions(w);
}

void TMainForm::apply_language_font(QWidget* window) {
  const lang_data_t& lang = localization.selected_language();
  apply_control_fonts(window, sub_window_font_controls(), lang);
}

void TMainForm::keep_design_families(QWidget* root) {
  for (QWidget* w : named_controls(this, root)) keep_design_family(w);
}

void TMainForm::apply_window_fonts() {
  const lang_data_t& lang = localization.selected_language();
  {
    QSet<QString> listed;
    for (const char* n : language_fonts::own_font_controls()) listed.insert(QString::fromLatin1(n));
    apply_control_fonts(this, listed, lang);
    // The instruments that draw their texts in a font of their own.
    const QHash<QString, QWidget*> controls = named_controls(this);
    const QString family = family_of(lang);
    for (const char* n : language_fonts::bar_font_controls())
      if (auto* bar = qobject_cast<ab_bar_base_t*>(controls.value(QString::fromLatin1(n)))) {
        QFont f = bar->barFont();
        f.setFamily(family);
        if (!lang.font_name.empty()) bar->setBarFont(f);
      }
    for (const char* n : language_fonts::unit_font_controls())
      if (auto* dial = qobject_cast<ab_dial_base_t*>(controls.value(QString::fromLatin1(n))))
        if (!lang.font_name.empty()) dial->setUnitFontFamily(family);
  }
}

void TMainForm::apply_value_dialog_language(TModifyValueForm& v) {
  set_language_font(&v, localization.selected_language());
  v.setWindowTitle(qtext(txt::dlg_modify_value));
  v.GroupBoxSelAction->setTitle(qtext(txt::dlg_select_action));
  for (int i = 0; i < 3 && i < v.ListBoxSelectOpt->count(); ++i)
    v.ListBoxSelectOpt->item(i)->setText(qtext(txt::dlg_set_to + static_cast<text_id_t>(i)));
  v.GroupBoxValue->setTitle(qtext(txt::dlg_value));
  v.CheckBoxModifyNeighbours->setText(qtext(txt::dlg_modify_around));
  v.BitBtnAnuluj->setText(qtext(txt::dlg_cancel));
  v.BitBtnOK->setText(qtext(txt::dlg_ok));
  v.fit_rows();
}

TModifyValueForm* TMainForm::make_value_dialog() {
  if (destroyed_) return nullptr;
  auto* v = new TModifyValueForm(this);
  // What the language passes since the start gave a dialog made with the
  // window: the window's font pass, the dialog's own font and texts, and its
  // captions fitted.
  apply_language_font(v);
  apply_value_dialog_language(*v);
  fit_captions(v);
  return v;
}

void TMainForm::add_language_fonts() {
  if (platform::drawn_with_private_fonts(localization.selected_language().font_name))
    platform::install_private_fonts_once(platform::app_dirs.font_dir());
}

void TMainForm::apply_language() {
  add_language_fonts();
  const lang_data_t& lang = localization.selected_language();
  const auto lookup = [](std::uint32_t id) { return text_utf8(id); };
  const known_language_t* known = find_known_language(localization.current_language());
  platform::select_qt_translation(known ? known->qt_locale : "");
  apply_window_fonts();
  // Every sub-window (curve, 3D, value and detection windows) takes the font
  // on its own window; the 3D windows set their controls' fonts themselves
  // on the language broadcast.
  for (QWidget* w : findChildren<QWidget*>())
    if (w->isWindow()) apply_language_font(w);

  for (platform::msgbox_t& box : msgboxes) box.apply_texts(lookup);
  msgbox_graph_shown.apply_texts(lookup);
  msgbox_no_lambda.apply_texts(lookup);
  msgbox_calc_map.apply_texts(lookup);
  msgbox_unsaved.apply_texts(lookup);
  msgbox_no_help.apply_texts(lookup);
  msgbox_not_taken.apply_texts(lookup);
  msgbox_read_back_failed.apply_texts(lookup);
  msgbox_change_cut.apply_texts(lookup);
  msgbox_left_on_petrol.apply_texts(lookup);

  const std::pair<QMenu*, text_id_t> menus[] = {
      {MenuFile, txt::menu_file}, {MenuCOMPort, txt::menu_port}, {MenuOptions, txt::menu_options},
      {MenuView, txt::menu_view}, {MenuLanguage, txt::menu_language}};
  for (const auto& [menu, id] : menus) menu->setTitle(qtext(id));
  const std::pair<QAction*, text_id_t> items[] = {
      {MenuSaveParameters, txt::menu_save}, {MenuLoadParameters, txt::menu_load},
      {MenuExit, txt::menu_exit}, {MenuCOMPortAutoconnect, txt::menu_autoconnect},
      {MenuDisconnect, txt::menu_disconnect}, {MenuShowWelcomeScr, txt::menu_show_welcome_screen},
      {MenuWelcomeScr, txt::menu_welcome_screen}, {MenuReadings, txt::menu_readings},
      {MenuParameters, txt::menu_parameters}, {MenuMapping, txt::menu_mapping},
      {MenuAdvancedMap, txt::menu_advanced_map}, {MenuDiagnostic, txt::menu_diagnostic},
      {MenuAdaptation, txt::menu_adaptation}, {MenuAdvanced, txt::menu_advanced},
      {MenuResetECU, txt::menu_reset_ecu}, {MenuToPetrol, txt::menu_to_petrol},
      {MenuToAuto, txt::menu_to_auto}, {MenuToGas, txt::menu_to_gas},
      {MenuViewSimple, txt::menu_view_basic}, {MenuViewAdv, txt::menu_view_advanced},
      {MenuViewAll, txt::menu_view_developer}, {MenuHelp, txt::menu_help},
      {MenuShowGraphMap, txt::adv_graphically}, {MenuItemShow, txt::view3d_map},
      {MenuItemAll3D, txt::menu_3d_all_maps}, {MenuItemMPG3D, txt::menu_3d_petrol_gas_map},
      {MenuItemDiff3D, txt::menu_3d_difference_map}};
  for (const auto& [action, id] : items) action->setText(qtext(id));
  for (QAction* a : language_items) a->setText(qtext(a->property("talvor_text_id").toUInt()));

  const text_id_t hints[] = {txt::menu_readings,     txt::menu_parameters, txt::menu_mapping,
                             txt::menu_advanced_map, txt::menu_diagnostic, txt::menu_adaptation};
  for (std::size_t k = 0; k < std::size(hints); ++k) {
    SpeedButton[k]->setToolTip(qtext(hints[k]));
    SpeedButtonWelcome[k]->setToolTip(qtext(hints[k]));
  }
  LabelMenu->setText(qtext(txt::button_bar_menu));
  CheckBoxShowWelcomeScr->setText(qtext(txt::welcome_show_on_start));

  if (AutoDetectForm) {
    set_language_font(AutoDetectForm, lang);
    set_language_font(AutoDetectForm->BitBtnAnuluj, lang);
    AutoDetectForm->setWindowTitle(qtext(txt::autodetect_connecting));
    AutoDetectForm->BitBtnAnuluj->setText(qtext(txt::dlg_cancel));
  }
  if (ModifyValueForm) apply_value_dialog_language(*ModifyValueForm);
  drv::apply_error_texts(lookup);
  drv::apply_injector_type_names(lookup);
  if (priv->tab_parameters.page) priv->tab_parameters.page->apply_texts(qtext);
  if (priv->tab_readings.page) priv->tab_readings.page->apply_texts(qtext);
  if (priv->down_panel.panel) priv->down_panel.panel->apply_texts(qtext);
  if (priv->tab_adjustment.page) priv->tab_adjustment.page->apply_texts(qtext);
  if (priv->tab_advanced.page) priv->tab_advanced.page->apply_texts(qtext);
  if (priv->tab_adaptation.page) priv->tab_adaptation.page->apply_texts(qtext);
  if (priv->tab_diagnostic.page) priv->tab_diagnostic.page->apply_texts(qtext);
}
