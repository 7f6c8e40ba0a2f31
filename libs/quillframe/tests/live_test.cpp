/*
 * Tests the live state that reads engine telemetry: scope window, values, frame words, engine
 * meter peaks and the per-control meter readings built from them. A scripted engine is driven
 * through a telemetry tap/reader pair. Each `Audio::block` writes one sine block, and during that
 * write the engine's value, meter and frame sinks are called. `Live::read` then pulls from the
 * reader at a given time in milliseconds, and the change counters reveal which parts it actually
 * took in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor_fixture.h"
#include "quillframe-base/numeric.h"
#include "quillframe-bridge/engine.h"
#include "quillframe-bridge/telemetry.h"
#include "quillframe/live.h"

namespace quillframe::test {
namespace {

namespace engine = quillframe_bridge::engine;
namespace tele = quillframe_bridge::telemetry;
using editor::live::Live;
using editor::live::MeterSource;

// Reports a fixed value for index 0, a fixed meter pair for index 1, and frame words only once
// after they are set.
struct ScriptedEngine : engine::EngineDefaults {
  std::array<float, 2> pair1{0, 0};
  float value0 = 0;
  std::vector<std::uint32_t> frame_words;

  void note(const engine::NoteEvent&) {}
  void set_param(std::uint32_t, float) {}
  void transport(const engine::Transport&) {}
  void process(engine::Channels) {}
  void reset() {}
  void values(engine::ValueSink sink) { sink(0, value0); }
  void meters(engine::MeterSink sink) { sink(1, pair1[0], pair1[1]); }
  void frame(engine::FrameSink sink) {
    if (!frame_words.empty()) sink(frame_words);
    // Clearing after one delivery means later blocks carry no frame, so a repeated frame is not
    // counted as a change.
    frame_words.clear();
  }
};

struct Audio {
  // Creates a connected tap and reader pair with four frame words.
  std::pair<tele::TelemetryTap, tele::TelemetryReader> link = tele::telemetry_with_frame(4);
  ScriptedEngine eng;

  void block(float amplitude, std::size_t n = tele::SCOPE_LEN) {
    std::vector<float> l(n), r(n);
    // A slow sine whose peak approaches the amplitude; blocks of the default scope length fill the
    // scope.
    for (std::size_t i = 0; i < n; ++i) l[i] = r[i] = amplitude * std::sin(static_cast<float>(i) * 0.05f);
    std::array<std::span<float>, 2> views{l, r};
    link.first.write_block(eng, engine::Channels(views.data(), 2));
  }
};

TEST(Live, ReadsEveryPartOfTheTelemetryAndCountsOnlyChanges) {
  Live live(kLayout);
  ASSERT_EQ(live.meters.size(), 1u);
  EXPECT_EQ(live.meters[0].control, 3);
  Audio audio;
  audio.eng.pair1 = {0.5f, 0.25f};
  audio.eng.value0 = -3.0f;
  audio.eng.frame_words = {quillframe_base::num::bits(1.5f), 0, 0, 0};
  audio.block(0.5f);

  live.read(audio.link.second, 100.0);
  EXPECT_EQ(live.scope_reads, 1u);
  EXPECT_EQ(live.window_changes, 1u);
  ASSERT_EQ(live.window.size(), editor::live::kScopeWindow);
  EXPECT_EQ(live.scope_at, 100.0);
  EXPECT_EQ(live.values[0], -3.0f);
  EXPECT_EQ(live.value_changes, 1u);
  ASSERT_EQ(live.frame.size(), 4u);
  EXPECT_EQ(live.frame[0], 1.5f);
  EXPECT_EQ(live.frame_changes, 1u);
  EXPECT_EQ(live.engine_peaks[1], (std::pair{0.5f, 0.25f}));
  EXPECT_EQ(live.meters[0].changes, 1u);
  EXPECT_EQ(live.meters[0].reading.channels, 2u);
  // A peak of 0.5 is 20 log10 0.5, about -6.02 dB.
  EXPECT_NEAR(live.meters[0].reading.level[0], -6.02f, 0.05f);

  // Nothing new: no counter moves, and the meter holds still at the same time.
  live.read(audio.link.second, 100.0);
  EXPECT_EQ(live.scope_reads, 1u);
  EXPECT_EQ(live.window_changes, 1u);
  EXPECT_EQ(live.value_changes, 1u);
  EXPECT_EQ(live.frame_changes, 1u);
  EXPECT_EQ(live.meters[0].changes, 1u);
  // Engine peaks read as zero once they have been consumed and nothing new has arrived.
  EXPECT_EQ(live.engine_peaks[1], (std::pair{0.0f, 0.0f}));
}

TEST(Live, MeterSourcesPickPeaksAndUnknownPairsReadAsSilence) {
  Live live(kLayout);
  Audio audio;
  audio.eng.pair1 = {0.5f, 0.5f};
  // Pair 5 is one the scripted engine never reports.
  live.meters[0].source = MeterSource::engine_pair(5);
  audio.block(0.1f, 64);
  live.read(audio.link.second, 0.0);
  EXPECT_EQ(live.meters[0].reading.channels, 2u);
  // An unknown pair gives a two-channel reading at minus infinity, that is silence.
  EXPECT_EQ(live.meters[0].reading.level[0], -std::numeric_limits<float>::infinity());
  live.meters[0].source = MeterSource::engine_pair(1);
  audio.block(0.1f, 64);
  live.read(audio.link.second, 16.0);
  EXPECT_NEAR(live.meters[0].reading.level[1], -6.02f, 0.05f);
}

TEST(Live, TheScopeIsReadAtMostOncePerInterval) {
  Live live(kLayout);
  live.scope.interval_ms = 50;
  Audio audio;
  audio.block(0.5f);
  live.read(audio.link.second, 0.0);
  audio.block(0.7f);
  live.read(audio.link.second, 20.0);
  EXPECT_EQ(live.scope_reads, 1u);
  // 50 ms after the last scope read is enough; 20 ms was not, so the 0.7 block is only taken now.
  live.read(audio.link.second, 50.0);
  EXPECT_EQ(live.scope_reads, 2u);
  EXPECT_EQ(live.window_changes, 2u);
}

}  // namespace
}  // namespace quillframe::test
