/*
 * Implements Sound's grouped writers. Each one writes its parameters through set, which clamps
 * them by their table rows, and draws from the shared generator in a fixed sequence. curves picks
 * two kinds, draws side A, blends side B towards it and stores both through put_curve. second lays
 * out oscillator 1 in one of several ways, reusing pitch, curves and walks.
 */
#include "brontalune/src/random_writer.h"

#include <utility>

#include "quillframe-base/check.h"

namespace brontalune::random {

using quillframe::random::Weighted;
using Kinds = std::span<const Weighted<CurveKind>>;

Sound::Sound(std::vector<float> values, Rng& rng) : values_(std::move(values)), rng_(rng) {
  quillframe_base::check(values_.size() >= kParamCount, "value list shorter than the table");
}

void Sound::set(std::uint32_t i, float v) { values_[i] = clamp_param(i, v); }

void Sound::amp(float attack, float decay, float sustain, float release) {
  set(Global::AmpAttack, attack);
  set(Global::AmpDecay, decay);
  set(Global::AmpSustain, sustain);
  set(Global::AmpRelease, release);
}

void Sound::g_by(Global id, float p, float lo, float hi) { set(id, G(p, lo, hi)); }

void Sound::solo(float p) {
  set(Global::Mode, 1.0f);
  set(Global::Legato, u() < p ? 1.0f : 0.0f);
}

void Sound::morph(int oscillator, float morph, float env, float lfo1, float lfo2) {
  set(osc(oscillator, OscField::Morph), morph);
  set(osc(oscillator, OscField::MorphEnv), env);
  set(osc(oscillator, OscField::MorphLfo1), lfo1);
  set(osc(oscillator, OscField::MorphLfo2), lfo2);
}

// Always writes oscillator 1; octave and semitone are stored with offsets 3 and 12, so pitch(-1,
// 0, 0) stores Octave 2 and Semi 12.
void Sound::pitch(int octave, int semi, float fine) {
  set(osc(1, OscField::Octave), static_cast<float>(octave + 3));
  set(osc(1, OscField::Semi), static_cast<float>(semi + 12));
  set(osc(1, OscField::Fine), fine);
}

// Width stores members minus one, never below 0; detune and pan are written only when there is
// more than one member.
void Sound::stack(int members, float detune, float pan) {
  set(Global::Width, static_cast<float>((members > 1 ? members : 1) - 1));
  if (members > 1) {
    set(Global::StackDetune, detune);
    set(Global::StackPan, pan);
  }
}

void Sound::walks(int oscillator, float y_depth, float segment_depth, float rate) {
  // Each depth is scaled by its own L(0.7, 1.3) draw: seven segment draws and then eight height
  // draws for side A, then the same for side B, which makes 30 draws in all.
  for (Side side : {Side::A, Side::B}) {
    for (int k = 0; k < 7; ++k)
      set(curve(oscillator, side, CurveField::SegWalk, k), segment_depth * L(0.7f, 1.3f));
    for (int k = 0; k < 8; ++k)
      set(curve(oscillator, side, CurveField::YWalk, k), y_depth * L(0.7f, 1.3f));
  }
  set(osc(oscillator, OscField::WalkRate), rate);
}

void Sound::curves(int oscillator, int n, Kinds table_a, Kinds table_b, float blend) {
  CurveKind kind_a = rng_.pick(table_a);
  CurveKind kind_b = rng_.pick(table_b);
  Curve a = draw(rng_, kind_a, n);
  // Side B is drawn relative to side A, so a blend of 0.8 keeps B's heights close to A's.
  Curve b = relative(rng_, a, kind_b, n, blend);
  set(osc(oscillator, OscField::Points), static_cast<float>(n));
  set(osc(oscillator, OscField::Closed), n != 0 ? 1.0f : 0.0f);
  put_curve(oscillator, Side::A, a);
  put_curve(oscillator, Side::B, b);
}

void Sound::put_curve(int oscillator, Side side, const Curve& c) {
  // All seven segment weights and shapes and all eight heights are written, whatever n is.
  for (int k = 0; k < 7; ++k) {
    auto at = static_cast<std::size_t>(k);
    set(curve(oscillator, side, CurveField::Weight, k), c.weights[at]);
    set(curve(oscillator, side, CurveField::Shape, k), static_cast<float>(c.shapes[at]));
  }
  for (int k = 0; k < 8; ++k)
    set(curve(oscillator, side, CurveField::Y, k), c.ys[static_cast<std::size_t>(k)]);
}

void Sound::second(SecondKind kind, float level, float walk_position, float rate) {
  constexpr Weighted<CurveKind> kWave[] = {{CurveKind::Wave, 1.0f}};
  constexpr Weighted<CurveKind> kZigzag[] = {{CurveKind::Zigzag, 1.0f}};
  constexpr Weighted<CurveKind> kSoft[] = {{CurveKind::Wave, 0.7f}, {CurveKind::Zigzag, 0.3f}};
  constexpr Weighted<CurveKind> kBright[] = {{CurveKind::Zigzag, 0.35f},
                                             {CurveKind::Ramp, 0.35f},
                                             {CurveKind::Pulse, 0.2f},
                                             {CurveKind::Steps, 0.1f}};
  switch (kind) {
    // Off returns before level and walks are set, so no further draws are made.
    case SecondKind::Off:
      set(osc(1, OscField::Level), 0.0f);
      return;
    case SecondKind::Sub: {
      pitch(-1, 0, 0.0f);
      int n = u() >= 0.5f ? 3 : 1;
      curves(1, n, kWave, kWave, 0.8f);
      break;
    }
    case SecondKind::Double: {
      // a gives a detune of 3 to 9 and b picks its sign; for example a = 0.5 and b = 0.7 give fine
      // -6.
      float a = u();
      float b = u();
      float spread = 3.0f + 6.0f * a;
      pitch(0, 0, b < 0.5f ? spread : -spread);
      set(osc(1, OscField::Points), get(osc(0, OscField::Points)));
      set(osc(1, OscField::Closed), get(osc(0, OscField::Closed)));
      // Copies oscillator 0's curves as they are currently stored, so oscillator 0 must already
      // have been written.
      put_curve(1, Side::A, read_curve(values_, 0, Side::A).curve);
      put_curve(1, Side::B, read_curve(values_, 0, Side::B).curve);
      // The two oscillators are panned to opposite sides by the same amount.
      float p = L(0.15f, 0.5f);
      set(osc(0, OscField::Pan), -p);
      set(osc(1, OscField::Pan), p);
      break;
    }
    case SecondKind::Octave: {
      float fine = L(-4.0f, 4.0f);
      pitch(1, 0, fine);
      int n = 1 + static_cast<int>(rng_.below(3));
      curves(1, n, kSoft, kBright, 0.4f);
      break;
    }
    case SecondKind::Fifth: {
      int octave = u() < 0.5f ? 1 : 0;
      float fine = L(-3.0f, 3.0f);
      pitch(octave, 7, fine);
      int n = 1 + static_cast<int>(rng_.below(3));
      curves(1, n, kSoft, kSoft, 0.5f);
      break;
    }
    case SecondKind::TwoOctaves: {
      float fine = L(-3.0f, 3.0f);
      pitch(2, 0, fine);
      int n = u() >= 0.5f ? 3 : 1;
      curves(1, n, kWave, kZigzag, 0.5f);
      break;
    }
  }
  set(osc(1, OscField::Level), level);
  // Walk depths follow the jittered walk position t, with a height depth of 0.08·t and a segment
  // depth of 0.16·t; the rate is scaled by a factor from 0.7 to 1.4.
  float t = J(walk_position);
  float f = L(0.7f, 1.4f);
  walks(1, 0.08f * t, 0.16f * t, rate * f);
}

// Gives the mod envelope a near-instant attack and a release equal to its decay, and drives
// oscillator 0's morph from the envelope by amount, starting from a base morph of 0.
void Sound::strike(float amount, float decay, float sustain) {
  set(Global::ModEnvAttack, 0.001f);
  set(Global::ModEnvDecay, decay);
  set(Global::ModEnvSustain, sustain);
  set(Global::ModEnvRelease, decay);
  set(osc(0, OscField::Morph), 0.0f);
  set(osc(0, OscField::MorphEnv), amount);
}

// Only the rate and the free-running choice are drawn (rate first, then even odds for
// free-running); the other values are written as given.
void Sound::vibrato(float pitch, float wheel, float delay, float fade) {
  set(Global::Lfo1Shape, 0.0f);
  set(Global::Lfo1Rate, L(4.5f, 6.5f));
  set(Global::Lfo1Pitch, pitch);
  set(Global::WheelVibrato, wheel);
  set(Global::Lfo1Delay, delay);
  set(Global::Lfo1Fade, fade);
  set(Global::Lfo1Free, u() < 0.5f ? 1.0f : 0.0f);
}

void Sound::slow_lfo2(float lo, float hi) {
  set(Global::Lfo2Shape, rng_.pick<float>({{0.0f, 0.4f}, {1.0f, 0.5f}, {5.0f, 0.1f}}));
  float p = u();
  set(Global::Lfo2Rate, X(p, lo, hi));
}

}  // namespace brontalune::random
