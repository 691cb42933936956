/*
 * Exercises INI reading and writing on real files in a temporary folder, checking the bytes left
 * on disk as well as the values read back. A test typically lays down a file with put() or starts
 * with none, works on path_ through an ini_file_t, and then looks at contents() or at what a
 * reader returns. The later tests go one level up, to the settings and the window bounds kept
 * under fixed keys, where bad or out-of-range values are replaced or pulled into range.
 */
#include "platform/ini_file.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// screen_rect_t. Without it a failed comparison would not show the four numbers by name order
// left, top, width, height.
void PrintTo(const screen_rect_t& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}
}  // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::ini_file_t;

class Ini : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/ini_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Only the name is set here. Until a test calls put() or writes, the file does not exist, and
    // several tests rely on that.
    path_ = dir_ + "/settings.ini";
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next line of a test runs. An existing file is truncated first.
  void put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // Returns the raw bytes, line ends included. A file that cannot be opened gives an empty string.
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
  std::string path_;
};

TEST_F(Ini, NamesWithBlanksAreWrittenVerbatimAndReadBack) {
  ini_file_t ini(path_);
  ini.write_integer("Simple.Main Form", "Top", -12);
  ini.write_string("Simple.Settings", "Language", "ang.txt");
  ini.write_bool("Simple.Settings", "Show Welcome Tab", false);
  // The section already exists and is no longer the last one, so this key has to land under Top
  // and before the next header, not at the end of the file.
  ini.write_integer("Simple.Main Form", "Width", 800);
  // Blanks around a plain value are dropped on reading, so a value with outer blanks is written in
  // quotes to survive the round trip.
  ini.write_string("Simple.Settings", "Padded", "  two  blanks ");

  EXPECT_EQ(contents(),
            "[Simple.Main Form]\n"
            "Top=-12\n"
            "Width=800\n"
            "[Simple.Settings]\n"
            "Language=ang.txt\n"
            "Show Welcome Tab=0\n"
            "Padded=\"  two  blanks \"\n");

  // A fresh object reads what is on disk.
  const ini_file_t again(path_);
  EXPECT_EQ(again.read_integer("Simple.Main Form", "Top", 0), -12);
  EXPECT_EQ(again.read_integer("Simple.Main Form", "Width", 0), 800);
  EXPECT_EQ(again.read_string("Simple.Settings", "Language", "x"), "ang.txt");
  EXPECT_FALSE(again.read_bool("Simple.Settings", "Show Welcome Tab", true));
  EXPECT_EQ(again.read_string("Simple.Settings", "Padded", ""), "  two  blanks ");
  // Names compare without regard to case, as on Windows.
  EXPECT_EQ(again.read_integer("simple.main form", "TOP", 0), -12);
}

TEST_F(Ini, ReadingAForeignFile) {
  // The last line has no terminator on purpose: View=9 must still be read.
  put("; written by hand\r\n"
      "[Simple.Settings]\r\n"
      "  Osc 1 =  7  \r\n"
      "Osc 2=\"3\"\r\n"
      "Osc 3=seven\r\n"
      "Osc 4=\r\n"
      "View=0x2\r\n"
      "Language=first\r\n"
      "Language=second\r\n"
      "junk line\r\n"
      "[ Other ]\r\n"
      "View=9");
  const ini_file_t ini(path_);
  EXPECT_EQ(ini.read_integer("Simple.Settings", "Osc 1", -1), 7);
  // One pair of quotes around the value is removed before the number is read.
  EXPECT_EQ(ini.read_integer("Simple.Settings", "Osc 2", -1), 3);
  // Text that is not a number gives the caller's default, not 0.
  EXPECT_EQ(ini.read_integer("Simple.Settings", "Osc 3", -1), -1);
  EXPECT_EQ(ini.read_integer("Simple.Settings", "Osc 4", -1), -1);
  // A key with nothing after the equals sign is present: as a string it is empty, not nullopt,
  // while as an integer it falls back to the default, as checked above.
  EXPECT_EQ(ini.read_string("Simple.Settings", "Osc 4"), "");
  EXPECT_EQ(ini.read_integer("Simple.Settings", "View", -1), 2);
  // With a key given twice, the first one counts.
  EXPECT_EQ(ini.read_string("Simple.Settings", "Language"), "first");
  // Blanks inside the brackets are not part of the section name, and the line without an equals
  // sign before the header does not stop the reading.
  EXPECT_EQ(ini.read_integer("Other", "View", -1), 9);
  EXPECT_EQ(ini.read_string("Simple.Settings", "Missing"), std::nullopt);
  EXPECT_EQ(ini.read_string("Missing", "View"), std::nullopt);
  // A file that does not exist reads as an empty one: defaults come back and nothing is thrown.
  EXPECT_EQ(ini_file_t(dir_ + "/none.ini").read_integer("Simple.Settings", "View", 5), 5);
}

