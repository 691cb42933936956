// The language pass writes every text and font of the window's table of
// targets: after a language change each target shows that language's text
// (built-in English where it has none) and carries its font.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/localization.h"
#include "main_window_fixture.h"
#include "readings/modify_value_form.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"
#include "tests/platform/qt/glyph_boxes.h"

namespace main_window_test {
namespace {

enum class font_of_t { menu, own, bar, unit };

struct target_t {
  std::string kind;      // C, H, I<n>, Off, On, N, U, Cell00
  std::uint32_t id = 0;  // text id, or unit id when in_brackets
  bool in_brackets = false;
};

struct control_row_t {
  std::string name;
  font_of_t font = font_of_t::own;
  std::vector<target_t> targets;
};

std::vector<control_row_t> read_targets() {
  std::ifstream in(TALVOR_LANGUAGE_TARGETS);
  std::vector<control_row_t> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    control_row_t row;
    std::string font;
    words >> row.name >> font;
    row.font = font == "menu" ? font_of_t::menu : font == "bar" ? font_of_t::bar
             : font == "unit" ? font_of_t::unit : font_of_t::own;
    for (std::string w; words >> w;) {
      const std::size_t colon = w.find(':');
      target_t t;
      t.kind = w.substr(0, colon);
      std::string id = w.substr(colon + 1);
      t.in_brackets = id.front() == '[';
      if (t.in_brackets) id = id.substr(1, id.size() - 2);
      t.id = static_cast<std::uint32_t>(std::stoul(id));
      row.targets.push_back(t);
    }
    rows.push_back(row);
  }
  return rows;
}

// The one object of the main window itself (not of a sub-window) by name.
QObject* control(TMainForm& w, const std::string& name) {
  QObject* found = nullptr;
  int count = 0;
  for (QObject* o : w.findChildren<QObject*>(QString::fromStdString(name))) {
    auto* widget = qobject_cast<QWidget*>(o);
    if (widget && widget->window() != &w && !qobject_cast<QMenu*>(widget)) continue;
    found = o;
    ++count;
  }
  return count == 1 ? found : nullptr;
}

QString caption_of(QObject* o) {
  if (auto* a = qobject_cast<QAction*>(o)) return a->text();
  if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
  if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
  if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
  if (auto* l = qobject_cast<TAbLED*>(o)) return l->caption();
  // A tab sheet's caption is its tab's text.
  auto* page = qobject_cast<QWidget*>(o);
  if (page && page->parentWidget() && qobject_cast<QStackedWidget*>(page->parentWidget()))
    if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
      return tabs->tabText(tabs->indexOf(page));
  return "<no caption>";
}

QString shown(QObject* o, const target_t& t) {
  if (t.kind == "C") return caption_of(o);
  if (t.kind == "H") return qobject_cast<QWidget*>(o) ? qobject_cast<QWidget*>(o)->toolTip() : "<no hint>";
  if (t.kind[0] == 'I') {
    const int n = std::stoi(t.kind.substr(1));
    if (auto* c = qobject_cast<QComboBox*>(o)) return n < c->count() ? c->itemText(n) : "<no item>";
    if (auto* l = qobject_cast<QListWidget*>(o)) return n < l->count() ? l->item(n)->text() : "<no item>";
    return "<no list>";
  }
  if (t.kind == "Off" || t.kind == "On") {
    if (auto* b = qobject_cast<TAbColBitBtn*>(o)) return t.kind == "On" ? b->onText() : b->offText();
    if (auto* s = qobject_cast<TAbToggleSwitch*>(o)) return t.kind == "On" ? s->onText() : s->offText();
    return "<no states>";
  }
  if (t.kind == "N") return qobject_cast<ab_bar_base_t*>(o) ? qobject_cast<ab_bar_base_t*>(o)->name() : "<no bar>";
  if (t.kind == "U") return qobject_cast<ab_ranged_base_t*>(o) ? qobject_cast<ab_ranged_base_t*>(o)->unit() : "<no unit>";
  if (t.kind == "Cell00") return qobject_cast<TStringGrid*>(o) ? qobject_cast<TStringGrid*>(o)->cells(0, 0) : "<no grid>";
  return "<unknown kind>";
}

QString family_of(QObject* o, font_of_t f) {
  if (f == font_of_t::bar)
    return qobject_cast<ab_bar_base_t*>(o) ? qobject_cast<ab_bar_base_t*>(o)->barFont().family() : "<no bar>";
  if (f == font_of_t::unit)
    return qobject_cast<ab_dial_base_t*>(o) ? qobject_cast<ab_dial_base_t*>(o)->unitFont().family() : "<no dial>";
  return qobject_cast<QWidget*>(o) ? qobject_cast<QWidget*>(o)->font().family() : "<no widget>";
}

QString expected(const lang_data_t& lang, const target_t& t) {
  const QString s = QString::fromStdString(lang.text_utf8(t.id));
  return t.in_brackets ? "[" + s + "]" : s;
}

// Every target of the table against the selected language; the number of
// misses, each reported.
int check_table(TMainForm& w) {
  const lang_data_t& lang = localization.selected_language();
  const QString family = QString::fromStdString(lang.font_name);
  int misses = 0;
  for (const control_row_t& row : read_targets()) {
    QObject* o = control(w, row.name);
    if (!o) {
      ADD_FAILURE() << row.name << ": no such control, or more than one";
      ++misses;
      continue;
    }
    if (row.font != font_of_t::menu && family_of(o, row.font) != family) {
      ADD_FAILURE() << row.name << ": font " << family_of(o, row.font).toStdString();
      ++misses;
    }
    for (const target_t& t : row.targets) {
      const QString want = expected(lang, t);
      const QString got = shown(o, t);
      if (got == want) continue;
      ADD_FAILURE() << row.name << " " << t.kind << " " << t.id << ": shows \"" << got.toStdString()
                    << "\", the language has \"" << want.toStdString() << "\"";
      ++misses;
    }
  }
  return misses;
}

struct LanguagePass : MainWindow {};

TEST_F(LanguagePass, EveryTargetShowsTheChosenLanguage) {
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  EXPECT_FALSE(read_targets().empty());
  for (const char* menu_item : {"MenuPolish", "MenuRussian", "MenuEnglish"}) {
    item(menu_item)->trigger();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(check_table(w), 0) << menu_item;
  }
}

// A program folder of its own whose lang folder the test may change: the
// staged language files, less `removed`, plus `extra` lines at the end of
// `appended_to`.
void stage_program(const fs::path& home, const std::string& removed, const std::string& appended_to,
                   const std::string& extra) {
  const fs::path program = home / "program";
  fs::create_directories(program / "lang");
  for (const char* dir : {"font", "par", "sch"})
    fs::create_directory_symlink(fs::path(platform::app_dirs.program_dir()) / dir, program / dir);
  for (const auto& f : fs::directory_iterator(fs::path(platform::app_dirs.program_dir()) / "lang"))
    if (f.path().filename() != removed) fs::copy(f.path(), program / "lang" / f.path().filename());
  if (!appended_to.empty()) std::ofstream(program / "lang" / appended_to, std::ios::app) << "\n" << extra;
  platform::app_dirs.read_environment((program / "talvor").string());
  platform::app_dirs.init();
}

// The named controls of the main window that no language reaches.
std::map<std::string, std::string> unlisted_families(TMainForm& w) {
  std::set<std::string> listed;
  for (const control_row_t& row : read_targets()) listed.insert(row.name);
  std::map<std::string, std::string> out;
  for (QWidget* c : w.findChildren<QWidget*>()) {
    const std::string name = c->objectName().toStdString();
    if (name.empty() || name.rfind("qt_", 0) == 0 || c->window() != &w || listed.count(name)) continue;
    out[name] = c->font().family().toStdString();
  }
  return out;
}

TEST_F(LanguagePass, WithoutItsFilesALanguageShowsEnglishInItsOwnFont) {
  stage_program(home, "thai.txt", "", "");
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  const std::map<std::string, std::string> before = unlisted_families(w);
  ASSERT_FALSE(before.empty());
  item("MenuThai")->trigger();
  ASSERT_EQ(localization.current_language(), "thai.txt");
  ASSERT_EQ(localization.selected_language().font_name, "Calibri");
  const lang_data_t& builtin = localization.find_language("");
  EXPECT_EQ(w.MenuFile->title(), QString::fromStdString(builtin.text_utf8(100101)));
  EXPECT_EQ(check_table(w), 0);
  // Number displays, pictures and every other control the pass does not
  // name keep the typeface they were designed with.
  EXPECT_EQ(unlisted_families(w), before);
  EXPECT_EQ(w.findChild<QLabel*>("LabelPasInj1")->font().family().toStdString(), before.at("LabelPasInj1"));
  // The value dialog: its window and captions in the language's font, the
  // value it edits in its own, made now as when first wanted.
  ASSERT_NE(modify_value_form(), nullptr);
  const QWidget* dialog_controls[] = {ModifyValueForm, ModifyValueForm->BitBtnOK,
                                     ModifyValueForm->ListBoxSelectOpt, ModifyValueForm->GroupBoxValue};
  for (const QWidget* c : dialog_controls)
    EXPECT_EQ(c->font().family(), "Calibri") << c->objectName().toStdString();
  EXPECT_NE(ModifyValueForm->EditValue->font().family(), "Calibri");
  item("MenuEnglish")->trigger();
  EXPECT_EQ(check_table(w), 0);
  destroy_windows();
  platform::app_dirs.read_environment();
}

// Thai shows letters, not empty boxes: the menus (the language menu that leads
// back included) and every caption of the table, in the language's own font
// name, which stays the one the language asks for.
TEST_F(LanguagePass, ThaiTextsShowLetters) {
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  item("MenuThai")->trigger();
  ASSERT_EQ(localization.current_language(), "thai.txt");
  const QString family = QString::fromStdString(localization.selected_language().font_name);
  int checked = 0;
  for (QAction* a : w.findChildren<QAction*>()) {
    const QString text = a->text().remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty()) continue;
    // In the font of the menu (or bar) that shows it.
    QFont f = w.menuBar()->font();
    for (QObject* o : a->associatedObjects())
      if (const auto* shown_in = qobject_cast<QWidget*>(o)) f = shown_in->font();
    EXPECT_EQ(boxes_in(f, text), 0) << a->objectName().toStdString() << " \"" << text.toStdString() << "\" in "
                                    << f.family().toStdString();
    ++checked;
  }
  for (const control_row_t& row : read_targets()) {
    if (row.font != font_of_t::own) continue;
    auto* c = qobject_cast<QWidget*>(control(w, row.name));
    if (!c) continue;
    EXPECT_EQ(c->font().family(), family) << row.name;
    for (const target_t& t : row.targets) {
      const QString text = shown(c, t);
      if (text.trimmed().isEmpty()) continue;
      EXPECT_EQ(boxes_in(c->font(), text), 0) << row.name << " \"" << text.toStdString() << "\"";
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
  item("MenuEnglish")->trigger();
}

// A language that translates the units and the status panel's letters.
TEST_F(LanguagePass, TranslatedUnitsAndLettersShowEverywhereAtOnce) {
  stage_program(home, "", "pol.txt", "100280=msek\n100262=B\n100283=g\n100260=O\n");
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  auto* lambda = w.findChild<QComboBox*>("ComboBoxLambdaTyp");
  auto* injectors = w.findChild<QComboBox*>("ComboBoxInjTyp");
  ASSERT_TRUE(lambda && injectors);
  lambda->setCurrentIndex(3);
  const int lambda_items = lambda->count();
  const int injector_items = injectors->count();
  const int injector = injectors->count() - 1;
  injectors->setCurrentIndex(injector);

  item("MenuPolish")->trigger();
  const lang_data_t& pol = localization.selected_language();
  ASSERT_EQ(pol.text_utf8(100280), "msek");
  EXPECT_EQ(check_table(w), 0);  // every "[ms]" label, the injection bars' unit
  EXPECT_EQ(lambda->currentIndex(), 3);
  EXPECT_EQ(lambda->currentText(), QString::fromStdString(pol.text_utf8(102614)));
  EXPECT_EQ(lambda->count(), lambda_items);
  EXPECT_EQ(injectors->currentIndex(), injector);
  EXPECT_EQ(injectors->count(), injector_items);
  EXPECT_TRUE(injectors->itemText(0).endsWith(QString::fromStdString(pol.text_utf8(102504))));
  // The status panel's composed labels take the letters without a connection.
  EXPECT_TRUE(w.findChild<QLabel*>("LabelWorkTime")->text().startsWith("B[--g --m]"))
      << w.findChild<QLabel*>("LabelWorkTime")->text().toStdString();
  EXPECT_TRUE(w.findChild<QLabel*>("LabelFirmSoft")->text().startsWith("O:0x--"))
      << w.findChild<QLabel*>("LabelFirmSoft")->text().toStdString();

  // Once more, and the screen stays the same.
  item("MenuEnglish")->trigger();
  item("MenuPolish")->trigger();
  EXPECT_EQ(check_table(w), 0);
  EXPECT_EQ(lambda->currentIndex(), 3);
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(w.findChild<QLabel*>("LabelWorkTime")->text().startsWith("P[--h --m]"));
  destroy_windows();
  platform::app_dirs.read_environment();
}

}  // namespace
}  // namespace main_window_test
