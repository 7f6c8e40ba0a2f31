/*
 * Tests the audio-thread processor with a recording engine. The fixture wires a Processor to an
 * 8-row table, a link whose UI end stays in `ends.first`, and shared parameter ids. block() builds
 * one host process call over two 64-sample float outputs preset to 1.0, plus the fixture's input
 * and output event lists. The tests check block splitting at event times, host value handling,
 * transport defaults, refused buffers, blocks without ports, and batch_range bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include <xmmintrin.h>

#include "quillframe-clap/processor.h"
#include "test_support.h"

namespace {

namespace abi = quillframe_clap::abi;
using quillframe_clap::processor::Processor;
using clap_test::RecordingEngine;

struct ProcessorFixture : ::testing::Test {
  static constexpr std::size_t kParams = 8;
  std::vector<quillframe_model::param::ParamSpec> table = clap_test::small_table(kParams);
  std::vector<float> defaults = std::vector<float>(kParams, 0.5f);
  std::shared_ptr<quillframe_clap::Shared> shared = std::make_shared<quillframe_clap::Shared>(
      quillframe_clap::params::ParamIds::create(table).value());
  std::pair<quillframe_bridge::native::UiLink, quillframe_bridge::native::EngineEnd> ends =
      quillframe_bridge::native::bridge_with_frame(defaults, 64, 0);
  // Declared after `ends`, whose engine end it moves from; `ends.first` remains usable as the UI
  // side.
  std::unique_ptr<Processor<RecordingEngine>> proc = std::make_unique<Processor<RecordingEngine>>(
      RecordingEngine{}, quillframe_clap::link::Link(std::move(ends.second)), shared, table);

  std::vector<float> left = std::vector<float>(64, 1.0f), right = std::vector<float>(64, 1.0f);
  float* channels[2] = {left.data(), right.data()};
  abi::AudioBuffer out_buffer{channels, nullptr, 2, 0, 0};
  test_host::InputEvents in;
  clap_test::OutputList out;

  // Leaves transport and audio inputs empty; tests set them on the returned copy.
  abi::Process block(std::uint32_t frames) {
    abi::Process p{};
    p.frames_count = frames;
    p.audio_outputs = &out_buffer;
    p.audio_outputs_count = 1;
    p.in_events = in.get();
    p.out_events = out.get();
    return p;
  }
  std::vector<std::string>& calls() { return proc->engine().calls; }
};

TEST_F(ProcessorFixture, SplitsTheBlockAtEveryEventTime) {
  // Events fall at 0, 10, 10, 40 and 70 in a 64-frame block.
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0, 0));
  in.add(test_host::param(10, 2, 0.25));
  in.add(test_host::note(abi::kEventNoteOn, 10, 0, 62, 1.0, 0));
  in.add(test_host::note(abi::kEventNoteOff, 40, 0, 60, 0.0, 0));
  in.add(test_host::note(abi::kEventNoteOff, 70, 0, 62, 0.0, 0));
  const abi::Process p = block(64);
  EXPECT_EQ(proc->process(p).status, abi::kProcessContinue);
  // Audio runs between event times: 0 to 10, 10 to 40, and 40 to 64, giving 10, 30 and 24. The off
  // at 70 lies past the block; it is dispatched after the last audio, not dropped.
  EXPECT_EQ(calls(), (std::vector<std::string>{"on 60", "process 10", "set 2=0.250000", "on 62", "process 30",
                                               "off 60", "process 24", "off 62"}));
  EXPECT_EQ(left[0], 0.25f);
}

TEST_F(ProcessorFixture, AudioBeforeTheFirstEventAndEmptyBlocks) {
  in.add(test_host::note(abi::kEventNoteOn, 5, 0, 60, 1.0, 0));
  proc->process(block(64));
  // The first event sits at 5, so 5 frames are processed before it and 59 after it.
  EXPECT_EQ(calls(), (std::vector<std::string>{"process 5", "on 60", "process 59"}));
  calls().clear();
  // `in` still holds the note, so the zero-frame block dispatches it again without calling
  // process.
  proc->process(block(0));
  EXPECT_EQ(calls(), (std::vector<std::string>{"on 60"}));
}

TEST_F(ProcessorFixture, HostValuesAreClampedPublishedAndNeverNonFinite) {
  // Row 3 receives 2.0 and is clamped to 1.0. The NaN and infinite values for row 4 and the
  // unknown id 99 are dropped.
  in.add(test_host::param(0, 3, 2.0));
  in.add(test_host::param(0, 4, std::nan("")));
  in.add(test_host::param(0, 4, INFINITY));
  in.add(test_host::param(0, 99, 0.5));
  proc->process(block(16));
  EXPECT_EQ(calls(), (std::vector<std::string>{"set 3=1.000000", "process 16"}));
  std::vector<std::pair<std::uint32_t, float>> seen;
  ends.first.poll_host([&](std::uint32_t i, float v) { seen.emplace_back(i, v); });
  // Only the clamped row 3 is published to the UI side.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, float>>{{3, 1.0f}}));
}

TEST_F(ProcessorFixture, TransportFallsBackToDefaults) {
  abi::EventTransport t{};
  t.flags = abi::kTransportHasTempo | abi::kTransportIsPlaying | abi::kTransportHasBeatsTimeline;
  // A zero tempo is treated as missing, so the engine sees 120.
  t.tempo = 0.0;
  // The song position is three beats in the host's fixed-point beat format, and the engine sees
  // 3.0.
  t.song_pos_beats = static_cast<abi::BeatTime>(3 * abi::kBeatTimeFactor);
  abi::Process p = block(8);
  p.transport = &t;
  proc->process(p);
  EXPECT_EQ(proc->engine().last_transport.tempo, 120.0);
  EXPECT_TRUE(proc->engine().last_transport.playing);
  EXPECT_EQ(proc->engine().last_transport.beats, 3.0);
  t.tempo = 140.0;
  proc->process(p);
  EXPECT_EQ(proc->engine().last_transport.tempo, 140.0);
  p.transport = nullptr;
  proc->process(p);
  // Without a transport the engine receives a default Transport.
  EXPECT_EQ(proc->engine().last_transport, quillframe_bridge::transport::Transport{});
}

TEST_F(ProcessorFixture, DoubleOnlyBuffersAreRefusedButEventsStillArrive) {
  double* d[2] = {nullptr, nullptr};
  abi::AudioBuffer doubles{nullptr, d, 2, 0, 0};
  in.add(test_host::param(0, 2, 0.75));
  abi::Process p = block(8);
  p.audio_outputs = &doubles;
  // The float control register is read so the test can check that the error path leaves it as it
  // found it.
  const unsigned before = _mm_getcsr();
  const auto outcome = proc->process(p);
  EXPECT_EQ(outcome.status, abi::kProcessError);
  EXPECT_STREQ(outcome.error, "expected f32 audio");
  // The host value still reaches the engine even though the audio is refused.
  EXPECT_EQ(calls(), (std::vector<std::string>{"set 2=0.750000"}));
  EXPECT_EQ(_mm_getcsr(), before);

  // A float input beside a double-only output is a buffer error, not a
  // precision complaint.
  float in_left[8] = {}, in_right[8] = {};
  float* in_channels[2] = {in_left, in_right};
  abi::AudioBuffer floats{in_channels, nullptr, 2, 0, 0};
  p.audio_inputs = &floats;
  p.audio_inputs_count = 1;
  EXPECT_STREQ(proc->process(p).error, "audio buffers of mixed precision");
}

TEST_F(ProcessorFixture, NoPortsStillDispatchesEventsAndDrainsTheLink) {
  ends.first.send(quillframe_bridge::event::EngineEvent::set_param(1, 1.0f));
  in.add(test_host::note(abi::kEventNoteOn, 3, 0, 61, 0.5, 0));
  abi::Process p = block(8);
  // With no output ports, no audio is processed, but UI and host events still reach the engine.
  p.audio_outputs_count = 0;
  proc->process(p);
  // The value the UI queued reaches the engine before the host's note.
  EXPECT_EQ(calls(), (std::vector<std::string>{"set 1=1.000000", "on 61"}));
  // The link still drains to the host during a block without ports.
  ASSERT_EQ(out.pushed.size(), 1u);
}

TEST(BatchRange, BoundsAreClampedToTheBlock) {
  using quillframe_clap::processor::Bound;
  using quillframe_clap::processor::batch_range;
  // An included start stays at 3, and an excluded end stays at 10.
  EXPECT_EQ(batch_range({Bound::Kind::Included, 3}, {Bound::Kind::Excluded, 10}, 64), std::pair(3u, 10u));
  // An excluded start moves to 4, and an included end moves to 11.
  EXPECT_EQ(batch_range({Bound::Kind::Excluded, 3}, {Bound::Kind::Included, 10}, 64), std::pair(4u, 11u));
  // Default bounds cover the whole block.
  EXPECT_EQ(batch_range({}, {}, 64), std::pair(0u, 64u));
  // Bounds past the block clamp to an empty range at its end.
  EXPECT_EQ(batch_range({Bound::Kind::Included, 70}, {Bound::Kind::Excluded, 90}, 64), std::pair(64u, 64u));
}

}  // namespace