TEST_F(Ini, WritingKeepsTheRestOfTheFile) {
  put("; comment\r\n"
      "[A b]\r\n"
      "Key One=1\r\n"
      "\r\n"
      "[C]\r\n"
      "x=y");
  ini_file_t ini(path_);
  // Only the value changes; the key keeps the spelling the file has, so the line becomes "Key
  // One=2" and not "key one=2".
  ini.write_integer("a B", "key one", 2);  // existing key, other case
  // The new line goes in before the blank line that separates the sections, not after it.
  ini.write_string("A b", "Key Two", "t");  // new key goes after the section's last line
  // "x=y" must first be given a line end, or the two keys would run together on one line. The
  // added lines use the file's own \r\n.
  ini.write_string("C", "z", "w");          // after an unterminated last line
  ini.write_string("New Section", "k", "v");
  EXPECT_EQ(contents(),
            "; comment\r\n"
            "[A b]\r\n"
            "Key One=2\r\n"
            "Key Two=t\r\n"
            "\r\n"
            "[C]\r\n"
            "x=y\r\n"
            "z=w\r\n"
            "[New Section]\r\n"
            "k=v\r\n");
}

// An empty optional means the text is refused, which keeps a bad text apart from a real 0. Decimal
// numbers must fit a signed 32-bit integer, so 2147483648 is refused. Hexadecimal ones may fill
// all 32 bits and are taken as a bit pattern: $FFFFFFFF gives -1, while $100000000 needs a 33rd
// bit and is refused.
TEST_F(Ini, IntegerTexts) {
  struct case_t {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const case_t cases[] = {
      {"0", 0},           {"-4", -4},         {"+15", 15},           {" 42 ", 42},
      {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
      {"2147483648", {}}, {"$1F", 31},        {"0x10", 16},          {"$FFFFFFFF", -1},
      {"0x", {}},         {"", {}},           {"1.5", {}},           {"12abc", {}},
      {"--1", {}},        {"+-1", {}},        {"$100000000", {}},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(platform::parse_ini_integer(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST_F(Ini, FailedWriteRaisesAndLeavesTheFile) {
  put("[S]\nk=1\n");
  // The file's folder is replaced by a file name that cannot hold a file.
  ini_file_t unwritable(dir_ + "/settings.ini/inner.ini");
  // Caught by hand rather than with EXPECT_THROW because the message, which must name the full
  // path, is checked too.
  try {
    unwritable.write_integer("S", "k", 2);
    ADD_FAILURE() << "write should fail";
  } catch (const platform::ini_write_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir_ + "/settings.ini/inner.ini");
  }
  ini_file_t ini(path_);
  // Each of these names or values would read back as something else: an equals sign would split
  // the key early, a bracket would end the header, a leading blank would be trimmed, a semicolon
  // would start a comment and a line break would start a new line. They are refused before the
  // file changes.
  EXPECT_THROW(ini.write_string("S", "a=b", "v"), std::invalid_argument);
  EXPECT_THROW(ini.write_string("S]", "k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.write_string("S", " k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.write_string("S", ";k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.write_string("S", "k", "two\nlines"), std::invalid_argument);
  EXPECT_EQ(contents(), "[S]\nk=1\n");
}

TEST_F(Ini, SeveralKeysInOneWriteAsTheSingleWritesWouldLeaveThem) {
  const std::string before = "; comment\r\n[A b]\r\nKey One=1\r\n\r\n[C]\r\nx=y";
  // The batch mixes an existing key in another case, a value that needs quotes, a new section, and
  // a return to section C after it, so the order of insertion matters.
  const std::vector<platform::ini_value_t> values = {
      {"a B", "key one", "2"}, {"A b", "Key Two", " t "}, {"C", "z", "w"},
      {"New Section", "k", "v"}, {"C", "x", "y2"},
  };
  put(before);
  // A new object for each value makes every write start from what the previous one left on disk.
  // The result serves as the expected text for the batch.
  for (const auto& v : values) ini_file_t(path_).write_string(v.section, v.key, v.value);
  const std::string one_by_one = contents();
  put(before);
  ini_file_t(path_).write_strings(values);
  EXPECT_EQ(contents(), one_by_one);

  // All or nothing: a key that cannot be written stops the batch before the
  // file is touched, and so does a file that cannot be written.
  put(before);
  // The good entry comes first: if entries were written as they are checked, "z=w" would show up
  // in the file.
  const std::vector<platform::ini_value_t> bad = {{"C", "z", "w"}, {"C", "a=b", "v"}};
  EXPECT_THROW(ini_file_t(path_).write_strings(bad), std::invalid_argument);
  EXPECT_EQ(contents(), before);
  EXPECT_THROW(ini_file_t(dir_ + "/settings.ini/inner.ini").write_strings(values), platform::ini_write_error);
}

// A write of values the file holds already, as a write spells them, leaves
// the file itself alone (the same file, its text as it was); a value that
// differs, or is spelled otherwise, rewrites it.
TEST_F(Ini, AWriteThatChangesNothingLeavesTheFile) {
  // The blanks in "q = 2" matter: a write spells it "q=2", so writing the same value 2 still
  // counts as a change.
  const std::string before = "[A]\r\nk=1\nq = 2\r\n";
  struct case_t {
    std::vector<platform::ini_value_t> values;
    bool rewritten;
  } cases[] = {
      {{{"A", "k", "1"}}, false},
      {{{"a", "K", "1"}, {"A", "k", "1"}}, false},
      {{{"A", "q", "2"}}, true},
      {{{"A", "k", "1"}, {"A", "k", "3"}}, true},
      {{{"A", "new", "1"}}, true},
      {{{"B", "k", "1"}}, true},
  };
  for (const case_t& c : cases) {
    // When a batch names a key twice the last value wins, so the last entry is the one to read
    // back.
    const platform::ini_value_t& last = c.values.back();
    SCOPED_TRACE(std::string(last.section) + "/" + std::string(last.key) + "=" + last.value);
    put(before);
    struct stat old_stat {};
    ASSERT_EQ(::stat(path_.c_str(), &old_stat), 0);
    ini_file_t(path_).write_strings(c.values);
    struct stat new_stat {};
    ASSERT_EQ(::stat(path_.c_str(), &new_stat), 0);
    // The inode number tells whether path_ still names the same file. A changed number means the
    // file was replaced by a new one, which is how a rewrite is recognised here.
    EXPECT_EQ(new_stat.st_ino != old_stat.st_ino, c.rewritten);
    if (!c.rewritten) {
      EXPECT_EQ(contents(), before);
    }
    EXPECT_EQ(ini_file_t(path_).read_string(last.section, last.key, ""), last.value);
  }
}

TEST_F(Ini, AWriteKeepsTheFilesMode) {
  put("[S]\nk=1\n");
  // A rewrite puts a new file in place of the old one, so the mode has to be carried over. 0600 is
  // narrower than the 0644 a new file gets under the common umask 022, which makes a lost mode
  // visible.
  fs::permissions(path_, fs::perms(0600));
  ini_file_t(path_).write_integer("S", "k", 2);
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0600));
  EXPECT_EQ(contents(), "[S]\nk=2\n");
}

// --- the settings keys ----------------------------------------------------

TEST_F(Ini, SettingsRoundTrip) {
  ini_file_t ini(path_);
  platform::settings_snapshot_t s;
  s.top = 40;
  s.left = 30;
  s.client_width = 900;
  s.client_height = 700;
  s.language = "pol.txt";
  s.show_welcome_tab = false;
  // 11 and the view value 2 below are the highest values that reading lets through, so the round
  // trip also covers the upper ends.
  s.osc = {1, 0, 11, 4};
  s.view = 2;
  platform::write_settings(ini, s);
  EXPECT_EQ(contents(),
            "[Simple.Main Form]\n"
            "Top=40\nLeft=30\nWidth=900\nHeight=700\n"
            "[Simple.Settings]\n"
            "Language=pol.txt\nShow Welcome Tab=0\n"
            "Osc 1=1\nOsc 2=0\nOsc 3=11\nOsc 4=4\nView=2\n");

  const auto c = platform::read_saved_choices(ini, "ang.txt");
  EXPECT_EQ(c.language, "pol.txt");
  EXPECT_FALSE(c.show_welcome_tab);
  EXPECT_EQ(c.osc, (std::array<std::int32_t, 4>{1, 0, 11, 4}));
  EXPECT_EQ(c.view, 2);
  const platform::screen_rect_t work{0, 0, 1920, 1040};
  // The file holds the client size, while the bounds include the frame: 900 + 16 = 916 and 700 +
  // 58 = 758.
  EXPECT_EQ(platform::saved_window_bounds(ini, work, 16, 58),
            (platform::screen_rect_t{30, 40, 916, 758}));
}

TEST_F(Ini, SettingsDefaultsAndRanges) {
  const ini_file_t missing(path_);
  const auto d = platform::read_saved_choices(missing, "ang.txt");
  EXPECT_EQ(d.language, "ang.txt");
  EXPECT_TRUE(d.show_welcome_tab);
  EXPECT_EQ(d.osc, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(d.view, 0);

  put("[Simple.Settings]\nOsc 1=x\nOsc 2=15\nOsc 3=-4\nOsc 4=11\nView=7\n");
  const auto r = platform::read_saved_choices(ini_file_t(path_), "ang.txt");
  // "x" is no number and gives the default 0, 15 is cut to 11, -4 is raised to 0 and 11 stays. The
  // view 7 is likewise cut to 2.
  EXPECT_EQ(r.osc, (std::array<std::int32_t, 4>{0, 11, 0, 11}));
  EXPECT_EQ(r.view, 2);
}

// The default client size with its frame is 640 + 16 = 656 by 480 + 58 = 538. Centred in 1920 x
// 1040 that gives left (1920 - 656) / 2 = 632 and top (1040 - 538) / 2 = 251. For the work area at
// 100, 50 the halves 172 and 131 are used as they are. A saved position is held at the left and
// top edges only, and adding the frame to 2147483647 must not overflow.
TEST_F(Ini, WindowBounds) {
  struct case_t {
    const char* name;
    const char* file;
    platform::screen_rect_t work;
    platform::screen_rect_t expected;
  };
  // Frame: 16 wide, 58 high around the client area.
  const case_t cases[] = {
      {"no file: 640 x 480 client, centred", "", {0, 0, 1920, 1040}, {632, 251, 656, 538}},
      {"work area not at the origin: the half is not offset", "", {100, 50, 1000, 800},
       {172, 131, 656, 538}},
      {"left of the primary monitor", "[Simple.Main Form]\nLeft=-1200\nTop=-5\n",
       {0, 30, 1920, 1040}, {0, 30, 656, 538}},
      {"beyond the right edge is kept", "[Simple.Main Form]\nLeft=5000\nTop=3000\n",
       {0, 0, 1920, 1040}, {5000, 3000, 656, 538}},
      {"larger than the work area", "[Simple.Main Form]\nWidth=4000\nHeight=3000\n",
       {0, 0, 1280, 1000}, {0, 0, 1280, 1000}},
      {"nonsense size", "[Simple.Main Form]\nWidth=0\nHeight=-30\n", {0, 0, 1920, 1040},
       {632, 251, 656, 538}},
      {"huge size does not wrap", "[Simple.Main Form]\nWidth=2147483647\nHeight=2147483647\n",
       {0, 0, 1920, 1040}, {0, 0, 1920, 1040}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file. An empty text in the table means no file at all, not an
    // empty one.
    fs::remove(path_);
    if (*c.file) put(c.file);
    EXPECT_EQ(platform::saved_window_bounds(ini_file_t(path_), c.work, 16, 58), c.expected);
  }
}

}  // namespace
