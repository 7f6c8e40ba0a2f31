/*
 * Checks the steep filters: the prototype's phase sums, the exact impulse responses of the
 * interpolator and decimator, unity gain for a constant, band passing and image rejection, and
 * `dot`'s sum and bounds check.
 */
#include "orvane-dsp/steep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace steep = orvane_dsp::steep;

TEST(Steep, PrototypePhasesEachSumToOne) {
  double even = 0.0, odd = 0.0;
  for (std::size_t k = 0; k < steep::kTaps; ++k) (k % 2 == 0 ? even : odd) += steep::kPrototype[k];
  EXPECT_NEAR(even, 1.0, 1e-5);
  EXPECT_NEAR(odd, 1.0, 1e-5);
}

TEST(Steep, InterpolatorImpulseGivesEvenThenOddTaps) {
  steep::SteepInterpolatorF32 up;
  // Run past one wrap of the history to exercise the doubled buffer.
  for (int i = 0; i < 100; ++i) up.process(0.0f);
  for (std::size_t k = 0; k < 50; ++k) {
    const auto [first, second] = up.process(k == 0 ? 1.0f : 0.0f);
    // Call k returns h[2k] and h[2k+1], and indices at or past 85 give 0; at k = 42 the first
    // output is h[84] and the second is 0. Exact equality holds because every other product is
    // zero.
    EXPECT_EQ(first, 2 * k < steep::kTaps ? steep::kPrototype[2 * k] : 0.0f) << k;
    EXPECT_EQ(second, 2 * k + 1 < steep::kTaps ? steep::kPrototype[2 * k + 1] : 0.0f) << k;
  }
}

TEST(Steep, DecimatorImpulseAsSecondOfPairGivesHalfEvenTaps) {
  steep::SteepDecimatorF32 down;
  for (int i = 0; i < 100; ++i) down.process(0.0f, 0.0f);
  for (std::size_t k = 0; k < 45; ++k) {
    // The impulse enters as `second`, so it lines up only with even taps: call k gives 0.5·h[2k],
    // and zero `first` inputs meet the odd taps.
    const float y = down.process(0.0f, k == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(y, 2 * k < steep::kTaps ? 0.5f * steep::kPrototype[2 * k] : 0.0f) << k;
  }
}

TEST(Steep, ConstantSurvivesUpDownRoundTrip) {
  steep::SteepInterpolatorF32 up;
  steep::SteepDecimatorF32 down;
  float y = 0.0f;
  // Each phase sums to 1, so the interpolator outputs 1 and 1; the decimator gives 0.5 × 2 = 1.
  // 400 calls exceed both histories, so the output has settled.
  for (int i = 0; i < 400; ++i) {
    const auto [a, b] = up.process(1.0f);
    y = down.process(a, b);
  }
  EXPECT_NEAR(y, 1.0f, 1e-5f);
}

// A 1 kHz tone passes the round trip at its level; a tone just below the
// doubled-rate Nyquist, injected at the doubled rate, is removed by the decimator.
TEST(Steep, PassesBandRejectsImages) {
  const double sr = 48000.0;
  steep::SteepInterpolatorF32 up;
  steep::SteepDecimatorF32 down, down_hf;
  double peak = 0.0, peak_hf = 0.0;
  for (int n = 0; n < 4000; ++n) {
    const auto [a, b] = up.process(static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / sr)));
    const float y = down.process(a, b);
    // f is in cycles per doubled-rate sample, here 40000/96000, and the pair is doubled-rate
    // samples 2n and 2n+1.
    const double f = 40000.0 / (2.0 * sr);  // 40 kHz at the doubled rate
    const float yh = down_hf.process(static_cast<float>(std::sin(2.0 * M_PI * f * 2 * n)),
                                     static_cast<float>(std::sin(2.0 * M_PI * f * (2 * n + 1))));
    // The first thousand outputs are skipped so that the filters' start-up transient does not
    // count toward the peaks.
    if (n > 1000) {
      peak = std::fmax(peak, std::fabs(y));
      peak_hf = std::fmax(peak_hf, std::fabs(yh));
    }
  }
  EXPECT_NEAR(peak, 1.0, 0.01);
  EXPECT_LT(peak_hf, 0.01);  // better than -40 dB
}

TEST(Steep, DotSumsAndChecksBounds) {
  const std::vector<double> taps{1.0, 2.0};
  const std::vector<double> signal{1.0, 10.0, 100.0};
  // 1·10 + 2·100 = 210; from start 2 the taps would need index 3, which is out of range.
  EXPECT_EQ(steep::dot(taps, signal, 1), 210.0);
  EXPECT_DEATH(steep::dot(taps, signal, 2), "slice index 4 out of range for a signal of length 3");
}
