#include "brontalune/engine/effects.h"

#include <gtest/gtest.h>

#include <random>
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
  tail.master_gain.snap(TailFx::volume_gain(p.volume_db));

  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> in_l(600), in_r(600);
  for (std::size_t i = 0; i < 600; ++i) {
    in_l[i] = u(rng);
    in_r[i] = u(rng);
  }
  const std::vector<float> kept_l = in_l, kept_r = in_r;
  std::vector<float> out_l(600), out_r(600), want_l(600), want_r(600);
  fx.process(in_l, in_r, out_l, out_r);
  EXPECT_EQ(in_l, kept_l);
  EXPECT_EQ(in_r, kept_r);

  std::vector<float> copy_l = in_l, copy_r = in_r;
  for (std::size_t start : {0u, 256u, 512u}) {
    const std::size_t n = start == 512 ? 88 : 256;
    tail.run(true, std::span<float>(copy_l).subspan(start, n), std::span<float>(copy_r).subspan(start, n),
             std::span<float>(want_l).subspan(start, n), std::span<float>(want_r).subspan(start, n));
  }
  EXPECT_EQ(out_l, want_l);
  EXPECT_EQ(out_r, want_r);
  EXPECT_LT(fx.take_min_gain(), 1.0f) << "a full-scale input meets the limiter";
  EXPECT_EQ(fx.take_min_gain(), 1.0f);
}

TEST(EngineEffects, ResetSilencesTheTails) {
  TailParams p;  // reverb on
  Fx fx(p, 48000.0f);
  std::vector<float> in(512, 0.0f), out_l(512), out_r(512);
  in[0] = 1.0f;
  fx.process(in, in, out_l, out_r);
  in[0] = 0.0f;
  fx.process(in, in, out_l, out_r);
  EXPECT_NE(out_l[511], 0.0f) << "the reverb rings on";
  fx.reset(p);
  fx.process(in, in, out_l, out_r);
  for (float x : out_l) ASSERT_EQ(x, 0.0f);
  EXPECT_TRUE(fx.quiescent());
}

}  // namespace
