// The language menu: every text of every window follows the chosen language,
// the choice comes back from settings.ini, and a language whose files cannot
// be read leaves the previous one in force.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHashSeed>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

#include <fstream>
#include <map>
#include <set>

#include "lang/builtin_texts.h"
#include "lang/localization.h"
#include "main_window_fixture.h"
#include "platform/settings.h"
#include "readings/modify_value_form.h"
#include "widgets/ab_controls.h"

namespace main_window_test {
namespace {

// Every text shown by every window of the application, keyed by where it is.
using screen_texts_t = std::map<std::string, QString>;

void add(screen_texts_t& out, const QObject* o, const char* what, const QString& text) {
  out[o->objectName().toStdString() + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(o)) + "." +
      what] = text;
}

screen_texts_t screen_texts() {
  screen_texts_t out;
  for (QWidget* top : QApplication::allWidgets()) {
    QWidget* w = top;
    if (w->isWindow()) add(out, w, "title", w->windowTitle());
    if (!w->toolTip().isEmpty()) add(out, w, "hint", w->toolTip());
    if (auto* l = qobject_cast<QLabel*>(w)) add(out, w, "text", l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(out, w, "text", b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(out, w, "title", g->title());
    if (auto* m = qobject_cast<QMenu*>(w)) add(out, w, "title", m->title());
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) add(out, w, ("item" + std::to_string(i)).c_str(), c->itemText(i));
    if (auto* lw = qobject_cast<QListWidget*>(w))
      for (int i = 0; i < lw->count(); ++i) add(out, w, ("item" + std::to_string(i)).c_str(), lw->item(i)->text());
    if (auto* l = qobject_cast<TAbLED*>(w)) add(out, w, "caption", l->caption());
    if (auto* b = qobject_cast<TAbColBitBtn*>(w)) {
      add(out, w, "off", b->offText());
      add(out, w, "on", b->onText());
    }
    if (auto* t = qobject_cast<TAbToggleSwitch*>(w)) {
      add(out, w, "off", t->offText());
      add(out, w, "on", t->onText());
    }
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) add(out, w, ("tab" + std::to_string(i)).c_str(), t->tabText(i));
  }
  for (QAction* a : MainForm->findChildren<QAction*>()) add(out, a, "text", a->text());
  return out;
}

struct Languages : MainWindow {};

TEST_F(Languages, SwitchingReappliesEveryTextOfEveryWindow) {
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  ASSERT_EQ(localization.current_language(), "ang.txt");
  const screen_texts_t english = screen_texts();

  item("MenuPolish")->trigger();
  ASSERT_EQ(localization.current_language(), "pol.txt");
  EXPECT_TRUE(boxes.shown.empty());
  const screen_texts_t polish = screen_texts();

  // A shown text that is exactly one built-in English text, whose ids Polish
  // all translate alike and differently, must now be that Polish text.
  const lang_data_t& pol = localization.find_language("pol.txt");
  const lang_data_t& builtin = localization.find_language("");
  std::map<QString, std::set<QString>> to_polish;
  for (const builtin_text_t& t : builtin_text_entries()) {
    const QString en = QString::fromStdString(builtin.text_utf8(t.id));
    to_polish[en].insert(QString::fromStdString(pol.text_utf8(t.id)));
  }
  int checked = 0;
  for (const auto& [where, en] : english) {
    const auto found = to_polish.find(en);
    if (en.size() < 2 || found == to_polish.end() || found->second.size() != 1) continue;
    const QString& expected = *found->second.begin();
    if (expected == en) continue;
    ++checked;
    EXPECT_EQ(polish.at(where).toStdString(), expected.toStdString()) << where;
  }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(w.MenuFile->title(), QString::fromStdString(pol.text_utf8(100101)));

  item("MenuGreece")->trigger();
  item("MenuEnglish")->trigger();
  const screen_texts_t back = screen_texts();
  for (const auto& [where, en] : english) EXPECT_EQ(back.at(where).toStdString(), en.toStdString()) << where;
  EXPECT_TRUE(item("MenuEnglish")->isChecked());
  EXPECT_FALSE(item("MenuPolish")->isChecked());
}

TEST_F(Languages, TheStartUpLanguageComesFromSettings) {
  platform::app_dirs.init();
  platform::ini_file_t(platform::app_dirs.data_dir() + "/settings.ini")
      .write_string("Simple.Settings", "Language", "rus.txt");
  TMainForm& w = open_window();
  EXPECT_EQ(localization.current_language(), "rus.txt");
  EXPECT_TRUE(item("MenuRussian")->isChecked());
  EXPECT_EQ(w.MenuFile->title(),
            QString::fromStdString(localization.find_language("rus.txt").text_utf8(100101)));
  EXPECT_TRUE(boxes.shown.empty());
  item("MenuEnglish")->trigger();
  w.close();
  EXPECT_EQ(platform::ini_file_t(platform::app_dirs.data_dir() + "/settings.ini")
                .read_string("Simple.Settings", "Language", ""),
            "ang.txt");
  platform::app_dirs.read_environment();
}

// Qt's own texts (its file dialogs) follow the chosen language from the
// start, in English where Qt has no translation of it.
TEST_F(Languages, QtsOwnTextsFollowTheLanguage) {
  platform::app_dirs.init();
  platform::ini_file_t(platform::app_dirs.data_dir() + "/settings.ini")
      .write_string("Simple.Settings", "Language", "rus.txt");
  open_window();
  const QString english = "Save As";
  const auto save_as = [] { return QCoreApplication::translate("QFileDialog", "Save As"); };
  const QString russian = save_as();
  EXPECT_NE(russian, english);
  const struct {
    const char* item;
    bool translated;
  } cases[] = {{"MenuThai", false}, {"MenuPolish", true}, {"MenuGreece", false}, {"MenuEnglish", false}};
  for (const auto& c : cases) {
    item(c.item)->trigger();
    EXPECT_EQ(save_as() != english, c.translated) << c.item << ": " << save_as().toStdString();
    EXPECT_NE(save_as(), russian) << c.item;
  }
  platform::app_dirs.read_environment();
}

// The fonts the program brings along are added for the language that asks
// for them (Thai, in Calibri): a start in English adds none, as each file
// added makes Qt load every font in use anew.
TEST_F(Languages, TheProgramsOwnFontsComeWithTheLanguageThatNeedsThem) {
  int changes = 0;
  const QMetaObject::Connection counting =
      QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [&changes] { ++changes; });
  open_window();
  ASSERT_EQ(localization.current_language(), "ang.txt");
  EXPECT_EQ(changes, 0);
  item("MenuThai")->trigger();
  ASSERT_EQ(localization.current_language(), "thai.txt");
  EXPECT_EQ(QFontInfo(QFont("Calibri", 12)).family(), "Carlito");
  QObject::disconnect(counting);
  item("MenuEnglish")->trigger();
}

