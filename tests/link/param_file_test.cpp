// Parameter files: layout, round trip, identity kept on load, wrong sizes
// refused, and a failed save that leaves the old file as it was.
#include "link/param_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "link/blocks.h"
#include "link/connection.h"
#include "tests/link/fifo_file.h"
#include "tests/link/param_wire.h"

namespace {

using file_t = std::vector<std::uint8_t>;

// Each test works in a fresh folder of its own, so entries() can show whether a save left anything
// beside its target.
struct ParamFile : ::testing::Test {
  std::string dir;

  void SetUp() override {
    ParamWire::clear_blocks();
    std::string templ = ::testing::TempDir() + "talvor_param_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable string. dir is set only
    // after success; if this fails, TearDown finds dir empty and removes nothing.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // remove also deletes an empty folder, which covers the one a test creates. The names go first
    // because rmdir refuses a folder that still has entries.
    for (const std::string& name : entries()) std::remove((dir + "/" + name).c_str());
    ::rmdir(dir.c_str());
    ParamWire::clear_blocks();
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      ::closedir(d);
    }
    return names;
  }
  static file_t read_file(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write_file(const std::string& p, const file_t& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Two patterns with different seeds below 256 differ in every byte, so a comparison shows which
  // image a byte came from.
  static drv::param_image_t pattern(unsigned seed) {
    drv::param_image_t p{};
    for (unsigned i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 13 + seed);
    return p;
  }
};

// The header is three little-endian 32-bit words: the format 1, the hardware code and the software
// version. The image follows at byte 12. A successful save also leaves a copy of the image in the
// staging image.
TEST_F(ParamFile, SaveWritesHeaderAndImage) {
  drv::param_image = pattern(5);
  drv::ident_hw_code = 0x27;
  drv::ident_sw_version = 3;
  ASSERT_TRUE(drv::save_param_file(path("a.vtecu")).ok());
  const file_t file = read_file(path("a.vtecu"));
  ASSERT_EQ(file.size(), 780u);
  EXPECT_EQ(file_t(file.begin(), file.begin() + 12),
            (file_t{1, 0, 0, 0, 0x27, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_TRUE(std::equal(drv::param_image.begin(), drv::param_image.end(), file.begin() + 12));
  EXPECT_EQ(drv::staging_image, drv::param_image);
  EXPECT_EQ(entries(), std::vector<std::string>{"a.vtecu"});
}

TEST_F(ParamFile, RoundTripKeepsTheCurrentIdentity) {
  const drv::param_image_t saved = pattern(5);
  drv::param_image = saved;
  ASSERT_TRUE(drv::save_param_file(path("a.vtecu")).ok());

  const drv::param_image_t current = pattern(99);
  drv::param_image = current;
  // The save has already filled the staging image, so it is cleared to make sure that the bytes
  // checked below come from the load.
  drv::staging_image.fill(0);
  ASSERT_TRUE(drv::load_param_file(path("a.vtecu")).ok());
  // Bytes 0x85 to 0x89 come from the current parameter image and the rest from the file, so
  // loading another unit's file does not change the identity.
  for (unsigned i = 0; i < 768; ++i) {
    const bool identity = i >= 0x85 && i <= 0x89;
    ASSERT_EQ(drv::staging_image[i], identity ? current[i] : saved[i]) << i;
  }
  EXPECT_EQ(drv::param_image, current);  // the image waits for the bulk write
}

// With an explicit destination the load fills that image and leaves the staging image alone.
TEST_F(ParamFile, LoadsIntoAnyDestination) {
  drv::param_image = pattern(5);
  ASSERT_TRUE(drv::save_param_file(path("a.vtecu")).ok());
  drv::param_image_t other{};
  drv::staging_image.fill(0x77);
  ASSERT_TRUE(drv::load_param_file(path("a.vtecu"), other).ok());
  EXPECT_EQ(other, drv::param_image);
  drv::param_image_t untouched;
  untouched.fill(0x77);
  EXPECT_EQ(drv::staging_image, untouched);
}

// The sizes include an empty file, a bare header and one byte either side of 780. Each file begins
// with the bytes of a good one, header included as far as it fits, so that the size is what gets
// it refused. A refused load must not change the staging image.
TEST_F(ParamFile, AnySizeButExactlyTheFileSizeIsRefused) {
  drv::param_image = pattern(5);
  ASSERT_TRUE(drv::save_param_file(path("good.vtecu")).ok());
  const file_t good = read_file(path("good.vtecu"));
  const drv::param_image_t before = pattern(200);
  for (std::size_t size : {std::size_t{0}, std::size_t{12}, std::size_t{779}, std::size_t{781},
                           std::size_t{1952 * 3 + 20}}) {
    SCOPED_TRACE(size);
    file_t bytes(size, 0x5A);
    std::copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(std::min(size, good.size())),
              bytes.begin());
    write_file(path("bad.vtecu"), bytes);
    drv::staging_image = before;
    EXPECT_TRUE(drv::load_param_file(path("bad.vtecu")).failed());
    EXPECT_EQ(drv::staging_image, before);
  }
  EXPECT_TRUE(drv::load_param_file(path("missing.vtecu")).failed());
  EXPECT_EQ(drv::staging_image, before);
}

// The identity words are not compared with anything; the format word must
// be 1, or the file is not loaded at all.
TEST_F(ParamFile, OnlyFormatOneLoadsWhateverTheIdentity) {
  const struct {
    std::uint32_t format, hw, sw;
    bool loads;
  } cases[] = {{1, 0xEEEEEEEE, 0xEEEEEEEE, true}, {1, 0, 0, true},  {0, 0x21, 4, false},
               {2, 0x21, 4, false},                {0xEEEEEEEE, 0, 0, false}, {0x0100, 0, 0, false}};
  const drv::param_image_t before = pattern(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    file_t bytes(780, 0);
    drv::put_le_dword(&bytes[0], c.format);
    drv::put_le_dword(&bytes[4], c.hw);
    drv::put_le_dword(&bytes[8], c.sw);
    // A mark at image byte 0x100, behind the 12 header bytes. The earlier staging image holds 9
    // there (256 * 13 + 9, cut to a byte), so 0x42 proves that the file was loaded.
    bytes[12 + 0x100] = 0x42;
    write_file(path("odd.vtecu"), bytes);
    drv::staging_image = before;
    EXPECT_EQ(drv::load_param_file(path("odd.vtecu")).ok(), c.loads);
    EXPECT_EQ(drv::staging_image[0x100], c.loads ? 0x42 : before[0x100]);
    if (!c.loads) {
      EXPECT_EQ(drv::staging_image, before);
    }
  }
}

// A FIFO, a device or a folder is refused, even when it would deliver a
// good file; nothing waits on a FIFO.
TEST_F(ParamFile, OnlyARegularFileIsRead) {
  drv::param_image = pattern(5);
  ASSERT_TRUE(drv::save_param_file(path("good.vtecu")).ok());
  const file_t good = read_file(path("good.vtecu"));
  const drv::param_image_t before = pattern(200);

  // Refilled before the attempt so that even a partial load would show.
  drv::staging_image = before;
  EXPECT_TRUE(load_from_fifo(path("fifo.vtecu"), good,
                             [](const std::string& p) { return drv::load_param_file(p); }).failed());
  EXPECT_EQ(drv::staging_image, before);

  ASSERT_EQ(::mkdir(path("folder.vtecu").c_str(), 0700), 0);
  // A folder, a device that never ends and one that is empty at once: none is a regular file, and
  // each must fail with the staging image unchanged.
  for (const std::string& p : {path("folder.vtecu"), std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(drv::load_param_file(p).failed());
    EXPECT_EQ(drv::staging_image, before);
  }
}

// Writing over the old 2000 bytes without shortening the file would leave 1220 of them behind the
// new 780.
TEST_F(ParamFile, SaveReplacesALongerFileWhole) {
  write_file(path("a.vtecu"), file_t(2000, 0xAB));
  drv::param_image = pattern(1);
  ASSERT_TRUE(drv::save_param_file(path("a.vtecu")).ok());
  const file_t file = read_file(path("a.vtecu"));
  ASSERT_EQ(file.size(), 780u);
  EXPECT_TRUE(std::equal(drv::param_image.begin(), drv::param_image.end(), file.begin() + 12));
}

// A disk that fills up halfway: the old file stays as it was and nothing is
// left beside it.
TEST_F(ParamFile, FailedSaveLeavesTheOldFileIntact) {
  const file_t old(1000, 0xC3);
  // The old file is written before the limit is lowered, since its 1000 bytes would exceed it too.
  write_file(path("a.vtecu"), old);
  drv::param_image = pattern(1);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. When it is ignored, a write past the limit returns an
  // error, which the save can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. The 780 bytes of
  // a parameter file do not fit into 100.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool failed = drv::save_param_file(path("a.vtecu")).failed();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  // Checked only after the limit and the handler are back, so that the limit cannot affect the
  // test's own output.
  EXPECT_TRUE(failed);
  EXPECT_EQ(read_file(path("a.vtecu")), old);
  EXPECT_EQ(entries(), std::vector<std::string>{"a.vtecu"});
}

// A save does not create missing folders; it reports failure.
TEST_F(ParamFile, SaveIntoAMissingFolderFails) {
  EXPECT_TRUE(drv::save_param_file(path("no/such/folder.vtecu")).failed());
}

}  // namespace
