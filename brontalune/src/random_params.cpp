#include "brontalune/src/random_params.h"

#include <array>
#include <cmath>

#include "quillframe-base/check.h"

namespace brontalune::random {

namespace {

constexpr std::uint32_t kOscBase = 64;
constexpr std::uint32_t kOscStride = 87;
constexpr std::uint32_t kCurveBase = 13;
constexpr std::uint32_t kSideStride = 37;

// TEMPORARY range rows until the product table is available here:
// {min, max, whole} with whole set for stepped and toggle rows.
struct Row {
  float min, max;
  bool whole;
};

constexpr Row kGlobal[64] = {
    {0.001f, 10, false}, {0.001f, 20, false}, {0, 1, false}, {0.001f, 20, false}, {0, 1, true},
    {0, 1, false}, {0, 1, true}, {0.001f, 10, false}, {0.001f, 20, false}, {0, 1, false},
    {0.001f, 20, false}, {0, 1, true}, {-24, 24, false}, {0, 5, true}, {0.01f, 40, false},
    {0, 1, true}, {0, 17, true}, {0, 4, false}, {0, 4, false}, {0, 1, true},
    {0, 100, false}, {0, 100, false}, {0, 5, true}, {0.01f, 40, false}, {0, 1, true},
    {0, 17, true}, {0, 7, true}, {0, 1, true}, {0, 1, true}, {0, 50, false},
    {0, 1, false}, {0, 1, false}, {0, 50, false}, {20, 18000, false}, {0, 1, true},
    {-60, 0, false}, {1, 20, false}, {0.1f, 200, false}, {5, 1000, false}, {0, 24, false},
    {0, 36, false}, {0, 1, false}, {0, 1, true}, {0.05f, 8, false}, {0, 1, false},
    {-0.9f, 0.9f, false}, {0, 1, false}, {0, 1, false}, {0, 1, true}, {1, 4000, false},
    {0, 1, true}, {0, 17, true}, {0, 0.95f, false}, {0, 1, false}, {0, 1, true},
    {-1, 1, false}, {0, 1, true}, {0, 1, false}, {0.1f, 20, false}, {0, 1, false},
    {0, 1, false}, {-60, 6, false}, {0, 1, true}, {0, 16777215, false},
};

constexpr Row kOsc[13] = {
    {0, 1, false}, {0.01f, 10, false}, {0, 1, false}, {-1, 1, false}, {-1, 1, false},
    {-1, 1, false}, {0, 1, false}, {0, 6, true}, {0, 24, true}, {-50, 50, false},
    {-1, 1, false}, {0, 6, true}, {0, 1, true},
};

Row row(std::uint32_t i) {
  if (i < 64) return kGlobal[i];
  std::uint32_t k = (i - kOscBase) % kOscStride;
  if (k < 13) return kOsc[k];
  k = (k - kCurveBase) % kSideStride;
  if (k < 7) return {0, 1, false};
  if (k < 15) return {-1, 1, false};
  if (k < 22) return {0, 4, true};
  if (k < 29) return {0, 1, false};
  return {0, 0.5f, false};
}

float round_half_away(float x) {
  float s = std::copysign(0.49999997f, x);
  return std::trunc(x + s);
}

constexpr std::string_view kDivisions[18] = {
    "1/1", "1/1.", "1/1T", "1/2", "1/2.", "1/2T", "1/4",  "1/4.",  "1/4T",
    "1/8", "1/8.", "1/8T", "1/16", "1/16.", "1/16T", "1/32", "1/32.", "1/32T",
};

}  // namespace

std::uint32_t global(std::uint32_t id) { return id; }

std::uint32_t osc(int oscillator, OscField field) {
  return kOscBase + kOscStride * static_cast<std::uint32_t>(oscillator) +
         static_cast<std::uint32_t>(field);
}

std::uint32_t curve(int oscillator, Side side, CurveField field, int index) {
  static constexpr std::uint32_t kFieldBase[5] = {0, 7, 15, 22, 29};
  return kOscBase + kOscStride * static_cast<std::uint32_t>(oscillator) + kCurveBase +
         kSideStride * static_cast<std::uint32_t>(side) +
         kFieldBase[static_cast<std::uint32_t>(field)] + static_cast<std::uint32_t>(index);
}

float clamp_param(std::uint32_t i, float v) {
  quillframe_base::check(i < kParamCount, "parameter index out of range");
  Row r = row(i);
  if (v < r.min) v = r.min;
  else if (v > r.max) v = r.max;
  return r.whole ? round_half_away(v) : v;
}

float division(std::string_view label) {
  for (std::size_t i = 0; i < 18; ++i)
    if (kDivisions[i] == label) return static_cast<float>(i);
  return 6.0f;
}

}  // namespace brontalune::random
