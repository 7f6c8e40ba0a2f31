#include "brontalune/engine/effects.h"

#include <algorithm>

#include "quillframe-base/check.h"

namespace brontalune_engine::fx {
namespace {

template <class W>
bool stage_idle(const W& w) {
  return w.mix == 0.0f && !w.active_2x && !w.kernel_1x.on && w.kernel_1x.mix.current <= 0.0f;
}

}  // namespace

Fx::Fx(const TailParams& params, float sample_rate) : tail_(sample_rate) {
  tail_.set_params(params, false);
  limiter_on_ = params.limiter;
  tail_.master_gain.snap(TailFx::volume_gain(params.volume_db));
}

void Fx::set_params(const TailParams& params) {
  tail_.set_params(params, false);
  limiter_on_ = params.limiter;
}

void Fx::reset(const TailParams& params) {
  tail_.reset();
  position_ = 0;
  tail_.set_params(params, false);
  limiter_on_ = params.limiter;
  tail_.master_gain.snap(TailFx::volume_gain(params.volume_db));
}

void Fx::set_tempo(const TailParams& params, float tempo) {
  tail_.delay.tempo = tempo;
  tail_.delay.set_params(params);
}

// The chunks lie on the tail's own sample count (from construction or the
// last reset), so a block that starts mid-chunk first finishes that chunk:
// the same input gives the same chunks, and the same output, at every block size.
void Fx::process(std::span<const float> in_left, std::span<const float> in_right, std::span<float> out_left,
                 std::span<float> out_right) {
  const std::size_t total = std::min({in_left.size(), in_right.size(), out_left.size(), out_right.size()});
  quillframe_base::check(in_left.size() == in_right.size(), "Fx::process: input slices differ in length");
  for (std::size_t start = 0; start < total;) {
    const std::size_t n = std::min<std::size_t>(total - start, kChunk - position_ % kChunk);
    for (std::size_t i = 0; i < n; ++i) {
      in_left_[i] = in_left[start + i];
      in_right_[i] = in_right[start + i];
    }
    tail_.run(limiter_on_, std::span<float>(in_left_.data(), n), std::span<float>(in_right_.data(), n),
              out_left.subspan(start, n), out_right.subspan(start, n));
    position_ += n;
    start += n;
  }
}

bool Fx::quiescent() const {
  return (tail_.dynamics.can_skip() || stage_idle(tail_.dynamics)) &&
         (tail_.phaser.can_skip() || stage_idle(tail_.phaser));
}

}  // namespace brontalune_engine::fx
