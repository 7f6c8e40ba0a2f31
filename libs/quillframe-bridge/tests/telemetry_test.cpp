/*
 * Tests the telemetry block from both ends: a scripted engine feeds a tap, and a reader over the
 * same words must see channel peaks, engine values, meter peaks, the scope ring and display frames
 * where the layout places them. Some tests build the block by hand, recording the frame capacity
 * before creating the tap and reader, to check buffer choice, the sequence wrap, a nonzero base
 * and capacity limits. The last test runs the writer on its own thread to show that polled frames
 * are never mixed from two writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "quillframe-base/numeric.h"
#include "quillframe-bridge/engine.h"
#include "quillframe-bridge/telemetry.h"

namespace engine = quillframe_bridge::engine;
namespace num = quillframe_base::num;
using namespace quillframe_bridge::telemetry;
using quillframe_bridge::words::SharedWordRun;

namespace {

// Reports whatever the test sets up; hands a frame over only when one is set.
struct ScriptedEngine : engine::EngineDefaults {
  std::vector<std::pair<std::uint32_t, float>> reported_values;
  std::vector<std::tuple<std::uint32_t, float, float>> reported_meters;
  std::vector<std::uint32_t> next_frame;
  bool has_frame = false;

  void note(const engine::NoteEvent&) {}
  void set_param(std::uint32_t, float) {}
  void transport(const engine::Transport&) {}
  void process(engine::Channels) {}
  void reset() {}
  void values(engine::ValueSink sink) {
    for (auto [i, v] : reported_values) sink(i, v);
  }
  void meters(engine::MeterSink sink) {
    for (auto [i, l, r] : reported_meters) sink(i, l, r);
  }
  // A handed frame goes out with the next block only; later blocks report no frame until
  // hand_frame is called again.
  void frame(engine::FrameSink sink) {
    if (has_frame) sink(next_frame);
    has_frame = false;
  }
  void hand_frame(std::vector<std::uint32_t> words) {
    next_frame = std::move(words);
    has_frame = true;
  }
};
static_assert(engine::Engine<ScriptedEngine>);

struct NoSetParam : engine::EngineDefaults {
  void note(const engine::NoteEvent&) {}
  void transport(const engine::Transport&) {}
  void process(engine::Channels) {}
  void reset() {}
  void values(engine::ValueSink) {}
};
// The concept must reject this type, which declares no set_param.
static_assert(!engine::Engine<NoSetParam>);

// Writes one block of the given channels.
void write(TelemetryTap& tap, ScriptedEngine& eng, std::vector<std::vector<float>>& data) {
  // Room for three channels only, so data may hold at most three vectors.
  std::array<std::span<float>, 3> views;
  for (std::size_t c = 0; c < data.size(); ++c) views[c] = data[c];
  tap.write_block(eng, engine::Channels(views.data(), data.size()));
}

// Sample i of the ramp is start + i, so a sample's value tells where it came from.
std::vector<float> ramp(std::size_t n, float start) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = start + static_cast<float>(i);
  return v;
}

}  // namespace

TEST(Telemetry, FrameOverTheLimitStops) {
  // 65537 is MAX_FRAME + 1, the smallest size that must stop.
  EXPECT_DEATH(telemetry_with_frame(MAX_FRAME + 1), "a frame of 65537 words is over MAX_FRAME");
}

TEST(Telemetry, WithoutFrameCapacityFramesAreNotPublished) {
  auto [tap, reader] = telemetry();
  EXPECT_EQ(reader.frame_capacity(), 0u);
  ScriptedEngine eng;
  eng.hand_frame({1, 2, 3});
  // Empty channels; with capacity 0 the handed frame must not appear.
  tap.write_block(eng, {});
  EXPECT_FALSE(reader.poll_frame().has_value());
}

TEST(Telemetry, PeaksAreTakenOnce) {
  auto [tap, reader] = telemetry();
  ScriptedEngine eng;
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{0, 0.0f, 0.0f}));

  std::vector<std::vector<float>> stereo = {{0.1f, -0.8f, 0.5f}, {0.3f, -0.2f, 0.0f}};
  write(tap, eng, stereo);
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{2, 0.8f, 0.3f}));
  // Taking resets the peaks but not the channel count.
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{2, 0.0f, 0.0f}));

  // Peaks accumulate over blocks until taken; NaN samples do not count.
  std::vector<std::vector<float>> a = {{0.25f, -0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.75f}};
  std::vector<std::vector<float>> b = {{0.4f, 0.1f}, {-0.6f, 0.2f}};
  write(tap, eng, a);
  write(tap, eng, b);
  // Channel 0 peaks at the magnitude of -0.5 over both blocks; channel 1 skips NaN and peaks at
  // 0.75 rather than the magnitude of -0.6.
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{2, 0.5f, 0.75f}));

  // A mono block leaves the right peak alone for a later stereo reading.
  std::vector<std::vector<float>> right_only = {{0.0f}, {0.9f}};
  write(tap, eng, right_only);
  std::vector<std::vector<float>> mono = {{-0.7f, 0.2f}};
  write(tap, eng, mono);
  // Channel 1's 0.9 from the earlier block survives this take, since a count of 1 reports 0 for
  // channel 1 and leaves its peak in place.
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{1, 0.7f, 0.0f}));
  write(tap, eng, stereo);
  // The kept 0.9 beats this block's 0.3.
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{2, 0.8f, 0.9f}));

  // Only the first two channels count; an empty block keeps the count.
  std::vector<std::vector<float>> three = {{0.1f}, {0.2f}, {0.99f}};
  write(tap, eng, three);
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{2, 0.1f, 0.2f}));
  std::vector<std::vector<float>> none;
  write(tap, eng, none);
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{2, 0.0f, 0.0f}));
}

TEST(Telemetry, ScopeGivesTheNewestSamplesOldestFirst) {
  auto [tap, reader] = telemetry();
  ScriptedEngine eng;
  std::array<float, SCOPE_LEN> out{};
  EXPECT_FALSE(reader.scope(out));

  // 5000 samples in uneven blocks (one longer than the ring).
  std::size_t written = 0;
  // 700 then 4300 samples, the second block alone longer than the ring.
  for (std::size_t n : {700u, 4300u}) {
    std::vector<std::vector<float>> mono = {ramp(n, static_cast<float>(written))};
    write(tap, eng, mono);
    written += n;
  }
  EXPECT_EQ(reader.written(), 5000u);
  EXPECT_TRUE(reader.scope(out));
  // 5000 - 4096 = 904, so the ring runs from sample 904 to sample 4999.
  for (std::size_t k = 0; k < SCOPE_LEN; ++k) ASSERT_EQ(out[k], static_cast<float>(904 + k)) << k;
  EXPECT_FALSE(reader.scope(out));
  // seen is the write count reached at the reader's last scope call.
  EXPECT_EQ(debug_text(reader), "TelemetryReader { base: 0, seen: 5000, .. }");

  // Stereo is mixed to mono over the shorter channel.
  std::vector<std::vector<float>> stereo = {{1.0f, -2.0f, 4.0f}, {0.5f, 2.0f}};
  write(tap, eng, stereo);
  EXPECT_TRUE(reader.scope(out));
  // Only two samples come out: (1 + 0.5) / 2 = 0.75 and (-2 + 2) / 2 = 0; the left channel's 4 is
  // dropped.
  EXPECT_EQ(out[SCOPE_LEN - 2], 0.75f);
  EXPECT_EQ(out[SCOPE_LEN - 1], 0.0f);
  // Just before them sits the newest ramp sample.
  EXPECT_EQ(out[SCOPE_LEN - 3], 4999.0f);
}

TEST(Telemetry, EngineValuesAndMetersStayInTheirWords) {
  auto [tap, reader] = telemetry();
  ScriptedEngine eng;
  // Indices 16 and 4000 lie past the sixteen value words and meter pair 4 past the four pairs;
  // none may land anywhere.
  eng.reported_values = {{0, -6.5f}, {7, 0.25f}, {15, 3.0f}, {16, 99.0f}, {4000, 99.0f}};
  eng.reported_meters = {{0, -0.5f, 0.25f}, {3, 0.1f, -0.2f}, {4, 9.0f, 9.0f}};
  tap.write_block(eng, {});
  eng.reported_meters = {{0, 0.3f, -0.75f}};
  tap.write_block(eng, {});

  const auto values = reader.engine_values();
  EXPECT_EQ(values[0], -6.5f);
  EXPECT_EQ(values[7], 0.25f);
  EXPECT_EQ(values[15], 3.0f);
  EXPECT_EQ(values[1], 0.0f);

  // Pair 0 keeps the largest magnitude per side over both blocks: max(0.5, 0.3) left and max(0.25,
  // 0.75) right.
  EXPECT_EQ(reader.take_engine_peaks(0), std::make_pair(0.5f, 0.75f));
  EXPECT_EQ(reader.take_engine_peaks(0), std::make_pair(0.0f, 0.0f));
  // Magnitudes, so -0.2 reads as 0.2.
  EXPECT_EQ(reader.take_engine_peaks(3), std::make_pair(0.1f, 0.2f));
  EXPECT_EQ(reader.take_engine_peaks(4), std::make_pair(0.0f, 0.0f));

  // Nothing spilled into the scope ring or the channel words.
  std::array<float, SCOPE_LEN> out{};
  EXPECT_FALSE(reader.scope(out));
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{0, 0.0f, 0.0f}));
}

TEST(Telemetry, FramesAlternateBuffersAndAreCutToCapacity) {
  constexpr std::size_t F = 4;
  // A hand-built block must record its capacity before the reader is made, since the reader takes
  // it from the block.
  SharedWordRun words = SharedWordRun::zeroed(layout::block_words(F));
  words.store(layout::kCapacity, F);
  TelemetryTap tap(words, 0, F);
  auto reader = TelemetryReader::over(std::make_unique<SharedWordRun>(words), 0);
  ScriptedEngine eng;

  EXPECT_FALSE(reader.poll_frame().has_value());
  eng.hand_frame({10, 11, 12, 13, 14, 15});
  tap.write_block(eng, {});
  // The first frame gets sequence 1, which is odd, so it goes to buffer 1 at kFrames + F + 1, with
  // its length cut from 6 to F = 4.
  EXPECT_EQ(words.load(layout::kSequence), 1u);
  EXPECT_EQ(words.load(layout::kFrames + F + 1), F);  // buffer 1 holds sequence 1
  // Buffer 0 is left untouched.
  EXPECT_EQ(words.load(layout::kFrames), 0u);
  auto frame = reader.poll_frame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(std::vector<std::uint32_t>(frame->begin(), frame->end()), (std::vector<std::uint32_t>{10, 11, 12, 13}));
  EXPECT_FALSE(reader.poll_frame().has_value());
  // frame() keeps the last frame read after a poll finds nothing new.
  EXPECT_EQ(reader.frame().size(), F);

  // A shorter frame goes to buffer 0; stale words after its length are not read.
  eng.hand_frame({20, 21});
  tap.write_block(eng, {});
  EXPECT_EQ(words.load(layout::kSequence), 2u);
  EXPECT_EQ(words.load(layout::kFrames), 2u);
  frame = reader.poll_frame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(std::vector<std::uint32_t>(frame->begin(), frame->end()), (std::vector<std::uint32_t>{20, 21}));

  // A block without a frame publishes nothing new.
  tap.write_block(eng, {});
  EXPECT_FALSE(reader.poll_frame().has_value());
  EXPECT_EQ(reader.frame().size(), 2u);
}

TEST(Telemetry, SequenceSkipsZeroWhenItWraps) {
  constexpr std::size_t F = 2;
  SharedWordRun words = SharedWordRun::zeroed(layout::block_words(F));
  words.store(layout::kCapacity, F);
  // The tap starts from this sequence, so its next frame wraps past zero.
  words.store(layout::kSequence, std::numeric_limits<std::uint32_t>::max());
  TelemetryTap tap(words, 0, F);
  auto reader = TelemetryReader::over(std::make_unique<SharedWordRun>(words), 0);
  ScriptedEngine eng;
  eng.hand_frame({7});
  tap.write_block(eng, {});
  // From the odd sequence 0xFFFFFFFF the next frame goes to buffer 0, so the buffers still
  // alternate across the wrap; 0 is skipped because it means no frame yet.
  EXPECT_EQ(words.load(layout::kSequence), 2u);
  EXPECT_EQ(words.load(layout::kFrames), 1u);  // sequence 2 lives in buffer 0
  auto frame = reader.poll_frame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->size(), 1u);
  EXPECT_EQ((*frame)[0], 7u);
}

TEST(Telemetry, ReaderOverABlockAtABase) {
  constexpr std::size_t base = 100, F = 3;
  // The block starts 100 words into the run.
  SharedWordRun words = SharedWordRun::zeroed(base + layout::block_words(F));
  words.store(base + layout::kCapacity, F);
  TelemetryTap tap(words, base, F);
  auto reader = TelemetryReader::over(std::make_unique<SharedWordRun>(words), base);
  EXPECT_EQ(reader.frame_capacity(), F);
  EXPECT_EQ(reader.base(), base);

  ScriptedEngine eng;
  eng.reported_values = {{2, 1.5f}};
  eng.hand_frame({5, 6, 7});
  std::vector<std::vector<float>> mono = {{0.5f, -0.25f}};
  write(tap, eng, mono);
  // The tap must write nothing below its base.
  for (std::size_t i = 0; i < base; ++i) ASSERT_EQ(words.load(i), 0u) << i;
  EXPECT_EQ(reader.take_peaks(), (ChannelPeaks{1, 0.5f, 0.0f}));
  EXPECT_EQ(reader.engine_values()[2], 1.5f);
  // One mono block of two samples.
  EXPECT_EQ(reader.written(), 2u);
  auto frame = reader.poll_frame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->size(), 3u);

  // A recorded capacity larger than the words can hold is limited to the room;
  // a block too short for any frame gives capacity 0.
  SharedWordRun short_words = SharedWordRun::zeroed(layout::block_words(10));
  short_words.store(layout::kCapacity, 50);
  // block_words(10) has room for ten frame words per buffer, so a recorded 50 reads as 10.
  EXPECT_EQ(TelemetryReader::over(std::make_unique<SharedWordRun>(short_words), 0).frame_capacity(), 10u);
  SharedWordRun tiny = SharedWordRun::zeroed(layout::kCapacity + 1);
  tiny.store(layout::kCapacity, 8);
  // kCapacity + 1 words end right after the capacity word, before frame buffer 0 begins.
  EXPECT_EQ(TelemetryReader::over(std::make_unique<SharedWordRun>(tiny), 0).frame_capacity(), 0u);
}

// The writer publishes frames as fast as it can while the reader polls: every
// frame read must be one whole frame. Frame k starts with k and continues with
// one of eight patterns of distinct lengths, chosen by k mod 8, so words from
// two frames of the same buffer (k and k + 2), or a length from another
// frame, cannot pass the check. Frames are long so that the writer often
// laps the reader during a copy.
TEST(Telemetry, FramesReadWhileWrittenAreNeverTorn) {
  constexpr std::size_t F = 2048;
  constexpr std::uint32_t kFrames = 6000;
  constexpr std::uint32_t kPatterns = 8;
  auto [tap, reader] = telemetry_with_frame(F);
  // Lengths run 2048, 1951 and so on down to 2048 - 97 * 7 = 1369, so a length from one pattern
  // never matches another.
  auto frame_len = [](std::uint32_t k) { return F - 97 * (k % kPatterns); };
  auto frame_word = [](std::uint32_t k, std::size_t j) {
    // Word 0 is the frame number; later words depend only on k mod 8 and their position.
    return j == 0 ? k : ((k % kPatterns) + 1) * 0x9E3779B1u ^ static_cast<std::uint32_t>(j * 0x85EBCA6Bu);
  };
  std::vector<std::vector<std::uint32_t>> patterns(kPatterns);
  // Words after the first are fixed per pattern, so the writer only has to rewrite word 0 for each
  // frame.
  for (std::uint32_t p = 0; p < kPatterns; ++p) {
    patterns[p].resize(frame_len(p));
    for (std::size_t j = 1; j < patterns[p].size(); ++j) patterns[p][j] = frame_word(p, j);
  }

  struct Publisher : engine::EngineDefaults {
    std::span<const std::uint32_t> next;
    void note(const engine::NoteEvent&) {}
    void set_param(std::uint32_t, float) {}
    void transport(const engine::Transport&) {}
    void process(engine::Channels) {}
    void reset() {}
    void values(engine::ValueSink) {}
    void frame(engine::FrameSink sink) { sink(next); }
  };

  std::atomic<bool> done{false};
  std::thread writer([&, &tap = tap] {
    Publisher eng;
    std::array<float, 4> samples{};
    const std::array<std::span<float>, 1> mono = {std::span<float>(samples)};
    for (std::uint32_t k = 1; k <= kFrames; ++k) {
      // The writer reuses pattern k mod 8 and stamps k into it; the reading side never touches
      // patterns.
      std::vector<std::uint32_t>& words = patterns[k % kPatterns];
      words[0] = k;
      eng.next = words;
      samples[0] = static_cast<float>(k);
      // Four mono samples per block feed the scope count checked at the end.
      tap.write_block(eng, mono);
    }
    done.store(true, std::memory_order_release);
  });

  std::uint32_t last = 0;
  std::size_t frames_read = 0, torn = 0, out_of_order = 0;
  auto check = [&](std::span<const std::uint32_t> frame) {
    ++frames_read;
    const std::uint32_t k = frame.empty() ? 0 : frame[0];
    // Frame numbers only grow, so one not above the previous means a stale or repeated frame came
    // back.
    if (k <= last) ++out_of_order;
    last = k;
    // A wrong length for the frame number shows a length word and data taken from different
    // frames.
    if (frame.size() != frame_len(k)) {
      ++torn;
      return;
    }
    for (std::size_t j = 0; j < frame.size(); ++j)
      if (frame[j] != frame_word(k, j)) {
        ++torn;
        return;
      }
  };
  while (!done.load(std::memory_order_acquire))
    if (auto frame = reader.poll_frame()) check(*frame);
  writer.join();
  // A final poll after the writer finishes must find frame 6000 unless the loop already took it.
  if (auto frame = reader.poll_frame()) check(*frame);

  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(out_of_order, 0u);
  EXPECT_GT(frames_read, 0u);
  EXPECT_EQ(last, kFrames);
  // 6000 blocks of four samples each.
  EXPECT_EQ(reader.written(), 4 * kFrames);
}
