/*
 * Exercises BrontaluneEngine, the wrapper that feeds note, controller, transport and parameter
 * events to the synth and its effect tail and renders host buffers. Topics are sample-rate checks,
 * the fade and reset around a reload, channel handling, deferred parameter updates, pedal and
 * controllers, transport, meter values and curve telemetry frames. A randomized run closes the
 * set. Helpers build a reset engine, send channel-0 note events, render in fixed blocks and read
 * the eight meter values. Many checks run two engines on the same events, so any difference traces
 * back to the one step they do not share.
 */
#include "brontalune/engine/bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "quillframe-base/numeric.h"
#include "quillframe-bridge/telemetry.h"

namespace {

using brontalune_engine::bridge::BrontaluneEngine;
using brontalune_engine::bridge::CurveFrame;
using brontalune_engine::bridge::Value;
using brontalune_engine::params::Global;
using brontalune_engine::params::OscField;
using brontalune_engine::params::Param;
using quillframe_bridge::note::NoteEvent;
using quillframe_bridge::transport::Transport;
using FadeState = BrontaluneEngine::FadeState;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Global parameter ids are the enumerator values themselves.
std::uint32_t id(Global g) { return static_cast<std::uint32_t>(g); }
// Oscillator parameter ids come from Param's own index for an (oscillator, field) pair.
std::uint32_t id(std::uint8_t osc, OscField f) { return Param(Param::Osc{osc, f}).index(); }

// create must succeed for the rate; every test then starts from an engine that has been reset
// once.
BrontaluneEngine make(float rate = 48000.0f) {
  auto e = BrontaluneEngine::create(rate);
  EXPECT_TRUE(e.ok());
  BrontaluneEngine engine = std::move(e).value();
  engine.reset();
  return engine;
}

void on(BrontaluneEngine& e, std::uint8_t key, float velocity = 1.0f) { e.note(NoteEvent::NoteOn{0, key, velocity}); }
void off(BrontaluneEngine& e, std::uint8_t key) { e.note(NoteEvent::NoteOff{0, key, 0.0f}); }
void cc(BrontaluneEngine& e, std::uint8_t controller, std::uint8_t value) {
  // Status 0xB3 is a MIDI control change on the fourth channel. The tests thus expect controllers
  // to work off the first channel too.
  e.note(NoteEvent::Midi{0xB3, controller, value});
}

struct Stereo {
  std::vector<float> left, right;
  // Concatenates another render so several short calls can be compared as one stream.
  void append(const Stereo& s) {
    left.insert(left.end(), s.left.begin(), s.left.end());
    right.insert(right.end(), s.right.begin(), s.right.end());
  }
};

// `frames` frames in calls of `block` frames.
Stereo render(BrontaluneEngine& e, std::size_t frames, std::size_t block = 256) {
  // The last call takes what is left: 1000 frames at 256 go as 256, 256, 256 and 232.
  Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
  for (std::size_t p = 0; p < frames; p += block) {
    const std::size_t n = std::min(block, frames - p);
    const std::span<float> ch[2] = {std::span<float>(out.left).subspan(p, n),
                                    std::span<float>(out.right).subspan(p, n)};
    e.process(ch);
  }
  return out;
}

std::array<float, 8> values(BrontaluneEngine& e) {
  std::array<float, 8> v{};
  // NaN marks any index the engine does not report; v.at throws on an index of 8 or more.
  v.fill(kNan);
  e.values([&](std::uint32_t i, float x) { v.at(i) = x; });
  return v;
}

TEST(Engine, RefusesSampleRatesItCannotRunAt) {
  // NaN, infinity, negative, zero and values just outside 8000 to 768000 all fail with the same
  // message.
  for (float rate : {kNan, kInf, -48000.0f, 0.0f, 7999.0f, 768001.0f}) {
    auto e = BrontaluneEngine::create(rate);
    ASSERT_FALSE(e.ok()) << rate;
    EXPECT_EQ(e.error(), "the sample rate must lie between 8 kHz and 768 kHz");
  }
  // The fade lasts 6 ms, rounded to whole frames: 44100 × 0.006 = 264.6 gives 265, and 48000 gives
  // 288.
  for (auto [rate, fade] : {std::pair{8000.0f, 48u}, {44100.0f, 265u}, {48000.0f, 288u}, {768000.0f, 4608u}}) {
    auto e = BrontaluneEngine::create(rate);
    ASSERT_TRUE(e.ok()) << rate;
    EXPECT_EQ(e->fade_length(), fade) << rate;
  }
}

// The faded engine's output is the unfaded twin's times the raised cosine,
// then exact silence from a reset synth and effect tail.
TEST(Engine, ReloadFadesOverSixMillisecondsThenResets) {
  // Two identical engines holding four notes for 4800 frames, so the fade acts on a sounding
  // output.
  BrontaluneEngine faded = make();
  BrontaluneEngine plain = make();
  for (BrontaluneEngine* e : {&faded, &plain}) {
    e->set_param(id(Global::Width), 3);
    for (std::uint8_t k : {48, 55, 60, 64}) on(*e, k);
    render(*e, 4800);
  }
  faded.prepare_load();
  EXPECT_EQ(faded.fade_state(), FadeState::Fading);
  Stereo a, b;
  for (int call = 0; call < 6; ++call) {
    // During the fade only faded gets a new volume, yet its output is compared against plain,
    // which never got it. The volume therefore must not reach the output until the reset.
    if (call == 1) {
      faded.prepare_load();  // neither restarts nor prolongs the fade
      faded.set_param(id(Global::Volume), -3.0f);
      on(faded, 72);
      on(plain, 72);
    }
    a.append(render(faded, 100, 100));
    b.append(render(plain, 100, 100));
  }
  const std::size_t length = faded.fade_length();
  ASSERT_EQ(length, 288u);
  for (std::size_t k = 0; k < 600; ++k) {
    // x runs from 0 at k = 0 to 1 at k = 287, so g falls from 1 to exactly 0 over the fade's 288
    // frames.
    const float x = std::fmin(static_cast<float>(k) / static_cast<float>(length - 1), 1.0f);
    const float g = 0.5f * std::cos(3.14159265358979f * x) + 0.5f;
    // Past the fade the faded engine is silent even though plain still sounds at frame 400. The
    // reset also drops note 72, started mid-fade.
    const float want_l = k < length ? b.left[k] * g : 0.0f;
    const float want_r = k < length ? b.right[k] * g : 0.0f;
    ASSERT_EQ(a.left[k], want_l) << k;
    ASSERT_EQ(a.right[k], want_r) << k;
  }
  EXPECT_NE(b.left[400], 0.0f);
  // The gain at frame 0 is exactly 1, so the first sample is untouched.
  EXPECT_EQ(a.left[0], b.left[0]);
  EXPECT_EQ(faded.fade_state(), FadeState::Running);
  EXPECT_EQ(faded.synth().sounding(), 0u);
  EXPECT_EQ(faded.synth().patch().fx.volume_db, -3.0f);
}

// With nothing rendered yet there is nothing to fade, so the reset is only marked pending. It also
// drops the note sent before prepare_load.
TEST(Engine, ReloadBeforeAnyRenderingResetsWithoutFade) {
  BrontaluneEngine e = make();
  on(e, 60);
  e.prepare_load();
  EXPECT_EQ(e.fade_state(), FadeState::ResetPending);
  const Stereo out = render(e, 2048);
  EXPECT_EQ(e.fade_state(), FadeState::Running);
  for (float x : out.left) ASSERT_EQ(x, 0.0f);
  EXPECT_EQ(e.synth().sounding(), 0u);
}

// A mono call longer than a piece renders what the left channel of a stereo
// call gets; further channels of a stereo call are silenced.
TEST(Engine, ProcessOverwritesEveryChannelInPieces) {
  BrontaluneEngine mono = make();
  BrontaluneEngine stereo = make();
  on(mono, 60);
  on(stereo, 60);
  // Buffers start at 7, so any sample process fails to write would show.
  std::vector<float> m(3000, 7.0f);
  std::vector<float> l(3000, 7.0f), r(3000, 7.0f), extra(3000, 7.0f);
  const std::span<float> one[1] = {m};
  const std::span<float> three[3] = {l, r, extra};
  mono.process(one);
  stereo.process(three);
  // The mono channel gets what the stereo call's left channel gets, across 3000 frames split into
  // pieces.
  EXPECT_EQ(m, l);
  EXPECT_NE(l[2999], 0.0f);
  for (float x : extra) ASSERT_EQ(x, 0.0f);
  // An empty channel list and a zero-length channel must both be accepted.
  const std::span<float> none[1] = {std::span<float>()};
  mono.process(std::span<const std::span<float>>());
  mono.process(none);
}

TEST(Engine, ParameterValuesWaitForTheNextNoteOrProcess) {
  BrontaluneEngine e = make();
  const auto before = e.patch();
  // 238 and the largest id lie past the last parameter and change nothing.
  e.set_param(238, 1.0f);
  e.set_param(std::numeric_limits<std::uint32_t>::max(), 1.0f);
  EXPECT_EQ(e.patch(), before);

  // The engine's patch takes the clamped 6 dB at once, while the synth keeps its earlier value
  // until the next note or process call.
  e.set_param(id(Global::Volume), 12.0f);  // clamped by the patch
  EXPECT_EQ(e.patch().fx.volume_db, 6.0f);
  EXPECT_EQ(e.synth().patch().fx.volume_db, -20.0f);
  on(e, 60);
  EXPECT_EQ(e.synth().patch().fx.volume_db, 6.0f);
}

TEST(Engine, NotesAndControllers) {
  // The softest velocity stands in for 0, near-0 and NaN.
  Stereo softest;
  // The first velocity, 1/127, sets the reference output. The others, including -1, must render
  // the same bits.
  for (float v : {1.0f / 127.0f, 0.0f, 0.001f, kNan, -1.0f}) {
    BrontaluneEngine e = make();
    e.set_param(id(Global::Velocity), 1.0f);
    on(e, 60, v);
    const Stereo out = render(e, 1024);
    if (softest.left.empty())
      softest = out;
    else
      EXPECT_EQ(out.left, softest.left) << v;
  }

  BrontaluneEngine e = make();
  on(e, 60);
  render(e, 128);
  // Values from 64 hold the pedal down and 63 lifts it, so the note stays in phase 1 until the
  // lift.
  cc(e, 64, 64);  // pedal down
  off(e, 60);
  render(e, 128);
  EXPECT_EQ(e.synth().phases()[0], 1u) << "held by the pedal";
  cc(e, 64, 63);  // pedal up
  EXPECT_EQ(e.synth().phases()[0], 2u);

  on(e, 62);
  on(e, 64);
  render(e, 128);
  // Controller 123 is the MIDI all-notes-off message. The same numbers under a program-change
  // status must do nothing, while the controller releases both held notes.
  e.note(NoteEvent::Midi{0xC0, 123, 0});  // a program change, not a controller
  EXPECT_EQ(e.synth().phases()[1], 1u);
  cc(e, 123, 0);
  EXPECT_EQ(e.synth().phases()[1], 2u);
  EXPECT_EQ(e.synth().phases()[2], 2u);
}

TEST(Engine, TransportReleasesOnStopAndRestartsSyncedLfo2OnStart) {
  BrontaluneEngine e = make();
  on(e, 60);
  // Stopping the transport releases a note that was held through a playing transport.
  e.transport(Transport{.playing = true});
  render(e, 256);
  EXPECT_EQ(e.synth().phases()[0], 1u);
  e.transport(Transport{.playing = false});
  EXPECT_EQ(e.synth().phases()[0], 2u);

  // After a start, a synced LFO 2 runs as from a fresh engine.
  const auto lfo2_run = [](BrontaluneEngine& x, int ticks) {
    std::vector<float> out;
    for (int i = 0; i < ticks; ++i) {
      // One value reading per 64-frame render, so both engines are sampled at the same points.
      render(x, 64, 64);
      out.push_back(values(x)[static_cast<std::size_t>(Value::Lfo2)]);
    }
    return out;
  };
  BrontaluneEngine fresh = make();
  BrontaluneEngine started = make();
  for (BrontaluneEngine* x : {&fresh, &started}) {
    // LFO 2 synced to the tempo, with shape 0 and division 0 on both engines.
    x->set_param(id(Global::Lfo2Sync), 1.0f);
    x->set_param(id(Global::Lfo2Shape), 0.0f);
    x->set_param(id(Global::Lfo2Division), 0.0f);
  }
  const std::vector<float> want = lfo2_run(fresh, 40);
  // After 25 ticks the start must put LFO 2 back where a fresh engine begins.
  lfo2_run(started, 25);
  started.transport(Transport{.playing = true});
  EXPECT_EQ(lfo2_run(started, 40), want);

  // Tempos that are not positive and finite leave the synced rate alone.
  BrontaluneEngine steady = make();
  steady.set_param(id(Global::Lfo2Sync), 1.0f);
  steady.set_param(id(Global::Lfo2Shape), 0.0f);
  steady.set_param(id(Global::Lfo2Division), 0.0f);
  // Zero, negative, NaN, infinite and absurdly large tempos are ignored, so steady must match
  // fresh.
  for (double tempo : {0.0, -90.0, std::nan(""), HUGE_VAL, 1e300}) steady.transport(Transport{.tempo = tempo});
  EXPECT_EQ(lfo2_run(steady, 40), want);
  // A valid tempo of 180 changes the synced rate. The reset restarts the phase, so the difference
  // comes from the rate alone.
  steady.transport(Transport{.tempo = 180.0});
  steady.reset();
  EXPECT_NE(lfo2_run(steady, 40), want);
}

TEST(Engine, ValuesFollowTheVoicesAndTheLimiter) {
  BrontaluneEngine e = make();
  auto v = values(e);
  // A silent engine reports 0 for the first three values.
  EXPECT_EQ(v[0], 0.0f) << "no gain reduction";
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);

