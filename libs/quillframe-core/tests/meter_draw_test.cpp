#include <gtest/gtest.h>

#include <cstdlib>

#include "quillframe-core/meter_draw.h"
#include "quillframe-core/scope.h"

namespace quillframe_core::telemetry {
namespace {

using paint::Pixmap;
using paint::PremultipliedRgba8;

// The rasteriser may round a blended colour one step differently.
void expect_colour(PremultipliedRgba8 got, Rgba want, const char* what) {
  const PremultipliedRgba8 w = paint::premultiply(to_paint(want));
  EXPECT_LE(std::abs(got.r - w.r) + std::abs(got.g - w.g) + std::abs(got.b - w.b) + std::abs(got.a - w.a), 3)
      << what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " want " << int(w.r) << ","
      << int(w.g) << "," << int(w.b);
}

// 21 x 80 with the default 27 segments and gap 1: segments 2 high, columns 10
// wide; segment i covers rows 78 - 3i .. 80 - 3i and lo = -48 + 2i dB.
Pixmap draw_meter(const MeterReading& reading) {
  Meter m;
  *m.reading->borrow_mut() = reading;
  auto p = Pixmap::create(21, 80).value();
  m.draw(p, {0, 0, 21, 80}, paint::Transform(), {});
  return p;
}

std::uint32_t row_of(int segment) { return static_cast<std::uint32_t>(79 - 3 * segment); }

TEST(Meter, SegmentsLightUpToTheLevelAndAtThePeak) {
  const MeterStyle style;
  MeterReading r;
  r.channels = 2;
  r.level = {-30, -60};
  r.peak = {-11, -60};  // in segment 18, (-12, -10]
  const Pixmap p = draw_meter(r);
  expect_colour(p.pixel(5, row_of(8)), style.colour_at(-31), "last lit segment");
  expect_colour(p.pixel(5, row_of(9)), style.unlit_at(-29), "first unlit segment");
  expect_colour(p.pixel(5, row_of(18)), style.colour_at(-11), "peak segment");
  expect_colour(p.pixel(5, row_of(19)), style.unlit_at(-9), "above the peak");
  expect_colour(p.pixel(16, row_of(0)), style.unlit_at(-47), "channel 1 is silent");
  EXPECT_EQ(p.pixel(10, row_of(0)), PremultipliedRgba8{});  // the gap between columns
  EXPECT_EQ(p.pixel(5, row_of(0) - 2), PremultipliedRgba8{});  // the gap between segments
}

TEST(Meter, MonoLightsBothColumnsAndNoChannelsLightNothing) {
  const MeterStyle style;
  MeterReading mono;
  mono.channels = 1;
  mono.level = {0, -100};
  const Pixmap p = draw_meter(mono);
  expect_colour(p.pixel(16, row_of(20)), style.colour_at(-7), "column 1 from channel 0");
  const Pixmap none = draw_meter(MeterReading{});
  expect_colour(none.pixel(5, row_of(0)), style.unlit_at(-47), "no channels");
  expect_colour(none.pixel(16, row_of(26)), style.unlit_at(5), "no channels");
}

TEST(Scope, TracesTheSamplesAcrossTheRectangle) {
  Scope s;
  s.settings.width = 2;
  auto flat = Pixmap::create(20, 20).value();
  s.draw(flat, {0, 0, 20, 20}, paint::Transform(), {});
  EXPECT_GT(flat.pixel(10, 10).a, 200);  // no samples: a line through the middle
  EXPECT_EQ(flat.pixel(10, 5).a, 0);

  // Two samples: the first at the left edge, the second at x + w; values
  // clamp to the range and scale to h/2 - width.
  *s.samples->borrow_mut() = {1, -5};
  auto p = Pixmap::create(20, 20).value();
  s.draw(p, {0, 0, 20, 20}, paint::Transform(), {});
  EXPECT_GT(p.pixel(1, 2).a, 200);    // (0, 2)
  EXPECT_GT(p.pixel(18, 17).a, 200);  // (20, 18), clamped from -5
  EXPECT_EQ(p.pixel(18, 2).a, 0);

  s.settings.centre_line = CentreLine{Rgba::from_u8(0, 0, 255, 255), 1};
  *s.samples->borrow_mut() = {0.5f, 0.5f};
  auto c = Pixmap::create(20, 20).value();
  s.draw(c, {0, 0, 20, 21}, paint::Transform(), {});
  EXPECT_EQ(c.pixel(3, 10), (PremultipliedRgba8{0, 0, 255, 255}));

  s.settings.range = -1;
  EXPECT_DEATH(s.draw(c, {0, 0, 20, 20}, paint::Transform(), {}), "range must not be negative");
}

}  // namespace
}  // namespace quillframe_core::telemetry
