
/*
 * Drives Synth through its public calls and checks the slots and output. It checks that notes and
 * rendering allocate nothing, and it checks pitch from key, octave, semi, fine, bend and wheel
 * vibrato. It covers output levels, and the rule that a note waits for the next 64-sample tick. It
 * also covers stealing among the slots with a 5 ms fade, retrigger, solo and legato, the sustain
 * pedal, seed changes, NaN velocity and the display lanes. The helpers render into fresh zeroed
 * buffers, and they read slot states through phases() and stack(i). render_in_pieces checks that
 * how render calls split the buffer never changes the output.
 */
#include "brontalune/engine/synth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "test-host/alloc_counter.h"
#include "voice_test_patch.h"


namespace {

using namespace brontalune_engine::synth;
using voice_test::neutral_patch;

// At this rate a 64-sample tick lasts about 1.33 ms.
constexpr float kRate = 48000.0f;

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(std::size_t n) : left(n, 0.0f), right(n, 0.0f) {}
};

// Synth::render takes its length from the spans, so n sets how many samples advance.
Stereo render(Synth& synth, std::size_t n) {
  Stereo out(n);
  synth.render(out.left, out.right);
  return out;
}

// Starting past index from skips the early samples where gains still ramp up.
float peak(const std::vector<float>& x, std::size_t from) {
  float p = 0.0f;
  for (std::size_t i = from; i < x.size(); ++i) p = std::fmax(p, std::fabs(x[i]));
  return p;
}

std::size_t count_state(const Synth& synth, SlotState state) {
  std::size_t n = 0;
  // phases() gives one byte per slot holding a SlotState value, so the state is cast before
  // comparing.
  for (std::uint8_t s : synth.phases()) n += s == static_cast<std::uint8_t>(state) ? 1 : 0;
  return n;
}

// Returns the first slot matching both key and state, or nullopt when none does.
std::optional<std::size_t> slot_of(const Synth& synth, std::uint8_t key, SlotState state) {
  for (std::size_t i = 0; i < STACKS; ++i) {
    if (synth.stack(i).key == key && synth.stack(i).state == state) return i;
  }
  return std::nullopt;
}

TEST(Synth, NotesAndRenderingAllocateNothing) {
  Patch patch = neutral_patch();
  patch.width = 8;
  patch.stack_pan = 0.5f;
  patch.solo = false;
  // The Synth is built before counting starts, so only the calls inside the scope are counted.
  auto synth = std::make_unique<Synth>(patch, kRate);
  std::vector<float> left(1000), right(1000);
  long allocations = 0;
  {
    const test_host::CountAllocations counting;
    // Twenty notes are more than the 16 that sound, so the stealing path is counted too, as is
    // set_patch with a changed solo and seed.
    for (std::uint8_t k = 0; k < 20; ++k) synth->note_on(static_cast<std::uint8_t>(50 + k), 0.7f);
    synth->render(left, right);
    synth->pedal(true);
    synth->note_off(55);
    synth->pedal(false);
    synth->set_bend(0.3f);
    synth->set_wheel(0.5f);
    patch.solo = true;
    patch.seed = 9;
    synth->set_patch(patch);
    synth->note_on(40, 0.5f);
    synth->render(left, right);
    synth->release_all();
    synth->clear();
    synth->render(left, right);
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0);
}

