// settings.ini at the first show and at close, and the language menu.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <vector>

#include "app/auto_detect_form.h"
#include "app/main_form_priv.h"
#include "app/texts.h"
#include "lang/languages.h"
#include "lang/localization.h"
#include "link/error_memory.h"
#include "link/injector_types.h"
#include "platform/screen_place.h"
#include "platform/settings.h"

namespace {

// The client area the settings keep is the window's area under the menu.
int menu_height(const TMainForm& f) { return f.menuBar()->sizeHint().height(); }

}  // namespace

void TMainForm::load_settings() {
  if (!priv->settings_file) return;
  const platform::ini_file_t& file = *priv->settings_file;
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
  const platform::screen_rect_t bounds = platform::keep_on_screens(
      platform::saved_window_bounds(file, {work.left(), work.top(), work.width(), work.height()},
                                    frame_w, frame_h),
      screens);
  resize(bounds.width - (frame.width() - width()), bounds.height - (frame.height() - height()));
  move(bounds.left, bounds.top);

  const platform::saved_choices_t choices = platform::read_saved_choices(file, default_language);
  auto& m = priv->main_form;
  auto language = m.language_to_menu.find(choices.language);
  if (language == m.language_to_menu.end()) language = m.language_to_menu.find(default_language);
  if (language != m.language_to_menu.end() && language->second) language->second->trigger();

  if (choices.show_welcome_tab != CheckBoxShowWelcomeScr->isChecked())
    CheckBoxShowWelcomeScr->setChecked(choices.show_welcome_tab);

  readings_page_t& readings = *priv->tab_readings.page;
  readings.silent |= 0x1;
  for (std::size_t n = 0; n < ComboBoxOsc.size(); ++n) {
    ComboBoxOsc[n]->setCurrentIndex(choices.osc[n]);
    ComboBoxOscChange(ComboBoxOsc[n]);
  }
  readings.silent &= static_cast<std::uint8_t>(~0x1);

  QAction* view_items[] = {MenuViewSimple, MenuViewAdv, MenuViewAll};
  view_items[choices.view]->trigger();
  save_settings();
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
  for (std::size_t n = 0; n < ComboBoxOsc.size(); ++n) s.osc[n] = ComboBoxOsc[n]->currentIndex();
  s.view = (MenuViewAdv->isChecked() ? 1 : 0) + (MenuViewAll->isChecked() ? 2 : 0);
  platform::write_settings(*priv->settings_file, s);
  priv->settings_file->flush();
}

void TMainForm::MenuTranslateClick(QAction* item) {
  auto& m = priv->main_form;
  const auto found = m.menu_to_language.find(item);
  if (found == m.menu_to_language.end()) return;
  const std::string key = found->second;
  if (key == localization.current_language()) {
    item->setChecked(true);
    return;
  }
  localization.current_language() = key;
  // A language file that is missing or cannot be read is reported, and its
  // texts fall back to the built-in ones; the program goes on.
  if (const std::optional<std::string> error = localization.load_language(key))
    show_exception(*error);
  apply_language();
  for (QAction* a : language_items) a->setChecked(a == item);
  priv->change_mask |= change_bit::language_changed;
  update_all();
}

void TMainForm::apply_language() {
  const lang_data_t& lang = localization.selected_language();
  const auto lookup = [](std::uint32_t id) { return text_utf8(id); };
  QFont f = font();
  if (!lang.font_name.empty()) f.setFamily(QString::fromStdString(lang.font_name));
  setFont(f);

  for (platform::msgbox_t& box : msgboxes) box.apply_texts(lookup);
  msgbox_graph_shown.apply_texts(lookup);
  msgbox_no_lambda.apply_texts(lookup);
  msgbox_calc_map.apply_texts(lookup);

  const std::pair<QMenu*, text_id_t> menus[] = {
      {MenuFile, 100101}, {MenuCOMPort, 100105}, {MenuOptions, 100107},
      {MenuView, 100134}, {MenuLanguage, 100116}};
  for (const auto& [menu, id] : menus) menu->setTitle(qtext(id));
  const std::pair<QAction*, text_id_t> items[] = {
      {MenuSaveParameters, 100102}, {MenuLoadParameters, 100103}, {MenuExit, 100104},
      {MenuCOMPortAutoconnect, 100106}, {MenuDisconnect, 100003}, {MenuShowWelcomeScr, 102103},
      {MenuWelcomeScr, 102102}, {MenuReadings, 100108}, {MenuParameters, 100109},
      {MenuMapping, 100132}, {MenuAdvancedMap, 100133}, {MenuDiagnostic, 100111},
      {MenuAdaptation, 100005}, {MenuAdvanced, 100004}, {MenuResetECU, 100115},
      {MenuToPetrol, 100131}, {MenuToAuto, 100113}, {MenuToGas, 100114},
      {MenuViewSimple, 100135}, {MenuViewAdv, 100136}, {MenuViewAll, 100137},
      {MenuHelp, 100117}, {MenuShowGraphMap, 105001}, {MenuItemShow, 150009},
      {MenuItemAll3D, 150006}, {MenuItemMPG3D, 150007}, {MenuItemDiff3D, 150008}};
  for (const auto& [action, id] : items) action->setText(qtext(id));
  for (QAction* a : language_items) a->setText(qtext(a->property("talvor_text_id").toUInt()));

  const text_id_t hints[] = {100108, 100109, 100132, 100133, 100111, 100005};
  for (std::size_t k = 0; k < std::size(hints); ++k) {
    SpeedButton[k]->setToolTip(qtext(hints[k]));
    SpeedButtonWelcome[k]->setToolTip(qtext(hints[k]));
  }
  LabelMenu->setText(qtext(102213));
  CheckBoxShowWelcomeScr->setText(qtext(104000));

  if (AutoDetectForm) {
    QFont df = AutoDetectForm->font();
    if (!lang.font_name.empty()) df.setFamily(QString::fromStdString(lang.font_name));
    AutoDetectForm->setFont(df);
    AutoDetectForm->BitBtnAnuluj->setFont(df);
    AutoDetectForm->setWindowTitle(qtext(120000));
    AutoDetectForm->BitBtnAnuluj->setText(qtext(110007));
  }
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
