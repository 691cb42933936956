// Drive samples in memory, restore into the blocks, and the ".vtdr" file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/drive_record.h"
#include "platform/date_time.h"
#include "tests/link/fifo_file.h"
#include "tests/link/mirrored_blocks.h"

namespace {

namespace fs = std::filesystem;
using bytes_t = std::vector<std::uint8_t>;
using sample_t = drv::drv_exp::priv_drive_exp_data_t;

// A saved sample takes 1952 bytes, and these offsets are its layout in the file as well: moving or
// resizing a member would change the meaning of recordings already saved. The members follow one
// another without a gap, as in 8 + 768 = 776 for readings, and the eight bytes of image_head end
// at 1944 + 8 = 1952.
static_assert(offsetof(sample_t, time_stamp) == 0);
static_assert(offsetof(sample_t, param_image) == 8);
static_assert(offsetof(sample_t, readings) == 776);
static_assert(offsetof(sample_t, obd_data) == 968);
static_assert(offsetof(sample_t, error_memory) == 1048);
static_assert(offsetof(sample_t, mapping_table) == 1304);
static_assert(offsetof(sample_t, mapping_grid) == 1560);
static_assert(offsetof(sample_t, image_head) == 1944);

// Fills every block with a pattern of its own that depends on `seed`.
void fill_blocks(unsigned seed) {
  // The salt differs per block, so that two blocks swapped by mistake would not compare equal, and
  // the seed tells one fill from the next: element 0 of the image is 0 + 7 + 1 = 8 for seed 1 and
  // 15 for seed 2. The cast cuts the number to the element type, so byte blocks keep its low eight
  // bits.
  auto fill = [seed](auto& block, unsigned salt) {
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<std::remove_reference_t<decltype(block[0])>>(i * 31 + seed * 7 + salt);
  };
  fill(drv::param_image, 1);
  fill(drv::readings, 2);
  fill(drv::obd_data, 3);
  fill(drv::error_memory, 4);
  fill(drv::mapping_table, 5);
  fill(drv::mapping_grid, 6);
}

// A snapshot of the live blocks, copied by the member initialisers at the point where an object is
// declared. Its place in a test therefore matters: declared after fill_blocks() it holds that
// pattern, and later fills do not touch it.
struct blocks_t {
  drv::param_image_t image = drv::param_image;
  decltype(drv::readings) readings = drv::readings;
  decltype(drv::obd_data) obd = drv::obd_data;
  decltype(drv::error_memory) errors = drv::error_memory;
  decltype(drv::mapping_table) table = drv::mapping_table;
  decltype(drv::mapping_grid) grid = drv::mapping_grid;
};

bytes_t read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return bytes_t(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const bytes_t& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first, so 0xDEADBEEF becomes EF BE AD DE. It overwrites in place and needs four bytes
// from `at` on to exist.
void put_u32(bytes_t& b, std::size_t at, std::uint32_t v) {
  for (unsigned k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

bytes_t header(std::uint32_t format, std::uint32_t hw, std::uint32_t sw, std::uint32_t count,
               std::uint32_t reserved) {
  bytes_t h(20);
  put_u32(h, 0, format);
  put_u32(h, 4, hw);
  put_u32(h, 8, sw);
  put_u32(h, 12, count);
  put_u32(h, 16, reserved);
  return h;
}

struct DriveRecord : ::testing::Test {
  fs::path dir;

  void SetUp() override {
    // The process number and the test name keep runs at the same time apart. A folder left under
    // that name by an earlier run is removed first, since some tests count the entries or expect a
    // file to be missing.
    dir = fs::temp_directory_path() /
          ("drive_record_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    drv::drv_exp::clear();
  }
  void TearDown() override {
    fs::remove_all(dir);
    drv::drv_exp::clear();
    // The blocks and the identification are globals shared with the other tests of the program, so
    // they go back to zero here.
    zero_mirrored_blocks();
    drv::ident_hw_code = 0;
    drv::ident_sw_version = 0;
  }
};

TEST_F(DriveRecord, AnEmptyRecording) {
  EXPECT_EQ(drv::drv_exp::count(), 0u);
  EXPECT_EQ(drv::drv_exp::time_of(0), 0);
  fill_blocks(1);
  const blocks_t before;
  EXPECT_FALSE(drv::drv_exp::restore(0, false));
  EXPECT_EQ(drv::param_image, before.image);
  EXPECT_EQ(drv::readings, before.readings);

  drv::ident_hw_code = 0x21;
  drv::ident_sw_version = 4;
  const fs::path p = dir / "empty.vtdr";
  // An empty recording can be saved and gives the bare 20-byte header with count 0, although
  // load() refuses such a file. The second argument of save() ends up in the last header word.
  EXPECT_TRUE(drv::drv_exp::save(p.string(), 0xDEADBEEF).ok());
  EXPECT_EQ(read_file(p), header(1, 0x21, 4, 0, 0xDEADBEEF));
}

TEST_F(DriveRecord, CaptureTakesEveryBlockAndTheTimeNow) {
  fill_blocks(1);
  // The clock is read on both sides of the capture, so the stored time can be checked without
  // knowing it; equal values are allowed because the clock may not have moved on.
  const auto before = static_cast<double>(platform::now_day_count());
  drv::drv_exp::capture();
  const auto after = static_cast<double>(platform::now_day_count());
  ASSERT_EQ(drv::drv_exp::count(), 1u);
  const sample_t& s = drv::drive_samples[0];
  EXPECT_EQ(s.param_image, drv::param_image);
  EXPECT_EQ(s.readings, drv::readings);
  EXPECT_EQ(s.obd_data, drv::obd_data);
  EXPECT_EQ(s.error_memory, drv::error_memory);
  EXPECT_EQ(s.mapping_grid, drv::mapping_grid);
  // A sample holds a table entry as two bytes, low byte first, while the live block holds it as
  // one number.
  for (unsigned k = 0; k < 128; ++k)
    ASSERT_EQ(s.mapping_table[2 * k] | (s.mapping_table[2 * k + 1] << 8), drv::mapping_table[k]);
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(s.image_head[k], drv::param_image[k]);
  EXPECT_GE(drv::drv_exp::time_of(0), before);
  EXPECT_LE(drv::drv_exp::time_of(0), after);
  EXPECT_EQ(drv::drv_exp::time_of(1), 0);
}

TEST_F(DriveRecord, RestoreWithAndWithoutTheParameterImage) {
  fill_blocks(1);
  const blocks_t recorded;
  drv::drv_exp::capture();
  // After a capture these eight bytes equal the start of the recorded image. Giving them values of
  // their own shows which of the two a restore reads: with true they come from image_head, with
  // false the first eight bytes come from the recorded image like the rest.
  drv::drive_samples[0].image_head = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

  fill_blocks(2);
  const blocks_t current;
  const std::uint8_t hw = drv::ident_hw_code = 0x33;
  EXPECT_TRUE(drv::drv_exp::restore(0, true));
  EXPECT_EQ(drv::readings, recorded.readings);
  EXPECT_EQ(drv::obd_data, recorded.obd);
  EXPECT_EQ(drv::error_memory, recorded.errors);
  EXPECT_EQ(drv::mapping_table, recorded.table);
  EXPECT_EQ(drv::mapping_grid, recorded.grid);
  // Visualisation only: the image keeps its own bytes but the first eight.
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(drv::param_image[k], 0xA0 + k);
  for (unsigned k = 8; k < 768; ++k) ASSERT_EQ(drv::param_image[k], current.image[k]) << k;

  EXPECT_TRUE(drv::drv_exp::restore(0, false));
  EXPECT_EQ(drv::param_image, recorded.image);
  EXPECT_EQ(drv::ident_hw_code, hw);  // identification stays
}

TEST_F(DriveRecord, SaveAndLoadRoundTrip) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    fill_blocks(seed);
    drv::drv_exp::capture();
  }
  drv::ident_hw_code = 0x27;
  drv::ident_sw_version = 3;
  const std::vector<sample_t> recorded = drv::drive_samples;
  const fs::path p = dir / "drive.vtdr";
  EXPECT_TRUE(drv::drv_exp::save(p.string(), 77).ok());
  const bytes_t file = read_file(p);
  ASSERT_EQ(file.size(), 20u + 3 * 1952);
  EXPECT_EQ(bytes_t(file.begin(), file.begin() + 20), header(1, 0x27, 3, 3, 77));
  EXPECT_TRUE(fs::exists(p));
  EXPECT_FALSE(fs::exists(p.string() + ".part"));

  drv::drv_exp::clear();
  drv::ident_hw_code = 0;
  drv::ident_sw_version = 0;
  EXPECT_TRUE(drv::drv_exp::load(p.string()).ok());
  ASSERT_EQ(drv::drv_exp::count(), 3u);
  EXPECT_EQ(std::memcmp(drv::drive_samples.data(), recorded.data(), 3 * sizeof(sample_t)), 0);
  EXPECT_EQ(drv::ident_hw_code, 0x27);
  EXPECT_EQ(drv::ident_sw_version, 3);

  // Saving over a longer file leaves nothing of it behind.
  drv::drive_samples.resize(1);
  EXPECT_TRUE(drv::drv_exp::save(p.string(), 77).ok());
  EXPECT_EQ(fs::file_size(p), 20u + 1952);
}

TEST_F(DriveRecord, LoadAdoptsTheLowByteOfTheIdentification) {
  bytes_t file = header(1, 0x102, 0x1FF, 1, 0xFFFFFFFF);
  // Fills the sample with 0x5A, so a byte read from it after the load is easy to recognise. The
  // last header word with all bits set does not stop the load.
  file.resize(20 + 1952, 0x5A);
  const fs::path p = dir / "ident.vtdr";
  write_file(p, file);
  EXPECT_TRUE(drv::drv_exp::load(p.string()).ok());
  EXPECT_EQ(drv::ident_hw_code, 2);
  EXPECT_EQ(drv::ident_sw_version, 0xFF);
  ASSERT_EQ(drv::drv_exp::count(), 1u);
  EXPECT_EQ(drv::drive_samples[0].readings[0], 0x5A);
}

TEST_F(DriveRecord, BadFilesChangeNeitherSamplesNorIdentification) {
  fill_blocks(4);
  // Two samples are held while the valid file below holds one, and the identification differs from
  // the 0x99 and 9 in the headers, so a file adopted even in part would be noticed.
  drv::drv_exp::capture();
  drv::drv_exp::capture();
  const std::vector<sample_t> loaded = drv::drive_samples;
  drv::ident_hw_code = 0x11;
  drv::ident_sw_version = 2;

  bytes_t one = header(1, 0x99, 9, 1, 0);
  one.resize(20 + 1952, 1);
  bytes_t one_plus = one;
  one_plus.push_back(0);
  bytes_t one_short = one;
  one_short.resize(one_short.size() - 1);
  bytes_t wrong_format = one;
  put_u32(wrong_format, 0, 2);
  bytes_t huge = header(1, 0x99, 9, 0xFFFFFFFF, 0);
  huge.resize(20 + 1952, 1);
  // A count whose 32-bit product with 1952 wraps onto the real size.
  bytes_t wraps = header(1, 0x99, 9, 0x80000001u, 0);
  // 1952 is even, so 0x80000001 * 1952 = 976 * 2^32 + 1952, and the low 32 bits are 1952, exactly
  // the body size given here. The size check has to be done in a wider type to refuse it.
  wraps.resize(20 + 1952, 1);
  bytes_t two_claimed = header(1, 0x99, 9, 2, 0);
  two_claimed.resize(20 + 1952, 1);

  struct case_t {
    const char* name;
    bool create;
    bytes_t bytes;
  };
  const case_t cases[] = {
      {"missing", false, {}},
      {"empty", true, {}},
      {"19 bytes", true, bytes_t(one.begin(), one.begin() + 19)},
      {"count does not fit the size", true, two_claimed},
      {"count 0xFFFFFFFF", true, huge},
      {"count wrapping in 32 bits", true, wraps},
      {"one byte too many", true, one_plus},
      {"one byte short", true, one_short},
      {"format word 2", true, wrong_format},
      {"no sample", true, header(1, 0x99, 9, 0, 0)},
  };
  for (const case_t& c : cases) {
    const fs::path p = dir / "bad.vtdr";
    // The cases share one file name, so the file of the case before has to go or "missing" could
    // find one.
    fs::remove(p);
    if (c.create) write_file(p, c.bytes);
    EXPECT_TRUE(drv::drv_exp::load(p.string()).failed()) << c.name;
    // Stops before the comparison below, which reads two samples and would run past the end of a
    // shorter list.
    ASSERT_EQ(drv::drv_exp::count(), 2u) << c.name;
    EXPECT_EQ(std::memcmp(drv::drive_samples.data(), loaded.data(), 2 * sizeof(sample_t)), 0) << c.name;
    EXPECT_EQ(drv::ident_hw_code, 0x11) << c.name;
    EXPECT_EQ(drv::ident_sw_version, 2) << c.name;
  }
  // Not a regular file, even one that would deliver a good recording.
  const auto unchanged = [&](const std::string& what) {
    ASSERT_EQ(drv::drv_exp::count(), 2u) << what;
    EXPECT_EQ(std::memcmp(drv::drive_samples.data(), loaded.data(), 2 * sizeof(sample_t)), 0) << what;
    EXPECT_EQ(drv::ident_hw_code, 0x11) << what;
  };
  // The bytes offered are those of a file that loads, so the refusal rests on the kind of file and
  // not on its contents.
  EXPECT_TRUE(load_from_fifo((dir / "fifo.vtdr").string(), one,
                             [](const std::string& p) { return drv::drv_exp::load(p); }).failed());
  unchanged("fifo");
  fs::create_directories(dir / "folder.vtdr");
  for (const std::string& p : {(dir / "folder.vtdr").string(), std::string("/dev/zero")}) {
    EXPECT_TRUE(drv::drv_exp::load(p).failed()) << p;
    unchanged(p);
  }
  // The good one of the same family loads.
  const fs::path good = dir / "good.vtdr";
  // These are the bytes the bad files were varied from, so their refusal came from the variation.
  // The count drops from 2 to 1 because a load replaces the samples held and does not add to them.
  write_file(good, one);
  EXPECT_TRUE(drv::drv_exp::load(good.string()).ok());
  EXPECT_EQ(drv::drv_exp::count(), 1u);
  EXPECT_EQ(drv::ident_hw_code, 0x99);
}

// A disk that fills up halfway: the old file stays as it was and nothing is
// left beside it.
TEST_F(DriveRecord, AFailedSaveKeepsTheOldFile) {
  const fs::path p = dir / "kept.vtdr";
  const bytes_t old = header(1, 1, 1, 0, 5);
  write_file(p, old);
  fill_blocks(1);
  for (int i = 0; i < 3; ++i) drv::drv_exp::capture();

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with an error instead, and save() can report it.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Three samples need 20 + 3 * 1952 = 5876 bytes, so 3000 stops the save partway. Just the soft
  // limit is lowered, since a process without privileges could not raise the hard one again. The
  // result is checked after the limit is back, so the checks do not run under it.
  small.rlim_cur = 3000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool failed = drv::drv_exp::save(p.string(), 0).failed();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_TRUE(failed);
  EXPECT_EQ(read_file(p), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  EXPECT_TRUE(drv::drv_exp::save((dir / "no such folder" / "x.vtdr").string(), 0).failed());
}

// A recording saved again under its name keeps the file's permissions.
TEST_F(DriveRecord, AReplacedFileKeepsItsMode) {
  fill_blocks(1);
  drv::drv_exp::capture();
  // None of these modes is 0644, which a new file usually gets under the common umask 022, so a
  // save that put a fresh file in place without copying the mode would show.
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const fs::path p = dir / "kept.vtdr";
    write_file(p, header(1, 1, 1, 0, 5));
    fs::permissions(p, mode);
    ASSERT_TRUE(drv::drv_exp::save(p.string(), 0).ok());
    EXPECT_EQ(fs::status(p).permissions(), mode);
    EXPECT_EQ(fs::file_size(p), 20u + 1952u);
  }
}

}  // namespace
