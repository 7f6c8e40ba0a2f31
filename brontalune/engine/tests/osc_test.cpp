#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "brontalune/engine/osc.h"

namespace {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::LaneParams;
using brontalune_engine::curve::Shape;
using brontalune_engine::osc::kernel_taps;
using brontalune_engine::osc::Oscillator;
namespace osc = brontalune_engine::osc;

// Polynomials in double, lowest power first.
using Poly = std::vector<double>;

Poly add(Poly a, const Poly& b, double scale = 1.0) {
  if (a.size() < b.size()) a.resize(b.size(), 0.0);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] += scale * b[i];
  return a;
}
// p(y + shift)
Poly shifted(const Poly& p, double shift) {
  Poly out(p.size(), 0.0);
  Poly power = {1.0};  // (y + shift)^i
  for (std::size_t i = 0; i < p.size(); ++i) {
    out = add(out, power, p[i]);
    Poly next(power.size() + 1, 0.0);
    for (std::size_t j = 0; j < power.size(); ++j) {
      next[j + 1] += power[j];
      next[j] += shift * power[j];
    }
    power = next;
  }
  return out;
}
// c + integral from 0 to y.
Poly integral(const Poly& p, double c) {
  Poly out(p.size() + 1, 0.0);
  out[0] = c;
  for (std::size_t i = 0; i < p.size(); ++i) out[i + 1] = p[i] / static_cast<double>(i + 1);
  return out;
}
double at(const Poly& p, double y) {
  double v = 0;
  for (std::size_t i = p.size(); i-- > 0;) v = v * y + p[i];
  return v;
}

// Rounding noise of the exact construction is snapped to 0.
float single(double x) { return std::fabs(x) < 1e-12 ? 0.0f : static_cast<float>(x); }

struct RuleKernels {
  Poly value[4], slope[4], curvature[4];  // per tap, in E
};

// The kernels from their defining rule: the jump lies 2 - E samples after the
// current output; tap t sees tau = t - 2 + E, so tap t is the B-spline piece
// t in the variable E.
RuleKernels kernels_from_rule() {
  const Poly bspline[4] = {
      shifted({8.0 / 6, 12.0 / 6, 6.0 / 6, 1.0 / 6}, -2),  // (2 + tau)^3 / 6
      shifted({2.0 / 3, 0, -1, -0.5}, -1),                  // 2/3 - tau^2 - tau^3/2
      shifted({2.0 / 3, 0, -1, 0.5}, 0),                    // 2/3 - tau^2 + tau^3/2
      shifted({8.0 / 6, -12.0 / 6, 6.0 / 6, -1.0 / 6}, 1),  // (2 - tau)^3 / 6
  };
  RuleKernels k;
  double i_end = 0, s_end = 0, k_end = 0;
  for (int t = 0; t < 4; ++t) {
    const Poly smoothed_step = integral(bspline[t], i_end);
    k.value[t] = add(smoothed_step, {t >= 2 ? -1.0 : 0.0});
    k.slope[t] = integral(k.value[t], s_end);
    const Poly second = integral(k.slope[t], k_end);
    k.curvature[t] = add(second, smoothed_step, -1.0 / 6.0);
    i_end = at(smoothed_step, 1);
    s_end = at(k.slope[t], 1);
    k_end = at(second, 1);
  }
  return k;
}

