// Stereo phaser: per channel four first-order all-pass stages with feedback,
// swept by one triangle LFO two octaves around 600 Hz. Each stage of each
// channel has its own fixed frequency factor and the right LFO runs up to
// half a cycle behind, so the channels never notch at the same frequencies.
//   all-pass stage: y = a (x - y1) + x1,  a = (tan(pi f / sr) - 1) / (tan(pi f / sr) + 1)
// Coefficients are recomputed every 16 samples and ramped linearly between.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "orvane-fx/fx.h"
#include "orvane-fx/local_os.h"
#include "orvane-fx/smoother.h"

namespace orvane_fx::phaser {

inline constexpr int kStages = 4;
inline constexpr std::uint32_t kRampSteps = 16;
inline constexpr float kCentreHz = 600.0f;

struct AllPassStage {
  float a = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

struct PhaserChannel {
  std::array<AllPassStage, kStages> stages{};
  std::array<float, kStages> factors{};
  std::array<float, kStages> ramp_coefficients{};
  std::array<float, kStages> ramp_steps{};
  float rate = 0.0f;  // the kernel's sample rate
  std::uint32_t ramp_left = 0;
  float feedback_state = 0.0f;  // last output; never subnormal, infinite or NaN

  PhaserChannel(const std::array<float, kStages>& stage_factors, float rate_hz);

  // All-pass coefficient for frequency f at sample rate sr.
  static float coefficient(float f, float sr);
  // Stage and ramp coefficients straight to the given centre; no ramp.
  void set_direct(float centre_hz);
  // A 16-step linear ramp from the current ramp coefficients toward the centre.
  void schedule(float centre_hz);
  void clear_states();
  // One step of a running ramp, if any.
  void advance_ramp();
  // One sample through the feedback path and the four stages.
  float process(float x, float feedback);
  float state_abs_max() const;
};

struct StereoPhaser {
  static constexpr std::array<float, kStages> kLeftFactors = {0.9987436f, 1.0223615f, 1.0257484f, 1.0039043f};
  static constexpr std::array<float, kStages> kRightFactors = {0.978919f, 0.99145275f, 0.97695017f, 0.9883956f};

  float phase = 0.0f;            // 0..1
  float phase_increment = 0.0f;  // LFO rate / sample rate
  float sample_rate;
  float centre_limit;  // 0.45 x sample rate
  PhaserChannel left;
  PhaserChannel right;
  std::uint32_t update_counter = 0;  // 0: the next sample recomputes
  float lfo_rate = 0.5f;             // Hz
  float depth = 0.7f;
  float feedback = 0.0f;
  float spread = 1.0f;
  smoother::Smoother mix;
  float mix_amount = 1.0f;
  bool on = false;
  bool mix_set = false;
  bool running = false;

  explicit StereoPhaser(float sample_rate_hz);

  void set_params(const chain::TailParams& p);
  // The swept settings alone, clamped as in set_params.
  void set_swept(float rate_hz, float depth_value, float feedback_value, float spread_value);
  fx::Stereo process(float left_in, float right_in);
  void process_block_stereo(std::span<const float> in_left, std::span<const float> in_right,
                            std::span<float> out_left, std::span<float> out_right);
  void clear();
  void reset();
  // n silent samples exactly as process would run them on a quiescent
  // phaser, without the filters.
  void skip(std::uint32_t n);
  void follow(const StereoPhaser& other);
  // The mix is settled (at 0 when off) and every filter state is exactly 0.
  bool quiescent() const;
  float state_abs_max() const;

  // Centre frequency for LFO position p: 600 x 2^(2 depth tri(p)), limited to [40, 0.45 SR].
  float centre_for(float p) const;
  // -1 at p = 0, +1 at p = 0.5.
  static float triangle(float p);

 private:
  // One sample of the LFO and, every 16 samples, a new ramp toward its position.
  void advance_lfo();
  void set_coefficients_for_phase();
};
static_assert(fx::FxKernelWithParams<StereoPhaser>);
static_assert(fx::HasStateAbsMax<StereoPhaser>);
static_assert(local_os::Kernel<StereoPhaser>);

}  // namespace orvane_fx::phaser
