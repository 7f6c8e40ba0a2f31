// An instance of the test product driven through the C boundary: parameter
// info and text, values and flushes, the flush request rule, activation and
// processing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include "test-host/alloc_counter.h"
#include "product_fixture.h"

namespace {

namespace abi = quillframe_clap::abi;
using clap_test::Instance;

constexpr abi::clap_id kGain = 100, kShape = 101, kLevel = 105;

TEST_F(Instance, ParamInfoOfEveryRow) {
  ASSERT_EQ(params->count(plugin), 6u);
  struct Row {
    abi::clap_id id;
    std::uint32_t flags;
    const char* name;
    double min, max, def;
  };
  // Expected name of row 104: 255 letters cycling through a to z.
  const std::string long_name = [] {
    std::string s;
    for (std::size_t i = 0; i < 255; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  }();
  // Expected row data in index order, ids 100 to 105.
  const std::vector<Row> rows = {
      {100, 0x20, "Gain", 0, 1, 0.5},         {101, 0x10021, "Shape", 0, 2, 0},
      {102, 0x4, "Drift", 0, 1, 0},           {103, 0x10005, "Closed", 0, 1, 0},
      {104, 0x20, long_name.c_str(), 0, 1, 0.25}, {105, 0x20, "Level", 0, 1, 0.25},
  };
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    abi::ParamInfo info;
    // Filling with 0x55 first shows that get_info writes every field checked below, the null
    // cookie and empty module included.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_TRUE(params->get_info(plugin, i, &info));
    EXPECT_EQ(info.id, rows[i].id);
    EXPECT_EQ(info.flags, rows[i].flags) << i;
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_STREQ(info.name, rows[i].name);  // a 300-byte name is cut to 255
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.min_value, rows[i].min);
    EXPECT_EQ(info.max_value, rows[i].max);
    EXPECT_EQ(info.default_value, rows[i].def);
  }
  // An index out of range must fail and leave the struct as it was.
  abi::ParamInfo untouched{};
  untouched.id = 9;
  EXPECT_FALSE(params->get_info(plugin, 6, &untouched));
  EXPECT_EQ(untouched.id, 9u);
  EXPECT_FALSE(params->get_info(plugin, 0, nullptr));
}

TEST_F(Instance, ValueTextBothWays) {
  char text[32];
  ASSERT_TRUE(params->value_to_text(plugin, kShape, 1.0, text, sizeof text));
  EXPECT_STREQ(text, "Square");
  // A 4-byte buffer holds 3 characters and the terminator, so "Square" becomes "Squ".
  char small[4] = {'x', 'x', 'x', 'x'};
  ASSERT_TRUE(params->value_to_text(plugin, kShape, 1.0, small, 4));
  EXPECT_STREQ(small, "Squ");
  // Capacity 1 leaves room only for the terminator, which is written, yet the call fails.
  EXPECT_FALSE(params->value_to_text(plugin, kShape, 1.0, small, 1));
  EXPECT_EQ(small[0], '\0');
  small[0] = 'x';
  EXPECT_FALSE(params->value_to_text(plugin, kShape, 1.0, small, 0));
  EXPECT_EQ(small[0], 'x');  // capacity 0: nothing written
  EXPECT_FALSE(params->value_to_text(plugin, kShape, 1.0, nullptr, 0));

  const std::size_t logs = product.host.record.logs.size();
  EXPECT_FALSE(params->value_to_text(plugin, 7, 1.0, text, sizeof text));
  EXPECT_EQ(product.host.record.logs.size(), logs + 1);  // an unknown id is reported

  double v = -1.0;
  // Text lookup gives Sine's value 2.0; an unknown name, bad UTF-8 or an unknown id fail and leave
  // v as it was.
  ASSERT_TRUE(params->text_to_value(plugin, kShape, "Sine", &v));
  EXPECT_EQ(v, 2.0);
  EXPECT_FALSE(params->text_to_value(plugin, kShape, "Triangle", &v));
  EXPECT_FALSE(params->text_to_value(plugin, kShape, "\xC3\x28", &v));  // not UTF-8
  EXPECT_FALSE(params->text_to_value(plugin, 7, "Sine", &v));
  EXPECT_EQ(v, 2.0);

  // get_value, value_to_text and text_to_value with the invalid id each fail and log exactly one
  // "Invalid param_id".
  for (int call = 0; call < 3; ++call) {
    product.host.record.logs.clear();
    double out = 0.0;
    const bool ok = call == 0   ? params->get_value(plugin, abi::kInvalidId, &out)
                    : call == 1 ? params->value_to_text(plugin, abi::kInvalidId, 0.0, text, sizeof text)
                                : params->text_to_value(plugin, abi::kInvalidId, "0", &out);
    EXPECT_FALSE(ok);
    ASSERT_EQ(product.host.record.logs.size(), 1u);
    EXPECT_EQ(product.host.record.logs[0].second, "Invalid param_id");
  }
}

