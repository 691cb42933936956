/*
 * Checks the numbers behind the mapping plots without opening a window or needing OpenGL. Two
 * tests call free functions with fixed inputs; the others share a fixture that writes to the
 * global parameter image and learned grid, then runs the model over them. Learned cells reach the
 * meshes through collect() and then resample(), while corrections go straight from the image
 * through rebuild_corrections(). Since those globals outlive a test, the fixture sets them again
 * before each one.
 */
#include "view3d/mapping3d_model.h"

#include <cmath>
#include <gtest/gtest.h>

#include "link/blocks.h"
#include "link/learned.h"
#include "link/map_axes.h"
#include "link/param_image.h"

namespace {

TEST(MappingModel, CorrectionRangeNeverInverts) {
  struct case_t {
    std::int32_t lo, hi, z_min, z_max;
  };
  // The range is widened by 5 on both sides and held within -40..80, so 0..20 gives -5..25. At a
  // limit one side keeps its margin: 80..80 gives 75..80, never an empty range.
  const case_t cases[] = {
      {-40, -40, -40, -35}, {80, 80, 75, 80}, {0, 20, -5, 25}, {10, 10, 5, 15},
      {100, 100, 75, 80},    // cells above the range (a damaged image)
      {-60, -60, -40, -35},  // and below it
      {-100, 155, -40, 80},
  };
  for (const auto& c : cases) {
    const auto r = correction_z_range(c.lo, c.hi);
    EXPECT_EQ(r[0], c.z_min) << c.lo << ".." << c.hi;
    EXPECT_EQ(r[1], c.z_max) << c.lo << ".." << c.hi;
    EXPECT_LT(r[0], r[1]);
  }
}

TEST(MappingModel, ResampledRpmAxis) {
  // Breakpoint 2 (1600) equals the uniform value 8000 x 8 x 0.025.
  const std::array<std::uint32_t, 9> r{0, 900, 1600, 2500, 3100, 4200, 5000, 6100, 8000};
  const auto axis = resampled_rpm_axis(r);
  EXPECT_TRUE(std::is_sorted(axis.begin(), axis.end()));
  EXPECT_EQ(axis.front(), 0.f);
  EXPECT_EQ(axis.back(), 8000.f);
  // The 48 entries fit 41 uniform steps of 200 rpm plus the 7 inner breakpoints, which is why the
  // last line is index 47.
  const auto lines = rpm_line_indices(axis, r);
  EXPECT_EQ(lines[0], 0u);
  EXPECT_EQ(lines[8], 47u);
  for (unsigned l = 1; l <= 7; ++l) EXPECT_EQ(axis[lines[l]], static_cast<float>(r[l])) << l;
  EXPECT_EQ(axis[lines[2] + 1], 1600.f);  // present twice; the line is the first
  EXPECT_LT(axis[lines[2] - 1], 1600.f);
}

struct Model : ::testing::Test {
  mapping3d_model_t m;
  void SetUp() override {
    drv::load_defaults(1);
    drv::mapping_grid.fill(0);
    m.init();
    m.reset();
    m.rebuild_axes(true);
    m.rebuild_load_axis(true);
    m.rebuild_corrections();
  }
  // Petrol cells start at 0 and gas cells at 128; the extra 8 skips the first row. Earlier cells
  // are not cleared, so a test that learns repeatedly must empty the grid itself.
  void learn(unsigned count, bool petrol, std::uint8_t value) {
    for (unsigned i = 0; i < count; ++i) drv::mapping_grid[(petrol ? 0 : 128) + 8 + i] = value;
  }
};

TEST_F(Model, BlocksNeedTenPoints) {
  struct case_t {
    unsigned points;
    bool drawn;
  };
  for (const case_t c : {case_t{9, false}, case_t{10, true}, case_t{0, false}}) {
    drv::mapping_grid.fill(0);
    learn(c.points, true, 40);
    m.collect();
    m.resample();
    const auto& d = m.data.pg;
    EXPECT_EQ(d.samples[0].count(), c.points);
    EXPECT_EQ(d.block_lo[0].x() <= d.block_hi[0].x(), c.drawn) << c.points;
    if (!c.drawn) {
      // A block that is not drawn has its low corner at 1 and its high corner at 0, so a loop from
      // low to high runs zero times.
      EXPECT_EQ(d.block_lo[0].x(), 1u);
      EXPECT_EQ(d.block_hi[0].y(), 0u);
    }
    EXPECT_EQ(m.data.diff.samples.count(), 0u);  // only petrol learned
    EXPECT_EQ(m.data.diff.z_low, -0.05f);
  }
}

TEST_F(Model, ResampledSurfaceFollowsThePoints) {
  learn(16, true, 40);
  learn(16, false, 30);
  m.collect();
  m.resample();
  const auto& d = m.data.pg;
  ASSERT_LE(d.block_lo[0].x(), d.block_hi[0].x());
  const meshplot3d_t& g = m.pg_mesh();
  // Block corners count breakpoints, not mesh points, so they go through the line tables before
  // they can index the mesh.
  const unsigned xi = d.pressure_lines[0][d.block_lo[0].x()];
  const unsigned yi = d.rpm_lines[d.block_lo[0].y()];
  // Every learned value is the same, so the weighted mean is that value.
  EXPECT_NEAR(g.z_value(0, xi, yi), static_cast<float>(drv::get_grid_sample(8, true)), 1e-3);
  EXPECT_GE(g.data_max().z(), d.sample_max[0].z());
  const auto& diff = m.data.diff;
  // A difference needs both fuels in the same cell: 16 petrol and 16 gas cells give 16 samples.
  EXPECT_EQ(diff.samples.count(), 16u);
  EXPECT_NEAR(diff.z_low, diff.samples.item(0).z() - 0.02, 1e-3);
  EXPECT_TRUE(std::isfinite(diff.z_high));
}

// A damaged image whose rpm breakpoints are all equal: equal neighbouring
// breakpoints and empty rpm cells leave every value finite.
TEST_F(Model, EqualRpmBreakpointsKeepValuesFinite) {
  for (unsigned i = 0; i < 8; ++i) {
    drv::param_image[0x1ea + 2 * i] = 0x40;
    drv::param_image[0x1ea + 2 * i + 1] = 0x1F;
  }
  ASSERT_EQ(drv::get_rpm_axis(1), drv::get_rpm_axis(8));
  m.rebuild_axes(true);
  m.rebuild_corrections();
  EXPECT_TRUE(std::isfinite(m.data.pg.samples[0].scale().y()));
  learn(12, true, 40);
  learn(12, false, 30);
  m.collect();
  m.resample();
  // ASSERT stops at the first bad value instead of reporting thousands of points.
  for (unsigned i = 0; i < 49; ++i)
    for (unsigned j = 0; j < 48; ++j) {
      ASSERT_TRUE(std::isfinite(m.pg_mesh().z_value(0, i, j))) << i << "," << j;
      ASSERT_TRUE(std::isfinite(m.diff_mesh().z_value(0, i, j))) << i << "," << j;
    }
  for (unsigned i = 0; i < 33; ++i)
    for (unsigned j = 0; j < 17; ++j) ASSERT_TRUE(std::isfinite(m.enr_mesh().z_value(0, i, j))) << i << "," << j;
}

TEST_F(Model, CorrectionSurfaceFromTheMap) {
  for (unsigned k = 0; k < 128; ++k) drv::param_image[0xA7 + k] = 110;  // +10 % everywhere
  m.rebuild_corrections();
  // A stored 110 means +10, and the margin of 5 makes that 5..15.
  EXPECT_EQ(m.data.enr.z_min, 5);
  EXPECT_EQ(m.data.enr.z_max, 15);
  const meshplot3d_t& e = m.enr_mesh();
  EXPECT_FLOAT_EQ(e.z_value(0, 7, 5), 10.f);
  // Surfaces 1 and 2 lie 0.05 below and above surface 0.
  EXPECT_FLOAT_EQ(e.z_value(1, 7, 5), 9.95f);
  EXPECT_FLOAT_EQ(e.z_value(2, 7, 5), 10.05f);
  EXPECT_EQ(e.x_value(0, 32), static_cast<float>(drv::get_inj_time_axis(16)));
  for (unsigned k = 0; k < 128; ++k) drv::param_image[0xA7 + k] = 250;  // beyond the cells' range
  m.rebuild_corrections();
  EXPECT_LT(m.data.enr.z_min, m.data.enr.z_max);
}

}  // namespace
