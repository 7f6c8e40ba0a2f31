// The engine's holder of the effect tail: it copies each input chunk so the
// tail can filter in place without touching the engine's buffers, and keeps
// the Limiter switch that every chunk passes on. Built on the main thread;
// afterwards audio thread only, with nothing allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "orvane-fx/chain.h"

namespace brontalune_engine::fx {

using orvane_fx::chain::TailFx;
using orvane_fx::chain::TailParams;

class Fx {
 public:
  static constexpr std::size_t kChunk = 256;

  // Stops when 0.45 x sample_rate is below 20 Hz (see TailFx).
  Fx(const TailParams& params, float sample_rate);

  // Glides to the new settings where the blocks smooth.
  void set_params(const TailParams& params);
  // Clears every effect's memory and applies the settings without gliding.
  void reset(const TailParams& params);
  // A synced delay time follows the new tempo (beats per minute).
  void set_tempo(const TailParams& params, float tempo);
  // Overwrites the outputs; the four slices have the same length. Works in
  // chunks of at most 256 frames that lie on the tail's own sample count.
  void process(std::span<const float> in_left, std::span<const float> in_right, std::span<float> out_left,
               std::span<float> out_right);
  // Dynamics and phaser would both be bypassed on silence.
  bool quiescent() const;

  // The smallest limiter gain since the last call; starts over at 1.
  float take_min_gain() { return tail_.limiter.take_min_gain(); }
  const TailFx& tail() const { return tail_; }

 private:
  TailFx tail_;
  std::array<float, kChunk> in_left_{};
  std::array<float, kChunk> in_right_{};
  bool limiter_on_ = false;
  std::uint64_t position_ = 0;  // frames processed since construction or reset
};

}  // namespace brontalune_engine::fx
