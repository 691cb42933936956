/*
 * Runs dir_t::init() against throwaway folder trees and checks which data folder it settles on,
 * what it leaves there and how it refuses. The fixture builds a program folder with its install
 * folders under a fresh temporary base and clears the environment variables that steer the choice,
 * then puts them back. Tests that loop over several situations repeat this cycle by hand, so that
 * no round sees the folders or variables of another. The folder getters are read once init() has
 * returned or thrown.
 */
#include "platform/dirs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::dir_t;

constexpr std::array<const char*, 5> env_names{"APPDATA", "TEMP", "TMPDIR", "XDG_DATA_HOME",
                                               "HOME"};

// Placeholders: '@' is replaced by the test's own temporary folder.
struct env_case_t {
  const char* name;
  // A variable given as nullopt stays unset for the case, which is not the same as set to an empty
  // text.
  std::optional<std::string> appdata, temp, tmpdir, xdg, home;
  // Paths made unusable before init: a regular file where a folder is wanted.
  std::vector<std::string> files;
  // Folders whose write test must fail: the test file's name is taken by a folder.
  std::vector<std::string> unwritable;
  std::optional<std::string> expected_data;  // nullopt: no folder accepted
};

class Dirs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/dirs_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    program_ = base_ + "/prog";
    // init() refuses to go on when one of these is missing, so they must exist before any data
    // folder can be tried.
    for (const char* sub : {"lang", "font", "par", "sch"}) fs::create_directories(program_ + "/" + sub);
    for (std::size_t i = 0; i < env_names.size(); ++i) {
      const char* v = ::getenv(env_names[i]);
      // The value is copied before the variable is cleared, and nullopt records that it was not
      // set at all, so TearDown can tell restoring from unsetting.
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
      ::unsetenv(env_names[i]);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < env_names.size(); ++i) {
      if (saved_[i]) {
        ::setenv(env_names[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(env_names[i]);
      }
    }
    // With an error code, remove_all does not throw out of the clean-up when something cannot be
    // deleted.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  std::string at(const std::string& s) const {
    std::string r = s;
    // Only the first '@' is replaced, so a path may hold one placeholder: "@/temp" becomes the
    // base folder followed by "/temp".
    if (auto p = r.find('@'); p != std::string::npos) r.replace(p, 1, base_);
    return r;
  }
  void set(const char* name, const std::optional<std::string>& value) {
    // Nothing is done for nullopt, which relies on SetUp having cleared the variable.
    if (value) ::setenv(name, at(*value).c_str(), 1);
  }
  // No file of this name is made; the program folder is taken from the path alone.
  std::string exe() const { return program_ + "/talvor"; }

  std::string base_;
  std::string program_;
  std::array<std::optional<std::string>, env_names.size()> saved_;
};

