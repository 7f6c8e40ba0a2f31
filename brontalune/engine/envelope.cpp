/*
 * Advances an ADSR level once per call, clamping sustain to 0..1 first. The exponential shape
 * moves each stage a share of the remaining distance to its target; the linear shape moves a share
 * of the whole 0..1 range. Each stage switches to the next once its threshold is crossed.
 */
#include "brontalune/engine/envelope.h"

#include <cmath>

#include "quillframe-base/numeric.h"

namespace brontalune_engine::envelope {

namespace num = quillframe_base::num;

namespace {

// With speed ln 6, one step of the whole attack time from 0 covers 5/6 of the way to
// kAttackTarget: 1.2 * 5/6 = 1, so the exponential attack reaches 1 at the attack time.
constexpr float kLn6 = 1.7917595f;
constexpr float kExpSpeed = 5.0f;
constexpr float kSettle = 0.0001f;
constexpr float kAttackTarget = 1.2f;

// One step's share of the way to the target for time constant time / speed.
float exp_share(float speed, float dt, float time) {
  // A zero, negative or NaN time gives share 1, so the stage lands on its target in one step.
  return time > 0.0f ? 1.0f - std::exp(-speed * dt / time) : 1.0f;
}

float lin_share(float dt, float time) { return time > 0.0f ? num::min(dt / time, 1.0f) : 1.0f; }

}  // namespace

const char* shape_label(Shape shape) { return shape == Shape::Exp ? "Exp" : "Lin"; }

float Adsr::step(const EnvSettings& s, float dt) {
  const float sustain = num::clamp(s.sustain, 0.0f, 1.0f);
  if (s.shape == Shape::Exp) {
    switch (stage) {
      case Stage::Attack:
        level = level + (kAttackTarget - level) * exp_share(kLn6, dt, s.attack);
        if (level >= 1.0f) {
          level = 1.0f;
          stage = Stage::Decay;
        }
        break;
      case Stage::Decay:
        level = level + (sustain - level) * exp_share(kExpSpeed, dt, s.decay);
        // Decay and release only approach their targets, so they end once within kSettle.
        if (std::fabs(level - sustain) <= kSettle) {
          level = sustain;
          stage = Stage::Sustain;
        }
        break;
      case Stage::Sustain:
        level = sustain;
        break;
      case Stage::Release:
        level = level - exp_share(kExpSpeed, dt, s.release) * level;
        if (level <= kSettle) {
          level = 0.0f;
          stage = Stage::Idle;
        }
        break;
      case Stage::Idle:
        break;
    }
    return level;
  }
  switch (stage) {
    case Stage::Attack:
      level = level + lin_share(dt, s.attack);
      if (level >= 1.0f) {
        level = 1.0f;
        stage = Stage::Decay;
      }
      break;
    case Stage::Decay:
      level = level - lin_share(dt, s.decay);
      if (level <= sustain) {
        level = sustain;
        stage = Stage::Sustain;
      }
      break;
    case Stage::Sustain:
      level = sustain;
      break;
    case Stage::Release:
      level = level - lin_share(dt, s.release);
      if (level <= 0.0f) {
        level = 0.0f;
        stage = Stage::Idle;
      }
      break;
    case Stage::Idle:
      break;
  }
  return level;
}

// Clamping keeps the factor in 0..1, so scaling can only lower a non-negative level, never raise
// it.
void Adsr::scale(float x) { level = level * num::clamp(x, 0.0f, 1.0f); }

}  // namespace brontalune_engine::envelope