// Every control's font, what it names of it itself included, is the same at
// every start and after a change of language: the fonts are given in an
// order of their own, not in that of a hash, which changes with the seed.
TEST_F(Languages, EveryStartGivesEveryControlTheSameFont) {
  const auto fonts = [] {
    std::map<QString, QString> out;
    for (QWidget* w : MainForm->findChildren<QWidget*>()) {
      QString path;
      for (const QObject* o = w; o; o = o->parent()) {
        const int place = o->parent() ? o->parent()->children().indexOf(o) : 0;
        path.prepend(o->objectName() + "#" + QString::number(place) + "/");
      }
      out[path] = w->font().toString() + " " + QString::number(w->font().resolveMask(), 16);
    }
    return out;
  };
  std::map<QString, QString> first, first_thai;
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    QHashSeed::resetRandomGlobalSeed();
    localization.current_language().clear();
    open_window();
    const std::map<QString, QString> now = fonts();
    item("MenuThai")->trigger();
    const std::map<QString, QString> thai = fonts();
    if (start == 0) {
      first = now;
      first_thai = thai;
    } else {
      EXPECT_TRUE(now == first);
      EXPECT_TRUE(thai == first_thai);
    }
    item("MenuEnglish")->trigger();
    destroy_windows();
  }
}

// A language file that is there but cannot be read as one.
TEST_F(Languages, AFailedLoadKeepsThePreviousLanguage) {
  const fs::path program = home / "program";
  fs::create_directories(program / "lang");
  for (const char* dir : {"font", "par", "sch"})
    fs::create_directory_symlink(fs::path(platform::app_dirs.program_dir()) / dir, program / dir);
  const fs::path staged = fs::path(platform::app_dirs.program_dir()) / "lang";
  for (const auto& f : fs::directory_iterator(staged)) fs::copy(f.path(), program / "lang" / f.path().filename());
  fs::remove(program / "lang" / "pol.txt");
  fs::create_directory(program / "lang" / "pol.txt");
  platform::app_dirs.read_environment((program / "talvor").string());
  platform::app_dirs.init();
  platform::ini_file_t(platform::app_dirs.data_dir() + "/settings.ini")
      .write_string("Simple.Settings", "Language", "ger.txt");
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  ASSERT_EQ(localization.current_language(), "ger.txt");
  const screen_texts_t german = screen_texts();

  item("MenuPolish")->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("Lang file : pol.txt"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(localization.current_language(), "ger.txt");
  EXPECT_TRUE(item("MenuGerman")->isChecked());
  EXPECT_FALSE(item("MenuPolish")->isChecked());
  EXPECT_EQ(screen_texts(), german);
  w.save_settings();
  EXPECT_EQ(platform::ini_file_t(platform::app_dirs.data_dir() + "/settings.ini")
                .read_string("Simple.Settings", "Language", ""),
            "ger.txt");
  item("MenuEnglish")->trigger();
  destroy_windows();
  platform::app_dirs.read_environment();
}

// Looked at by eye for cut or overlapping texts.
TEST_F(Languages, Screenshots) {
  TMainForm& w = open_window();
  w.build_pages();  // every page, as a connection builds them
  w.resize(1000, 768);
  struct shot_t {
    const char* item;
    const char* name;
  };
  const shot_t shots[] = {
      {"MenuPolish", "pol"}, {"MenuRussian", "rus"}, {"MenuGreece", "greece"}, {"MenuThai", "thai"}};
  for (const shot_t& s : shots) {
    item(s.item)->trigger();
    for (QAction* page : {w.MenuReadings, w.MenuParameters}) {
      page->trigger();
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
      const QString file = QString(TALVOR_SCREENSHOT_DIR) + "/lang_" + s.name + "_" +
                           w.current_tab() + ".png";
      EXPECT_TRUE(w.grab().save(file));
    }
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace main_window_test
