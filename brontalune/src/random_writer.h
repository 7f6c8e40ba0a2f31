// The randomiser's working record: the values being built and the generator,
// with one operation per musical group of parameters. Every write goes
// through the parameter's clamp; the order of draws inside each operation is
// fixed, since it decides which sound a seed gives.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "brontalune/src/random_curve.h"
#include "brontalune/src/random_draws.h"
#include "brontalune/src/random_params.h"
#include "quillframe/rng.h"

namespace brontalune::random {

enum class SecondKind : std::uint8_t { Off, Sub, Double, Octave, Fifth, TwoOctaves };

class Sound {
 public:
  Sound(std::vector<float> values, Rng& rng);

  std::vector<float>& values() { return values_; }
  const std::vector<float>& values() const { return values_; }
  Rng& rng() { return rng_; }

  // values[i] := v clamped by its row.
  void set(std::uint32_t i, float v);
  void set(Global id, float v) { set(global(id), v); }
  float get(std::uint32_t i) const { return values_[i]; }
  float get(Global id) const { return values_[global(id)]; }

  // Draws (one each).
  float u() { return random::u(rng_); }
  float L(float lo, float hi) { return random::L(rng_, lo, hi); }
  float J(float p) { return random::J(rng_, p); }
  float G(float p, float lo, float hi) { return random::G(rng_, p, lo, hi); }
  float X(float p, float lo, float hi) { return random::X(rng_, p, lo, hi); }

  void amp(float attack, float decay, float sustain, float release);
  void g_by(Global id, float p, float lo, float hi);
  void solo(float p);
  void morph(int oscillator, float morph, float env, float lfo1, float lfo2);
  void pitch(int octave, int semi, float fine);
  void stack(int members, float detune, float pan);
  void walks(int oscillator, float y_depth, float segment_depth, float rate);
  void curves(int oscillator, int n, std::span<const quillframe::random::Weighted<CurveKind>> a,
              std::span<const quillframe::random::Weighted<CurveKind>> b, float blend);
  void put_curve(int oscillator, Side side, const Curve& curve);
  void second(SecondKind kind, float level, float walk_position, float rate);
  void strike(float amount, float decay, float sustain);
  void vibrato(float pitch, float wheel, float delay, float fade);
  void slow_lfo2(float lo, float hi);

 private:
  std::vector<float> values_;
  Rng& rng_;
};

}  // namespace brontalune::random
