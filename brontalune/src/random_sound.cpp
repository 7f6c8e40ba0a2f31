/*
 * Builds a complete random sound. random_sound picks a flavour, fills the values through build and
 * then draws a name. build copies the base values, draws a seed, resets both oscillators and a set
 * of global defaults, draws four character values, runs the flavour's recipe and adds effects. It
 * then applies safe, and finally level, which sets Volume from the loudness estimate. Every step
 * draws from one generator in this order, so moving any call changes the sound a seed produces.
 */
#include "brontalune/src/random_sound.h"

#include <cmath>
#include <string>

#include "brontalune/src/random_params.h"
#include "brontalune/src/random_safe.h"
#include "brontalune/src/random_writer.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe/names.h"

namespace brontalune::random {

namespace num = quillframe_base::num;
using quillframe::random::Weighted;

namespace {

// The stored seed keeps only the low 24 bits of a 64-bit draw.
constexpr std::uint64_t kSeedMask = 0xFFFFFF;

void reset_oscillators(Sound& s) {
  for (int o = 0; o < 2; ++o) {
    s.set(osc(o, OscField::Level), 0.0f);
    s.set(osc(o, OscField::Morph), 0.0f);
    s.set(osc(o, OscField::MorphEnv), 0.0f);
    s.set(osc(o, OscField::MorphLfo1), 0.0f);
    s.set(osc(o, OscField::MorphLfo2), 0.0f);
    s.set(osc(o, OscField::MorphSpread), 0.0f);
    // Octave 3 and Semi 12 are the zero offsets that Sound::pitch adds, so both oscillators start
    // untransposed.
    s.set(osc(o, OscField::Octave), 3.0f);
    s.set(osc(o, OscField::Semi), 12.0f);
    s.set(osc(o, OscField::Fine), 0.0f);
    s.set(osc(o, OscField::Pan), 0.0f);
    s.set(osc(o, OscField::Closed), 1.0f);
  }
  // After both levels are zeroed, oscillator 0 alone is raised to level 1.
  s.set(osc(0, OscField::Level), 1.0f);
}

void global_base(Sound& s) {
  struct Base {
    Global id;
    float value;
  };
  static constexpr Base kBase[] = {
      {Global::AmpShape, 0},      {Global::ModEnvShape, 0},  {Global::ModEnvPitch, 0},
      {Global::VelocityCurve, 0}, {Global::Lfo1Shape, 0},    {Global::Lfo1Rate, 5.5f},
      {Global::Lfo1Sync, 0},      {Global::Lfo1Delay, 0},    {Global::Lfo1Fade, 0},
      {Global::Lfo1Free, 0},      {Global::Lfo1Pitch, 0},    {Global::WheelVibrato, 0},
      {Global::Lfo2Shape, 1},     {Global::Lfo2Rate, 0.15f}, {Global::Lfo2Sync, 0},
      {Global::Width, 0},         {Global::Mode, 0},         {Global::Legato, 0},
      {Global::StackDetune, 8},   {Global::StackPhase, 1},   {Global::StackPan, 0},
      {Global::Drift, 0},         {Global::HpCutoff, 20},    {Global::DynOn, 0},
      {Global::PhaserOn, 0},      {Global::DelayOn, 0},      {Global::ReverbOn, 0},
  };
  for (const Base& b : kBase) s.set(b.id, b.value);
}

enum class Effect { Reverb, Delay, Phaser };

void apply(Sound& s, Effect effect, float x) {
  switch (effect) {
    case Effect::Reverb:
      s.set(Global::ReverbOn, 1.0f);
      // Size, decay and mix follow the amount x through G and X, so a larger amount tends towards
      // a bigger, longer and wetter reverb; damping is a plain uniform draw.
      s.set(Global::ReverbSize, s.G(x, 0.4f, 0.9f));
      s.set(Global::ReverbDecay, s.X(x, 1.5f, 7.0f));
      s.set(Global::ReverbDamp, s.L(0.3f, 0.7f));
      s.set(Global::ReverbMix, s.G(x, 0.12f, 0.4f));
      break;
    case Effect::Delay: {
      s.set(Global::DelayOn, 1.0f);
      // About 80% of delays are synced; the next draw picks a division by cumulative thresholds,
      // so v = 0.6 falls between 0.55 and 0.8 and gives "1/8.".
      if (s.u() < 0.8f) {
        s.set(Global::DelaySync, 1.0f);
        float v = s.u();
        const char* label = v < 0.2f    ? "1/4"
                            : v < 0.35f ? "1/4."
                            : v < 0.55f ? "1/8"
                            : v < 0.8f  ? "1/8."
                            : v < 0.9f  ? "1/8T"
                                        : "1/16";
        s.set(Global::DelayDivision, division(label));
      } else {
        s.set(Global::DelaySync, 0.0f);
        s.set(Global::DelayTime, s.L(180.0f, 600.0f));
      }
      s.set(Global::DelayFeedback, s.G(x, 0.2f, 0.5f));
      s.set(Global::DelayMix, s.G(x, 0.1f, 0.3f));
      s.set(Global::DelayPingPong, s.u() < 0.4f ? 1.0f : 0.0f);
      s.set(Global::DelayColour, s.L(-0.5f, 0.3f));
      break;
    }
    case Effect::Phaser:
      s.set(Global::PhaserOn, 1.0f);
      s.set(Global::PhaserRate, s.L(0.08f, 0.8f));
      s.set(Global::PhaserDepth, s.L(0.4f, 0.8f));
      s.set(Global::PhaserFeedback, s.L(-0.5f, 0.6f));
      s.set(Global::PhaserMix, s.L(0.3f, 0.5f));
      break;
  }
}

// One effect per round, chosen by weight; a chosen effect cannot come again.
// Below an amount of 0.25 nothing is switched on; from 0.7 there are two.
void effects(Sound& s, Flavour flavour, float x) {
  if (x < 0.25f) return;
  Flavour::EffectWeights w = flavour.effect_weights();
  Weighted<Effect> table[3] = {
      {Effect::Reverb, w.reverb}, {Effect::Delay, w.delay}, {Effect::Phaser, w.phaser}};
  int rounds = x >= 0.7f ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    bool any = false;
    // No pick is made when every remaining weight is zero.
    for (const auto& e : table) any = any || e.weight > 0.0f;
    if (!any) return;
    Effect chosen = s.rng().pick(std::span<const Weighted<Effect>>(table));
    apply(s, chosen, x);
    // Zeroing the chosen weight leaves only the other effects for the second round.
    for (auto& e : table)
      if (e.item == chosen) e.weight = 0.0f;
  }
}

}  // namespace