TEST_F(Instance, InactiveFlushPublishesClampedHostValuesAndSendsEditorEdits) {
  product.edit(plugin, 1, 2.0f);
  test_host::InputEvents in;
  // Level 2.0 is above its maximum of 1, Gain is NaN and id 7 is unknown; the note comes with them
  // in the same flush.
  in.add(test_host::param(0, kLevel, 2.0));
  in.add(test_host::param(0, kGain, std::nan("")));
  in.add(test_host::param(0, 7, 0.5));
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  test_host::OutputEvents out;
  params->flush(plugin, in.get(), out.get());

  EXPECT_EQ(product.model_value(plugin, 5), 1.0f);  // the flush pumped the editor
  EXPECT_EQ(product.model_value(plugin, 0), 0.5f);  // a NaN never arrives
  EXPECT_EQ(value_of(kLevel), 1.0);
  // Only the editor's pending Shape edit goes out, between a gesture begin and end.
  EXPECT_EQ(out.values(), (std::vector<std::pair<std::uint32_t, double>>{{kShape, 2.0}}));
  EXPECT_EQ(out.gestures(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{
                                {abi::kEventParamGestureBegin, kShape}, {abi::kEventParamGestureEnd, kShape}}));
  // Three events: begin, value and end; the first one's header must have the size of a gesture
  // event.
  ASSERT_EQ(out.events.size(), 3u);
  const auto* first = reinterpret_cast<const abi::EventHeader*>(out.events[0].data());
  EXPECT_EQ(first->type, abi::kEventParamGestureBegin);
  EXPECT_EQ(first->size, sizeof(abi::EventParamGesture));

  // Null lists are an empty flush.
  params->flush(plugin, nullptr, nullptr);
}

// Fixture activated at 48000 Hz for blocks of up to 64 frames, with processing started; run sends
// the queued input events with one block and then clears them.
struct Active : Instance {
  test_host::StereoOut audio{64};
  test_host::InputEvents in;
  test_host::OutputEvents out;

  void SetUp() override {
    Instance::SetUp();
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
    ASSERT_TRUE(plugin->start_processing(plugin));
  }
  abi::ProcessStatus run(std::uint32_t frames = 64) {
    abi::Process p{};
    p.frames_count = frames;
    p.audio_outputs = audio.get();
    p.audio_outputs_count = 1;
    p.in_events = in.get();
    p.out_events = out.get();
    const abi::ProcessStatus s = plugin->process(plugin, &p);
    in.clear();
    return s;
  }
};

TEST_F(Active, NotesAndValuesTakeEffectAtTheirFrame) {
  in.add(test_host::note(abi::kEventNoteOn, 16, 0, 60, 1.0));
  in.add(test_host::param(32, kGain, 1.0));
  in.add(test_host::midi(48, 0x80, 60, 0));
  // MXCSR must be the same after process, so floating-point mode changes made inside do not leak
  // to the host.
  const unsigned csr = _mm_getcsr();
  ASSERT_EQ(run(), abi::kProcessContinue);
  EXPECT_EQ(_mm_getcsr(), csr);
  for (std::uint32_t f = 0; f < 64; ++f) {
    // The note on at frame 16 sounds at the default gain 0.5, gain 1.0 takes over at frame 32 and
    // the MIDI note off (0x80) at 48 silences it.
    const float want = f < 16 ? 0.0f : f < 32 ? 0.5f : f < 48 ? 1.0f : 0.0f;
    ASSERT_EQ(audio.left[f], want) << f;
    ASSERT_EQ(audio.right[f], want) << f;
  }
  // The block's telemetry is out for the editor.
  EXPECT_EQ(product.engine_value(plugin), 1.0f);
  // The host's value reached the editor: get_value pumps it in first.
  EXPECT_EQ(product.model_value(plugin, 0), 0.5f);
  EXPECT_EQ(value_of(kGain), 1.0);
}

