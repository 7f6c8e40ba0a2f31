/*
 * Unit tests for the shared basics: the NaN, saturation and rounding rules of num, the
 * value-or-message split of Result, and how Cell refuses a conflicting borrow at once instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

TEST(Numeric, SaturatingCasts) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(num::sat_cast<std::uint32_t>(std::nanf("")), 0u);
  EXPECT_EQ(num::sat_cast<std::uint32_t>(-5.0f), 0u);
  EXPECT_EQ(num::sat_cast<std::uint32_t>(inf), std::numeric_limits<std::uint32_t>::max());
  // 4294967296.0f is 2^32, exactly the first value past the uint32 range that sat_cast compares
  // against, so it saturates rather than wrapping to 0.
  EXPECT_EQ(num::sat_cast<std::uint32_t>(4294967296.0f), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(num::sat_cast<std::int32_t>(-inf), std::numeric_limits<std::int32_t>::min());
  // 2^31 is the first value past the int32 maximum; the maximum itself is not representable as a
  // float.
  EXPECT_EQ(num::sat_cast<std::int32_t>(2147483648.0f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(num::sat_cast<std::uint8_t>(300.0f), 255);
  // Conversion goes toward zero, so -2.9 gives -2, not -3.
  EXPECT_EQ(num::sat_cast<std::int32_t>(-2.9f), -2);
  EXPECT_EQ(num::sat_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
}

TEST(Numeric, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(num::round(2.5f), 3.0f);
  EXPECT_EQ(num::round(-2.5f), -3.0f);
  // This is the largest float below 0.5. A floor(x + 0.5) rounding would give 1 here, since the
  // sum rounds up to 1.0 in float.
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
    // Inside this block the mutable borrow refuses both kinds of borrow; leaving the block
    // destroys it and clears the writer flag, so the shared borrows below succeed.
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
  // Two live shared borrows keep the reader count at 2, so the mutable borrow is refused.
  EXPECT_FALSE(cell->try_borrow_mut());
}
