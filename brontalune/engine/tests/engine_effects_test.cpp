/*
 * Checks the effect holder Fx against a TailFx driven by hand, demanding the same bits. The holder
 * must run the tail in chunks that follow its own running sample count, leave its input untouched,
 * and report the limiter's lowest gain once. After a reset it must give exact silence. The first
 * two tests build the holder and a reference tail from one TailParams at 48 kHz. The reference's
 * master gain is snapped to the volume, so neither of them glides in from another level.
 */
#include "brontalune/engine/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using brontalune_engine::fx::Fx;
using orvane_fx::chain::TailFx;
using orvane_fx::chain::TailParams;

// The holder is the tail run on 256-frame copies of the input, starting at
// its volume without a glide and passing the Limiter switch on.
TEST(EngineEffects, HolderRunsTheTailInChunksFromItsVolume) {
  TailParams p;
  p.volume_db = 3.0f;
  p.limiter = true;
  p.phaser_on = true;
  p.dyn_on = true;
  p.dyn_drive = 6.0f;
  Fx fx(p, 48000.0f);
  TailFx tail(48000.0f);
  tail.set_params(p, false);
  // Without this snap the reference would ramp toward the volume over its first samples and differ
  // from the holder, which starts at the volume.
  tail.master_gain.snap(TailFx::volume_gain(p.volume_db));

  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> in_l(600), in_r(600);
  for (std::size_t i = 0; i < 600; ++i) {
    in_l[i] = u(rng);
    in_r[i] = u(rng);
  }
  // Kept copies let the test show that process only reads its input spans.
  const std::vector<float> kept_l = in_l, kept_r = in_r;
  std::vector<float> out_l(600), out_r(600), want_l(600), want_r(600);
  fx.process(in_l, in_r, out_l, out_r);
  EXPECT_EQ(in_l, kept_l);
  EXPECT_EQ(in_r, kept_r);

  // Copies give the reference exactly the input the holder saw, whatever run does with the spans
  // it is handed.
  std::vector<float> copy_l = in_l, copy_r = in_r;
  for (std::size_t start : {0u, 256u, 512u}) {
    // 600 frames split as 256, 256 and 600 - 512 = 88.
    const std::size_t n = start == 512 ? 88 : 256;
    // The first argument mirrors p.limiter: true here, false in the next test where the limiter is
    // off.
    tail.run(true, std::span<float>(copy_l).subspan(start, n), std::span<float>(copy_r).subspan(start, n),
             std::span<float>(want_l).subspan(start, n), std::span<float>(want_r).subspan(start, n));
  }
  EXPECT_EQ(out_l, want_l);
  EXPECT_EQ(out_r, want_r);
  // take_min_gain returns the lowest gain since it was last called, then starts over from 1. The
  // second call, with no processing in between, therefore reads 1.
  EXPECT_LT(fx.take_min_gain(), 1.0f) << "a full-scale input meets the limiter";
  EXPECT_EQ(fx.take_min_gain(), 1.0f);
}

// The chunks lie on the holder's own sample count: a block that starts
// mid-chunk first completes that chunk; a reset starts the count again.
TEST(EngineEffects, ChunksLieOnTheRunningSampleCount) {
  TailParams p;
  p.phaser_on = true;
  Fx fx(p, 48000.0f);
  TailFx tail(48000.0f);
  tail.set_params(p, false);
  tail.master_gain.snap(TailFx::volume_gain(p.volume_db));
  std::vector<float> in(700), out_l(700), out_r(700), want_l(700), want_r(700);
  // A deterministic, irregular input, so chunking mistakes show up as differing samples.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.01f * static_cast<float>(i * i % 5000));
  const auto part = [](std::vector<float>& v, std::size_t from, std::size_t n) {
    return std::span<float>(v).subspan(from, n);
  };
  // The holder sees blocks of 100 and 600 frames that do not line up with its 256-frame chunks.
  fx.process(part(in, 0, 100), part(in, 0, 100), part(out_l, 0, 100), part(out_r, 0, 100));
  fx.process(part(in, 100, 600), part(in, 100, 600), part(out_l, 100, 600), part(out_r, 100, 600));
  std::vector<float> copy_l = in, copy_r = in;
  // The 100-frame block leaves 156 frames to finish the first chunk. Then a full 256-frame chunk
  // follows, and the rest is 700 - 512 = 188.
  for (const auto& [start, n] : {std::pair<std::size_t, std::size_t>{0, 100}, {100, 156}, {256, 256}, {512, 188}}) {
    tail.run(false, part(copy_l, start, n), part(copy_r, start, n), part(want_l, start, n), part(want_r, start, n));
  }
  EXPECT_EQ(out_l, want_l);
  EXPECT_EQ(out_r, want_r);
}

TEST(EngineEffects, ResetSilencesTheTails) {
  TailParams p;  // reverb on
  Fx fx(p, 48000.0f);
  std::vector<float> in(512, 0.0f), out_l(512), out_r(512);
  // A single impulse excites the reverb.
  in[0] = 1.0f;
  fx.process(in, in, out_l, out_r);
  in[0] = 0.0f;
  // The second block is silent input, so anything at its end is the reverb tail.
  fx.process(in, in, out_l, out_r);
  EXPECT_NE(out_l[511], 0.0f) << "the reverb rings on";
  // After reset, even the last frame must be exactly zero and the holder must report itself
  // quiescent.
  fx.reset(p);
  fx.process(in, in, out_l, out_r);
  for (float x : out_l) ASSERT_EQ(x, 0.0f);
  EXPECT_TRUE(fx.quiescent());
}

}  // namespace