TEST_F(Active, EditorEditsReachTheEngineAndTheHostInTheNextBlock) {
  product.edit(plugin, 0, 0.25f);
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  ASSERT_EQ(run(), abi::kProcessContinue);
  // The editor's edit is in the engine from frame 0 of the next block and goes to the host as one
  // value with its two gesture events.
  EXPECT_EQ(audio.left[0], 0.25f);
  EXPECT_EQ(out.values(), (std::vector<std::pair<std::uint32_t, double>>{{kGain, 0.25}}));
  EXPECT_EQ(out.gestures().size(), 2u);
}

TEST_F(Active, ABlockWithoutFloatBuffersIsRefusedButItsEventsArrive) {
  double* d[2] = {nullptr, nullptr};
  // Only 64-bit channels are given, so process refuses the block, yet its Level event still
  // updates the value.
  abi::AudioBuffer doubles{nullptr, d, 2, 0, 0};
  in.add(test_host::param(0, kLevel, 0.75));
  abi::Process p{};
  p.frames_count = 8;
  p.audio_outputs = &doubles;
  p.audio_outputs_count = 1;
  p.in_events = in.get();
  EXPECT_EQ(plugin->process(plugin, &p), abi::kProcessError);
  EXPECT_TRUE(product.logged("expected f32 audio"));
  EXPECT_EQ(value_of(kLevel), 0.75);
  // A null process struct is refused too.
  EXPECT_EQ(plugin->process(plugin, nullptr), abi::kProcessError);
}

TEST_F(Active, FlushWhileActiveGoesToTheEngine) {
  const auto* params_ext = params;
  test_host::InputEvents flush_in;
  flush_in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  flush_in.add(test_host::param(0, kGain, 0.125));
  // Events flushed while active take effect in the next block: the note starts at gain 0.125.
  params_ext->flush(plugin, flush_in.get(), out.get());
  ASSERT_EQ(run(), abi::kProcessContinue);
  EXPECT_EQ(audio.left[0], 0.125f);
}

TEST_F(Active, ActivationIsCheckedAndAFreshEngineStartsFromTheLink) {
  EXPECT_FALSE(plugin->activate(plugin, 48000.0, 1, 64));
  EXPECT_TRUE(product.logged("activated twice"));
  in.add(test_host::param(0, kGain, 0.75));
  ASSERT_EQ(run(), abi::kProcessContinue);
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  // Zero, negative, NaN, infinite and huge sample rates are all refused.
  for (double rate : {0.0, -44100.0, std::nan(""), double{INFINITY}, 1e300})
    EXPECT_FALSE(plugin->activate(plugin, rate, 1, 64));
  EXPECT_FALSE(plugin->activate(plugin, 4000.0, 1, 64));  // the product's engine refuses it
  EXPECT_TRUE(product.logged("activate: sample rate 4000 is too low"));
  // After the failed activations the instance is inactive, so process refuses.
  EXPECT_EQ(plugin->process(plugin, nullptr), abi::kProcessError);
  ASSERT_TRUE(plugin->activate(plugin, 44100.0, 1, 64));
  ASSERT_TRUE(plugin->start_processing(plugin));
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  ASSERT_EQ(run(), abi::kProcessContinue);
  // The gain of 0.75 from the earlier activation carries over, so the new engine starts from it.
  EXPECT_EQ(audio.left[63], 0.75f);
  // reset silences the held note, so the next block starts at 0.
  plugin->reset(plugin);
  ASSERT_EQ(run(), abi::kProcessContinue);
  EXPECT_EQ(audio.left[0], 0.0f);
  // Destroyed while active: the fixture's destroy deactivates first.
}

