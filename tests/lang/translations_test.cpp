// The shipped translations: their UTF-8 sources against the built-in English
// table, and the files the build writes from them into the lang folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/builtin_texts.h"
#include "lang/lang_source.h"
#include "lang/languages.h"
#include "lang/localization.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

const fs::path source_dir = fs::path(TALVOR_RES_LANG_DIR) / "src";
const fs::path staged_dir = TALVOR_STAGED_LANG_DIR;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

text_map_t read_texts(const fs::path& path) {
  text_map_t texts;
  localization_t::read_lang_file(read_bytes(path), texts);
  return texts;
}

struct source_t {
  std::string name;
  text_map_t texts;  // UTF-8, escapes resolved
  bool obd;
};

std::vector<source_t> sources() {
  std::vector<source_t> all;
  for (const auto& entry : fs::directory_iterator(source_dir)) {
    const std::string name = entry.path().filename().string();
    all.push_back({name, read_texts(entry.path()), name.rfind("obd.", 0) == 0});
  }
  std::sort(all.begin(), all.end(), [](const source_t& a, const source_t& b) { return a.name < b.name; });
  return all;
}

// The English text a source line translates.
const text_map_t& english_of(const source_t& s) {
  static const text_map_t obd = read_texts(fs::path(TALVOR_RES_LANG_DIR) / "obd.ang.txt");
  return s.obd ? obd : builtin_texts.texts;
}

std::size_t count_of(const std::string& text, char c) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), c)); }

// Whole words only: "ST" must not be found inside "START".
bool has_word(const std::string& text, const std::string& word) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const auto end = at + word.size();
    if ((at == 0 || !letter(text[at - 1])) && (end == text.size() || !letter(text[end]))) return true;
  }
  return false;
}

}  // namespace

TEST(Translations, EverySourceIsALanguageFile) {
  const auto all = sources();
  ASSERT_FALSE(all.empty());
  for (const source_t& s : all) EXPECT_TRUE(lang_file_target(s.name).has_value()) << s.name;
}

// Every language of the registry loads from the staged folder without a
// complaint, and holds exactly what its source says.
TEST(Translations, StagedFilesLoadAsTheirSources) {
  localization_t registry;
  register_known_languages(registry, staged_dir.string());
  for (const known_language_t& l : known_languages) {
    EXPECT_EQ(registry.load_language(l.key), std::nullopt) << l.key;
    EXPECT_EQ(registry.find_language(l.key).loaded, 1) << l.key;
  }
  for (const source_t& s : sources()) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(fs::is_regular_file(staged_dir / s.name));
    for (const known_language_t& l : known_languages) {
      if (s.name != l.key && s.name != l.obd_file_name) continue;
      const lang_data_t& lang = registry.find_language(l.key);
      for (const auto& [id, text] : s.texts) EXPECT_EQ(lang.text_utf8(id), text) << l.key << " " << id;
    }
  }
}

// One text per character set, as bytes in its code page and as UTF-8.
TEST(Translations, SamplesInEveryCharacterSet) {
  const struct {
    const char* set;
    const char* key;
    text_id_t id;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"Central European", "pol.txt", 100116, "j\xEAzyk", "j\xC4\x99zyk"},
      {"Cyrillic", "rus.txt", 100116, "\xFF\xE7\xFB\xEA", "\xD1\x8F\xD0\xB7\xD1\x8B\xD0\xBA"},
      {"Greek", "greece.txt", 100116, "\xE3\xEB\xFE\xF3\xF3\xE1", "\xCE\xB3\xCE\xBB\xCF\x8E\xCF\x83\xCF\x83\xCE\xB1"},
      {"Baltic", "lit.txt", 100201, "sl\xEBg.skirt.", "sl\xC4\x97g.skirt."},
      {"Thai", "thai.txt", 100116, "\xC0\xD2\xC9\xD2", "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2"},
      {"Cyrillic trouble code", "rus.txt", 90101, "\xCF\xEE\xF2\xE5\xF0\xFF \xF1\xE2\xFF\xE7\xE8 \xF1 TCM",
       "\xD0\x9F\xD0\xBE\xD1\x82\xD0\xB5\xD1\x80\xD1\x8F \xD1\x81\xD0\xB2\xD1\x8F\xD0\xB7\xD0\xB8 \xD1\x81 TCM"},
      {"Western", "ger.txt", 102213, "MEN\xDC", "MEN\xC3\x9C"},
      {"Western, degree sign", "ger.txt", 100304, "Temperatur [\xB0" "C]", "Temperatur [\xC2\xB0" "C]"},
  };
  localization_t registry;
  register_known_languages(registry, staged_dir.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_EQ(registry.load_language(c.key), std::nullopt);
    const lang_data_t& lang = registry.find_language(c.key);
    ASSERT_TRUE(lang.texts.count(c.id)) << c.key << " " << c.id;
    EXPECT_EQ(lang.texts.at(c.id), c.bytes);
    EXPECT_EQ(lang.text_utf8(c.id), c.utf8);
  }
}

