#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "quillframe-base/cell.h"
#include "quillframe-base/numeric.h"
#include "quillframe-base/result.h"

namespace num = quillframe_base::num;

TEST(Numeric, MinMaxIgnoreNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(num::min(nan, 2.0f), 2.0f);
  EXPECT_EQ(num::min(2.0f, nan), 2.0f);
  EXPECT_EQ(num::max(nan, -1.0f), -1.0f);
  EXPECT_EQ(num::max(3.0f, 4.0f), 4.0f);
  EXPECT_TRUE(std::isnan(num::clamp(nan, 0.0f, 1.0f)));
}

// The inline forms answer as the C library's fmin and fmax, signed zeros
// and NaN payloads included.
TEST(Numeric, MinMaxMatchTheCLibraryBitForBit) {
  const float fv[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-40f, -3.0e38f, std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), std::nanf(""), -std::nanf("1")};
  float (*volatile lib_min)(float, float) = std::fmin;
  float (*volatile lib_max)(float, float) = std::fmax;
  for (float a : fv) {
    for (float b : fv) {
      EXPECT_EQ(num::bits(num::min(a, b)), num::bits(lib_min(a, b))) << a << " " << b;
      EXPECT_EQ(num::bits(num::max(a, b)), num::bits(lib_max(a, b))) << a << " " << b;
      const double da = a, db = b;
      double (*volatile lib_dmin)(double, double) = std::fmin;
      double (*volatile lib_dmax)(double, double) = std::fmax;
      const double lo = num::min(da, db), want_lo = lib_dmin(da, db);
      const double hi = num::max(da, db), want_hi = lib_dmax(da, db);
      EXPECT_EQ(std::memcmp(&lo, &want_lo, sizeof lo), 0) << a << " " << b;
      EXPECT_EQ(std::memcmp(&hi, &want_hi, sizeof hi), 0) << a << " " << b;
    }
  }
}

TEST(Numeric, SaturatingCasts) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(num::sat_cast<std::uint32_t>(std::nanf("")), 0u);
  EXPECT_EQ(num::sat_cast<std::uint32_t>(-5.0f), 0u);
  EXPECT_EQ(num::sat_cast<std::uint32_t>(inf), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(num::sat_cast<std::uint32_t>(4294967296.0f), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(num::sat_cast<std::int32_t>(-inf), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(num::sat_cast<std::int32_t>(2147483648.0f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(num::sat_cast<std::uint8_t>(300.0f), 255);
  EXPECT_EQ(num::sat_cast<std::int32_t>(-2.9f), -2);
  EXPECT_EQ(num::sat_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
}

TEST(Numeric, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(num::round(2.5f), 3.0f);
  EXPECT_EQ(num::round(-2.5f), -3.0f);
  EXPECT_EQ(num::round(0.49999997f), 0.0f);
  EXPECT_EQ(num::round(1.2f), 1.0f);
}

TEST(Result, CarriesValueOrMessage) {
  quillframe_base::Result<int> good = 4;
  quillframe_base::Result<int> bad = quillframe_base::err("no preset \"x\"");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "no preset \"x\"");
  quillframe_base::Status fine;
  EXPECT_TRUE(fine.ok());
}

TEST(Cell, ReportsBusyInsteadOfWaiting) {
  auto cell = quillframe_base::make_shared_cell<int>(1);
  {
    auto w = cell->try_borrow_mut();
    ASSERT_TRUE(w);
    **w = 2;
    EXPECT_FALSE(cell->try_borrow());
    EXPECT_FALSE(cell->try_borrow_mut());
  }
  auto r1 = cell->try_borrow();
  auto r2 = cell->try_borrow();
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(**r1, 2);
  EXPECT_FALSE(cell->try_borrow_mut());
}
