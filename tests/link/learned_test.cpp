// Learned injection samples: indices, pressures, rpm of the grid columns and
// the four clear commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "link/conversions.h"
#include "link/learned.h"
#include "tests/link/wire_fixture.h"

namespace {

using Learned = WireTest;

// Only bit 0x20 selects turbo. The off value 0xDF sets all the other bits, so a test of the whole
// byte or of a wrong bit would fail. The call overwrites the entire byte.
void set_turbo(bool on) { drv::param_image[0x21F] = on ? 0x20 : 0xDF; }

// Each pressure bin has two samples side by side, so the index is 2 * bin + sample. Bin 40 is
// capped to 31 and sample 3 to 1, giving 2 * 31 + 1 = 63, the last entry of a half.
TEST_F(Learned, TableIndexCapsBinAndSample) {
  EXPECT_EQ(drv::mapping_table_size(), 64u);
  EXPECT_EQ(drv::mapping_table_index(40, 3), 63u);
  EXPECT_EQ(drv::mapping_table_index(0, 1), 1u);
  EXPECT_EQ(drv::mapping_table_index(5, 0), 10u);
}

// Petrol samples (true) fill words 0 to 63 and gas samples the 64 after them. A zero word means no
// sample; other values are ticks, so 500 reads as 500 * 0.0044 = 2.2.
TEST_F(Learned, TableSamplesAndPressures) {
  drv::mapping_table.fill(0x1234);
  drv::mapping_table[7] = 0;
  drv::mapping_table[64 + 9] = 0;
  drv::mapping_table[64 + 8] = 500;
  EXPECT_FALSE(drv::has_mapping_sample(7, true));
  EXPECT_TRUE(drv::has_mapping_sample(7, false));
  EXPECT_FALSE(drv::has_mapping_sample(9, false));
  EXPECT_NEAR(double(drv::get_mapping_sample(8, false)), 500 * 0.0044, 1e-5);
  // Past the half, whatever the block holds.
  for (unsigned entry : {64u, 65u, 127u, 100000u}) {
    // Without the range check, petrol entry 64 would read the first gas word, and gas entry 64
    // would run past the table.
    EXPECT_FALSE(drv::has_mapping_sample(entry, true));
    EXPECT_FALSE(drv::has_mapping_sample(entry, false));
    EXPECT_EQ(drv::get_mapping_sample(entry, true), 0);
    EXPECT_EQ(drv::get_mapping_sample_pressure(entry), 0);
  }

  struct case_t {
    bool turbo;
    unsigned entry;
    double bar;
  };
  // Pressure is the bin, entry / 2, times 0.078 with turbo or 0.034 without. Entry 63 is bin 31:
  // 31 * 0.078 = 2.418. Entries 10 and 11 share bin 5 and so give the same 0.17.
  const case_t cases[] = {{true, 63, 2.418}, {false, 63, 1.054}, {true, 0, 0},
                          {false, 1, 0},     {false, 10, 0.17},  {false, 11, 0.17}};
  for (const case_t& c : cases) {
    set_turbo(c.turbo);
    EXPECT_NEAR(double(drv::get_mapping_sample_pressure(c.entry)), c.bar, 1e-12)
        << c.entry << (c.turbo ? " turbo" : "");
  }
}

// A grid cell is one byte in units of 32 ticks, so 10 stands for 320 ticks and 255 for 8160. As in
// the table, zero means no sample.
TEST_F(Learned, GridCellsPressuresAndRpm) {
  EXPECT_EQ(drv::mapping_grid_size(), 128u);
  drv::mapping_grid[5] = 10;
  drv::mapping_grid[128 + 5] = 0;
  drv::mapping_grid[128 + 6] = 255;
  EXPECT_TRUE(drv::has_grid_sample(5, true));
  EXPECT_FALSE(drv::has_grid_sample(5, false));
  EXPECT_NEAR(double(drv::get_grid_sample(5, true)), 320 * 0.0044, 1e-5);
  EXPECT_NEAR(double(drv::get_grid_sample(6, false)), 8160 * 0.0044, 1e-4);
  drv::mapping_grid[256] = 9;  // the third grid is nobody's sample
  for (unsigned pos : {128u, 256u, 1000u}) {
    EXPECT_FALSE(drv::has_grid_sample(pos, true));
    EXPECT_EQ(drv::get_grid_sample(pos, true), 0);
    EXPECT_EQ(drv::get_grid_sample_pressure(pos), 0);
    EXPECT_EQ(drv::get_grid_sample_rpm(pos), 0u);
  }

  for (bool turbo : {true, false}) {
    set_turbo(turbo);
    // The grid has 8 columns, so the row is pos / 8, and a cell reports the middle of its row: (2
    // * row + 1) * step. Cell 8 is in row 1 and gives 3 steps; cell 127 is in row 15 and gives 31.
    const double step = turbo ? 0.078 : 0.034;
    EXPECT_NEAR(double(drv::get_grid_sample_pressure(0)), step, 1e-12);
    EXPECT_NEAR(double(drv::get_grid_sample_pressure(7)), step, 1e-12);
    EXPECT_NEAR(double(drv::get_grid_sample_pressure(8)), 3 * step, 1e-12);
    EXPECT_NEAR(double(drv::get_grid_sample_pressure(127)), 31 * step, 1e-12);
  }

  // Rpm breakpoints 1..8 as period counts (rpm type 0, variant 0).
  drv::param_image[0x7D] = 0;
  const std::uint16_t counts[8] = {27649, 18433, 13825, 11060, 9216, 7900, 6912, 6144};
  for (unsigned k = 0; k < 8; ++k) drv::put_le_word(&drv::param_image[0x1EA + 2 * k], counts[k]);
  // Breakpoint 0 is an implied 0 rpm that isn't stored in the image. Column 0 therefore reports
  // half of the first breakpoint, 1000 / 2 = 500.
  const auto axis = [&](unsigned i) { return i == 0 ? 0u : drv::count_to_rpm(counts[i - 1], 0); };
  EXPECT_EQ(axis(1), 1000u);
  EXPECT_EQ(drv::get_grid_sample_rpm(0), axis(1) / 2);
  EXPECT_EQ(drv::get_grid_sample_rpm(3), (axis(3) + axis(4)) / 2);
  EXPECT_EQ(drv::get_grid_sample_rpm(7), (axis(7) + axis(8)) / 2);
  EXPECT_EQ(drv::get_grid_sample_rpm(127), (axis(7) + axis(8)) / 2);
  // Rpm depends only on pos % 8, so cell 8 starts the columns again.
  EXPECT_EQ(drv::get_grid_sample_rpm(8), drv::get_grid_sample_rpm(0));
}

// Each clear must send its command and zero the local copy of that same part. Words or bytes
// outside the given range must keep their fill value, including the third grid at bytes 256 to
// 383, which none of the four commands touches.
TEST_F(Learned, ClearsSendThenZeroOnlyTheirPart) {
  struct case_t {
    const char* name;
    std::function<void()> clear;
    std::vector<std::uint8_t> frame;
    unsigned table_first, table_count;  // words zeroed
    unsigned grid_first, grid_count;    // bytes zeroed
  };
  const case_t cases[] = {
      {"petrol table", drv::clear_mapping_table_petrol, frame(0x5B, 0, 0, 0), 0, 64, 0, 0},
      {"gas table", drv::clear_mapping_table_gas, frame(0x5C, 0, 0, 0), 64, 64, 0, 0},
      {"petrol grid", drv::clear_mapping_grid_petrol, frame(0x5D, 0, 0, 0), 0, 0, 0, 128},
      {"gas grid", drv::clear_mapping_grid_gas, frame(0x5E, 0, 0, 0), 0, 0, 128, 128},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    drv::mapping_table.fill(0x7777);
    drv::mapping_grid.fill(0x66);
    c.clear();
    EXPECT_EQ(sent(), c.frame);
    for (unsigned w = 0; w < 128; ++w) {
      const bool zeroed = w >= c.table_first && w < c.table_first + c.table_count;
      ASSERT_EQ(drv::mapping_table[w], zeroed ? 0 : 0x7777) << w;
    }
    for (unsigned b = 0; b < 384; ++b) {
      const bool zeroed = b >= c.grid_first && b < c.grid_first + c.grid_count;
      ASSERT_EQ(drv::mapping_grid[b], zeroed ? 0 : 0x66) << b;
    }
  }
}

}  // namespace
