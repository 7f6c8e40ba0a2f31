/*
 * Checks that the eight-lane Unison plays each lane with exactly the bits an independent
 * Oscillator gives. It covers the scalar pass, the AVX2 pass, the dispatching render and the
 * summed render, and checks that compile stores what LaneParams::compute gives per lane. A
 * fixed-seed xorshift Rng supplies curves, increments, morphs, phases and run lengths, so every
 * failure repeats. check_against_oscillators is the shared harness: each tick calls begin, then
 * start or set per lane, then renders the period in uneven runs, comparing bits, phase and segment
 * after each run. Tests that switch the process-wide vector path set it back to true.
 */
#include "brontalune/engine/unison.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "brontalune/engine/osc.h"
#include "brontalune/engine/synth.h"

namespace {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::LaneParams;
using brontalune_engine::curve::Shape;
using brontalune_engine::osc::kLanes;
using brontalune_engine::osc::Oscillator;
using brontalune_engine::osc::Unison;
namespace osc = brontalune_engine::osc;

// xorshift64 generator with a fixed nonzero state, so every test sees the same sequence on every
// run.
struct Rng {
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  }
  // Keeps the top 24 bits and scales by 2^-24, giving [0, 1) with every value exact in a float;
  // next() >> 40 == 2^23 gives 0.5.
  float unit() { return static_cast<float>(next() >> 40) * 0x1p-24f; }
};

Curve random_curve(Rng& rng) {
  Curve c;
  // About 15% of the weights are exactly 0 and the rest lie in [0, 2), so zero-width and uneven
  // segments both occur.
  for (auto& w : c.weights) w = rng.unit() < 0.15f ? 0.0f : rng.unit() * 2.0f;
  for (auto& y : c.ys) y = rng.unit() * 2.0f - 1.0f;
  // The modulo picks one of five shape values, 0 through 4.
  for (auto& s : c.shapes) s = static_cast<Shape>(rng.next() % 5);
  return c;
}