TEST_F(Instance, FlushRequestRule) {
  // An edit while nothing processes asks the host once.
  product.edit(plugin, 0, 0.3f);
  timer_tick();
  EXPECT_EQ(product.host.record.flush_requests, 1);
  // The second tick finds nothing pending and does not ask again.
  timer_tick();
  EXPECT_EQ(product.host.record.flush_requests, 1);

  // While the editor state is in use the tick neither pumps nor takes the flag.
  test_product::EditorFacts before{}, after{};
  product.edit(plugin, 0, 0.4f);
  product.facts(plugin, &before);
  product.hold(plugin, true);
  timer_tick();
  product.hold(plugin, false);
  product.facts(plugin, &after);
  EXPECT_EQ(after.pumps, before.pumps);
  EXPECT_EQ(product.host.record.flush_requests, 1);
  // Once released, the next tick takes the pending edit and asks.
  timer_tick();
  EXPECT_EQ(product.host.record.flush_requests, 2);

  // While processing the flag is cleared and nothing is asked.
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
  ASSERT_TRUE(plugin->start_processing(plugin));
  product.edit(plugin, 0, 0.5f);
  timer_tick();
  plugin->stop_processing(plugin);
  timer_tick();
  // The edit made while processing never led to a request, even after processing stopped.
  EXPECT_EQ(product.host.record.flush_requests, 2);

  // A host without "clap.params" is simply not asked.
  product.host.offer_params = false;
  product.edit(plugin, 0, 0.6f);
  timer_tick();
  EXPECT_EQ(product.host.record.flush_requests, 2);
}

TEST_F(Instance, GetValueIsRefusedWhileTheEditorIsBusy) {
  product.hold(plugin, true);
  double v = 0.0;
  // A value read while the editor is held is refused; after release it reads normally.
  EXPECT_FALSE(params->get_value(plugin, kGain, &v));
  product.hold(plugin, false);
  EXPECT_EQ(value_of(kGain), 0.5);
  EXPECT_FALSE(params->get_value(plugin, 7, &v));
}

// A host output queue that keeps nothing, so the count below is the plug-in's.
struct CountingOutput {
  int pushed = 0;
  // The push callback finds the struct through ctx and counts; returning true accepts every event.
  abi::OutputEvents list{this, [](const abi::OutputEvents* l, const abi::EventHeader*) {
                           ++static_cast<CountingOutput*>(l->ctx)->pushed;
                           return true;
                         }};
};

TEST_F(Active, ProcessAllocatesNothingOverALongAutomatedRun) {
  constexpr int kBlocks = 3000;
  std::vector<test_host::InputEvents> blocks(kBlocks);
  for (int b = 0; b < kBlocks; ++b) {
    // Gain automation at frame b % 64, Level at frame 40, a note on every 8th block and its MIDI
    // note off 4 blocks later; every list is built before counting starts.
    blocks[b].add(test_host::param(static_cast<std::uint32_t>(b % 64), kGain, (b % 100) / 100.0));
    blocks[b].add(test_host::param(40, kLevel, 0.5));
    if (b % 8 == 0)
      blocks[b].add(test_host::note(abi::kEventNoteOn, 10, 0, static_cast<std::int16_t>(40 + b % 40), 0.8));
    if (b % 8 == 4) blocks[b].add(test_host::midi(20, 0x80, static_cast<std::uint8_t>(40 + (b - 4) % 40), 0));
  }
  // A playing transport at tempo 128 goes with every block.
  abi::EventTransport transport{};
  transport.header = {sizeof transport, 0, abi::kCoreEventSpace, abi::kEventTransport, 0};
  transport.flags = abi::kTransportHasTempo | abi::kTransportIsPlaying;
  transport.tempo = 128.0;
  std::vector<const abi::InputEvents*> lists;
  for (auto& b : blocks) lists.push_back(b.get());
  CountingOutput queue;
  abi::Process p{};
  p.frames_count = 64;
  p.transport = &transport;
  p.audio_outputs = audio.get();
  p.audio_outputs_count = 1;
  p.out_events = &queue.list;

  long allocations = 0;
  for (int b = 0; b < kBlocks; ++b) {
    if (b % 50 == 0) product.edit(plugin, 1, static_cast<float>(b % 3));  // the editor's edits drain here too
    p.in_events = lists[b];
    // Allocations are counted only around the process call.
    test_host::CountAllocations count;
    ASSERT_EQ(plugin->process(plugin, &p), abi::kProcessContinue);
    allocations += count.count();
  }
  EXPECT_EQ(allocations, 0);
  // Some events must have gone out, so the run produced output while allocating nothing.
  EXPECT_GT(queue.pushed, 0);

  // The counter sees the plug-in's own allocations (the test would be empty otherwise).
  test_host::CountAllocations count;
  const abi::Plugin* other = product.create();
  other->destroy(other);
  EXPECT_GT(count.count(), 0);
}

}  // namespace
