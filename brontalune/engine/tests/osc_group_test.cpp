/*
 * Proves that the grouped oscillator renderers play each lane exactly as a lone Oscillator would,
 * in the lane-by-lane, vector and dispatching forms. It also shows that compile_lanes matches
 * LaneParams::compute lane by lane. A small shift-xor generator with a fixed seed makes the random
 * curves, increments, phases and block lengths, so every run checks the same cases. The last tests
 * render whole Synth instances with the vector forms switched on and off by
 * orvane_dsp::vector::Scoped and demand identical bits, including when voice slots are reused at
 * other stack widths.
 */
#include "brontalune/engine/osc_group.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "brontalune/engine/osc.h"
#include "brontalune/engine/synth.h"
#include "orvane-dsp/vector.h"

namespace {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::LaneParams;
using brontalune_engine::curve::Shape;
using brontalune_engine::osc::Group;
using brontalune_engine::osc::kGroupLanes;
using brontalune_engine::osc::Oscillator;
namespace osc = brontalune_engine::osc;

struct Rng {
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  // Shift-xor steps of 13, 7 and 17; the seed is nonzero, so the state never sticks at zero.
  std::uint64_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  }
  // The top 24 bits scaled by 2^-24 give a float in 0 to 1 that is exactly representable.
  float unit() { return static_cast<float>(next() >> 40) * 0x1p-24f; }
};

Curve random_curve(Rng& rng) {
  Curve c;
  // About 15 percent of weights are zero, so some segments collapse.
  for (auto& w : c.weights) w = rng.unit() < 0.15f ? 0.0f : rng.unit() * 2.0f;
  for (auto& y : c.ys) y = rng.unit() * 2.0f - 1.0f;
  // One of the five shapes, chosen by casting 0 to 4.
  for (auto& s : c.shapes) s = static_cast<Shape>(rng.next() % 5);
  return c;
}

