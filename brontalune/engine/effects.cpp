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
  tail_.set_params(params, false);
  limiter_on_ = params.limiter;
  tail_.master_gain.snap(TailFx::volume_gain(params.volume_db));
}

void Fx::set_tempo(const TailParams& params, float tempo) {
  tail_.delay.tempo = tempo;
  tail_.delay.set_params(params);
}

void Fx::process(std::span<const float> in_left, std::span<const float> in_right, std::span<float> out_left,
                 std::span<float> out_right) {
  const auto chunks = [](std::size_t n) { return (n + kChunk - 1) / kChunk; };
  const std::size_t count = std::min({chunks(in_left.size()), chunks(in_right.size()), chunks(out_left.size()),
                                      chunks(out_right.size())});
  for (std::size_t c = 0; c < count; ++c) {
    const std::size_t start = c * kChunk;
    const std::size_t n = std::min(in_left.size() - start, kChunk);
    const std::size_t right_n = std::min(in_right.size() - start, kChunk);
    quillframe_base::check(right_n == n, "Fx::process: input slices differ in length");
    for (std::size_t i = 0; i < n; ++i) {
      in_left_[i] = in_left[start + i];
      in_right_[i] = in_right[start + i];
    }
    const std::size_t out_n = std::min(out_left.size() - start, kChunk);
    const std::size_t out_rn = std::min(out_right.size() - start, kChunk);
    tail_.run(limiter_on_, std::span<float>(in_left_.data(), n), std::span<float>(in_right_.data(), n),
              out_left.subspan(start, out_n), out_right.subspan(start, out_rn));
  }
}

bool Fx::quiescent() const {
  return (tail_.dynamics.can_skip() || stage_idle(tail_.dynamics)) &&
         (tail_.phaser.can_skip() || stage_idle(tail_.phaser));
}

}  // namespace brontalune_engine::fx
