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

struct Rng {
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  }
  float unit() { return static_cast<float>(next() >> 40) * 0x1p-24f; }
};

Curve random_curve(Rng& rng) {
  Curve c;
  for (auto& w : c.weights) w = rng.unit() < 0.15f ? 0.0f : rng.unit() * 2.0f;
  for (auto& y : c.ys) y = rng.unit() * 2.0f - 1.0f;
  for (auto& s : c.shapes) s = static_cast<Shape>(rng.next() % 5);
  return c;
}

bool same_bits(const float* a, const float* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

enum class Path { Scalar, Vector, Dispatch, Sum };

// Eight reference oscillators against one unison over many control periods
// with new lanes every period, point-count changes, lanes joining late, and
// uneven runs; increments from 0 to just below 2^32.
void check_against_oscillators(Path path, bool uniform_counts) {
  Rng rng;
  const std::array<std::uint32_t, 12> pitches = {0u,         1u,          977u,        1u << 20,
                                                 9876543u,   23409860u,   98765432u,   357913941u,
                                                 1u << 31,   0x9E3779B9u, 0xFFFFFFFFu, 1234567890u};
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const Curve a = random_curve(rng), b = random_curve(rng);
    std::array<std::uint32_t, kLanes> incs{};
    for (std::size_t k = 0; k < kLanes; ++k) {
      incs[k] = trial < 4 ? pitches[(trial * 3 + k) % pitches.size()]
                          : static_cast<std::uint32_t>(rng.next() >> (40 + trial % 4 * 2));
    }
    std::vector<Oscillator> reference(kLanes);
    auto unison = std::make_unique<Unison>();
    std::uint32_t active = 0;
    unsigned points = 6;
    for (int tick = 0; tick < 40; ++tick) {
      if (tick % 9 == 4) points = static_cast<unsigned>(rng.next() % 7);
      unison->begin(64);
      // Lane 7 joins at tick 5, lane 3 at tick 11.
      const std::uint32_t starting = tick == 0 ? 0x77u : tick == 5 ? 0x80u : tick == 11 ? 0x08u : 0u;
      for (std::size_t k = 0; k < kLanes; ++k) {
        const bool starts = (starting >> k & 1u) != 0;
        if (!starts && (active >> k & 1u) == 0) continue;
        const unsigned lane_points = uniform_counts ? points : static_cast<unsigned>((points + k) % 7);
        LaneParams lane;
        lane.compute(a, b, lane_points, incs[k], rng.unit() * 1.2f - 0.1f);
        if (starts) {
          const auto phase = static_cast<std::uint32_t>(rng.next());
          reference[k] = Oscillator(lane, phase);
          unison->start(k, lane, phase);
          active |= 1u << k;
        }
        reference[k].set(lane, 64);
        unison->set(k, lane);
      }
      for (std::size_t done = 0; done < 64;) {
        const std::size_t n = std::min<std::size_t>(64 - done, 1 + rng.next() % 40);
        std::array<std::array<float, 64>, kLanes> got{};
        switch (path) {
          case Path::Scalar:
            unison->render_scalar(incs, active, got[0].data(), 64, n);
            break;
          case Path::Vector:
            ASSERT_EQ(unison->render_vector(incs, active, got[0].data(), 64, n), uniform_counts);
            if (!uniform_counts) unison->render_scalar(incs, active, got[0].data(), 64, n);
            break;
          case Path::Dispatch:
            unison->render(incs, active, got[0].data(), 64, n);
            break;
          case Path::Sum: {
            std::vector<float> sum(n);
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
  if (!osc::vector_path_available()) GTEST_SKIP() << "no AVX2 here";
  check_against_oscillators(Path::Vector, true);
  // Lanes that differ in segment count are left to the scalar path.
  check_against_oscillators(Path::Vector, false);
}

// With the vector forms off the reference oscillators run their plain form
// too, so both forms of Oscillator::render meet the same scalar lanes.
TEST(Unison, DispatchFallsBackToTheScalarPath) {
  osc::set_vector_path(false);
  check_against_oscillators(Path::Dispatch, true);
  osc::set_vector_path(true);
  check_against_oscillators(Path::Dispatch, true);
}

// The summed render adds the lanes in order onto 0, as the oscillators
// rendering into one zeroed buffer do.
TEST(Unison, SumMatchesOscillatorsAddingIntoOneBuffer) {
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
      const unsigned points = static_cast<unsigned>(trial % 9);
      std::array<std::uint32_t, kLanes> incs{};
      std::array<float, kLanes> morphs{};
      for (std::size_t k = 0; k < kLanes; ++k) {
        incs[k] = static_cast<std::uint32_t>(rng.next() >> (32 + trial % 12));
        morphs[k] = rng.unit() * 1.4f - 0.2f;
      }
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
      const auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
      ASSERT_TRUE(same(x.coefficients, y.coefficients) && same(x.value_jumps, y.value_jumps) &&
                  same(x.slope_jumps, y.slope_jumps) && same(x.curvature_jumps, y.curvature_jumps) &&
                  same(x.mean, y.mean) && same(x.starts, y.starts) && same(x.count, y.count))
          << trial;
    }
  }
  osc::set_vector_path(true);
}

// The whole voice engine, spread and centred, gives the same bits on both paths.
TEST(Unison, SynthRendersTheSameOnBothPaths) {
  using namespace brontalune_engine::synth;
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
      for (int key = 40; key < 100; key += 7) synth->note_on(static_cast<std::uint8_t>(key), 0.8f);
      for (std::size_t done = 0, block = 1; done < left.size(); done += block, block = block * 3 % 250 + 1) {
        const std::size_t n = std::min(block, left.size() - done);
        synth->render(std::span(left).subspan(done, n), std::span(right).subspan(done, n));
        if (done > 3000 && done < 3300) synth->note_off(61);
      }
      outs[pass] = left;
      outs[pass].insert(outs[pass].end(), right.begin(), right.end());
    }
    osc::set_vector_path(true);
    EXPECT_TRUE(same_bits(outs[0].data(), outs[1].data(), outs[0].size())) << stack_pan;
  }
}

// Widths over the control ticks of one voice slot, as a synth reusing it
// plays them: lane 0 keeps running, lanes beyond the previous width start
// anew.
constexpr std::array<int, 36> kWidths = {1, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 8, 8, 1, 1, 1, 2, 1,
                                         1, 1, 1, 5, 1, 1, 1, 1, 1, 4, 4, 1, 1, 1, 1, 1, 1, 1};

// Plays kWidths on one unison (lane 0 held alone where allowed) and on plain
// oscillators, which it must match bit for bit, sample, phase and segment;
// returns every sample rendered.
std::vector<float> play_widths(bool lone, bool vector, bool summed) {
  osc::set_lone_path(lone);
  osc::set_vector_path(vector);
  Rng rng;
  const Curve a = random_curve(rng), b = random_curve(rng);
  std::array<std::uint32_t, kLanes> base{};
  for (std::size_t k = 0; k < kLanes; ++k) base[k] = static_cast<std::uint32_t>(rng.next() >> 39) + 100000u;
  std::vector<Oscillator> reference(kLanes);
  auto unison = std::make_unique<Unison>();
  std::vector<float> played;
  std::size_t previous = 1;
  unsigned points = 6;
  for (std::size_t tick = 0; tick < kWidths.size(); ++tick) {
    SCOPED_TRACE(tick);
    const auto members = static_cast<std::size_t>(kWidths[tick]);
    if (tick % 7 == 3) points = static_cast<unsigned>(rng.next() % 7);
    std::array<std::uint32_t, kLanes> incs{};
    std::array<float, kLanes> morphs{};
    for (std::size_t k = 0; k < kLanes; ++k) {
      incs[k] = base[k] + static_cast<std::uint32_t>(rng.next() % 5000);
      morphs[k] = rng.unit() * 1.2f - 0.1f;
    }
    unison->begin(64);
    for (std::size_t k = 0; k < members; ++k) {
      LaneParams lane;
      lane.compute(a, b, points, incs[k], morphs[k]);
      if (tick == 0 || (k > 0 && k >= previous)) {
        const auto phase = static_cast<std::uint32_t>(rng.next());
        reference[k] = Oscillator(lane, phase);
        unison->start(k, lane, phase);
      }
      reference[k].set(lane, 64);
      if (members == 1) unison->set(0, lane);
    }
    if (members > 1) unison->compile(a, b, points, incs, morphs);
    // Alone for two periods: the one before and this one.
    const bool alone = members == 1 && (tick == 0 || kWidths[tick - 1] == 1);
    EXPECT_EQ(unison->lone(), lone && alone);
    const std::uint32_t active = (1u << members) - 1;
    for (std::size_t done = 0; done < 64;) {
      const std::size_t n = std::min<std::size_t>(64 - done, 1 + rng.next() % 40);
      std::array<std::vector<float>, kLanes> want;
      for (std::size_t k = 0; k < members; ++k) {
        want[k].assign(n, 0.0f);
        reference[k].render(incs[k], want[k].data(), n);
      }
      if (summed) {
        std::vector<float> sum(n), want_sum(n, 0.0f);
        unison->render_sum(incs, active, sum.data(), n);
        // The oscillators' sum: each lane added onto the zeroed buffer in turn.
        for (std::size_t k = 0; k < members; ++k) {
          for (std::size_t i = 0; i < n; ++i) want_sum[i] += want[k][i];
        }
        EXPECT_TRUE(same_bits(want_sum.data(), sum.data(), n));
        played.insert(played.end(), sum.begin(), sum.end());
      } else {
        std::array<std::array<float, 64>, kLanes> got{};
        unison->render(incs, active, got[0].data(), 64, n);
        for (std::size_t k = 0; k < members; ++k) {
          EXPECT_TRUE(same_bits(want[k].data(), got[k].data(), n)) << "lane " << k;
          played.insert(played.end(), got[k].begin(), got[k].begin() + static_cast<std::ptrdiff_t>(n));
        }
      }
      for (std::size_t k = 0; k < members; ++k) {
        EXPECT_EQ(static_cast<double>(reference[k].phase()), unison->phase(k)) << "lane " << k;
        EXPECT_EQ(reference[k].segment(), unison->segment(k)) << "lane " << k;
      }
      done += n;
    }
    previous = members;
  }
  osc::set_lone_path(true);
  osc::set_vector_path(true);
  return played;
}

// Lane 0 held alone moves in and out of the banks exactly: a slot switching
// widths plays what plain oscillators play, and what the same unison kept on
// the banks throughout plays (the scalar path the reference).
TEST(Unison, LoneLaneMovesInAndOutOfTheBanksExactly) {
  for (const bool summed : {false, true}) {
    SCOPED_TRACE(summed);
    const std::vector<float> banks = play_widths(false, false, summed);
    for (const bool vector : {false, true}) {
      const std::vector<float> lone = play_widths(true, vector, summed);
      ASSERT_EQ(banks.size(), lone.size());
      EXPECT_TRUE(same_bits(banks.data(), lone.data(), banks.size())) << vector;
    }
  }
}

// Whatever the order of calls (several begins or sets in a period, renders
// before a set, starts mid-period, the counter advanced with no lane
// active), a unison that may hold lane 0 alone plays and stores what one
// kept on the banks does.
TEST(Unison, LoneLaneFollowsTheBanksInAnyCallOrder) {
  Rng rng;
  const Curve a = random_curve(rng), b = random_curve(rng);
  std::array<std::uint32_t, kLanes> incs{};
  for (std::size_t k = 0; k < kLanes; ++k) incs[k] = static_cast<std::uint32_t>(rng.next() >> 38) + 50000u;
  // Mostly one segment count, so that lanes glide; now and then another.
  std::array<LaneParams, 7> pool;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    pool[i].compute(a, b, i < 5 ? 6u : static_cast<unsigned>(i - 3), incs[0], rng.unit());
  }
  auto banks = std::make_unique<Unison>();
  auto lone = std::make_unique<Unison>();
  // Each call made on both: the banks one never holds lane 0 alone.
  const auto both = [&](const auto& call) {
    osc::set_lone_path(false);
    call(*banks);
    osc::set_lone_path(true);
    call(*lone);
  };
  int switches = 0;
  bool was_lone = false;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    // Mostly lane 0 alone; lane 1 and the whole unison now and then.
    const bool wide = step % 500 >= 400;
    const unsigned op = static_cast<unsigned>(rng.next() % (wide ? 14 : 9));
    const LaneParams& lane = pool[rng.next() % pool.size()];
    const auto phase = static_cast<std::uint32_t>(rng.next());
    const std::size_t n = 1 + rng.next() % 64;
    std::array<std::array<float, 64>, 2> x{}, y{};
    switch (op) {
      case 0:
      case 1: {
        const std::int64_t steps = rng.next() % 8 == 0 ? static_cast<std::int64_t>(rng.next() % 70) : 64;
        both([&](Unison& u) { u.begin(steps); });
        break;
      }
      case 2:
      case 3:
        both([&](Unison& u) { u.set(0, lane); });
        break;
      case 4:
      case 5:
        banks->render(incs, 1, x[0].data(), 64, n);
        lone->render(incs, 1, y[0].data(), 64, n);
        break;
      case 6:
        banks->render_sum(incs, 1, x[0].data(), n);
        lone->render_sum(incs, 1, y[0].data(), n);
        break;
      case 7:
        banks->render_sum(incs, 0, x[0].data(), n);
        lone->render_sum(incs, 0, y[0].data(), n);
        break;
      case 8:
        both([&](Unison& u) { u.start(0, lane, phase); });
        break;
      case 9:
        both([&](Unison& u) { u.start(1, lane, phase); });
        break;
      case 10:
        both([&](Unison& u) { u.set(1, lane); });
        break;
      case 11:
        banks->render(incs, 3, x[0].data(), 64, n);
        lone->render(incs, 3, y[0].data(), 64, n);
        break;
      case 12: {
        const std::array<float, kLanes> morphs = {rng.unit(), rng.unit(), 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        const auto points = static_cast<unsigned>(rng.next() % 7);
        both([&](Unison& u) { u.compile(a, b, points, incs, morphs); });
        break;
      }
      case 13: {
        const Unison::Bank& p = banks->targets();
        const Unison::Bank& q = lone->targets();
        const auto same = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
        ASSERT_TRUE(same(p.coefficients, q.coefficients) && same(p.value_jumps, q.value_jumps) &&
                    same(p.slope_jumps, q.slope_jumps) && same(p.curvature_jumps, q.curvature_jumps) &&
                    same(p.mean, q.mean) && same(p.starts, q.starts) && same(p.count, q.count));
        break;
      }
    }
    ASSERT_TRUE(same_bits(x[0].data(), y[0].data(), 64) && same_bits(x[1].data(), y[1].data(), 64)) << op;
    for (std::size_t k = 0; k < 2; ++k) {
      ASSERT_EQ(banks->phase(k), lone->phase(k)) << op;
      ASSERT_EQ(banks->segment(k), lone->segment(k)) << op;
    }
    ASSERT_FALSE(banks->lone());
    if (lone->lone() != was_lone) ++switches;
    was_lone = lone->lone();
  }
  // The lone lane was entered and left many times.
  EXPECT_GT(switches, 20);
}