// Compares bits, so NaNs and signed zeros must match too.
bool same_bits(const float* a, const float* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

// Chooses which group renderer check_against_oscillators calls.
enum class Form { Lanes, Vector, Dispatch };

// Eight reference oscillators against eight copies rendered as a group, over
// many control periods with new lanes every period, segment counts that
// differ between lanes and change, glides of other lengths (lane 2 every
// third period, so groups meet both one shared glide counter and lanes on
// counters of their own), lanes joining late (the group holds the running
// ones only), and uneven runs; increments from 0 to just below 2^32.
void check_against_oscillators(Form form) {
  Rng rng;
  // Edge increments such as 0, 1, 2^31 and 2^32 - 1 next to ordinary ones.
  const std::array<std::uint32_t, 12> pitches = {0u,         1u,          977u,        1u << 20,
                                                 9876543u,   23409860u,   98765432u,   357913941u,
                                                 1u << 31,   0x9E3779B9u, 0xFFFFFFFFu, 1234567890u};
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const Curve a = random_curve(rng), b = random_curve(rng);
    std::array<std::uint32_t, kGroupLanes> incs{};
    for (std::size_t k = 0; k < kGroupLanes; ++k) {
      // The first four trials take increments from the table. Later trials shift a random word
      // right by 40 to 46 bits, giving 24- to 18-bit increments.
      incs[k] = trial < 4 ? pitches[(trial * 3 + k) % pitches.size()]
                          : static_cast<std::uint32_t>(rng.next() >> (40 + trial % 4 * 2));
    }
    std::vector<Oscillator> reference(kGroupLanes), played(kGroupLanes);
    std::uint32_t active = 0;
    unsigned points = 6;
    for (int tick = 0; tick < 40; ++tick) {
      // Point counts change at ticks 4, 13, 22 and 31 to a value from 0 to 6.
      if (tick % 9 == 4) points = static_cast<unsigned>(rng.next() % 7);
      // Lane 7 joins at tick 5, lane 3 at tick 11.
      const std::uint32_t starting = tick == 0 ? 0x77u : tick == 5 ? 0x80u : tick == 11 ? 0x08u : 0u;
      for (std::size_t k = 0; k < kGroupLanes; ++k) {
        const bool starts = (starting >> k & 1u) != 0;
        if (!starts && (active >> k & 1u) == 0) continue;
        // Half the trials give every lane the same segment count.
        const unsigned lane_points = trial % 2 == 0 ? points : static_cast<unsigned>((points + k) % 7);
        LaneParams lane;
        // Morphs from -0.1 to just below 1.1 stray outside 0 to 1.
        lane.compute(a, b, lane_points, incs[k], rng.unit() * 1.2f - 0.1f);
        if (starts) {
          // A new lane gets a random phase, and the played copy starts identical to its reference.
          const auto phase = static_cast<std::uint32_t>(rng.next());
          reference[k] = Oscillator(lane, phase);
          played[k] = reference[k];
          active |= 1u << k;
        }
        // At tick 3, for instance, lane 2 glides over 43 steps while the others glide over 64.
        const std::int64_t steps = k == 2 && tick % 3 == 0 ? 40 + tick : 64;
        reference[k].set(lane, steps);
        played[k].set(lane, steps);
      }
      for (std::size_t done = 0; done < 64;) {
        // Each tick's 64 frames go in runs of 1 to 40 frames, so renders start and stop at
        // arbitrary points.
        const std::size_t n = std::min<std::size_t>(64 - done, 1 + rng.next() % 40);
        std::array<std::array<float, 64>, kGroupLanes> got{};
        // A new group per run holds only the active lanes, each writing into its own row of got.
        Group group;
        for (std::size_t k = 0; k < kGroupLanes; ++k) {
          if ((active >> k & 1u) != 0) group.add(played[k], incs[k], got[k].data());
        }
        switch (form) {
          case Form::Lanes:
            osc::render_lanes(group, n);
            break;
          case Form::Vector:
            ASSERT_TRUE(osc::render_vector(group, n));
            break;
          case Form::Dispatch:
            osc::render(group, n);
            break;
        }
        for (std::size_t k = 0; k < kGroupLanes; ++k) {
          if ((active >> k & 1u) == 0) continue;
          std::vector<float> want(n, 0.0f);
          reference[k].render(incs[k], want.data(), n);
          ASSERT_TRUE(same_bits(want.data(), got[k].data(), n)) << "tick " << tick << " lane " << k;
          // Phase and segment must agree too, so the next run starts from the same state.
          ASSERT_EQ(reference[k].phase(), played[k].phase());
          ASSERT_EQ(reference[k].segment(), played[k].segment());
        }
        done += n;
      }
    }
  }
}

TEST(OscillatorGroup, LaneByLanePlaysEachLaneAsItsOscillator) { check_against_oscillators(Form::Lanes); }

TEST(OscillatorGroup, VectorFormPlaysEachLaneAsItsOscillator) {
  // Without vector forms on this machine there is nothing to compare.
  if (!orvane_dsp::vector::available()) GTEST_SKIP() << "no vector forms here";
  check_against_oscillators(Form::Vector);
}

TEST(OscillatorGroup, DispatchPlaysEachLaneAsItsOscillatorWithEitherFormAllowed) {
  {
    // Dispatch runs once with the vector forms switched off and once with whatever the machine
    // allows.
    const orvane_dsp::vector::Scoped off(false);
    check_against_oscillators(Form::Dispatch);
  }
  check_against_oscillators(Form::Dispatch);
}

// Oscillator::render's AVX2 instance plays what its plain one plays, dense
// crossings and every increment included.
TEST(OscillatorGroup, OscillatorPlaysTheSameInBothInstructionSets) {
  if (!orvane_dsp::vector::available()) GTEST_SKIP() << "no vector forms here";
  Rng rng;
  for (int trial = 0; trial < 20; ++trial) {
    const Curve a = random_curve(rng), b = random_curve(rng);
    // Shifts of 32 to 43 bits give increments from 32 bits down to 21. Large ones cross several
    // segments per sample.
    const auto inc = static_cast<std::uint32_t>(rng.next() >> (32 + trial % 12));
    LaneParams lane;
    lane.compute(a, b, static_cast<unsigned>(trial % 7), inc, rng.unit());
    Oscillator wide(lane, static_cast<std::uint32_t>(rng.next())), plain = wide;
    for (int tick = 0; tick < 20; ++tick) {
      // The point count steps every seven ticks, so the oscillator meets changing segment counts.
      lane.compute(a, b, static_cast<unsigned>((trial + tick / 7) % 7), inc, rng.unit());
      wide.set(lane, 64);
      plain.set(lane, 64);
      std::array<float, 64> x{}, y{};
      wide.render(inc, x.data(), 64);
      {
        const orvane_dsp::vector::Scoped off(false);
        // The plain instance renders inside the scope that switches vector forms off.
        plain.render(inc, y.data(), 64);
      }
      ASSERT_TRUE(same_bits(x.data(), y.data(), 64)) << trial << " tick " << tick;
    }
  }
}