// Compares bytes, not values, so +0.0 against -0.0 or two different NaNs count as different.
bool same_bits(const float* a, const float* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

// Chooses which Unison entry point check_against_oscillators drives.
enum class Path { Scalar, Vector, Dispatch, Sum };

// Eight reference oscillators against one unison over many control periods
// with new lanes every period, point-count changes, lanes joining late, and
// uneven runs; increments from 0 to just below 2^32.
void check_against_oscillators(Path path, bool uniform_counts) {
  Rng rng;
  // Fixed increments for the first four trials, from 0 and 1 up to 0xFFFFFFFF, so the slowest and
  // fastest phase steps are both covered.
  const std::array<std::uint32_t, 12> pitches = {0u,         1u,          977u,        1u << 20,
                                                 9876543u,   23409860u,   98765432u,   357913941u,
                                                 1u << 31,   0x9E3779B9u, 0xFFFFFFFFu, 1234567890u};
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const Curve a = random_curve(rng), b = random_curve(rng);
    std::array<std::uint32_t, kLanes> incs{};
    for (std::size_t k = 0; k < kLanes; ++k) {
      // Trials 0 to 3 rotate through the table (trial 1, lane 2 takes index 5, 23409860). Later
      // trials shift a random value right by 40, 42, 44 or 46 bits, so increments stay below 2^24
      // down to 2^18.
      incs[k] = trial < 4 ? pitches[(trial * 3 + k) % pitches.size()]
                          : static_cast<std::uint32_t>(rng.next() >> (40 + trial % 4 * 2));
    }
    std::vector<Oscillator> reference(kLanes);
    auto unison = std::make_unique<Unison>();
    // Bit k is set once lane k has been started; it drives both the reference loop and the active
    // mask passed to render.
    std::uint32_t active = 0;
    unsigned points = 6;
    for (int tick = 0; tick < 40; ++tick) {
      // At ticks 4, 13, 22 and 31 the inner point count is redrawn from 0 to 6.
      if (tick % 9 == 4) points = static_cast<unsigned>(rng.next() % 7);
      // Each tick is a 64-sample control period: begin swaps the banks and resets the shared
      // counter.
      unison->begin(64);
      // Lane 7 joins at tick 5, lane 3 at tick 11.
      const std::uint32_t starting = tick == 0 ? 0x77u : tick == 5 ? 0x80u : tick == 11 ? 0x08u : 0u;
      for (std::size_t k = 0; k < kLanes; ++k) {
        const bool starts = (starting >> k & 1u) != 0;
        if (!starts && (active >> k & 1u) == 0) continue;
        // With uneven counts, neighbouring lanes differ in segment count, which the vector pass
        // declines.
        const unsigned lane_points = uniform_counts ? points : static_cast<unsigned>((points + k) % 7);
        LaneParams lane;
        // Morphs in [-0.1, 1.1) exercise the clamp at both ends.
        lane.compute(a, b, lane_points, incs[k], rng.unit() * 1.2f - 0.1f);
        // A joining lane gets the same parameters and phase in both the reference and the unison,
        // then falls through to set like the others.
        if (starts) {
          const auto phase = static_cast<std::uint32_t>(rng.next());
          reference[k] = Oscillator(lane, phase);
          unison->start(k, lane, phase);
          active |= 1u << k;
        }
        // The reference glides over 64 samples, matching the steps passed to begin.
        reference[k].set(lane, 64);
        unison->set(k, lane);
      }
      for (std::size_t done = 0; done < 64;) {
        // Runs of 1 to 40 samples, cut so that the runs fill exactly 64.
        const std::size_t n = std::min<std::size_t>(64 - done, 1 + rng.next() % 40);
        // Lane k writes to row k, so the stride is 64; rows start zeroed, as the reference buffers
        // are.
        std::array<std::array<float, 64>, kLanes> got{};
        switch (path) {
          case Path::Scalar:
            unison->render_scalar(incs, active, got[0].data(), 64, n);
            break;
          case Path::Vector:
            // render_vector succeeds only when every lane has the same segment count. When it
            // returns false, phases, delays and the counter have not moved, so the scalar render
            // covers the same run.
            ASSERT_EQ(unison->render_vector(incs, active, got[0].data(), 64, n), uniform_counts);
            if (!uniform_counts) unison->render_scalar(incs, active, got[0].data(), 64, n);
            break;
          case Path::Dispatch:
            unison->render(incs, active, got[0].data(), 64, n);
            break;
          case Path::Sum: {
            std::vector<float> sum(n);
            // The sum is compared with every active oscillator rendering into one zeroed buffer,
            // lane 0 first.
            unison->render_sum(incs, active, sum.data(), n);
            std::vector<float> want(n, 0.0f);
            for (std::size_t k = 0; k < kLanes; ++k) {
              if ((active >> k & 1u) != 0) reference[k].render(incs[k], want.data(), n);
            }
            ASSERT_TRUE(same_bits(want.data(), sum.data(), n)) << "tick " << tick;
            done += n;
            continue;
          }
        }
        for (std::size_t k = 0; k < kLanes; ++k) {
          if ((active >> k & 1u) == 0) continue;
          std::vector<float> want(n, 0.0f);
          reference[k].render(incs[k], want.data(), n);
          // Besides the samples, the phase and current segment must agree after every run, so any
          // drift shows at once.
          ASSERT_TRUE(same_bits(want.data(), got[k].data(), n)) << "tick " << tick << " lane " << k;
          ASSERT_EQ(static_cast<double>(reference[k].phase()), unison->phase(k));
          ASSERT_EQ(reference[k].segment(), unison->segment(k));
        }
        done += n;
      }
    }
  }
}

TEST(Unison, ScalarPathPlaysEachLaneAsAnOscillator) {
  check_against_oscillators(Path::Scalar, true);
  check_against_oscillators(Path::Scalar, false);
}

TEST(Unison, VectorPathPlaysEachLaneAsAnOscillator) {
  // Without AVX2 the vector pass cannot run at all, so the test is skipped rather than failed.
  if (!osc::vector_path_available()) GTEST_SKIP() << "no AVX2 here";
  check_against_oscillators(Path::Vector, true);
  // Lanes that differ in segment count are left to the scalar path.
  check_against_oscillators(Path::Vector, false);
}

// Dispatch must give the oscillators' bits with the vector path switched off as well as on.
TEST(Unison, DispatchFallsBackToTheScalarPath) {
  osc::set_vector_path(false);
  check_against_oscillators(Path::Dispatch, true);
  osc::set_vector_path(true);
  check_against_oscillators(Path::Dispatch, true);
}

// The summed render adds the lanes in order onto 0, as the oscillators
// rendering into one zeroed buffer do.
TEST(Unison, SumMatchesOscillatorsAddingIntoOneBuffer) {
  // Sums are checked on the vector path, then on the scalar path, and the flag is restored.
  check_against_oscillators(Path::Sum, true);
  osc::set_vector_path(false);
  check_against_oscillators(Path::Sum, true);
  osc::set_vector_path(true);
}

