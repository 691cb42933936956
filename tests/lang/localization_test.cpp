/*
 * Checks how a text id becomes a displayed string and how languages are registered and selected.
 * text() looks in the language's own map, then in the built-in table, and finally answers one
 * blank. text_utf8() does the same and also converts from the code page that belongs to the source
 * of the text. The registry tests cover add_language, selection by key and the list of known
 * languages. They use local registries, so the program-wide one can still be found empty in the
 * last test.
 */
#include "lang/localization.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lang/languages.h"

// The exact value of the language's entry decides: one blank is treated like a missing entry,
// while an empty string or two blanks are returned as they are.
TEST(TextLookup, FallsBackToBuiltinThenToOneBlank) {
  lang_data_t lang;
  lang.texts = {
      {100003, "roz"},          // own text
      {100004, " "},            // one blank counts as missing
      {100005, "  "},           // two blanks are a text
      {100008, ""},             // empty is a text
      {60301, "misfire"},       // trouble code, no built-in text
      {100006, " "},            // one blank where nothing is built in
  };
  const struct {
    text_id_t id;
    std::string expected;
  } cases[] = {
      {100003, "roz"},
      {100004, "advanced"},
      {100005, "  "},
      {100008, ""},
      {100009, "EOBD/OBD/OBDII"},   // absent from the language
      {102638, ""},                 // built-in empty text
      {60301, "misfire"},
      {60302, " "},                 // absent everywhere
      {100006, " "},
      {100007, " "},                // a gap in the built-in ids
      {4294967295u, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(lang.text(c.id), c.expected) << c.id;
  // An inserted entry would do harm later: it would be empty, an empty string counts as a text,
  // and the fallback for that id would be lost.
  EXPECT_EQ(lang.texts.size(), 6u);
  EXPECT_EQ(builtin_texts.texts.size(), 624u);  // lookups never insert
}

// Comparing addresses shows that text() returns the stored object and not a copy, so the reference
// stays usable while the table exists.
TEST(TextLookup, BuiltinAnswersAreStableReferences) {
  const lang_data_t lang;
  EXPECT_EQ(&lang.text(100004), &builtin_texts.texts.at(100004));
  EXPECT_EQ(&lang.text(1), &builtin_texts.default_text);
  EXPECT_NE(lang.text(100004), lang.text(100136));  // "advanced" and "advanced "
}

TEST(TextLookup, Utf8UsesTheCodePageOfWhereTheTextCameFrom) {
  lang_data_t thai;
  thai.charset = 222;
  thai.texts = {{100003, "\xA1"}, {100288, " "}};
  EXPECT_EQ(thai.text_utf8(100003), "\xE0\xB8\x81");  // THAI CHARACTER KO KAI
  // The language's single blank sends this id to the built-in text, which holds the degree sign as
  // byte 0xB0. Decoded with the Thai code page, that byte would come out as a Thai letter.
  EXPECT_EQ(thai.text_utf8(100288), "\xC2\xB0" "C");  // built-in degree sign stays one
  EXPECT_EQ(thai.text_utf8(100004), "advanced");

  lang_data_t czech;
  czech.charset = 238;
  czech.texts = {{100003, "odpojen\xED \x9A"}};
  EXPECT_EQ(czech.text_utf8(100003), "odpojen\xC3\xAD \xC5\xA1");

  lang_data_t russian;
  russian.charset = 204;
  russian.texts = {{100003, "\xC0\xE1"}};
  EXPECT_EQ(russian.text_utf8(100003), "\xD0\x90\xD0\xB1");
  EXPECT_EQ(russian.text_utf8(101201), "wait for reducer 50 \xC2\xB0" "C, then press START");
}

// "temperature [°C]" in a language whose code page has no degree sign: its
// own word with the unit; its own whole text wins; English where it has
// neither.
TEST(TextLookup, ATextTheCodePageCannotHoldIsItsOwnWordWithTheUnit) {
  // The word comes from another id: 100308 for 100304 and 102422, and 100313 for 103134. For Thai,
  // bytes CD D8 are decoded first and the unit is added in UTF-8, so the degree sign never passes
  // through code page 874. Id 103163 is "gas temperature", for which the word in 100308 would be
  // wrong, so it stays English. Charset 204 can hold the sign, so that row uses its own whole
  // text.
  struct case_t {
    const char* what;
    std::int32_t charset;
    text_map_t texts;
    text_id_t id;
    std::string expected;
  };
  // The literal is split before C, which is a hex digit and would otherwise extend the \xB0
  // escape.
  const std::string degrees = "[\xC2\xB0" "C]";
  const case_t cases[] = {
      {"word only", 222, {{100308, "\xCD\xD8"}}, 100304, "\xE0\xB8\xAD\xE0\xB8\xB8 " + degrees},
      {"scope axis", 222, {{100308, "\xCD\xD8"}}, 102422, "\xE0\xB8\xAD\xE0\xB8\xB8 " + degrees},
      {"blank word", 222, {{100308, " "}}, 100304, "temperature " + degrees},
      {"no word", 222, {{100003, "\xA1"}}, 100304, "temperature " + degrees},
      {"own whole text", 204, {{100304, "\xF2 [\xB0" "C]"}, {100308, "\xF2\xF2"}}, 100304, "\xD1\x82 " + degrees},
      {"degree only", 222, {{100313, "\xCD\xD8"}}, 103134, "\xE0\xB8\xAD\xE0\xB8\xB8 [\xC2\xB0]"},
      {"another text's word", 222, {{100308, "\xCD\xD8"}}, 103163, "gas temperature " + degrees},
  };
  for (const case_t& c : cases) {
    lang_data_t lang;
    lang.charset = c.charset;
    lang.texts = c.texts;
    EXPECT_EQ(lang.text_utf8(c.id), c.expected) << c.what;
  }
  EXPECT_EQ(lang_data_t().text_utf8(100308), "temperature");
}

TEST(Registry, AddLanguageSetsTheRecordAndKeepsItsTexts) {
  localization_t r;
  r.set_lang_folder("/opt/talvor/lang");
  r.add_language("rus.txt", "obd.russ.txt", "Arial", 204);
  lang_data_t& rus = r.languages.at("rus.txt");
  EXPECT_EQ(rus.folder, "/opt/talvor/lang");
  EXPECT_EQ(rus.file_name, "rus.txt");
  EXPECT_EQ(rus.obd_file_name, "obd.russ.txt");
  EXPECT_EQ(rus.font_name, "Arial");
  EXPECT_EQ(rus.charset, 204);
  EXPECT_EQ(rus.loaded, 0);

  rus.texts[100003] = "x";
  rus.loaded = 1;
  r.set_lang_folder("/elsewhere");
  // Registering a key again updates the record in place: rus, taken before this call, must still
  // refer to it afterwards. Folder, file names, font and charset are replaced and loaded goes back
  // to 0, but the texts stay.
  r.add_language("rus.txt", "obd.ang.txt", "Calibri", 222);
  EXPECT_EQ(rus.texts.at(100003), "x");
  EXPECT_EQ(rus.loaded, 0);
  EXPECT_EQ(rus.folder, "/elsewhere");
  EXPECT_EQ(rus.obd_file_name, "obd.ang.txt");
  EXPECT_EQ(r.languages.size(), 1u);
}

TEST(Registry, SelectionAndUnknownKeys) {
  localization_t r;
  EXPECT_EQ(r.current_language(), "");
  // Before the first selection the empty key is asked for; it answers built-in texts.
  EXPECT_EQ(r.selected_language().text(100003), "disconnect");
  EXPECT_EQ(r.find_language("nothing.txt").text(100004), "advanced");
  // Neither lookup above may register the key it was asked for, not even the empty one.
  EXPECT_TRUE(r.languages.empty());

  r.add_language("pol.txt", "obd.ang.txt", "Arial", 238);
  // current_language() returns a reference to the selected key, so assigning to it is how a
  // language is chosen.
  r.current_language() = "pol.txt";
  EXPECT_EQ(r.selected, "pol.txt");
  EXPECT_EQ(&r.selected_language(), &r.languages.at("pol.txt"));
}

TEST(Registry, KnownLanguagesAreRegisteredInMenuOrder) {
  localization_t r;
  r.set_lang_folder("/before");
  // The folder passed here replaces the one set before, and it must do so before the languages are
  // added, since each record copies it.
  register_known_languages(r, "/opt/talvor/lang");
  EXPECT_EQ(r.folder, "/opt/talvor/lang");
  ASSERT_EQ(r.languages.size(), known_languages.size());

  const struct {
    const char* key;
    const char* obd;
    const char* font;
    int charset;
  } expected[] = {
      {"czech.txt", "obd.ang.txt", "Arial", 238}, {"chorw.txt", "obd.ang.txt", "Arial", 238},
      {"ang.txt", "obd.ang.txt", "Arial", 1},     {"greece.txt", "obd.ang.txt", "Arial", 161},
      {"ital.txt", "obd.ang.txt", "Arial", 1},    {"spain.txt", "obd.ang.txt", "Arial", 1},
      {"ger.txt", "obd.ang.txt", "Arial", 1},     {"lit.txt", "obd.ang.txt", "Arial", 186},
      {"pol.txt", "obd.ang.txt", "Arial", 238},   {"port.txt", "obd.ang.txt", "Arial", 1},
      {"rus.txt", "obd.russ.txt", "Arial", 204},  {"svk.txt", "obd.ang.txt", "Arial", 238},
      {"ukr.txt", "obd.ang.txt", "Arial", 238},   {"thai.txt", "obd.ang.txt", "Calibri", 222},
  };
  // The loop runs to the size of known_languages, so a language added there needs a row at the
  // same position in expected.
  for (std::size_t i = 0; i < known_languages.size(); ++i) {
    EXPECT_STREQ(known_languages[i].key, expected[i].key);
    const lang_data_t& l = r.find_language(expected[i].key);
    EXPECT_EQ(l.file_name, expected[i].key);
    EXPECT_EQ(l.obd_file_name, expected[i].obd) << expected[i].key;
    EXPECT_EQ(l.font_name, expected[i].font) << expected[i].key;
    EXPECT_EQ(l.charset, expected[i].charset) << expected[i].key;
    EXPECT_EQ(l.folder, "/opt/talvor/lang");
    EXPECT_EQ(l.loaded, 0);
    EXPECT_TRUE(l.texts.empty());
  }
  EXPECT_EQ(r.selected, "");
}

TEST(Registry, MenuItemsOfTheKnownLanguages) {
  // Sets drop duplicates, so the size comparisons below prove that no two languages share a menu
  // item or a caption.
  std::set<std::string> hidden, items;
  std::set<text_id_t> captions;
  for (const known_language_t& l : known_languages) {
    if (!l.shown) hidden.insert(l.menu_item);
    items.insert(l.menu_item);
    captions.insert(l.caption_id);
    EXPECT_TRUE(builtin_texts.texts.count(l.caption_id)) << l.menu_item;
  }
  EXPECT_EQ(hidden, (std::set<std::string>{"MenuCroatia", "MenuItalian", "MenuPortuguese", "MenuUkrainian"}));
  EXPECT_EQ(items.size(), known_languages.size());
  EXPECT_EQ(captions.size(), known_languages.size());
  // Indexes 2 and 9 are the positions of ang.txt and port.txt in menu order; reordering the list
  // means changing them here.
  EXPECT_STREQ(known_languages[2].menu_item, "MenuEnglish");
  EXPECT_STREQ(known_languages[2].key, english_language_key);
  EXPECT_EQ(builtin_texts.texts.at(known_languages[2].caption_id), "English");
  EXPECT_EQ(builtin_texts.texts.at(known_languages[9].caption_id), "Portuguese");
}

// Holds only while no test that ran earlier in the same process has changed these objects.
TEST(Registry, ProgramWideObjectsStartEmpty) {
  EXPECT_EQ(default_language, "");
  EXPECT_TRUE(localization.languages.empty());
  EXPECT_EQ(localization.folder, "");
  EXPECT_EQ(localization.selected, "");
}