TEST(Oscillator, KernelTableFollowsTheSmoothedStepRule) {
  const RuleKernels rule = kernels_from_rule();
  const int lane_of_tap[4] = {0, 2, 1, 3};
  for (int t = 0; t < 4; ++t) {
    const int lane = lane_of_tap[t];
    ASSERT_EQ(rule.value[t].size(), osc::kValueKernel.size());
    ASSERT_EQ(rule.slope[t].size(), osc::kSlopeKernel.size());
    ASSERT_EQ(rule.curvature[t].size(), osc::kCurvatureKernel.size());
    for (std::size_t p = 0; p < osc::kValueKernel.size(); ++p)
      EXPECT_EQ(osc::kValueKernel[p][lane], single(rule.value[t][p])) << "V tap " << t << " E^" << p;
    for (std::size_t p = 0; p < osc::kSlopeKernel.size(); ++p)
      EXPECT_EQ(osc::kSlopeKernel[p][lane], single(rule.slope[t][p])) << "S tap " << t << " E^" << p;
    for (std::size_t p = 0; p < osc::kCurvatureKernel.size(); ++p)
      EXPECT_EQ(osc::kCurvatureKernel[p][lane], single(rule.curvature[t][p]))
          << "K tap " << t << " E^" << p;
  }
  // Every kernel starts and ends at 0 and is continuous from tap to tap, but
  // for the value kernel's unit step between taps 1 and 2 (the naive jump).
  const auto k0 = kernel_taps(0.0f), k1 = kernel_taps(1.0f);
  EXPECT_EQ(k0.value[0], 0.0f);
  EXPECT_NEAR(k1.value[3], 0.0f, 1e-7);
  EXPECT_NEAR(k1.slope[3], 0.0f, 1e-7);
  EXPECT_NEAR(k1.curvature[3], 0.0f, 1e-7);
  for (int t = 0; t < 3; ++t) {
    EXPECT_NEAR(k1.value[t], k0.value[t + 1] + (t == 1 ? 1.0f : 0.0f), 1e-7);
    EXPECT_NEAR(k1.slope[t], k0.slope[t + 1], 1e-7);
    EXPECT_NEAR(k1.curvature[t], k0.curvature[t + 1], 1e-7);
  }
}

LaneParams compile(const Curve& c, unsigned points, std::uint32_t increment) {
  LaneParams lane;
  lane.compute(c, c, points, increment, 0.0f);
  return lane;
}

Curve saw_curve() {
  Curve c;
  c.ys[0] = -1.0f;
  c.ys[7] = 1.0f;
  return c;
}

std::vector<float> render(Oscillator& o, std::uint32_t increment, std::size_t n) {
  std::vector<float> out(n, 0.0f);
  o.render(increment, out.data(), n);
  return out;
}

// With m cycles in N = 4096 samples the increment m * 2^20 is exact, so every
// partial and alias lands on a DFT bin.
constexpr std::size_t kN = 4096;
constexpr double kPi = 3.141592653589793;

struct Spectrum {
  std::vector<float> signal;
  std::vector<double> mag;  // amplitude per bin
};

Spectrum spectrum(const Curve& c, unsigned points, std::uint32_t m) {
  const std::uint32_t inc = m << 20;
  Oscillator o(compile(c, points, inc), 0);
  render(o, inc, kN);  // settle
  Spectrum out{render(o, inc, kN), std::vector<double>(kN / 2, 0.0)};
  static const std::vector<std::complex<double>> twiddle = [] {
    std::vector<std::complex<double>> t(kN);
    for (std::size_t i = 0; i < kN; ++i) t[i] = std::polar(1.0, -2 * kPi * static_cast<double>(i) / kN);
    return t;
  }();
  for (std::size_t b = 1; b < kN / 2; ++b) {
    std::complex<double> acc;
    for (std::size_t i = 0; i < kN; ++i) {
      acc += static_cast<double>(out.signal[i]) * twiddle[(i * b) % kN];
    }
    out.mag[b] = std::abs(acc) * 2.0 / kN;
  }
  return out;
}

// Partials below 8 kHz at 48 kHz that are not harmonics, relative to the fundamental.
double worst_alias_db(const Spectrum& s, std::uint32_t m) {
  double worst = -400;
  for (std::size_t b = 1; b < 8000 * kN / 48000; ++b) {
    if (b % m != 0) worst = std::fmax(worst, 20 * std::log10(s.mag[b] / s.mag[m] + 1e-30));
  }
  return worst;
}

constexpr std::uint32_t kPitches[] = {9u, 85u, 341u, 1071u};  // 105 Hz .. 12.55 kHz at 48 kHz