TEST(Synth, TuningAndBend) {
  struct Case {
    std::uint8_t key;
    float bend;
    std::int32_t octave, semi;
    float fine;
    double hz;
  };
  const double up2 = std::pow(2.0, 2.0 / 12.0);
  // Bend ±1 is ±2 semitones and 5 acts like 1. Fine is in cents: octave -1 plus 100 cents gives
  // 220 * 2^(1/12).
  const Case cases[] = {
      {69, 0.0f, 0, 0, 0.0f, 440.0},       {60, 0.0f, 0, 0, 0.0f, 261.6255653},
      {69, 1.0f, 0, 0, 0.0f, 440.0 * up2}, {69, -1.0f, 0, 0, 0.0f, 440.0 / up2},
      {69, 5.0f, 0, 0, 0.0f, 440.0 * up2}, {69, 0.0f, 1, 0, 0.0f, 880.0},
      {69, 0.0f, 0, -12, 0.0f, 220.0},     {69, 0.0f, -1, 0, 100.0f, 220.0 * std::pow(2.0, 1.0 / 12.0)},
  };
  for (const Case& c : cases) {
    Patch patch = neutral_patch();
    patch.osc[0].octave = c.octave;
    patch.osc[0].semi = c.semi;
    patch.osc[0].fine = c.fine;
    Synth synth(patch, kRate);
    synth.set_bend(c.bend);
    synth.note_on(c.key, 1.0f);
    // One tick is rendered so the increments get computed.
    render(synth, 64);
    const Stack& s = synth.stack(*synth.last_voice());
    // Increments are 32-bit phase steps per sample, so hz = inc * rate / 2^32. For 440 Hz the
    // increment is about 39370533.
    const double hz = s.increments[0][0] * static_cast<double>(kRate) / 4294967296.0;
    EXPECT_NEAR(hz, c.hz, 1e-3) << "key " << int(c.key) << " bend " << c.bend << " octave " << c.octave;
  }
}

// A held member keeps its increment while its pitch holds still, and takes
// the new one at the first tick after the pitch moves.
TEST(Synth, HeldNoteFollowsPitchChangesTickByTick) {
  Synth synth(neutral_patch(), kRate);
  synth.note_on(69, 1.0f);
  const double up2 = std::pow(2.0, 2.0 / 12.0);
  // Repeating a bend checks that an unchanged pitch leaves the increment as it was, while each
  // change is in effect after the next tick.
  for (const float bend : {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f}) {
    synth.set_bend(bend);
    render(synth, 64);
    const double hz = synth.stack(0).increments[0][0] * static_cast<double>(kRate) / 4294967296.0;
    EXPECT_NEAR(hz, bend == 0.0f ? 440.0 : (bend > 0.0f ? 440.0 * up2 : 440.0 / up2), 1e-3) << bend;
  }
}

TEST(Synth, WheelVibratoFollowsTheSmoothedWheel) {
  Patch patch = neutral_patch();
  patch.wheel_vibrato = 100.0f;
  patch.lfo1.shape = brontalune_engine::lfo::LfoShape::Square;  // +1 in its first half
  patch.lfo1.sync = false;
  patch.lfo1.rate = 1.0f;
  Synth synth(patch, kRate);
  synth.set_wheel(1.0f);
  synth.note_on(69, 1.0f);
  render(synth, 64);
  // The wheel follows a one-pole smoother with a 10 ms time constant. After 64 samples it reaches
  // 1 - exp(-64 / 480), about 0.125, so 100 cents of vibrato gives about 12.5 cents.
  const double wheel = 1.0 - std::exp(-64.0 / (0.01 * kRate));
  const double hz = synth.stack(0).increments[0][0] * static_cast<double>(kRate) / 4294967296.0;
  EXPECT_NEAR(hz, 440.0 * std::pow(2.0, wheel * 100.0 / 1200.0), 1e-3);
}

TEST(Synth, OutputLevels) {
  struct Case {
    std::uint64_t width;
    float pan;
    float expect_left, expect_right;
  };
  // One centred member peaks at 0.25. At width 8, eight coherent members each scaled by 1 /
  // sqrt(8) sum to sqrt(8) times that, and a full pan gives sqrt(2) on one side.
  const float full = 0.25f;
  const Case cases[] = {
      {1, 0.0f, full, full},
      {8, 0.0f, full * std::sqrt(8.0f), full * std::sqrt(8.0f)},
      {1, 1.0f, 0.0f, full * std::sqrt(2.0f)},
      {1, -1.0f, full * std::sqrt(2.0f), 0.0f},
  };
  // Filled by the first case, which must stay ahead of the width-8 case that compares against it.
  std::vector<float> single;
  for (const Case& c : cases) {
    Patch patch = neutral_patch();
    patch.width = c.width;
    patch.osc[0].pan = c.pan;
    Synth synth(patch, kRate);
    // A low key, so the band-limited corner at the wrap barely lowers the peak.
    synth.note_on(21, 1.0f);
    const Stereo out = render(synth, 2048);
    // Past the first two ticks, where the gains ramp up.
    EXPECT_NEAR(peak(out.left, 128), c.expect_left, 0.01f * c.expect_left + 1e-6f) << "width " << c.width;
    EXPECT_NEAR(peak(out.right, 128), c.expect_right, 0.01f * c.expect_right + 1e-6f) << "width " << c.width;
    if (c.width == 1 && c.pan == 0.0f) single = out.left;
    if (c.width == 8) {
      // Coherent members add up exactly to sqrt(8) times one member.
      for (std::size_t i = 128; i < single.size(); ++i) {
        ASSERT_NEAR(out.left[i], single[i] * std::sqrt(8.0f), 1e-5f) << "sample " << i;
      }
    }
  }
}