  e.set_param(id(Global::Lfo1Rate), 8.0f);
  e.set_param(id(Global::Lfo2Rate), 8.0f);
  e.set_param(id(0, OscField::MorphLfo2), 1.0f);
  e.set_param(id(1, OscField::MorphLfo1), 1.0f);
  e.set_param(id(Global::Limiter), 1.0f);
  e.set_param(id(Global::Volume), 6.0f);
  e.set_param(id(Global::Width), 7.0f);
  // Twelve keys, 40 to 51, held at full velocity with volume and limiter up.
  for (std::uint8_t k = 40; k < 52; ++k) on(e, k);
  std::array<float, 8> lo, hi;
  lo.fill(kInf);
  hi.fill(-kInf);
  for (int block = 0; block < 100; ++block) {
    render(e, 256);
    v = values(e);
    for (std::size_t i = 0; i < 8; ++i) {
      ASSERT_TRUE(std::isfinite(v[i])) << i;
      lo[i] = std::fmin(lo[i], v[i]);
      hi[i] = std::fmax(hi[i], v[i]);
    }
  }
  EXPECT_LT(lo[0], -1.0f) << "the limiter works on twelve loud voices";
  // Value 1 stays at exactly 12 in every block, matching the twelve held keys.
  EXPECT_EQ(lo[1], 12.0f);
  EXPECT_EQ(hi[1], 12.0f);
  for (std::size_t i : {2, 3}) EXPECT_GT(lo[i], 0.0f) << i;
  // Values 4 to 7 must swing by more than 0.2. Both LFOs at 8 Hz run about four cycles in 100
  // blocks of 256 frames at 48 kHz.
  for (std::size_t i : {4, 5, 6, 7}) EXPECT_LT(lo[i] + 0.2f, hi[i]) << i;
}