TEST(Oscillator, SawIsBandLimitedAndFollowsTheSmoothedModel) {
  for (std::uint32_t m : kPitches) {
    SCOPED_TRACE(m);
    const Spectrum s = spectrum(saw_curve(), 0, m);
    for (float v : s.signal) {
      ASSERT_LE(v, 1.0f + 1e-5f);
      ASSERT_GE(v, -1.0f - 1e-5f);
    }
    EXPECT_LT(worst_alias_db(s, m), -60.0);
    // Partial h of a -1..1 saw is 2 / (pi h); the B-spline transition
    // scales it by sinc^4 of its frequency in samples.
    for (std::size_t h = 1; h * m < kN / 2; ++h) {
      const double f = static_cast<double>(h * m) / kN;
      const double sinc = std::sin(kPi * f) / (kPi * f);
      const double model = 2.0 / (kPi * h) * std::pow(sinc, 4);
      EXPECT_NEAR(20 * std::log10(s.mag[h * m] / model), 0.0, 0.5) << "partial " << h;
    }
  }
}

// Kinks and curvature jumps need the slope and curvature kernels.
TEST(Oscillator, CurvedSegmentsAreBandLimited) {
  Curve c;
  c.weights = {1, 0.6f, 1.4f, 1, 1, 1, 1};
  c.ys = {-0.9f, 0.8f, -0.2f, 0.6f, 0, 0, 0, -0.9f};
  c.shapes = {Shape::Cosine, Shape::Sine, Shape::Linear, Shape::Cosine, Shape::Linear, Shape::Linear, Shape::Linear};
  for (std::uint32_t m : {85u, 341u}) {
    SCOPED_TRACE(m);
    EXPECT_LT(worst_alias_db(spectrum(c, 3, m), m), -60.0);
  }
}

TEST(Oscillator, FlatClosedCurveIsSilentAndAsymmetricCurveHasNoDc) {
  Curve flat;
  flat.ys.fill(0.3f);
  flat.weights = {0.3f, 1, 0.01f, 0.7f, 1, 1, 1};
  flat.shapes = {Shape::Sine, Shape::Smooth, Shape::Step, Shape::Cosine, Shape::Linear, Shape::Linear, Shape::Linear};
  const std::uint32_t inc = 98765432;
  Oscillator silent(compile(flat, 3, inc), 12345);
  for (float v : render(silent, inc, 4800)) ASSERT_LT(std::fabs(v), 1e-6f);

  Curve pulse;
  pulse.weights = {0.04f, 1, 0.02f, 1, 1, 1, 1};
  pulse.ys = {-1, 1, 1, -0.6f, 0, 0, 0, -1};
  pulse.shapes = {Shape::Smooth, Shape::Step, Shape::Sine, Shape::Cosine, Shape::Linear, Shape::Linear, Shape::Linear};
  for (std::uint32_t pitch : {9876543u, 234567891u}) {  // slow, and fast enough to replace a narrow segment
    Oscillator o(compile(pulse, 2, pitch), 0);
    const std::vector<float> y = render(o, pitch, 96000);
    double sum = 0, peak = 0;
    for (float v : y) {
      sum += v;
      peak = std::fmax(peak, std::fabs(v));
    }
    EXPECT_LT(std::fabs(sum / y.size()), 1e-3 * peak) << pitch;
  }
}

TEST(Oscillator, StartsAtTheCurveValueAndTreatsIncrementZeroAsOne) {
  Curve c;
  c.shapes[2] = Shape::Sine;
  const LaneParams lane = compile(c, 6, 1u << 24);
  const std::uint32_t phase = 0x5A000000u;
  Oscillator o(lane, phase);
  const std::vector<float> first = render(o, 1u << 24, 2);
  EXPECT_EQ(first[0], lane.eval(phase) - lane.mean);
  EXPECT_EQ(first[1], lane.eval(phase) - lane.mean);

  Oscillator a(lane, phase), b(lane, phase);
  EXPECT_EQ(render(a, 0, 64), render(b, 1, 64));

  const Oscillator silent;
  Oscillator quiet = silent;
  for (float v : render(quiet, 1u << 26, 256)) EXPECT_EQ(v, 0.0f);
}