// Eight lanes compiled in one pass store what LaneParams::compute gives each,
// narrow segments, NaN and out-of-range morphs and every point count included.
TEST(Unison, CompileMatchesLaneParamsCompute) {
  Rng rng;
  for (const bool vector : {true, false}) {
    osc::set_vector_path(vector);
    for (int trial = 0; trial < 60; ++trial) {
      const Curve a = random_curve(rng), b = random_curve(rng);
      // Point counts cycle from 0 to 8, past the six inner points the curves hold.
      const unsigned points = static_cast<unsigned>(trial % 9);
      std::array<std::uint32_t, kLanes> incs{};
      std::array<float, kLanes> morphs{};
      for (std::size_t k = 0; k < kLanes; ++k) {
        // Shifts of 32 to 43 bits give increments from below 2^32 down to below 2^21, so narrow
        // segments come from several widths.
        incs[k] = static_cast<std::uint32_t>(rng.next() >> (32 + trial % 12));
        morphs[k] = rng.unit() * 1.4f - 0.2f;
      }
      // A NaN morph and a negative zero check that the vector clamp treats them as compute does.
      morphs[3] = std::nanf("");
      morphs[5] = -0.0f;
      auto compiled = std::make_unique<Unison>();
      auto stored = std::make_unique<Unison>();
      compiled->begin(64);
      stored->begin(64);
      compiled->compile(a, b, points, incs, morphs);
      for (std::size_t k = 0; k < kLanes; ++k) {
        LaneParams lane;
        lane.compute(a, b, points, incs[k], morphs[k]);
        stored->set(k, lane);
      }
      const Unison::Bank& x = compiled->targets();
      const Unison::Bank& y = stored->targets();
      // Whole arrays are compared by bytes, so even padding-free floats must match bit for bit.
      const auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
      ASSERT_TRUE(same(x.coefficients, y.coefficients) && same(x.value_jumps, y.value_jumps) &&
                  same(x.slope_jumps, y.slope_jumps) && same(x.curvature_jumps, y.curvature_jumps) &&
                  same(x.mean, y.mean) && same(x.starts, y.starts) && same(x.count, y.count))
          << trial;
    }
  }
  // Leaves the vector path on for the tests that follow.
  osc::set_vector_path(true);
}

// The whole voice engine, spread and centred, gives the same bits on both paths.
TEST(Unison, SynthRendersTheSameOnBothPaths) {
  using namespace brontalune_engine::synth;
  // Runs once with the stack centred and once spread, because panning changes how the lanes are
  // mixed.
  for (const float stack_pan : {0.0f, 0.7f}) {
    Patch p{};
    p.seed = 99;
    p.width = 7;
    p.stack_detune = 25.0f;
    p.stack_phase = 1.0f;
    p.stack_pan = stack_pan;
    p.drift = 6.0f;
    p.lfo1_pitch = 20.0f;
    for (std::size_t o = 0; o < 2; ++o) {
      OscPatch& op = p.osc[o];
      op.level = 0.7f;
      op.points = o == 0 ? 6 : 3;
      op.morph.morph = 0.3f;
      op.morph_spread = 0.4f;
      op.semi = o == 0 ? 0 : 19;
      op.walk_rate = 3.0f;
      op.walk_a.segments.fill(0.6f);
      op.walk_a.points.fill(0.3f);
      for (std::size_t k = 0; k < 8; ++k) {
        op.a.ys[k] = static_cast<float>(k % 3) * 0.7f - 0.7f;
        op.b.ys[k] = 0.6f - static_cast<float>(k % 4) * 0.35f;
      }
    }
    std::array<std::vector<float>, 2> outs;
    for (int pass = 0; pass < 2; ++pass) {
      osc::set_vector_path(pass == 0);
      auto synth = std::make_unique<Synth>(p, 48000.0f);
      std::vector<float> left(6000, 0.0f), right(6000, 0.0f);
      // Nine notes, keys 40, 47, … 96, so several voices with unison stacks play at once.
      for (int key = 40; key < 100; key += 7) synth->note_on(static_cast<std::uint8_t>(key), 0.8f);
      // Block sizes follow 1, 4, 13, 40, 121, 115, 97, …, so runs start and end at many points
      // within a control period.
      for (std::size_t done = 0, block = 1; done < left.size(); done += block, block = block * 3 % 250 + 1) {
        const std::size_t n = std::min(block, left.size() - done);
        synth->render(std::span(left).subspan(done, n), std::span(right).subspan(done, n));
        // Releases key 61, one of the held keys, during about the middle of the render, so a
        // release is heard on both paths.
        if (done > 3000 && done < 3300) synth->note_off(61);
      }
      // Left and right are joined so that one bitwise comparison covers both channels.
      outs[pass] = left;
      outs[pass].insert(outs[pass].end(), right.begin(), right.end());
    }
    osc::set_vector_path(true);
    EXPECT_TRUE(same_bits(outs[0].data(), outs[1].data(), outs[0].size())) << stack_pan;
  }
}

}  // namespace