// A vanishing Stack Pan takes the spread path with every member at its
// oscillator's pan, which must sound like the mono path.
TEST(Synth, SpreadPathMatchesMonoPathWhenMembersAreCentred) {
  std::vector<float> outputs[2];
  for (int spread = 0; spread < 2; ++spread) {
    Patch patch = neutral_patch();
    patch.width = 3;
    patch.stack_detune = 10.0f;
    // 1e-30 is still nonzero, so the spread path runs while every member sits at its oscillator's
    // pan.
    patch.stack_pan = spread ? 1e-30f : 0.0f;
    patch.osc[0].pan = 0.3f;
    patch.osc[1].level = 0.7f;
    patch.osc[1].pan = -0.6f;
    patch.osc[1].semi = 7;
    Synth synth(patch, kRate);
    synth.note_on(57, 1.0f);
    synth.note_on(64, 0.5f);
    Stereo out = render(synth, 700);
    outputs[spread] = out.left;
    // Right is appended after left, so one comparison covers both channels.
    outputs[spread].insert(outputs[spread].end(), out.right.begin(), out.right.end());
  }
  ASSERT_GT(peak(outputs[0], 0), 0.1f);
  for (std::size_t i = 0; i < outputs[0].size(); ++i) ASSERT_NEAR(outputs[1][i], outputs[0][i], 1e-5f) << i;
}

TEST(Synth, NewNoteIsSilentUntilTheNextTick) {
  Synth synth(neutral_patch(), kRate);
  // Ten samples place the note mid-tick, and 54 more reach the tick boundary at 64.
  render(synth, 10);
  synth.note_on(69, 1.0f);
  const Stereo before = render(synth, 54);
  EXPECT_EQ(peak(before.left, 0), 0.0f);
  const Stereo after = render(synth, 64);
  EXPECT_GT(peak(after.left, 0), 0.0f);
}

// A note whose off comes before the tick that would start it still sounds:
// it starts at that tick and releases at once.
TEST(Synth, NoteReleasedBeforeItsTickSoundsAndReleases) {
  Patch patch = neutral_patch();
  patch.amp.release = 0.05f;
  for (const bool solo : {false, true}) {
    patch.solo = solo;
    Synth synth(patch, kRate);
    render(synth, 10);
    synth.note_on(69, 1.0f);
    render(synth, 20);
    synth.note_off(69);
    const Stereo out = render(synth, 54 + 64 * 20);
    EXPECT_GT(peak(out.left, 54), 0.1f) << solo;
    const Stack& s = synth.stack(*synth.last_voice());
    EXPECT_EQ(s.state, SlotState::Released) << solo;
    EXPECT_EQ(s.amp.stage, brontalune_engine::envelope::Stage::Release) << solo;
    // 200 more ticks are rendered, and only the last 10 are checked for silence.
    EXPECT_LT(peak(render(synth, 64 * 200).left, 64 * 190), 1e-6f) << solo << ": the release ends";
  }
  // Played again before that tick, the key is held as if never released.
  patch.solo = false;
  Synth synth(patch, kRate);
  synth.note_on(69, 1.0f);
  synth.note_off(69);
  // On, off and on again all before the first tick.
  synth.note_on(69, 1.0f);
  render(synth, 64 * 10);
  EXPECT_EQ(count_state(synth, SlotState::Held), 1u);
  EXPECT_EQ(synth.stack(*synth.last_voice()).amp.stage, brontalune_engine::envelope::Stage::Sustain);
}

