/*
 * Builds a random sound for one of nine flavours. recipe dispatches the flavour to its recipe
 * function, which writes curves, envelopes, walks, a second() choice, a voice stack and vibrato
 * into the working Sound record through its setters, steering its ranges and table choices with
 * the four Character values. The weighted tables at the top choose curve kinds and stack sizes.
 * The Flavour lookups at the bottom read per-flavour constants from arrays indexed by the
 * enumerator, so those arrays must keep the enum's order: Bass, Keys, Pluck, Lead, Pad, Ensemble,
 * Texture, Rhythm, FX.
 */
#include "brontalune/src/flavour.h"

#include "quillframe-base/check.h"
#include "quillframe/seed.h"

namespace brontalune::random {

using quillframe::random::Weighted;
using Kinds = std::span<const Weighted<CurveKind>>;

namespace {

// Curve-kind tables handed to curves(); the weights of each table sum to 1.0. SOFT holds only Wave
// and Zigzag, ANY weights all five kinds equally, and the others lean toward the sharper kinds.
constexpr Weighted<CurveKind> SOFT[] = {{CurveKind::Wave, 0.7f}, {CurveKind::Zigzag, 0.3f}};
constexpr Weighted<CurveKind> MIXED[] = {{CurveKind::Wave, 0.3f},
                                         {CurveKind::Zigzag, 0.3f},
                                         {CurveKind::Ramp, 0.25f},
                                         {CurveKind::Pulse, 0.15f}};
constexpr Weighted<CurveKind> BRIGHT[] = {{CurveKind::Zigzag, 0.35f},
                                          {CurveKind::Ramp, 0.35f},
                                          {CurveKind::Pulse, 0.2f},
                                          {CurveKind::Steps, 0.1f}};
constexpr Weighted<CurveKind> RHYTHMIC[] = {{CurveKind::Zigzag, 0.3f},
                                            {CurveKind::Steps, 0.3f},
                                            {CurveKind::Pulse, 0.2f},
                                            {CurveKind::Ramp, 0.2f}};
constexpr Weighted<CurveKind> GRAINY[] = {
    {CurveKind::Zigzag, 0.4f}, {CurveKind::Steps, 0.35f}, {CurveKind::Wave, 0.25f}};
constexpr Weighted<CurveKind> ANY[] = {{CurveKind::Wave, 0.2f},
                                       {CurveKind::Zigzag, 0.2f},
                                       {CurveKind::Ramp, 0.2f},
                                       {CurveKind::Pulse, 0.2f},
                                       {CurveKind::Steps, 0.2f}};

// Stack member counts for stack(); each table's weights sum to 1.0, and only STACK_C reaches four
// members.
constexpr Weighted<int> STACK_A[] = {{1, 0.6f}, {2, 0.3f}, {3, 0.1f}};
constexpr Weighted<int> STACK_B[] = {{1, 0.5f}, {2, 0.35f}, {3, 0.15f}};
constexpr Weighted<int> STACK_C[] = {{1, 0.5f}, {2, 0.3f}, {3, 0.15f}, {4, 0.05f}};

using SK = SecondKind;

// Narrows the generator's 64-bit result to int; callers add an offset to set the low end, as in 1
// + below(s, 4) for the curve point count.
int below(Sound& s, std::uint64_t n) { return static_cast<int>(s.rng().below(n)); }

// Built-in tables go through this overload, which deduces T and N from the array itself, so
// pick(s, STACK_A) needs no template argument.
template <typename T, std::size_t N>
T pick(Sound& s, const Weighted<T> (&table)[N]) {
  return s.rng().pick(std::span<const Weighted<T>>(table, N));
}

// Braced lists go through this overload; T cannot be deduced from a nested braced list, so calls
// spell it out, as in pick<SK>(s, {...}).
template <typename T>
T pick(Sound& s, std::initializer_list<Weighted<T>> table) {
  return s.rng().pick(table);
}

// The envelope-time position 1 - k2.
float slow(const Character& k) { return 1.0f - k.k2; }

// The order of setter calls in each recipe is fixed; stack() and vibrato() come after the envelope
// and walk settings in every recipe except lead, which sets vibrato before second() and stack().
void bass(Sound& s, const Character& k) {
  if (s.u() < 0.7f) s.solo(0.5f);
  int n = 1 + below(s, 4);
  float blend = s.L(0.0f, 0.4f);
  // The two tables have different sizes and so different array types; wrapping both in Kinds gives
  // the conditional one common span type. Here SOFT is taken while 0.6 * k1 < 0.5, that is for k1
  // below about 0.833: k1 = 0.8 gives 0.48 and SOFT, k1 = 0.9 gives 0.54 and MIXED.
  s.curves(0, n, 0.6f * k.k1 < 0.5f ? Kinds(SOFT) : Kinds(MIXED), BRIGHT, blend);
  float amount = s.G(k.k1, 0.4f, 0.95f);
  float mod_decay = s.X(slow(k), 0.08f, 0.6f);
  float mod_sustain = s.L(0.0f, 0.3f);
  s.strike(amount, mod_decay, mod_sustain);
  float decay = s.X(slow(k), 0.3f, 1.5f);
  float sustain = s.L(0.5f, 0.9f);
  float release = s.L(0.05f, 0.25f);
  float attack = s.L(0.001f, 0.008f);
  s.amp(attack, decay, sustain, release);
  s.set(Global::Velocity, s.L(0.4f, 0.8f));
  float rate = s.L(0.3f, 1.5f);
  float t = s.J(k.k3);
  s.walks(0, 0.05f * t, 0.1f * t, rate);
  // Bass offers only Off, Sub and Double for the second() choice; Double gets a higher level range
  // (0.6 to 0.9) than the others (0.3 to 0.6).
  SK kind = pick<SK>(s, {{SK::Off, 0.45f}, {SK::Sub, 0.4f}, {SK::Double, 0.15f}});
  float level = kind == SK::Double ? s.L(0.6f, 0.9f) : s.L(0.3f, 0.6f);
  s.second(kind, level, k.k3, 0.7f);
  int members = pick(s, STACK_A);
  float detune = s.L(3.0f, 10.0f);
  float pan = s.L(0.0f, 0.4f);
  s.stack(members, detune, pan);
  s.vibrato(0.0f, s.L(10.0f, 30.0f), 0.0f, 0.0f);
}

// Keys always passes SOFT then BRIGHT to curves(), sets both envelope shape globals to 1 and,
// unlike bass, never calls solo().
void keys(Sound& s, const Character& k) {
  int n = 1 + below(s, 4);
  float blend = s.L(0.0f, 0.5f);
  s.curves(0, n, SOFT, BRIGHT, blend);
  float amount = s.G(k.k1, 0.4f, 0.9f);
  float mod_decay = s.X(slow(k), 0.15f, 1.2f);
  float mod_sustain = s.L(0.0f, 0.2f);
  s.strike(amount, mod_decay, mod_sustain);
  s.set(Global::ModEnvShape, 1.0f);
  float decay = s.X(slow(k), 0.8f, 4.0f);
  float sustain = s.L(0.0f, 0.4f);
  float release = s.L(0.3f, 1.2f);
  float attack = s.L(0.001f, 0.005f);
  s.amp(attack, decay, sustain, release);
  s.set(Global::AmpShape, 1.0f);
  s.set(Global::Velocity, s.L(0.6f, 0.9f));
  float rate = s.L(0.3f, 1.0f);
  float t = s.J(k.k3);
  s.walks(0, 0.04f * t, 0.08f * t, rate);
  SK kind = pick<SK>(
      s, {{SK::Off, 0.35f}, {SK::TwoOctaves, 0.3f}, {SK::Octave, 0.2f}, {SK::Double, 0.15f}});
  // Three level ranges by kind: Double highest, TwoOctaves lowest (0.08 to 0.2), Octave and the
  // rest in between.
  float level = kind == SK::Double       ? s.L(0.6f, 0.9f)
                : kind == SK::TwoOctaves ? s.L(0.08f, 0.2f)
                                         : s.L(0.15f, 0.35f);
  s.second(kind, level, k.k3, 0.5f);
  // Only the octave kinds touch oscillator 1 here, setting its Morph to 0 and giving it a MorphEnv
  // amount.
  if (kind == SK::Octave || kind == SK::TwoOctaves) {
    s.set(osc(1, OscField::Morph), 0.0f);
    s.set(osc(1, OscField::MorphEnv), s.L(0.5f, 1.0f));
  }
  int members = pick(s, STACK_A);
  float detune = s.L(3.0f, 10.0f);
  float pan = s.L(0.3f, 0.7f);
  s.stack(members, detune, pan);
  s.vibrato(0.0f, s.L(10.0f, 30.0f), 0.0f, 0.0f);
}

// Pluck passes 0 for the mod-envelope sustain and for the amp sustain, and fixes the attack at
// 0.001 instead of drawing it.
void pluck(Sound& s, const Character& k) {
  int n = 1 + below(s, 4);
  float blend = s.L(0.0f, 0.4f);
  // Unlike bass, the tone choice compares k1 itself: SOFT for k1 below 0.5, MIXED from 0.5 up.
  s.curves(0, n, k.k1 < 0.5f ? Kinds(SOFT) : Kinds(MIXED), BRIGHT, blend);
  float amount = s.G(k.k1, 0.6f, 1.0f);
  float mod_decay = s.X(slow(k), 0.04f, 0.3f);
  s.strike(amount, mod_decay, 0.0f);
  s.set(Global::ModEnvShape, 1.0f);
  float decay = s.X(slow(k), 0.15f, 0.8f);
  float release = s.L(0.1f, 0.4f);
  s.amp(0.001f, decay, 0.0f, release);
  s.set(Global::AmpShape, 1.0f);
  s.set(Global::Velocity, s.L(0.5f, 0.9f));
  float rate = s.L(0.5f, 2.0f);
  float t = s.J(k.k3);
  s.walks(0, 0.05f * t, 0.1f * t, rate);
  // Sets ModEnvPitch only when this branch is taken; otherwise the global is left as the record
  // already has it.
  if (s.u() < 0.2f) s.set(Global::ModEnvPitch, s.L(1.0f, 5.0f));
  SK kind = pick<SK>(s, {{SK::Off, 0.5f}, {SK::Octave, 0.3f}, {SK::Fifth, 0.2f}});
  s.second(kind, s.L(0.2f, 0.4f), k.k3, 0.7f);
  int members = pick(s, STACK_B);
  float detune = s.L(4.0f, 12.0f);
  float pan = s.L(0.3f, 0.9f);
  s.stack(members, detune, pan);
  s.vibrato(0.0f, s.L(10.0f, 30.0f), 0.0f, 0.0f);
}

// Lead uses one of two modulation set-ups, chosen by c below: a strike() envelope, or a morph() on
// oscillator 0 with slow_lfo2().
void lead(Sound& s, const Character& k) {
  if (s.u() < 0.7f) s.solo(0.6f);
  int n = 1 + below(s, 4);
  float blend = s.L(0.0f, 0.5f);
  s.curves(0, n, lerp_of(k.k1, 0.3f, 1.0f) < 0.5f ? Kinds(SOFT) : Kinds(MIXED), BRIGHT, blend);
  float c = s.u();
  if (c < 0.5f) {
    float amount = s.G(k.k1, 0.3f, 0.8f);
    float mod_decay = s.X(slow(k), 0.1f, 1.0f);
    float mod_sustain = s.L(0.2f, 0.6f);
    s.strike(amount, mod_decay, mod_sustain);
  } else {
    float morph = s.L(0.2f, 0.6f);
    s.morph(0, morph, 0.0f, 0.0f, s.G(k.k3, 0.1f, 0.4f));
    s.slow_lfo2(0.08f, 0.8f);
  }
  float attack = s.X(slow(k), 0.003f, 0.06f);
  float sustain = s.L(0.7f, 1.0f);
  float release = s.L(0.1f, 0.5f);
  // The decay argument is fixed at 1.0 here, as in ensemble, rhythm and fx; pad and texture pass
  // 2.0.
  s.amp(attack, 1.0f, sustain, release);
  s.set(Global::Velocity, s.L(0.2f, 0.6f));
  float rate = s.L(0.3f, 1.5f);
  float t = s.J(k.k3);
  s.walks(0, 0.06f * t, 0.12f * t, rate);
  float vib_pitch = s.L(4.0f, 15.0f);
  float wheel = s.L(20.0f, 50.0f);
  float delay = s.L(0.2f, 0.6f);
  float fade = s.L(0.3f, 1.0f);
  s.vibrato(vib_pitch, wheel, delay, fade);
  SK kind =
      pick<SK>(s, {{SK::Off, 0.3f}, {SK::Double, 0.3f}, {SK::Octave, 0.2f}, {SK::Fifth, 0.2f}});
  float level = kind == SK::Double ? s.L(0.6f, 0.9f) : s.L(0.2f, 0.45f);
  s.second(kind, level, k.k3, 0.7f);
  int members = pick(s, STACK_C);
  float detune = s.L(4.0f, 14.0f);
  float pan = s.L(0.2f, 0.7f);
  s.stack(members, detune, pan);
}

// Pad draws 2 to 5 curve points and 2 to 6 stack members, more than the percussive recipes, and
// passes SOFT as the first table whatever k1 is.
void pad(Sound& s, const Character& k) {
  int n = 2 + below(s, 4);
  float blend = s.L(0.2f, 0.6f);
  // The tone switch moves to the second table here: SOFT then SOFT below k1 = 0.5, SOFT then MIXED
  // from there up.
  s.curves(0, n, SOFT, k.k1 < 0.5f ? Kinds(SOFT) : Kinds(MIXED), blend);
  float morph = s.L(0.25f, 0.75f);
  s.morph(0, morph, 0.0f, 0.0f, s.G(k.k3, 0.15f, 0.5f));
  s.slow_lfo2(0.02f, 0.3f);
  float attack = s.X(slow(k), 0.3f, 3.0f);
  float sustain = s.L(0.7f, 1.0f);
  float release = s.X(slow(k), 1.2f, 6.0f);
  s.amp(attack, 2.0f, sustain, release);
  s.set(Global::Velocity, s.L(0.0f, 0.4f));
  float rate = s.L(0.05f, 0.6f);
  float t = s.J(k.k3);
  // The walk sizes come from lerp_of applied to t over 0.02 to 0.15, rather than the product of t
  // and a constant that most other recipes use.
  float y = lerp_of(t, 0.02f, 0.15f);
  s.walks(0, y, 2.0f * y, rate);
  s.set(Global::Drift, s.G(k.k3, 0.0f, 8.0f));
  SK kind = pick<SK>(s, {{SK::Off, 0.25f},
                         {SK::Double, 0.25f},
                         {SK::Octave, 0.2f},
                         {SK::Fifth, 0.2f},
                         {SK::Sub, 0.1f}});
  float level = kind == SK::Double ? s.L(0.6f, 0.9f) : s.L(0.2f, 0.45f);
  s.second(kind, level, k.k3, 0.3f);
  // Oscillator 1 gets its own morph only for the interval kinds (Octave, Fifth, Sub), not for Off
  // or Double.
  if (kind != SK::Off && kind != SK::Double) {
    float morph2 = s.L(0.3f, 0.7f);
    // The last morph() argument, the slot fx calls lfo2, is negated here, so it carries the
    // opposite sign to oscillator 0's positive amount above.
    s.morph(1, morph2, 0.0f, 0.0f, -s.G(k.k3, 0.1f, 0.4f));
  }
  int members = 2 + below(s, 5);
  float detune = s.L(4.0f, 15.0f);
  float pan = s.L(0.4f, 1.0f);
  s.stack(members, detune, pan);
  if (s.u() < 0.5f) s.set(osc(0, OscField::MorphSpread), s.L(0.1f, 0.35f));
  s.vibrato(0.0f, s.L(10.0f, 30.0f), 0.0f, 0.0f);
}

// Ensemble gives oscillator 0 a morph with the fourth morph() argument (fx's lfo1 slot) set, frees
// LFO 1, and stacks 4 to 6 members with the widest detune of the tonal recipes.
void ensemble(Sound& s, const Character& k) {
  int n = 1 + below(s, 4);
  float blend = s.L(0.2f, 0.6f);
  s.curves(0, n, k.k1 < 0.5f ? Kinds(SOFT) : Kinds(MIXED), BRIGHT, blend);
  float morph = s.L(0.2f, 0.6f);
  s.morph(0, morph, 0.0f, s.G(k.k3, 0.04f, 0.15f), 0.0f);
  // On this branch the whole mod envelope and oscillator 0's MorphEnv are set together; on the
  // other branch none of them is written.
  if (s.u() < 0.5f) {
    s.set(Global::ModEnvAttack, s.L(0.2f, 0.8f));
    s.set(Global::ModEnvDecay, s.L(0.5f, 2.0f));
    s.set(Global::ModEnvSustain, s.L(0.3f, 0.7f));
    s.set(Global::ModEnvRelease, s.L(0.5f, 1.5f));
    s.set(osc(0, OscField::MorphEnv), s.G(k.k1, 0.15f, 0.4f));
  }
  float attack = s.X(slow(k), 0.08f, 0.8f);
  float sustain = s.L(0.8f, 1.0f);
  float release = s.L(0.4f, 2.0f);
  s.amp(attack, 1.0f, sustain, release);
  s.set(Global::Velocity, s.L(0.2f, 0.6f));
  float rate = s.L(0.2f, 1.0f);
  float t = s.J(k.k3);
  s.walks(0, 0.06f * t, 0.12f * t, rate);
  float vib_pitch = s.L(4.0f, 12.0f);
  float wheel = s.L(15.0f, 40.0f);
  float delay = s.L(0.1f, 0.5f);
  float fade = s.L(0.3f, 1.2f);
  s.vibrato(vib_pitch, wheel, delay, fade);
  s.set(Global::Lfo1Free, 1.0f);
  SK kind = pick<SK>(s, {{SK::Off, 0.4f}, {SK::Octave, 0.35f}, {SK::Sub, 0.25f}});
  s.second(kind, s.L(0.2f, 0.4f), k.k3, 0.5f);
  int members = 4 + below(s, 3);
  float detune = s.L(8.0f, 22.0f);
  float pan = s.L(0.5f, 1.0f);
  s.stack(members, detune, pan);
  if (s.u() < 0.6f) s.set(osc(0, OscField::MorphSpread), s.L(0.1f, 0.3f));
}

// Texture always stacks curves with 4 to 6 points and always picks a second() kind other than Off,
// so oscillator 1 always gets walks and a morph here.
void texture(Sound& s, const Character& k) {
  int n = 4 + below(s, 3);
  float blend = s.L(0.0f, 0.4f);
  // The split point is 0.4 rather than 0.5, and GRAINY replaces MIXED.
  s.curves(0, n, k.k1 < 0.4f ? Kinds(SOFT) : Kinds(GRAINY), BRIGHT, blend);
  float morph = s.L(0.3f, 0.7f);
  s.morph(0, morph, 0.0f, 0.0f, s.G(k.k3, 0.2f, 0.5f));
  s.slow_lfo2(0.01f, 0.1f);
  float attack = s.X(slow(k), 0.2f, 3.0f);
  float release = s.X(slow(k), 2.0f, 8.0f);
  s.amp(attack, 2.0f, 1.0f, release);
  // Velocity is set to a fixed 0.2 rather than drawn.
  s.set(Global::Velocity, 0.2f);
  float y = s.G(k.k3, 0.1f, 0.3f);
  float p = s.u();
  float rate = s.X(p, 0.03f, 0.4f);
  s.walks(0, y, 2.5f * y, rate);
  s.set(Global::Drift, s.G(k.k3, 2.0f, 12.0f));
  SK kind = pick<SK>(s, {{SK::Fifth, 0.4f}, {SK::Octave, 0.3f}, {SK::Sub, 0.3f}});
  // The fourth second() argument is the walk rate drawn above rather than the constant the other
  // recipes pass.
  s.second(kind, s.L(0.25f, 0.5f), k.k3, rate);
  float y2 = s.G(k.k3, 0.05f, 0.2f);
  float f = s.L(0.6f, 1.5f);
  // Oscillator 1 walks at rate * f, f from 0.6 to 1.5, so its rate differs from oscillator 0's by
  // that factor.
  s.walks(1, y2, 2.0f * y2, rate * f);
  float morph2 = s.L(0.3f, 0.7f);
  s.morph(1, morph2, 0.0f, 0.0f, -s.G(k.k3, 0.2f, 0.5f));
  int members = 1 + below(s, 4);
  float detune = s.L(3.0f, 10.0f);
  float pan = s.L(0.5f, 1.0f);
  s.stack(members, detune, pan);
  s.vibrato(0.0f, s.L(10.0f, 30.0f), 0.0f, 0.0f);
}

// Rhythm syncs LFO 2 to a note division and fixes oscillator 0's morph at 0.5, using the RHYTHMIC
// table for the second curve set.
void rhythm(Sound& s, const Character& k) {
  int n = 2 + below(s, 4);
  float blend = s.L(0.0f, 0.3f);
  s.curves(0, n, k.k1 < 0.5f ? Kinds(SOFT) : Kinds(MIXED), RHYTHMIC, blend);
  // The shape codes are weighted floats passed straight to the Lfo2Shape global.
  s.set(Global::Lfo2Shape,
        pick<float>(s, {{4.0f, 0.3f}, {5.0f, 0.35f}, {3.0f, 0.2f}, {2.0f, 0.15f}}));
  s.set(Global::Lfo2Sync, 1.0f);
  // Division names are picked as text and turned into the parameter value by division().
  std::string_view div = pick<std::string_view>(
      s, {{"1/16", 0.35f}, {"1/8", 0.3f}, {"1/8T", 0.1f}, {"1/8.", 0.1f}, {"1/4", 0.15f}});
  s.set(Global::Lfo2Division, division(div));
  s.morph(0, 0.5f, 0.0f, 0.0f, s.G(k.k3, 0.3f, 0.5f));
  float attack = s.X(slow(k), 0.002f, 0.03f);
  float sustain = s.L(0.6f, 1.0f);
  float release = s.L(0.1f, 0.8f);
  s.amp(attack, 1.0f, sustain, release);
  s.set(Global::Velocity, s.L(0.3f, 0.7f));
  float rate = s.L(0.3f, 1.0f);
  float t = s.J(k.k3);
  s.walks(0, 0.04f * t, 0.08f * t, rate);
  SK kind = pick<SK>(s, {{SK::Off, 0.5f}, {SK::Sub, 0.3f}, {SK::Octave, 0.2f}});
  s.second(kind, s.L(0.25f, 0.45f), k.k3, 0.5f);
  int members = pick(s, STACK_B);
  float detune = s.L(4.0f, 12.0f);
  float pan = s.L(0.3f, 0.9f);
  s.stack(members, detune, pan);
  s.vibrato(0.0f, s.L(10.0f, 30.0f), 0.0f, 0.0f);
}

// FX draws the widest ranges: any curve kind, free LFO shapes and rates, signed mod-envelope
// pitch, optional second-oscillator curves and 1 to 6 stack members.
void fx(Sound& s, const Character& k) {
  // Unlike every other recipe, the point count may be 0, giving a single segment; draw accepts 0
  // to 6.
  int n = below(s, 7);
  float blend = s.L(0.0f, 0.5f);
  s.curves(0, n, ANY, ANY, blend);
  // Sets Closed on oscillator 0 to 0 only on this branch.
  if (s.u() < 0.25f) s.set(osc(0, OscField::Closed), 0.0f);
  s.set(Global::Lfo1Shape,
        pick<float>(s, {{0.0f, 0.3f}, {1.0f, 0.2f}, {4.0f, 0.2f}, {5.0f, 0.3f}}));
  float p1 = s.u();
  s.set(Global::Lfo1Rate, s.X(p1, 0.3f, 20.0f));
  s.set(Global::Lfo1Free, 1.0f);
  s.set(Global::Lfo2Shape,
        pick<float>(s, {{0.0f, 0.2f}, {1.0f, 0.2f}, {2.0f, 0.15f}, {3.0f, 0.15f}, {5.0f, 0.3f}}));
  float p2 = s.u();
  s.set(Global::Lfo2Rate, s.X(p2, 0.05f, 8.0f));
  {
    float morph = s.u();
    float env = s.L(-1.0f, 1.0f);
    float lfo1 = s.G(k.k3, 0.0f, 0.6f);
    float lfo2 = s.G(k.k3, 0.0f, 0.6f);
    s.morph(0, morph, env, lfo1, lfo2);
  }
  s.set(Global::ModEnvAttack, s.L(0.001f, 2.0f));
  s.set(Global::ModEnvDecay, s.L(0.05f, 4.0f));
  s.set(Global::ModEnvSustain, s.u());
  if (s.u() < 0.5f) s.set(Global::ModEnvPitch, s.L(-24.0f, 24.0f));
  if (s.u() < 0.3f) s.set(Global::Lfo1Pitch, s.L(20.0f, 100.0f));
  float attack = s.X(slow(k), 0.001f, 2.0f);
  float sustain = s.L(0.3f, 1.0f);
  float release = s.L(0.2f, 4.0f);
  s.amp(attack, 1.0f, sustain, release);
  float y = s.G(k.k3, 0.05f, 0.5f);
  float p = s.u();
  float rate = s.X(p, 0.1f, 10.0f);
  s.walks(0, y, 2.0f * y, rate);
  s.set(Global::Drift, s.L(0.0f, 50.0f));
  // This branch gives oscillator 1 its own curves, pitch, level, walks and morph; when it is
  // skipped none of those are written here.
  if (s.u() < 0.6f) {
    int m = below(s, 7);
    float blend2 = s.L(0.0f, 0.5f);
    s.curves(1, m, ANY, ANY, blend2);
    // With below under its bound, octave spans -2 to 2 and semi spans -12 to 12.
    int octave = below(s, 5) - 2;
    int semi = below(s, 25) - 12;
    s.pitch(octave, semi, s.L(-50.0f, 50.0f));
    s.set(osc(1, OscField::Level), s.L(0.2f, 0.8f));
    float y2 = s.G(k.k3, 0.0f, 0.4f);
    float f = s.L(0.5f, 2.0f);
    s.walks(1, y2, 2.0f * y2, rate * f);
    float morph = s.u();
    float env = s.L(-1.0f, 1.0f);
    float lfo1 = s.L(-0.6f, 0.6f);
    float lfo2 = s.L(-0.6f, 0.6f);
    s.morph(1, morph, env, lfo1, lfo2);
  }
  if (s.u() < 0.5f) s.solo(0.5f);
  // MorphSpread is written only when there is more than one stack member, so a single voice leaves
  // it as the record had it.
  int members = 1 + below(s, 6);
  float detune = s.L(0.0f, 50.0f);
  float pan = s.u();
  s.stack(members, detune, pan);
  if (members > 1) s.set(osc(0, OscField::MorphSpread), s.L(0.0f, 0.5f));
}

}  // namespace

// Stops the program for any index of 9 or more; 0 to 8 map to the enumerators in declaration
// order.
Flavour Flavour::from_index(std::uint64_t index) {
  quillframe_base::check(index < kCount, "flavour index out of range");
  return Flavour(static_cast<Value>(index));
}

// Takes the first output of the seed's generator modulo kCount, so it stays within from_index's
// range.
Flavour Flavour::of(std::uint32_t seed) {
  auto rng = quillframe::random::Seed{seed}.rng();
  return from_index(rng.next_u64() % kCount);
}

// Names are listed in enum order; value_ indexes them directly.
std::string_view Flavour::name() const {
  static constexpr std::string_view kNames[kCount] = {
      "Bass", "Keys", "Pluck", "Lead", "Pad", "Ensemble", "Texture", "Rhythm", "FX"};
  return kNames[value_];
}

// Gain offsets in enum order: Pad is the quietest at -8 dB and Pluck the loudest at +3 dB.
float Flavour::level_db() const {
  static constexpr float kLevel[kCount] = {0.0f,  -1.5f, 3.0f, 0.0f, -8.0f,
                                           -7.0f, -4.0f, 0.0f, -1.0f};
  return kLevel[value_];
}

// Bass scales k4 to at most 0.6 and FX uses it as is; every other flavour maps k4 from its kLow
// floor up to 1. For example Bass with k4 = 0.5 gives 0.3.
float Flavour::effects_amount(float k4) const {
  static constexpr float kLow[kCount] = {0.0f, 0.3f, 0.3f, 0.25f, 0.4f, 0.5f, 0.6f, 0.3f, 0.0f};
  switch (value_) {
    case Bass:
      return 0.6f * k4;
    case FX:
      return k4;
    default:
      return lerp_of(k4, kLow[value_], 1.0f);
  }
}

Flavour::EffectWeights Flavour::effect_weights() const {
  // Rows follow enum order and list reverb, delay and phaser weights; within a row they need not
  // sum to 1.
  static constexpr EffectWeights kWeights[kCount] = {
      {0.4f, 0.6f, 0.2f},   {0.7f, 0.3f, 0.2f}, {0.3f, 0.7f, 0.15f},
      {0.35f, 0.6f, 0.15f}, {0.8f, 0.2f, 0.3f}, {0.85f, 0.15f, 0.2f},
      {0.8f, 0.3f, 0.3f},   {0.3f, 0.8f, 0.2f}, {0.4f, 0.4f, 0.3f},
  };
  return kWeights[value_];
}

// Every enumerator has a case, so each flavour runs exactly one recipe.
void recipe(Flavour flavour, Sound& s, const Character& k) {
  switch (flavour.value()) {
    case Flavour::Bass:
      bass(s, k);
      break;
    case Flavour::Keys:
      keys(s, k);
      break;
    case Flavour::Pluck:
      pluck(s, k);
      break;
    case Flavour::Lead:
      lead(s, k);
      break;
    case Flavour::Pad:
      pad(s, k);
      break;
    case Flavour::Ensemble:
      ensemble(s, k);
      break;
    case Flavour::Texture:
      texture(s, k);
      break;
    case Flavour::Rhythm:
      rhythm(s, k);
      break;
    case Flavour::FX:
      fx(s, k);
      break;
  }
}

}  // namespace brontalune::random