RandomSound random_sound(Rng& rng, std::span<const float> /*current*/,
                         std::span<const float> defaults) {
  // The flavour comes from the very first draw, taken modulo the flavour count.
  Flavour flavour = Flavour::from_index(rng.next_u64() % Flavour::kCount);
  RandomSound out;
  out.values = build(flavour, rng, defaults);
  out.name = quillframe::random::names::name(rng);
  out.category = std::string(flavour.name());
  out.label = "Random " + out.category;
  return out;
}

std::vector<float> build(Flavour flavour, Rng& rng, std::span<const float> base) {
  quillframe_base::check(base.size() >= kParamCount, "value list shorter than the table");
  // Only the first kParamCount base values are copied; any extra entries are dropped.
  Sound s(std::vector<float>(base.begin(), base.begin() + kParamCount), rng);
  s.set(Global::Seed, static_cast<float>(rng.next_u64() & kSeedMask));
  reset_oscillators(s);
  global_base(s);

  Character k;
  k.k1 = s.u();
  k.k2 = s.u();
  k.k3 = s.u();
  k.k4 = s.u();
  recipe(flavour, s, k);

  effects(s, flavour, flavour.effects_amount(k.k4));
  // safe runs before level, so Volume is computed from the capped and stretched curves.
  safe(s.values(), flavour == Flavour::FX);
  level(s.values(), flavour);
  return std::move(s.values());
}

void level(std::span<float> values, Flavour flavour) {
  quillframe_base::check(values.size() >= kParamCount, "value list shorter than the table");
  float rms = sound_rms(values);
  // The flavour level is reduced by the dB of twice the RMS, with the RMS floored at 0.001; rms
  // 0.5 gives 20·log10(1) = 0, so Volume equals the flavour level before being held to -30..6.
  float db = flavour.level_db() - 20.0f * std::log10(2.0f * num::max(rms, 0.001f));
  // Written directly rather than through the parameter clamp.
  values[global(Global::Volume)] = num::min(num::max(db, -30.0f), 6.0f);
}

}  // namespace brontalune::random