TEST(Synth, StealingKeepsSixteenSoundingAndFadesTheStolen) {
  Patch patch = neutral_patch();
  patch.width = 8;
  Synth synth(patch, kRate);
  for (std::uint8_t k = 0; k < 20; ++k) {
    synth.note_on(static_cast<std::uint8_t>(40 + k), 1.0f);
    EXPECT_LE(synth.sounding(), 16u);
    render(synth, 16);
  }
  // Each note is 16 samples after the last, so several arrive within one tick.
  EXPECT_EQ(synth.sounding(), 15u + 1u);
  EXPECT_EQ(count_state(synth, SlotState::Stolen), 4u);
  // The oldest held notes went first.
  for (std::uint8_t k = 40; k < 44; ++k) EXPECT_TRUE(slot_of(synth, k, SlotState::Stolen)) << int(k);
  // 5 ms is 240 samples; the slots end at the tick after the fade.
  render(synth, 240 + 64);
  EXPECT_EQ(count_state(synth, SlotState::Stolen), 0u);
  EXPECT_EQ(count_state(synth, SlotState::Idle), 4u);

  // With a released slot present, it goes before any older held one.
  synth.note_off(50);
  // One sample is rendered between the note off and the next note.
  render(synth, 1);
  synth.note_on(90, 1.0f);
  EXPECT_TRUE(slot_of(synth, 50, SlotState::Stolen));
  EXPECT_TRUE(slot_of(synth, 44, SlotState::Held));
}

TEST(Synth, StolenSlotFadesLinearlyOverFiveMilliseconds) {
  Patch patch = neutral_patch();
  Synth synth(patch, kRate);
  for (std::uint8_t k = 0; k < 16; ++k) synth.note_on(static_cast<std::uint8_t>(40 + k), 1.0f);
  render(synth, 128);
  synth.note_on(80, 1.0f);
  // The seventeenth note steals the slot of the oldest key, 40.
  const std::size_t victim = *slot_of(synth, 40, SlotState::Stolen);
  render(synth, 120);
  // The fade is linear over 240 samples, so halfway is 0.5. One more sample past 240 reaches 0,
  // and the slot goes idle at the following tick.
  EXPECT_NEAR(synth.stack(victim).fade, 0.5f, 1e-3f);
  render(synth, 121);
  EXPECT_EQ(synth.stack(victim).fade, 0.0f);
  render(synth, 64);
  EXPECT_EQ(synth.stack(victim).state, SlotState::Idle);
}

TEST(Synth, RetriggerOfAHeldKeyReusesItsSlot) {
  Synth synth(neutral_patch(), kRate);
  synth.note_on(60, 1.0f);
  render(synth, 128);
  synth.note_on(60, 0.5f);
  // A second note on for a held key changes velocity in place and takes no new slot.
  EXPECT_EQ(synth.sounding(), 1u);
  synth.note_off(60);
  EXPECT_EQ(synth.sounding(), 1u);
  EXPECT_EQ(synth.stack(0).state, SlotState::Released);
}

