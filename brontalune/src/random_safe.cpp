/*
 * Applies fixed safety caps to finished parameter values and estimates their loudness. safe writes
 * each capped value back through the table clamp, then stretches the curves of each sounding
 * oscillator. curve_rms compiles a curve pair into lane parameters and samples one cycle.
 * sound_rms averages that over five morph positions per oscillator and combines the level-weighted
 * results as the root of their summed squares.
 */
#include "brontalune/src/random_safe.h"

#include <cmath>
#include <cstdint>

#include "brontalune/src/random_params.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace brontalune::random {

namespace num = quillframe_base::num;

namespace {

void set(std::span<float> values, std::uint32_t i, float v) { values[i] = clamp_param(i, v); }

// Stretches one side's used heights to -1..1 when they span less than 1.5.
void stretch(std::span<float> values, int oscillator, Side side) {
  std::uint32_t closed = osc(oscillator, OscField::Closed);
  auto n = num::sat_cast<std::uint32_t>(values[osc(oscillator, OscField::Points)]);
  // A zero point count forces the oscillator open, so its end height joins the list below; counts
  // above 6 are limited to 6, so at most eight heights are gathered.
  if (n == 0) values[closed] = 0.0f;
  if (n > 6) n = 6;

  std::uint32_t list[8];
  std::size_t len = 0;
  for (std::uint32_t k = 0; k <= n; ++k)
    list[len++] = curve(oscillator, side, CurveField::Y, static_cast<int>(k));
  // An open oscillator's end height at point 7 is included and a closed one's is not; for example
  // n = 2 and open gives points 0, 1, 2 and 7.
  if (values[closed] < 0.5f) list[len++] = curve(oscillator, side, CurveField::Y, 7);

  float lo = values[list[0]], hi = values[list[0]];
  for (std::size_t i = 1; i < len; ++i) {
    lo = num::min(lo, values[list[i]]);
    hi = num::max(hi, values[list[i]]);
  }
  float span = hi - lo;
  if (span >= 1.5f) return;
  float centre = static_cast<float>((static_cast<double>(lo) + static_cast<double>(hi)) * 0.5);
  // A span of 0.001 or less counts as flat, and the heights are then set to 1, -1, 1 and so on by
  // list position. Otherwise lo 0.2 and hi 0.8 give centre 0.5 and scale 3.33, so 0.8 maps to 1
  // and 0.2 to -1.
  float scale = span > 0.001f ? 2.0f / span : 0.0f;
  for (std::size_t i = 0; i < len; ++i) {
    float& y = values[list[i]];
    if (scale == 0.0f)
      y = i % 2 == 0 ? 1.0f : -1.0f;
    else
      y = num::min(num::max((y - centre) * scale, -1.0f), 1.0f);
  }
}

}  // namespace

void safe(std::span<float> values, bool is_fx) {
  quillframe_base::check(values.size() >= kParamCount, "value list shorter than the table");
  auto get = [&](Global id) { return values[global(id)]; };
  auto put = [&](Global id, float v) { set(values, global(id), v); };
  // Each capped value goes through set, so it is also held to its table row's range.
  put(Global::Limiter, 1.0f);
  put(Global::DynOn, 0.0f);

  std::uint32_t level1 = osc(0, OscField::Level);
  set(values, level1, num::max(values[level1], 0.5f));
  put(Global::HpCutoff, num::min(get(Global::HpCutoff), 150.0f));
  put(Global::ReverbMix, num::min(get(Global::ReverbMix), 0.5f));

  if (is_fx) {
    put(Global::DelayFeedback, num::min(get(Global::DelayFeedback), 0.8f));
  } else {
    put(Global::DelayFeedback, num::min(get(Global::DelayFeedback), 0.6f));
    put(Global::ModEnvPitch, num::min(num::max(get(Global::ModEnvPitch), -12.0f), 12.0f));
    put(Global::Lfo1Pitch, num::min(get(Global::Lfo1Pitch), 25.0f));
    put(Global::Drift, num::min(get(Global::Drift), 12.0f));
  }

  // Poly: at most six stack members.
  if (get(Global::Mode) < 0.5f) put(Global::Width, num::min(get(Global::Width), 5.0f));

  if (get(Global::AmpSustain) < 0.05f)
    put(Global::AmpDecay, num::max(get(Global::AmpDecay), 0.12f));

  for (int o = 0; o < 2; ++o) {
    // Oscillator 1 is skipped when its level is exactly zero; oscillator 0 is always stretched.
    if (o == 1 && values[osc(1, OscField::Level)] == 0.0f) break;
    stretch(values, o, Side::A);
    stretch(values, o, Side::B);
  }
}

}  // namespace brontalune::random

namespace brontalune::random {

namespace {
// 1/4096 of a cycle per sample: every segment of a drawn curve is wide enough
// to keep its shape.
constexpr std::uint32_t kEstimateIncrement = 0x100000;
constexpr std::uint32_t kEstimatePhaseStep = 1u << 23;  // 512 phases per cycle
constexpr int kEstimatePhases = 512;
}  // namespace

float curve_rms(const Curve& a, const Curve& b, int n, float m) {
  brontalune_engine::curve::LaneParams lanes;
  lanes.compute(a, b, static_cast<unsigned>(n), kEstimateIncrement, m);
  float sum = 0.0f;
  // The 512 phases are spaced 2^23 apart, so together they cover the whole 32-bit phase cycle (512
  // × 2^23 = 2^32).
  for (int i = 0; i < kEstimatePhases; ++i) {
    float d = lanes.eval(static_cast<std::uint32_t>(i) * kEstimatePhaseStep) - lanes.mean;
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<float>(kEstimatePhases));
}

float sound_rms(std::span<const float> values) {
  quillframe_base::check(values.size() >= kParamCount, "value list shorter than the table");
  float total = 0.0f;
  for (int o = 0; o < 2; ++o) {
    float level = values[osc(o, OscField::Level)];
    // A silent oscillator adds nothing to the total.
    if (level == 0.0f) continue;
    ReadCurve a = read_curve(values, o, Side::A);
    ReadCurve b = read_curve(values, o, Side::B);
    float r = 0.0f;
    // Side A's point count is used for both sides, and the RMS is averaged over morph 0, 0.25,
    // 0.5, 0.75 and 1.
    for (float m : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) r += curve_rms(a.curve, b.curve, a.points, m);
    r /= 5.0f;
    float x = level * r;
    total += x * x;
  }
  return std::sqrt(total);
}

}  // namespace brontalune::random
