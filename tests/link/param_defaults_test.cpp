// The default parameter set, the identity fields around it, and the bulk
// write while offline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/progress.h"
#include "tests/link/default_set.h"
#include "tests/link/param_wire.h"

namespace {

// The blocks and the progress bar pointer are global. The blocks are cleared before and after each
// test, and the pointer is reset in TearDown because the probe is destroyed with the fixture.
struct Defaults : ::testing::Test {
  progress_probe progress;

  void SetUp() override {
    ParamWire::clear_blocks();
    drv::set_tick_lengths(0);
    drv::set_progress_bar(&progress);
  }
  void TearDown() override {
    drv::set_progress_bar(nullptr);
    ParamWire::clear_blocks();
  }
  // 37 is odd, so any 256 consecutive bytes hold 256 different values and a byte copied from a
  // nearby place shows up.
  static drv::param_image_t pattern() {
    drv::param_image_t p{};
    for (unsigned i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return p;
  }
  // The process id keeps test processes running at the same time from sharing a file.
  static std::string temp_path(const char* name) {
    return ::testing::TempDir() + "talvor_defaults_" + std::to_string(::getpid()) + "_" + name;
  }
  static std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// Saving needs no bulk write first, because flag 1 puts the defaults into the parameter image as
// well as the staging image. The file is a 12-byte header plus 768 image bytes.
TEST_F(Defaults, FileSavedRightAfterStartHoldsTheDefaultSet) {
  drv::load_defaults(1);
  const std::string path = temp_path("start.vtecu");
  ASSERT_TRUE(drv::save_param_file(path).ok());
  const std::vector<std::uint8_t> file = read_file(path);
  std::remove(path.c_str());

  default_set::image_t image = default_set::expected(default_set::variant_0);
  image[0x8B] = 1;  // flag 1 marks lambda type 1 in the image only
  ASSERT_EQ(file.size(), 780u);
  EXPECT_EQ(bytes_t(file.begin(), file.begin() + 12),
            (bytes_t{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (std::size_t i = 0; i < image.size(); ++i) {
    EXPECT_EQ(int{file[12 + i]}, int{image[i]}) << "image byte 0x" << std::hex << i;
  }
}

// The staging image is put together from several sources: the default set, the kept bytes of the
// upper half, the identity at 0x85 to 0x89, and four words of the readings from 0xB0, which land
// at 0x0C. The parameter image must not change.
TEST_F(Defaults, FlagZeroOnlyFillsTheStagingImage) {
  const drv::param_image_t before = pattern();
  drv::param_image = before;
  drv::put_le_word(&drv::readings[0xB0], 0x1234);
  drv::put_le_word(&drv::readings[0xB2], 0x0005);
  drv::put_le_word(&drv::readings[0xB4], 0xABCD);
  drv::put_le_word(&drv::readings[0xB6], 0x0001);

  drv::load_defaults(0);

  EXPECT_EQ(drv::param_image, before);
  default_set::image_t expected = default_set::expected(default_set::variant_0);
  for (unsigned i = 0x180; i < 0x300; ++i) {
    if (default_set::kept(i)) expected[i] = before[i];
  }
  // Bits 0, 1 and 3 are replaced and the others kept: the pattern byte 0xF8 becomes 0xF3.
  expected[0x229] = static_cast<std::uint8_t>((before[0x229] & ~0x0Bu) | 0x03u);
  for (unsigned i : {0x85u, 0x86u, 0x87u, 0x88u, 0x89u}) expected[i] = before[i];
  const std::uint8_t work_times[8] = {0x34, 0x12, 0x05, 0x00, 0xCD, 0xAB, 0x01, 0x00};
  for (unsigned i = 0; i < 8; ++i) expected[0x0C + i] = work_times[i];
  for (unsigned i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(int{drv::staging_image[i]}, int{expected[i]}) << "byte 0x" << std::hex << i;
  }
}

// With flag 1 the two images differ on purpose. The parameter image loses its identity and gets
// the mark at 0x8B, while the staging image keeps the old identity and has 0 there.
TEST_F(Defaults, FlagOneResetsIdentityLearnedDataAndOnline) {
  drv::param_image = pattern();
  drv::mapping_table.fill(0x1111);
  drv::mapping_grid.fill(0x22);
  drv::error_memory.fill(0x33);
  drv::online = true;

  drv::load_defaults(1);

  EXPECT_EQ(drv::param_image[0x85], 0);
  EXPECT_EQ(drv::le_word(&drv::param_image[0x86]), 0);
  EXPECT_EQ(drv::le_word(&drv::param_image[0x88]), 0);
  EXPECT_EQ(drv::param_image[0x8B], 1);
  EXPECT_EQ(drv::staging_image[0x85], pattern()[0x85]);
  EXPECT_EQ(drv::le_word(&drv::staging_image[0x86]), drv::le_word(&pattern()[0x86]));
  EXPECT_EQ(drv::le_word(&drv::staging_image[0x88]), drv::le_word(&pattern()[0x88]));
  EXPECT_EQ(drv::staging_image[0x8B], 0);
  for (unsigned i = 0; i < 768; ++i) {
    if (i == 0x85 || (i >= 0x86 && i <= 0x89) || i == 0x8B) continue;
    ASSERT_EQ(drv::param_image[i], drv::staging_image[i]) << i;
  }
  EXPECT_EQ(drv::mapping_table, decltype(drv::mapping_table){});
  EXPECT_EQ(drv::mapping_grid, decltype(drv::mapping_grid){});
  // Zeroing the count word is enough to empty the error memory; the bytes on either side of it
  // stay.
  EXPECT_EQ(drv::le_word(&drv::error_memory[64]), 0);
  EXPECT_EQ(drv::error_memory[0], 0x33);
  EXPECT_EQ(drv::error_memory[66], 0x33);
  EXPECT_FALSE(drv::online);
}

// Unlisted bytes of the lower half are zeroed and not taken from the current image, unlike kept
// places in the upper half such as 0x2D8.
TEST_F(Defaults, LowerHalfNotListedBecomesZero) {
  drv::param_image = pattern();
  drv::load_defaults(0);
  for (unsigned i = 0x33; i <= 0x4B; ++i) EXPECT_EQ(drv::staging_image[i], 0) << i;
  EXPECT_EQ(drv::le_word(&drv::staging_image[0x08]), 0);
  EXPECT_EQ(drv::le_word(&drv::staging_image[0x2D8]), drv::le_word(&pattern()[0x2D8]));
}

// The staging image is the source, so the defaults are loaded first. Word 0 ends up as the marker
// instead of the staged value. The bar runs to 386, two more than the 384 words.
TEST_F(Defaults, OfflineBulkWriteCopiesEveryWordAndStoresTheMarker) {
  drv::param_image = pattern();
  drv::load_defaults(0);
  drv::write_all_params(0);
  drv::param_image_t expected = drv::staging_image;
  drv::put_le_word(&expected[0], drv::bulk_write_marker);
  EXPECT_EQ(drv::param_image, expected);
  EXPECT_EQ(progress.minimum, 0);
  EXPECT_EQ(progress.maximum, 386);
  EXPECT_EQ(progress.steps, 386);
}

// The identity is five bytes: the injector count at 0x85 and two serial words at 0x86 and 0x88.
// Restoring into a zeroed image shows that no other byte is touched.
TEST_F(Defaults, IdentityRoundTrip) {
  drv::param_image_t image = pattern();
  drv::identity_backup_t backup;
  drv::save_identity(backup, image);
  EXPECT_EQ(backup.serial_1, drv::le_word(&image[0x86]));
  EXPECT_EQ(backup.serial_2, drv::le_word(&image[0x88]));
  EXPECT_EQ(backup.injector_count, image[0x85]);
  drv::param_image_t other{};
  drv::restore_identity(backup, other);
  for (unsigned i = 0; i < 768; ++i) {
    const bool identity = i >= 0x85 && i <= 0x89;
    EXPECT_EQ(other[i], identity ? image[i] : 0) << i;
  }
}

}  // namespace