// Events at fixed sample positions, rendered in pieces of one size.
std::vector<float> render_in_pieces(std::size_t piece) {
  Patch patch = neutral_patch();
  patch.width = 4;
  patch.stack_pan = 0.7f;
  patch.stack_detune = 20.0f;
  patch.stack_phase = 1.0f;
  patch.drift = 10.0f;
  patch.lfo1_pitch = 30.0f;
  patch.osc[1].level = 0.5f;
  patch.osc[0].points = 3;
  patch.osc[0].walk_a.points.fill(0.3f);
  patch.osc[0].walk_a.segments.fill(0.5f);
  patch.osc[0].morph.morph = 0.3f;
  patch.osc[0].morph_spread = 0.4f;
  patch.amp.attack = 0.01f;
  patch.amp.release = 0.02f;
  Synth synth(patch, kRate);
  struct Event {
    std::size_t at;
    std::function<void(Synth&)> apply;
  };
  const std::vector<Event> events = {
      {0, [](Synth& s) { s.note_on(60, 0.8f); }},
      {100, [](Synth& s) { s.note_on(67, 1.0f); }},
      {777, [](Synth& s) { s.set_bend(0.5f); }},
      {1500, [](Synth& s) { s.note_off(60); }},
      {2100, [](Synth& s) { s.note_on(72, 0.3f); }},
  };
  const std::size_t total = 3000;
  std::vector<float> left(total, 0.0f), right(total, 0.0f);
  std::size_t pos = 0, next = 0;
  while (pos < total) {
    while (next < events.size() && events[next].at == pos) events[next++].apply(synth);
    std::size_t end = std::min(pos + piece, total);
    if (next < events.size()) end = std::min(end, events[next].at);
    synth.render(std::span(left).subspan(pos, end - pos), std::span(right).subspan(pos, end - pos));
    pos = end;
  }
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

TEST(Synth, OutputDoesNotDependOnPieceSizes) {
  const std::vector<float> whole = render_in_pieces(3000);
  EXPECT_GT(peak(whole, 0), 0.01f);
  // Vectors are compared exactly, so the output must match bit for bit. 63 does not divide the
  // 64-sample tick and 1 is the extreme case.
  for (std::size_t piece : {1u, 63u, 1000u}) EXPECT_EQ(render_in_pieces(piece), whole) << "piece " << piece;
}

TEST(Synth, ClearRepeatsTheSameStartPhases) {
  Patch patch = neutral_patch();
  patch.width = 4;
  patch.stack_phase = 1.0f;
  Synth synth(patch, kRate);
  synth.note_on(60, 1.0f);
  // Start phases come from the generator, so the next note gets different ones, and clear resets
  // it so key 60 draws the first phases again.
  const auto first = synth.stack(0).start_phases;
  synth.note_on(62, 1.0f);
  EXPECT_NE(synth.stack(1).start_phases, first);
  synth.clear();
  synth.note_on(60, 1.0f);
  EXPECT_EQ(synth.stack(0).start_phases, first);
}

class SoloSynth : public ::testing::Test {
 protected:
  void make(bool legato) {
    Patch patch = neutral_patch();
    patch.solo = true;
    patch.legato = legato;
    synth = std::make_unique<Synth>(patch, kRate);
  }
  // Dereferences last_voice unchecked, so it is only called after a note has played.
  const Stack& voice() const { return synth->stack(*synth->last_voice()); }
  // 256 samples is four ticks.
  void advance() { render(*synth, 256); }
  std::unique_ptr<Synth> synth;
};

TEST_F(SoloSynth, LegatoChangesKeyWithoutRetriggerAndFallsBack) {
  make(true);
  synth->note_on(60, 1.0f);
  advance();
  const auto stage = voice().amp.stage;
  synth->note_on(64, 1.0f);
  EXPECT_EQ(synth->sounding(), 1u);
  EXPECT_EQ(voice().key, 64);
  // Legato keeps the envelope stage. Releasing the newer key falls back to the still held 60 in
  // the same voice.
  EXPECT_EQ(voice().amp.stage, stage);
  synth->note_off(64);
  EXPECT_EQ(voice().key, 60);
  EXPECT_EQ(voice().state, SlotState::Held);
  synth->note_off(60);
  EXPECT_EQ(voice().state, SlotState::Released);
}

TEST_F(SoloSynth, WithoutLegatoEachNewKeyRetriggers) {
  make(false);
  synth->note_on(60, 1.0f);
  advance();
  synth->note_on(64, 1.0f);
  EXPECT_EQ(voice().amp.stage, brontalune_engine::envelope::Stage::Attack);
  EXPECT_EQ(voice().key, 64);
  // Releasing the older key leaves the newer one sounding.
  synth->note_off(60);
  EXPECT_EQ(voice().key, 64);
  EXPECT_EQ(voice().state, SlotState::Held);
}

TEST_F(SoloSynth, SwitchingToPolyForgetsTheSoloVoice) {
  make(false);
  synth->note_on(60, 1.0f);
  synth->note_off(60);
  advance();  // the release ends; slot 0 is idle again
  ASSERT_EQ(synth->stack(0).state, SlotState::Idle);
  Patch poly = synth->patch();
  poly.solo = false;
  synth->set_patch(poly);
  synth->note_on(62, 1.0f);  // takes slot 0 again
  synth->note_on(64, 1.0f);
  synth->note_off(64);
  // The voice of the still held key 62 keeps its key and keeps sounding.
  ASSERT_TRUE(slot_of(*synth, 62, SlotState::Held));
  EXPECT_EQ(synth->sounding(), 2u);
}

TEST_F(SoloSynth, PedalKeepsTheSoloVoiceUntilItIsLifted) {
  make(false);
  synth->pedal(true);
  synth->note_on(60, 1.0f);
  synth->note_on(64, 1.0f);
  synth->note_off(64);
  // With the pedal down, releasing 64 returns the voice to the still held key 60.
  EXPECT_EQ(voice().key, 60);
  synth->note_off(60);
  EXPECT_EQ(voice().state, SlotState::Held);
  synth->pedal(false);
  EXPECT_EQ(voice().state, SlotState::Released);
}

TEST(Synth, NewSeedRestartsTheWalksOfEverySlot) {
  Patch patch = neutral_patch();
  Synth synth(patch, kRate);
  synth.note_on(60, 1.0f);
  render(synth, 640);
  const auto before = synth.stack(0).walks[0].values;
  const auto idle_before = synth.stack(5).drift[1].values;
  // An equal seed leaves the walk values untouched. A new seed reseeds walks and drift on every
  // slot, including idle slot 5, without ending a held note.
  synth.set_patch(patch);  // same seed: nothing restarts
  EXPECT_EQ(synth.stack(0).walks[0].values, before);
  patch.seed = 2;
  synth.set_patch(patch);
  EXPECT_NE(synth.stack(0).walks[0].values, before);
  EXPECT_NE(synth.stack(5).drift[1].values, idle_before);
  EXPECT_EQ(synth.stack(0).state, SlotState::Held);
}

TEST(Synth, SustainPedalHoldsReleasedKeys) {
  Synth synth(neutral_patch(), kRate);
  synth.pedal(true);
  synth.note_on(60, 1.0f);
  synth.note_on(64, 1.0f);
  synth.note_on(67, 1.0f);
  synth.note_off(60);
  synth.note_off(64);
  synth.note_on(64, 1.0f);  // pressed again: no longer sustained
  EXPECT_EQ(count_state(synth, SlotState::Held), 3u);
  synth.pedal(false);
  EXPECT_TRUE(slot_of(synth, 60, SlotState::Released));
  EXPECT_TRUE(slot_of(synth, 64, SlotState::Held));
  EXPECT_TRUE(slot_of(synth, 67, SlotState::Held));
  synth.release_all();
  EXPECT_EQ(count_state(synth, SlotState::Held), 0u);
}

TEST(Synth, NanVelocityPlaysAsTheSoftestNote) {
  Patch patch = neutral_patch();
  patch.velocity = 1.0f;
  Synth synth(patch, kRate);
  synth.note_on(60, std::nanf(""));
  // A NaN velocity becomes 1/127 before the gain law, unlike velocity_gain, which maps NaN to 0.
  // At amount 1 the linear law gives 1 - (1 - 1/127) = 1/127.
  const float g = synth.stack(0).velocity_gain;
  EXPECT_FALSE(std::isnan(g));
  EXPECT_FLOAT_EQ(g, 1.0f / 127.0f);
}

TEST(Synth, DisplayLanesFollowTheLastVoiceOrThePatch) {
  Patch patch = neutral_patch();
  patch.width = 3;
  patch.osc[0].morph.morph = 0.5f;
  patch.osc[0].morph_spread = 0.25f;
  patch.osc[0].b.ys[0] = 0.5f;
  Synth synth(patch, kRate);
  render(synth, 64);
  EXPECT_FALSE(synth.last_sounding());
  // The numbers fit a linear blend from an A point of -1 to B's 0.5. Morph 0.5 gives -0.25, and
  // 0.5 ∓ spread 0.25 gives -0.625 and 0.125 once a voice sounds.
  EXPECT_EQ(synth.lanes()[0].current.eval(0), -0.25f);
  EXPECT_FALSE(synth.lanes()[0].has_pair);
  EXPECT_EQ(synth.lanes()[0].morph, 0.5f);

  synth.note_on(69, 1.0f);
  render(synth, 64);
  EXPECT_TRUE(synth.last_sounding());
  EXPECT_TRUE(synth.lanes()[0].has_pair);
  EXPECT_EQ(synth.lanes()[0].pair[0].eval(0), -0.625f);
  EXPECT_EQ(synth.lanes()[0].pair[1].eval(0), 0.125f);
  EXPECT_FALSE(synth.lanes()[1].has_pair);  // no spread on oscillator 2
}

}  // namespace