// Eight lanes compiled in one pass, from one pair of curves or a pair each,
// give what LaneParams::compute gives each, narrow segments, NaN and
// out-of-range morphs and every point count included.
TEST(OscillatorGroup, CompileLanesMatchesLaneParamsCompute) {
  Rng rng;
  for (const bool vector : {true, false}) {
    // Both forms of compile_lanes are checked against the single-lane compute.
    const orvane_dsp::vector::Scoped form(vector);
    for (int trial = 0; trial < 60; ++trial) {
      const Curve a = random_curve(rng), b = random_curve(rng);
      // Point counts run 0 to 8.
      const unsigned points = static_cast<unsigned>(trial % 9);
      std::array<std::uint32_t, kGroupLanes> incs{};
      std::array<float, kGroupLanes> morphs{};
      for (std::size_t k = 0; k < kGroupLanes; ++k) {
        incs[k] = static_cast<std::uint32_t>(rng.next() >> (32 + trial % 12));
        morphs[k] = rng.unit() * 1.4f - 0.2f;
      }
      // A NaN morph and a negative zero must compile as compute handles them.
      morphs[3] = std::nanf("");
      morphs[5] = -0.0f;
      // The same pair for every lane, and a pair of its own for each.
      std::array<Curve, kGroupLanes> own_a, own_b;
      std::array<const Curve*, kGroupLanes> pa{}, pb{};
      for (std::size_t k = 0; k < kGroupLanes; ++k) {
        own_a[k] = random_curve(rng);
        own_b[k] = random_curve(rng);
        pa[k] = &own_a[k];
        pb[k] = &own_b[k];
      }
      std::array<LaneParams, kGroupLanes> compiled, compiled_own;
      brontalune_engine::curve::compile_lanes(a, b, points, incs, morphs, compiled);
      brontalune_engine::curve::compile_lanes(pa, pb, points, incs, morphs, compiled_own);
      for (std::size_t k = 0; k < 2 * kGroupLanes; ++k) {
        const bool own = k >= kGroupLanes;
        const std::size_t j = k % kGroupLanes;
        LaneParams lane;
        lane.compute(own ? own_a[j] : a, own ? own_b[j] : b, points, incs[j], morphs[j]);
        const LaneParams& got = own ? compiled_own[j] : compiled[j];
        // Bytewise comparison of each field, so even NaN payloads must match.
        const auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
        ASSERT_TRUE(same(lane.coefficients, got.coefficients) && lane.count == got.count &&
                    same(lane.starts, got.starts) && same(lane.value_jumps, got.value_jumps) &&
                    same(lane.slope_jumps, got.slope_jumps) && same(lane.curvature_jumps, got.curvature_jumps) &&
                    same(lane.mean, got.mean))
            << trial << " lane " << k;
      }
    }
  }
}