// Frames arrive through the telemetry tap at most once per 1/60 s of audio
// and carry the newest voice's display lanes.
TEST(Engine, CurveFrameCadenceAndWords) {
  auto [tap, reader] = quillframe_bridge::telemetry::telemetry_with_frame(CurveFrame::kWords);
  BrontaluneEngine e = make();
  e.set_param(id(Global::Width), 1.0f);
  e.set_param(id(1, OscField::MorphSpread), 0.3f);
  // Three inner points on oscillator 0 give the four segments checked below.
  e.set_param(id(0, OscField::Points), 3.0f);
  on(e, 67);

  std::vector<float> l(256), r(256);
  const std::span<float> ch[2] = {l, r};
  std::vector<int> published;
  CurveFrame last;
  // Lanes are copied when a frame arrives, so they match the frame's contents and not a later
  // state.
  std::array<brontalune_engine::synth::DisplayLane, 2> lanes{};
  for (int block = 0; block < 20; ++block) {
    e.process(ch);
    // The tap publishes a frame once 800 frames, 1/60 s at 48 kHz, have passed since the last one.
    // Three blocks are 768 frames, four are 1024.
    tap.write_block(e, ch);
    if (auto f = reader.poll_frame()) {
      published.push_back(block);
      last = CurveFrame::from_words(*f);
      lanes = e.synth().lanes();
    }
  }
  // 256-frame blocks against the 800-frame period: the first call, then every fourth.
  EXPECT_EQ(published, (std::vector<int>{0, 4, 8, 12, 16}));

  EXPECT_TRUE(last.sounding());
  EXPECT_EQ(last.key(), 67.0f);
  for (std::size_t o = 0; o < 2; ++o) {
    const auto& lane = lanes[o];
    EXPECT_EQ(last.morph(o), lane.morph);
    EXPECT_EQ(last.segments(o), static_cast<float>(lane.current.count));
    for (std::size_t k = 0; k < 7; ++k)
      EXPECT_EQ(last.start(o, k), static_cast<float>(lane.current.starts[k] / 4294967296.0));
    for (std::size_t i : {0u, 100u, 255u})
      EXPECT_EQ(last.curve(o, i), lane.current.eval(static_cast<std::uint32_t>(i) << 24));
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(last.y(o, k), lane.ys[k]);
  }
  EXPECT_EQ(last.segments(0), 4.0f) << "three inner points";
  EXPECT_FALSE(last.has_pair(0));
  ASSERT_TRUE(last.has_pair(1)) << "two members spread in morph";
  const auto& pair = lanes[1].pair;
  EXPECT_EQ(last.pair(1, 0, 50), pair[0].eval(50u << 24));
  EXPECT_EQ(last.pair(1, 1, 200), pair[1].eval(200u << 24));

  e.reset();  // the first frame after a reset publishes at once
  e.process(ch);
  tap.write_block(e, ch);
  auto f = reader.poll_frame();
  ASSERT_TRUE(f.has_value());
  EXPECT_FALSE(CurveFrame::from_words(*f).sounding());
}

