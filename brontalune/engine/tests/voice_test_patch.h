// A neutral sound for the voice tests: oscillator 1 a single Linear segment
// from -1 to 1 (a saw), oscillator 2 silent, instant envelopes at full
// sustain, no walks, no LFO depth, velocity ignored.
#pragma once

#include "brontalune/engine/patch.h"

namespace voice_test {

using brontalune_engine::synth::Patch;

inline brontalune_engine::curve::Curve saw() {
  brontalune_engine::curve::Curve c;
  c.ys[0] = -1.0f;
  c.ys[7] = 1.0f;
  c.shapes[0] = brontalune_engine::curve::Shape::Linear;
  return c;
}

inline Patch neutral_patch() {
  Patch p{};
  p.seed = 1;
  p.width = 1;
  p.stack_detune = 0.0f;
  p.stack_phase = 0.0f;
  p.stack_pan = 0.0f;
  p.drift = 0.0f;
  p.solo = false;
  p.legato = false;
  p.velocity = 0.0f;
  p.lfo1_pitch = 0.0f;
  p.wheel_vibrato = 0.0f;
  p.mod_env_pitch = 0.0f;
  p.lfo1_delay = 0.0f;
  p.lfo1_fade = 0.0f;
  p.lfo1_free = false;
  p.amp.attack = 0.0f;
  p.amp.decay = 0.0f;
  p.amp.sustain = 1.0f;
  p.amp.release = 0.0f;
  p.mod_env = p.amp;
  for (int o = 0; o < 2; ++o) {
    auto& op = p.osc[o];
    op.level = o == 0 ? 1.0f : 0.0f;
    op.walk_rate = 0.9f;
    op.morph = {};
    op.morph_spread = 0.0f;
    op.octave = 0;
    op.semi = 0;
    op.fine = 0.0f;
    op.pan = 0.0f;
    op.points = 0;
    op.closed = false;
    op.a = saw();
    op.b = saw();
    op.walk_a = {};
    op.walk_b = {};
  }
  return p;
}

}  // namespace voice_test
