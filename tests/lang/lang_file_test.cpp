/*
 * Follows language files from single lines up to whole languages. read_lang_line parses one line,
 * read_lang_file splits content into lines, and load_language reads a language's main file and
 * then its OBD file into one map. write_lang_file goes the other way, and its output has to read
 * back unchanged. The loading tests work on real files in temporary folders, where an empty
 * optional means success and a string names the file that failed. Apart from the temporary
 * folders, the tests depend on the resource folder that holds obd.ang.txt.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lang/languages.h"
#include "lang/localization.h"

namespace fs = std::filesystem;

namespace {

// One input line and what parsing it should give. id and text are compared only when stored is
// true; the other rows fill them with 0 and "".
struct line_case_t {
  const char* name;
  std::string line;
  bool stored;
  text_id_t id;
  std::string text;
};

// Owns a new, uniquely named folder for as long as the object lives and deletes it with everything
// in it at the end.
class temp_folder_t {
 public:
  temp_folder_t() {
    std::string pattern = (fs::temp_directory_path() / "lang_test_XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer. path_ is set only once the folder exists.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~temp_folder_t() {
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode puts CR, 0x1A and code page bytes on disk unaltered. Truncation makes a second
    // write replace the file, which the reload test relies on.
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  fs::path path_;
};

}  // namespace

// After the digits, blanks and tabs are skipped and the next character is dropped as the
// separator, whatever it is. So "100003 word" loses its blank and then its w, leaving "ord".
// Everything after the separator is text, in which only \n and \t are turned into a line break and
// a tab.
TEST(LangLine, ParsingCases) {
  const line_case_t cases[] = {
      {"equals", "100003=word", true, 100003, "word"},
      {"blanks before separator skipped", "100003   =word", true, 100003, "word"},
      {"tabs before separator skipped", "100003\t \t=word", true, 100003, "word"},
      {"blanks after separator and at end kept", "100003=  word  ", true, 100003, "  word  "},
      {"blank then word: first letter is the separator", "100003 word", true, 100003, "ord"},
      {"any character separates", "100003:word", true, 100003, "word"},
      {"leading blanks and tabs before id", " \t 100003=word", true, 100003, "word"},
      {"hash inside text is text", "100003=a # b", true, 100003, "a # b"},
      {"hash as separator", "100003#word", true, 100003, "word"},
      {"id alone stores empty", "100003", true, 100003, ""},
      {"id and separator store empty", "100003=", true, 100003, ""},
      {"id and blanks store empty", "100003   ", true, 100003, ""},
      {"one blank text", "100003= ", true, 100003, " "},
      {"backslash n and t", "100003=C:\\new\\test", true, 100003, "C:\new\test"},
      {"escapes are case-sensitive, others stay", "100003=a\\N\\T\\x\\", true, 100003, "a\\N\\T\\x\\"},
      {"line break escapes", "100003=one\\ntwo\\n three", true, 100003, "one\ntwo\n three"},
      {"separator can be a backslash", "100003\\nword", true, 100003, "nword"},
      {"largest id", "4294967295=x", true, 4294967295u, "x"},
      {"trouble-code id", "60301=Cylinder 1 Misfire Detected", true, 60301, "Cylinder 1 Misfire Detected"},
      {"comment", "#100003=word", false, 0, ""},
      {"blank then hash is no comment but no number either", " #100003=word", false, 0, ""},
      {"empty line", "", false, 0, ""},
      {"blank line", "   ", false, 0, ""},
      {"no number", "abc=word", false, 0, ""},
      {"sign is no number", "-5=word", false, 0, ""},
      {"id beyond 32 bits", "4294967296=x", false, 0, ""},
  };
  for (const line_case_t& c : cases) {
    // A new map for each case, so a size of 1 shows that this line stored exactly one entry.
    text_map_t texts;
    EXPECT_EQ(localization_t::read_lang_line(c.line, texts), c.stored) << c.name;
    if (c.stored) {
      ASSERT_EQ(texts.size(), 1u) << c.name;
      EXPECT_EQ(texts.begin()->first, c.id) << c.name;
      EXPECT_EQ(texts.begin()->second, c.text) << c.name;
    } else {
      EXPECT_TRUE(texts.empty()) << c.name;
    }
  }
}

// Line ends are handled on the whole content: the one CR directly before an LF goes with it and
// any other CR stays, so "1=a\r\r\n" gives "a\r". Byte 0x1A stops reading, which is why id 3 in
// that row is never stored.
TEST(LangFile, TextModeLinesAndRepeats) {
  const struct {
    const char* name;
    std::string content;
    text_map_t expected;
  } cases[] = {
      {"CR LF reads as LF", "1=a\r\n2=b\r\n", {{1, "a"}, {2, "b"}}},
      {"lone CR stays", "1=a\rb\n2=c\r", {{1, "a\rb"}, {2, "c\r"}}},
      {"only one CR belongs to the line end", "1=a\r\r\n", {{1, "a\r"}}},
      {"0x1A ends the file", "1=a\n2=b\x1A\n3=c\n", {{1, "a"}, {2, "b"}}},
      {"last line without LF", "1=a\n2=b", {{1, "a"}, {2, "b"}}},
      {"later line wins", "1=first\n1=second\n", {{1, "second"}}},
      {"comments and empty lines", "# head\n\n1=a\n#2=b\n", {{1, "a"}}},
      {"trailing blanks survive CR LF", "1=a  \r\n", {{1, "a  "}}},
  };
  for (const auto& c : cases) {
    text_map_t texts;
    localization_t::read_lang_file(c.content, texts);
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

TEST(LangFile, WrittenBuiltinTableReadsBackTheSame) {
  std::ostringstream out;
  ASSERT_TRUE(write_lang_file(out, builtin_texts.texts, "English texts\nsecond line"));
  const std::string file = out.str();
  // rfind with position 0 can match only at the start, so this is a prefix test. Each line of the
  // heading gets its own "# ", and the entries follow in id order.
  EXPECT_EQ(file.rfind("# English texts\n# second line\n100003=disconnect\n", 0), 0u);
  EXPECT_NE(file.find("\n100136=advanced \n"), std::string::npos);
  EXPECT_NE(file.find("\n102638=\n"), std::string::npos);
  text_map_t back;
  localization_t::read_lang_file(file, back);
  // Some built-in texts hold line breaks, which a file of one entry per line can carry only in
  // escaped form; equality here covers that escaping too.
  EXPECT_EQ(back, builtin_texts.texts);
}

TEST(LangFile, WriterRefusesTextsThatWouldNotReadBack) {
  for (const std::string& bad : {std::string("C:\\path"), std::string("a\rb"), std::string("a\x1A" "b")}) {
    std::ostringstream out;
    EXPECT_FALSE(write_lang_file(out, text_map_t{{1, "fine"}, {2, bad}}));
    // Id 1 is acceptable and comes first, yet nothing may reach the stream. The writer therefore
    // has to know that every text is acceptable before it puts out the first byte.
    EXPECT_TRUE(out.str().empty());
  }
}

TEST(LangFile, CheckedInObdFileIsWellFormed) {
  std::ifstream in(fs::path(TALVOR_RES_LANG_DIR) / "obd.ang.txt", std::ios::binary);
  ASSERT_TRUE(in);
  std::string line;
  std::size_t lines = 0;
  text_map_t texts;
  // Lines are split here rather than by read_lang_file, so that each entry line must be accepted
  // on its own and a rejected one is shown in the failure.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++lines;
    EXPECT_TRUE(localization_t::read_lang_line(line, texts)) << line;
  }
  // A repeated id would overwrite its first entry and leave the map smaller than the number of
  // lines.
  EXPECT_EQ(texts.size(), lines);  // no code twice
  for (const auto& [id, text] : texts) {
    // A language's own text is preferred to the built-in one, so an id in the built-in range,
    // which starts at 100003, would replace a user interface text.
    EXPECT_GE(id, 60000u);
    EXPECT_LT(id, 100000u);  // never shadows a built-in text
    EXPECT_FALSE(text.empty());
  }
  EXPECT_EQ(texts.at(60301), "Cylinder 1 Misfire Detected");
  EXPECT_EQ(texts.at(90100), "Lost Communication With ECM/PCM A");
}

// Registers pol.txt over an empty temporary folder; each test writes the files it needs. The test
// framework builds a new fixture for every test, so neither texts nor the loaded flag carry over.
class LoadLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.set_lang_folder(folder.path().string());
    registry.add_language("pol.txt", "obd.ang.txt", "Arial", 238);
  }
  const lang_data_t& pol() const { return registry.find_language("pol.txt"); }

  temp_folder_t folder;
  localization_t registry;
};

TEST_F(LoadLanguage, ReadsMainThenObdFileIntoOneMap) {
  // Id 60301 stands in both files, so its final text shows which file was read last.
  folder.write("pol.txt", "100003=roz\xB3\xB9" "cz\n60301=from main\n100004=zaawansowane\n");
  folder.write("obd.ang.txt", "60301=Cylinder 1 Misfire Detected\n");
  EXPECT_EQ(registry.load_language("pol.txt"), std::nullopt);
  EXPECT_EQ(pol().loaded, 1);
  EXPECT_EQ(pol().text(100003), "roz\xB3\xB9" "cz");
  EXPECT_EQ(pol().text(60301), "Cylinder 1 Misfire Detected");  // OBD file wins
  EXPECT_EQ(pol().text(100005), "adaptation");                   // not in the file
}

// Loading writes into the existing map without clearing it. The second load overwrites 100003,
// while 100004 remains from the first one.
TEST_F(LoadLanguage, ReloadKeepsTextsWhoseLinesHaveGone) {
  folder.write("pol.txt", "100003=one\n100004=two\n");
  folder.write("obd.ang.txt", "");
  ASSERT_EQ(registry.load_language("pol.txt"), std::nullopt);
  folder.write("pol.txt", "100003=uno\n");
  ASSERT_EQ(registry.load_language("pol.txt"), std::nullopt);
  EXPECT_EQ(pol().text(100003), "uno");
  EXPECT_EQ(pol().text(100004), "two");
}

TEST_F(LoadLanguage, FilesComeFromTheRegistrysCurrentFolder) {
  temp_folder_t other;
  other.write("pol.txt", "100003=elsewhere\n");
  other.write("obd.ang.txt", "");
  // SetUp copied the first folder into the record, but load_language opens files in the registry's
  // folder at the time of the call. The first folder holds no files, so "elsewhere" can only come
  // from the second.
  registry.set_lang_folder(other.path().string());
  ASSERT_EQ(registry.load_language("pol.txt"), std::nullopt);
  EXPECT_EQ(pol().folder, folder.path().string());  // the record keeps its folder
  EXPECT_EQ(pol().text(100003), "elsewhere");
}

// A file that does not open reads as empty: the other one is still read and
// the language counts as loaded; the answer names the file that was missing.
TEST_F(LoadLanguage, AFileThatDoesNotOpenReadsAsEmpty) {
  struct case_t {
    const char* name;
    const char* main;  // nullptr: no such file
    const char* obd;
    const char* reported;
    // The language's whole map after loading, so a text that came from neither file would be
    // noticed too.
    std::map<text_id_t, std::string> texts;
  };
  const case_t cases[] = {
      {"main file missing", nullptr, "60301=misfire\n", "Lang file : pol.txt\n", {{60301, "misfire"}}},
      {"OBD file missing", "100003=roz\n", nullptr, "OBD lang file : obd.ang.txt\n", {{100003, "roz"}}},
      {"both missing", nullptr, nullptr, "Lang file : pol.txt\n", {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading keeps texts from earlier loads, so each case needs its own registry to compare the
    // whole map.
    localization_t fresh;
    fresh.set_lang_folder(folder.path().string());
    fresh.add_language("pol.txt", "obd.ang.txt", "Arial", 238);
    // Clears what the previous case wrote. Removing a file that is not there returns false and
    // does not throw.
    fs::remove(folder.path() / "pol.txt");
    fs::remove(folder.path() / "obd.ang.txt");
    if (c.main) folder.write("pol.txt", c.main);
    if (c.obd) folder.write("obd.ang.txt", c.obd);
    const auto message = fresh.load_language("pol.txt");
    ASSERT_TRUE(message.has_value());
    // The message starts with the failing file and carries the system's reason after it. With both
    // files missing, it starts with the main one.
    EXPECT_EQ(message->rfind(c.reported, 0), 0u) << *message;
    EXPECT_NE(message->find("No such file"), std::string::npos) << *message;
    const lang_data_t& pol = fresh.find_language("pol.txt");
    EXPECT_EQ(pol.loaded, 1);
    EXPECT_EQ(pol.texts, c.texts);
    EXPECT_EQ(pol.text(100004), "advanced");  // built-in: no file has it
  }
}

// A folder or a FIFO in the file's place is no language file; the FIFO,
// which has no writer, must not hold the load up.
TEST_F(LoadLanguage, AFileThatIsNotRegularContributesNothing) {
  // Lambdas without captures convert to plain function pointers. A failing ASSERT inside one
  // returns from that lambda only, not from the test.
  const std::pair<const char*, void (*)(const fs::path&)> cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    localization_t fresh;
    fresh.set_lang_folder(folder.path().string());
    fresh.add_language("pol.txt", "obd.ang.txt", "Arial", 238);
    // The folder made by the first case would make mkfifo fail, because the name would already
    // exist.
    fs::remove_all(folder.path() / "pol.txt");
    make(folder.path() / "pol.txt");
    folder.write("obd.ang.txt", "60301=misfire\n");
    const auto error = fresh.load_language("pol.txt");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->rfind("Lang file : pol.txt\n", 0), 0u) << *error;
    const lang_data_t& pol = fresh.find_language("pol.txt");
    EXPECT_EQ(pol.texts, (text_map_t{{60301, "misfire"}}));
    EXPECT_EQ(pol.text(100004), "advanced");
  }
}

// The first attempt finds neither file and still leaves the language marked as loaded. The second
// call must therefore read the files again and not stop at that flag.
TEST_F(LoadLanguage, FailedLoadCanBeRetried) {
  ASSERT_TRUE(registry.load_language("pol.txt").has_value());
  folder.write("pol.txt", "100003=roz\n");
  folder.write("obd.ang.txt", "");
  EXPECT_EQ(registry.load_language("pol.txt"), std::nullopt);
  EXPECT_EQ(pol().loaded, 1);
  EXPECT_EQ(pol().text(100003), "roz");
}

// An unknown key becomes a new record with the key as its file name. It has no OBD file name, so
// the absence of such a file is no error.
TEST_F(LoadLanguage, UnregisteredKeyIsAddedWithoutObdFile) {
  folder.write("new.txt", "100003=neu\n");
  EXPECT_EQ(registry.load_language("new.txt"), std::nullopt);
  const lang_data_t& added = registry.find_language("new.txt");
  EXPECT_EQ(added.file_name, "new.txt");
  EXPECT_EQ(added.loaded, 1);
  EXPECT_EQ(added.text(100003), "neu");
}

TEST(EnglishFolder, ShippedFilesLoadAsTheBuiltinTexts) {
  temp_folder_t folder;
  {
    // The inner block closes the stream, and so flushes the file, before load_language reads it.
    std::ofstream out(folder.path() / "ang.txt", std::ios::binary);
    ASSERT_TRUE(write_lang_file(out, builtin_texts.texts, "English"));
  }
  fs::copy_file(fs::path(TALVOR_RES_LANG_DIR) / "obd.ang.txt", folder.path() / "obd.ang.txt");
  localization_t registry;
  register_known_languages(registry, folder.path().string());
  ASSERT_EQ(registry.load_language(english_language_key), std::nullopt);
  const lang_data_t& english = registry.find_language(english_language_key);
  // text() would also give these answers by falling back to the built-in table. That the files
  // were really read shows in the empty error above and in 60420, which is a trouble code outside
  // that table.
  for (const auto& [id, text] : builtin_texts.texts) EXPECT_EQ(english.text(id), text) << id;
  EXPECT_EQ(english.text(60420), "Catalyst System Efficiency Below Threshold (Bank 1)");
  EXPECT_EQ(english.text(60999), " ");
}