// The whole voice engine, spread and centred, gives the same bits with the
// vector forms on and off.
TEST(OscillatorGroup, SynthRendersTheSameWithEitherForm) {
  using namespace brontalune_engine::synth;
  // Stacks both centred (pan 0) and spread (pan 0.7).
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
      // Pass 0 renders with vector forms on, pass 1 with them off.
      const orvane_dsp::vector::Scoped form(pass == 0);
      auto synth = std::make_unique<Synth>(p, 48000.0f);
      std::vector<float> left(6000, 0.0f), right(6000, 0.0f);
      // Keys 40, 47, ... 96, nine notes at velocity 0.8.
      for (int key = 40; key < 100; key += 7) synth->note_on(static_cast<std::uint8_t>(key), 0.8f);
      // Block sizes follow block × 3 % 250 + 1: 1, 4, 13, 40, 121, 114, and so on.
      for (std::size_t done = 0, block = 1; done < left.size(); done += block, block = block * 3 % 250 + 1) {
        const std::size_t n = std::min(block, left.size() - done);
        synth->render(std::span(left).subspan(done, n), std::span(right).subspan(done, n));
        // Key 61 is one of the held notes, released once rendering passes 3000 frames.
        if (done > 3000 && done < 3300) synth->note_off(61);
      }
      // Left then right, so one comparison covers both channels.
      outs[pass] = left;
      outs[pass].insert(outs[pass].end(), right.begin(), right.end());
    }
    EXPECT_TRUE(same_bits(outs[0].data(), outs[1].data(), outs[0].size())) << stack_pan;
  }
}

// A synth whose slots are reused at other widths (member 0 kept running), so
// that groups mix members of stacks and single members of voices, gives the
// same bits with the vector forms on and off.
TEST(OscillatorGroup, SynthSwitchingWidthsRendersTheSameWithEitherForm) {
  using namespace brontalune_engine::synth;
  Patch p{};
  p.seed = 7;
  p.width = 1;
  p.stack_detune = 20.0f;
  p.stack_phase = 1.0f;
  p.drift = 4.0f;
  for (std::size_t o = 0; o < 2; ++o) {
    OscPatch& op = p.osc[o];
    op.level = 0.6f;
    op.points = o == 0 ? 5 : 2;
    op.semi = o == 0 ? 0 : 7;
    op.walk_rate = 2.0f;
    op.walk_a.points.fill(0.4f);
    for (std::size_t k = 0; k < 8; ++k) op.a.ys[k] = static_cast<float>(k % 3) * 0.6f - 0.6f;
  }
  std::array<std::vector<float>, 2> outs;
  for (int pass = 0; pass < 2; ++pass) {
    // Here pass 1 runs with vector forms on.
    const orvane_dsp::vector::Scoped form(pass == 1);
    auto synth = std::make_unique<Synth>(p, 48000.0f);
    std::vector<float> left(24000, 0.0f), right(24000, 0.0f);
    // Widths cycle through 1, 3, 1, 8, 1 and 2.
    const std::array<std::uint64_t, 6> widths = {1, 3, 1, 8, 1, 2};
    // Keys 40 + 7i wrapped modulo 45, so they stay between 40 and 84 and repeat.
    const auto key = [](int i) { return static_cast<std::uint8_t>(40 + i * 7 % 45); };
    int notes = 0;
    for (std::size_t done = 0, block = 1; done < left.size(); done += block, block = block * 5 % 230 + 1) {
      const std::size_t n = std::min(block, left.size() - done);
      synth->render(std::span(left).subspan(done, n), std::span(right).subspan(done, n));
      // Bursts of notes at a new width, more than the synth can keep: stolen
      // slots, some still sounding at another width, are played again.
      if (done % 2000 < n) {
        // Runs once for each block that contains a multiple of 2000 frames. done / 2000 picks the
        // next width.
        Patch q = synth->patch();
        q.width = widths[done / 2000 % widths.size()];
        synth->set_patch(q);
        for (int i = 0; i < 9; ++i) {
          // After twelve notes, each new note releases the one started twelve notes earlier.
          if (notes >= 12) synth->note_off(key(notes - 12));
          synth->note_on(key(notes++), 0.9f);
        }
      }
    }
    outs[pass] = left;
    outs[pass].insert(outs[pass].end(), right.begin(), right.end());
  }
  float peak = 0.0f;
  for (const float v : outs[0]) peak = std::max(peak, std::abs(v));
  // Guards against two silent renders matching trivially.
  EXPECT_GT(peak, 0.01f);
  EXPECT_TRUE(same_bits(outs[0].data(), outs[1].data(), outs[0].size()));
}

}  // namespace