TEST(Translations, SourcesTranslateExistingTextsOnly) {
  for (const source_t& s : sources()) {
    const text_map_t& english = english_of(s);
    for (const auto& [id, text] : s.texts) EXPECT_TRUE(english.count(id)) << s.name << ": stray id " << id;
  }
}

// A language that translates at all translates every text another language
// does, or, where its code page cannot hold the text (Thai has no degree
// sign), the word the text is composed from: a gap shows English in the
// middle of the fitter's language.
TEST(Translations, EveryLanguageTranslatesWhatTheOthersDo) {
  const auto all = sources();
  const auto composed = composed_texts();
  const auto is_word = [&](text_id_t id) {
    return std::any_of(composed.begin(), composed.end(), [&](const composed_text_t& c) { return c.word == id; });
  };
  for (const source_t& s : all) {
    if (s.obd || s.texts.empty()) continue;
    for (const source_t& other : all) {
      if (other.obd != s.obd || &other == &s) continue;
      for (const auto& [id, text] : other.texts) {
        if (s.texts.count(id) || is_word(id)) continue;
        const auto c = std::find_if(composed.begin(), composed.end(), [&](const composed_text_t& e) { return e.whole == id; });
        EXPECT_TRUE(c != composed.end() && s.texts.count(c->word))
            << s.name << " lacks " << id << " (" << other.name << ": " << text << ")";
      }
    }
  }
}

// Translations keep the English line breaks, units and key names in
// brackets, percent signs and the names the user must find on screen.
TEST(Translations, LineBreaksAndFixedTokensAreKept) {
  static const char* const fixed[] = {"ENTER", "SHIFT", "+(-)", "ECU", "OBD", "CAN", "LPG",
                                      "CNG",   "2D",    "3D",   "EGT", "TPS", "VDC", "ST",  "LT"};
  for (const source_t& s : sources()) {
    const text_map_t& english = english_of(s);
    for (const auto& [id, text] : s.texts) {
      const auto it = english.find(id);
      if (it == english.end()) continue;
      const std::string en = platform::code_page_to_utf8(it->second, platform::western_code_page);
      SCOPED_TRACE(s.name + " " + std::to_string(id));
      EXPECT_EQ(count_of(text, '\n'), count_of(en, '\n'));
      EXPECT_EQ(count_of(text, '%'), count_of(en, '%'));
      for (auto open = en.find('['); open != std::string::npos; open = en.find('[', open + 1)) {
        const std::string bracketed = en.substr(open, en.find(']', open) - open + 1);
        EXPECT_NE(text.find(bracketed), std::string::npos) << bracketed;
      }
      for (const char* token : fixed) {
        if (has_word(en, token)) {
          EXPECT_TRUE(has_word(text, token)) << token;
        }
      }
    }
  }
}

// A wizard line that tells the fitter to press a button names it as the
// language captions it: the line of a language that translates the button
// holds its caption there, never the English one beside a translated button.
TEST(Translations, WizardLinesNameTheButtonsByTheirCaptions) {
  const struct {
    const char* english;
    text_id_t caption;
  } buttons[] = {{"START", 101101}, {"STOP", 101102}, {"NEXT", 101103}};
  for (const source_t& s : sources()) {
    if (s.obd || s.texts.empty()) continue;
    for (const auto& b : buttons) {
      const auto own = s.texts.find(b.caption);
      EXPECT_TRUE(own != s.texts.end()) << s.name << " lacks the caption " << b.caption;
      if (own == s.texts.end()) continue;
      for (const auto& [id, text] : s.texts) {
        const auto en = builtin_texts.texts.find(id);
        if (id == b.caption || en == builtin_texts.texts.end() || !has_word(en->second, b.english)) continue;
        EXPECT_NE(text.find(own->second), std::string::npos) << s.name << " " << id << ": " << text;
        if (own->second != b.english) {
          EXPECT_FALSE(has_word(text, b.english)) << s.name << " " << id << ": " << text;
        }
      }
    }
  }
}