// A synth whose slots are reused at other widths (member 0 kept running)
// gives the same bits with and without the lone lane.
TEST(Unison, SynthSwitchingWidthsRendersTheSameWithTheLoneLane) {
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
    osc::set_lone_path(pass == 1);
    auto synth = std::make_unique<Synth>(p, 48000.0f);
    std::vector<float> left(24000, 0.0f), right(24000, 0.0f);
    const std::array<std::uint64_t, 6> widths = {1, 3, 1, 8, 1, 2};
    const auto key = [](int i) { return static_cast<std::uint8_t>(40 + i * 7 % 45); };
    int notes = 0;
    for (std::size_t done = 0, block = 1; done < left.size(); done += block, block = block * 5 % 230 + 1) {
      const std::size_t n = std::min(block, left.size() - done);
      synth->render(std::span(left).subspan(done, n), std::span(right).subspan(done, n));
      // Bursts of notes at a new width, more than the synth can keep: stolen
      // slots, some still sounding at another width, are played again.
      if (done % 2000 < n) {
        Patch q = synth->patch();
        q.width = widths[done / 2000 % widths.size()];
        synth->set_patch(q);
        for (int i = 0; i < 9; ++i) {
          if (notes >= 12) synth->note_off(key(notes - 12));
          synth->note_on(key(notes++), 0.9f);
        }
      }
    }
    outs[pass] = left;
    outs[pass].insert(outs[pass].end(), right.begin(), right.end());
  }
  osc::set_lone_path(true);
  float peak = 0.0f;
  for (const float v : outs[0]) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.01f);
  EXPECT_TRUE(same_bits(outs[0].data(), outs[1].data(), outs[0].size()));
}

}  // namespace