TEST_F(Dirs, ChoosesTheFirstUsableDataFolder) {
  // Together the rows fix the order: APPDATA, XDG_DATA_HOME if absolute, .local/share under HOME,
  // then a subfolder of the program folder. If the one chosen fails, the program folder itself
  // comes next, ahead of TEMP and then TMPDIR. A folder counts only as a whole: a logs or
  // parameters folder that cannot be made or written rejects it. In the last row TEMP is blocked
  // and TMPDIR unset, and no built-in temporary folder steps in.
  const std::vector<env_case_t> cases = {
      {"appdata", "@/appdata", "@/temp", {}, "@/xdg", "@/home", {}, {},
       "@/appdata/MERIDAN/TALVOR"},
      {"appdata with trailing slash", "@/appdata/", "@/temp", {}, {}, {}, {}, {},
       "@/appdata/MERIDAN/TALVOR"},
      {"xdg data home", {}, {}, {}, "@/xdg", "@/home", {}, {}, "@/xdg/MERIDAN/TALVOR"},
      {"relative xdg data home is ignored", {}, {}, {}, "xdg", "@/home", {}, {},
       "@/home/.local/share/MERIDAN/TALVOR"},
      {"home", {}, {}, {}, {}, "@/home", {}, {}, "@/home/.local/share/MERIDAN/TALVOR"},
      {"no user folder: inside the program folder", {}, {}, {}, {}, {}, {}, {},
       "@/prog/MERIDAN/TALVOR"},
      {"user folder cannot be made: the program folder", "@/blocked/appdata", "@/temp", {}, {}, {},
       {"@/blocked"}, {}, "@/prog"},
      {"user folder not writable: the program folder", "@/appdata", "@/temp", {}, {}, {}, {},
       {"@/appdata/MERIDAN/TALVOR"}, "@/prog"},
      {"logs cannot be made: the program folder", "@/appdata", "@/temp", {}, {}, {},
       {"@/appdata/MERIDAN/TALVOR/logs"}, {}, "@/prog"},
      {"parameters not writable: the program folder", "@/appdata", "@/temp", {}, {}, {}, {},
       {"@/appdata/MERIDAN/TALVOR/parameters"}, "@/prog"},
      {"temp", "@/blocked/appdata", "@/temp", "@/tmpdir", {}, {}, {"@/blocked"}, {"@/prog"},
       "@/temp/MERIDAN/TALVOR"},
      {"tmpdir when temp is unset", "@/blocked/appdata", {}, "@/tmpdir", {}, {}, {"@/blocked"},
       {"@/prog"}, "@/tmpdir/MERIDAN/TALVOR"},
      {"nothing usable", "@/blocked/appdata", "@/blocked/temp", {}, {}, {}, {"@/blocked"},
       {"@/prog"}, std::nullopt},
  };
  for (const env_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown has to come first: SetUp overwrites base_ and saved_, so the previous tree would be
    // left behind and the last case's variables would be saved as if they were the user's.
    TearDown();
    SetUp();
    set("APPDATA", c.appdata);
    set("TEMP", c.temp);
    set("TMPDIR", c.tmpdir);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    for (const std::string& f : c.files) {
      // The parents must exist or the stream could not create the file; the row that blocks "logs"
      // needs the folders above it.
      fs::create_directories(fs::path(at(f)).parent_path());
      std::ofstream(at(f)) << "x";
    }
    for (const std::string& u : c.unwritable) {
      // This makes the folder itself as well, so it is the write that fails and not the creation.
      // The name is appended without a slash and has to bring its own.
      fs::create_directories(at(u) + platform::write_test_file_name);
    }

    dir_t dirs(exe());
    if (!c.expected_data) {
      try {
        dirs.init();
        ADD_FAILURE() << "no folder should be accepted";
      } catch (const platform::dir_error& e) {
        EXPECT_STREQ(e.what(), platform::no_data_folder_message);
      }
      // A failed init() must not leave the path of a rejected candidate behind.
      EXPECT_EQ(dirs.data_dir(), "");
      EXPECT_EQ(dirs.parameters_dir(), "");
      EXPECT_EQ(dirs.logs_dir(), "");
      continue;
    }
    ASSERT_NO_THROW(dirs.init());
    const std::string data = at(*c.expected_data);
    EXPECT_EQ(dirs.data_dir(), data);
    EXPECT_EQ(dirs.parameters_dir(), data + "/parameters");
    EXPECT_EQ(dirs.logs_dir(), data + "/logs");
    for (const std::string& d : {dirs.data_dir(), dirs.parameters_dir(), dirs.logs_dir()}) {
      EXPECT_TRUE(fs::is_directory(d)) << d;
      // The write test has to clean up after itself in each of the three folders.
      EXPECT_FALSE(fs::exists(d + platform::write_test_file_name)) << d;
    }
  }
}

TEST_F(Dirs, InstallFoldersBesideTheProgram) {
  ::setenv("APPDATA", (base_ + "/appdata").c_str(), 1);
  dir_t dirs(exe());
  dirs.init();
  EXPECT_EQ(dirs.program_dir(), program_);
  EXPECT_EQ(dirs.lang_dir(), program_ + "/lang");
  EXPECT_EQ(dirs.font_dir(), program_ + "/font");
  EXPECT_EQ(dirs.par_dir(), program_ + "/par");
  EXPECT_EQ(dirs.sch_dir(), program_ + "/sch");
}

TEST_F(Dirs, MissingInstallFolderStopsBeforeAnythingIsCreated) {
  // The empty name removes the whole program folder.
  for (const char* missing : {"lang", "font", "par", "sch", ""}) {
    SCOPED_TRACE(missing);
    TearDown();
    SetUp();
    ::setenv("APPDATA", (base_ + "/appdata").c_str(), 1);
    ::setenv("TEMP", (base_ + "/temp").c_str(), 1);
    fs::remove_all(program_ + "/" + missing);
    dir_t dirs(exe());
    try {
      dirs.init();
      ADD_FAILURE() << "installation should be refused";
    } catch (const platform::dir_error& e) {
      EXPECT_STREQ(e.what(), platform::installation_damaged_message);
    }
    // APPDATA and TEMP both point to places that could be created, so their absence shows that the
    // install folders are checked before any candidate is touched.
    EXPECT_FALSE(fs::exists(base_ + "/appdata"));
    EXPECT_FALSE(fs::exists(base_ + "/temp"));
    EXPECT_FALSE(fs::exists(program_ + "/parameters"));
    EXPECT_EQ(dirs.data_dir(), "");
  }
}

TEST_F(Dirs, WriteTest) {
  const std::string folder = base_ + "/w";
  const std::string probe = folder + platform::write_test_file_name;
  EXPECT_FALSE(dir_t::write_test(folder)) << "missing folder";

  fs::create_directories(folder);
  EXPECT_TRUE(dir_t::write_test(folder));
  EXPECT_FALSE(fs::exists(probe));

  // A leftover test file is overwritten and removed.
  std::ofstream(probe) << "a much longer leftover text than the probe";
  EXPECT_TRUE(dir_t::write_test(folder));
  EXPECT_FALSE(fs::exists(probe));

  // A folder in the place of the test file cannot be opened for writing, whatever the user's
  // rights, so this also holds for root.
  fs::create_directories(probe);
  EXPECT_FALSE(dir_t::write_test(folder));
}

}  // namespace