TEST(Oscillator, PhaseStaysInsideTheCycle) {
  Curve c;
  c.weights = {1, 0, 0, 1, 0.001f, 1, 1};
  LaneParams a = compile(c, 6, 1u << 31);
  c.weights = {0.2f, 1, 1, 0, 1, 0, 1};
  LaneParams b = compile(c, 6, 1u << 31);
  Oscillator o(a, 0);
  for (std::uint32_t inc : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x9E3779B9u}) {
    for (int tick = 0; tick < 8; ++tick) {
      o.set(tick % 2 ? a : b, 64);
      float out[1];
      for (int i = 0; i < 64; ++i) {
        out[0] = 0.0f;
        o.render(inc, out, 1);
        ASSERT_GE(o.phase(), 0);
        ASSERT_LT(o.phase(), std::int64_t{1} << 32);
        ASSERT_TRUE(std::isfinite(out[0]));
      }
    }
  }
}

// After a change of the point count the phase must sit in the segment of the
// new lane that contains it; a merely clamped index adds spurious corrections.
TEST(Oscillator, PointCountChangeFindsTheSegmentOfThePhase) {
  const std::uint32_t inc = 1u << 22;
  Curve c;
  c.shapes = {Shape::Sine, Shape::Smooth, Shape::Linear, Shape::Cosine, Shape::Linear, Shape::Sine, Shape::Smooth};
  const LaneParams two = compile(c, 1, inc);
  const LaneParams seven = compile(c, 6, inc);
  Oscillator o(two, 0);
  render(o, inc, 950);  // phase about 0.93 of the cycle, in segment 1 of 2
  ASSERT_EQ(o.segment(), 1u);
  const auto phase = static_cast<std::uint32_t>(o.phase());
  o.set(seven, 64);
  EXPECT_EQ(o.segment(), seven.segment_at(phase));
  EXPECT_EQ(o.segment(), 6u);

  Oscillator fresh(seven, phase);
  fresh.set(seven, 64);
  const std::vector<float> switched = render(o, inc, 2000);
  const std::vector<float> reference = render(fresh, inc, 2000);
  for (std::size_t i = 4; i < switched.size(); ++i) ASSERT_EQ(switched[i], reference[i]) << i;
}

TEST(Oscillator, GlideEndsOnTheTargetLane) {
  const std::uint32_t inc = 3u << 22;
  Curve c;
  const LaneParams from = compile(c, 4, inc);
  c.weights = {0.3f, 1, 0.2f, 1, 0.5f, 1, 1};
  c.ys[2] = 0.8f;
  const LaneParams to = compile(c, 4, inc);
  Oscillator gliding(from, 0);
  gliding.set(to, 64);
  render(gliding, inc, 64);
  Oscillator settled(to, static_cast<std::uint32_t>(gliding.phase()));
  // Let the two-sample delay and the kernels of the glide drain.
  render(gliding, inc, 4);
  render(settled, inc, 4);
  const std::vector<float> g = render(gliding, inc, 3000);
  const std::vector<float> s = render(settled, inc, 3000);
  for (std::size_t i = 0; i < g.size(); ++i) ASSERT_NEAR(g[i], s[i], 1e-4) << i;
  // A later set glides on from the target.
  gliding.set(to, 64);
  settled.set(to, 64);
  EXPECT_EQ(render(gliding, inc, 100), render(settled, inc, 100));
}

// The glide step per sample is the integer quotient rounded toward zero,
// whether it is taken by a shift (power-of-two step counts) or a division.
TEST(Oscillator, BoundaryStepRoundsTowardZero) {
  const std::int64_t ends[] = {0, 1, 63, 64, 65, 0x7FFF, 0x12345678, 0xFFFFFFFF};
  for (const std::int64_t steps : {std::int64_t{1}, std::int64_t{3}, std::int64_t{64}, std::int64_t{100},
                                   std::int64_t{1} << 20, std::int64_t{1} << 33, std::int64_t{3} << 30}) {
    for (const std::int64_t a : ends) {
      for (const std::int64_t b : ends) {
        ASSERT_EQ(brontalune_engine::osc::boundary_step(a, b, steps), (b - a) * 65536 / steps)
            << a << " " << b << " " << steps;
      }
    }
  }
}

}  // namespace