// Rejects NaN, infinities and subnormals, which would hint at unstable or denormal-heavy
// processing.
bool clean(float x) { return std::isfinite(x) && std::fpclassify(x) != FP_SUBNORMAL; }

// Random notes, random values for every parameter (NaN and infinities among
// them) and random block sizes: two fresh engines agree bit for bit, and the
// output stays finite and free of subnormals.
TEST(Engine, RandomAbuseIsDeterministicAndClean) {
  BrontaluneEngine a = make();
  BrontaluneEngine b = make();
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float odd[] = {kNan, kInf, -kInf, 1e30f, -1e30f, 0.0f};
  std::vector<float> al(4096), ar(4096), bl(4096), br(4096);
  std::size_t total = 0;
  float peak = 0.0f;
  while (total < 96000) {
    // Three in eight events are note-ons, one a note-off, and half set a parameter.
    const auto roll = rng() % 8;
    if (roll < 3) {
      const auto key = static_cast<std::uint8_t>(rng() % 128);
      const float vel = unit(rng);
      for (BrontaluneEngine* e : {&a, &b}) on(*e, key, vel);
    } else if (roll < 4) {
      const auto key = static_cast<std::uint8_t>(rng() % 128);
      for (BrontaluneEngine* e : {&a, &b}) off(*e, key);
    } else {
      // Indices 238 and 239 are out of range and borrow parameter 0's spec for their value. The
      // engine must ignore them.
      const auto index = static_cast<std::uint32_t>(rng() % 240);
      const auto& spec = Param::at(index < 238 ? index : 0)->spec();
      // One value in ten is drawn from NaN, infinities, huge magnitudes or zero instead of the
      // parameter's range.
      const float value = rng() % 10 == 0 ? odd[rng() % 6] : spec.min + (spec.max - spec.min) * unit(rng);
      for (BrontaluneEngine* e : {&a, &b}) e->set_param(index, value);
    }
    if (rng() % 50 == 0)
      for (BrontaluneEngine* e : {&a, &b}) e->prepare_load();
    // A quarter of the calls take 1 to 4096 frames, the rest 1 to 300.
    const std::size_t n = 1 + rng() % (rng() % 4 == 0 ? 4096 : 300);
    const std::span<float> ca[2] = {std::span<float>(al).first(n), std::span<float>(ar).first(n)};
    const std::span<float> cb[2] = {std::span<float>(bl).first(n), std::span<float>(br).first(n)};
    a.process(ca);
    b.process(cb);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(clean(al[i]) && clean(ar[i])) << "frame " << total + i << ": " << al[i] << " " << ar[i];
      // Bit patterns are compared, so even NaN payloads or signed zeros must agree.
      ASSERT_EQ(quillframe_base::num::bits(al[i]), quillframe_base::num::bits(bl[i])) << "frame " << total + i;
      ASSERT_EQ(quillframe_base::num::bits(ar[i]), quillframe_base::num::bits(br[i])) << "frame " << total + i;
      peak = std::fmax(peak, std::fabs(al[i]));
    }
    for (float x : values(a)) ASSERT_TRUE(std::isfinite(x));
    total += n;
  }
  // Guards against passing only because both engines stayed silent.
  EXPECT_GT(peak, 0.01f);
}

}  // namespace
