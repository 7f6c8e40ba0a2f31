// What the audio thread publishes after every block for the editor to show:
// a mono scope stream, channel peaks, engine meter pairs, sixteen engine
// values and display frames. One writer (TelemetryTap) and one reader
// (TelemetryReader) share a block of atomic words; nothing locks.
//
// Block layout, relative to a base word, for a frame capacity F:
//   0            scope write count (samples ever written, mod 2^32)
//   1            channel count of the last block with channels (1 or 2)
//   2, 3         peak of channel 0 and 1 since last taken
//   4 .. 11      engine meter pair i at 4+2i (left), 5+2i (right)
//   12 .. 27     engine values 0..15
//   28 .. 4123   scope ring of 4096 mono samples
//   4124         frame sequence (0 until the first frame)
//   4125         frame capacity F
//   4126         frame buffer 0: length, then F words
//   4127+F       frame buffer 1: length, then F words
// Floats are stored as their bits. A frame with sequence s lives in buffer
// s & 1, so the writer always fills the buffer the reader is not copying
// unless two frames arrive during one copy, which the reader detects by
// reading the sequence again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quillframe-bridge/engine.h"
#include "quillframe-bridge/words.h"

namespace quillframe_bridge::telemetry {

inline constexpr std::size_t MAX_FRAME = 65536;
inline constexpr std::size_t SCOPE_LEN = 4096;
inline constexpr std::size_t ENGINE_VALUES = 16;
inline constexpr std::size_t METER_PAIRS = 4;

namespace layout {
inline constexpr std::size_t kScopeCount = 0;
inline constexpr std::size_t kChannels = 1;
inline constexpr std::size_t kPeaks = 2;
inline constexpr std::size_t kMeters = 4;
inline constexpr std::size_t kValues = 12;
inline constexpr std::size_t kScope = 28;
inline constexpr std::size_t kSequence = 4124;
inline constexpr std::size_t kCapacity = 4125;
inline constexpr std::size_t kFrames = 4126;
// Words of a block whose frames hold up to `frame` words.
constexpr std::size_t block_words(std::size_t frame) { return 4128 + 2 * frame; }
// First word (the length word) of the buffer that holds frame `sequence`.
constexpr std::size_t frame_buffer(std::size_t capacity, std::uint32_t sequence) {
  return kFrames + (capacity + 1) * (sequence & 1u);
}
}  // namespace layout

// The audio side. Allocation-free after construction.
class TelemetryTap {
 public:
  // A tap over a block carries on the block's scope count and frame sequence
  // (both 0 in a new block).
  TelemetryTap(words::SharedWordRun words, std::size_t base, std::size_t frame_capacity);

  // After every block: the engine's output channels (the first two count),
  // then the engine's meters, values and frame.
  template <engine::Engine E>
  void write_block(E& engine, engine::Channels channels) {
    write_channels(channels);
    engine.meters([this](std::uint32_t pair, float left, float right) { write_meter(pair, left, right); });
    engine.values([this](std::uint32_t index, float value) { write_value(index, value); });
    engine.frame([this](std::span<const std::uint32_t> frame) { write_frame(frame); });
  }

  std::size_t frame_capacity() const { return capacity_; }

 private:
  void write_channels(engine::Channels channels);
  void write_meter(std::uint32_t pair, float left, float right);
  void write_value(std::uint32_t index, float value);
  void write_frame(std::span<const std::uint32_t> frame);

  words::SharedWordRun words_;
  std::size_t base_;
  std::size_t capacity_;
  std::uint32_t scope_count_ = 0;
  std::uint32_t sequence_ = 0;
};

struct ChannelPeaks {
  std::uint32_t channels = 0;  // 0 before the first block with channels, else 1 or 2
  float peak0 = 0.0f;
  float peak1 = 0.0f;

  friend bool operator==(const ChannelPeaks&, const ChannelPeaks&) = default;
};

// The editor side, on the main thread.
class TelemetryReader {
 public:
  // A reader over a block starting at `base`. Its frame capacity is the one
  // the block records, limited to what the words can hold.
  static TelemetryReader over(words::ReaderWords words, std::size_t base);

  // The newest complete frame when one arrived since the last call; none when
  // nothing is new or the writer kept overwriting it during the copy.
  std::optional<std::span<const std::uint32_t>> poll_frame();
  // The last frame read (empty before the first).
  std::span<const std::uint32_t> frame() const { return frame_; }
  std::size_t frame_capacity() const { return scratch_.size(); }

  // Channel count and peaks since the last call; the peaks restart from 0.
  ChannelPeaks take_peaks();
  std::array<float, ENGINE_VALUES> engine_values() const;
  // Meter pair `pair` since the last call, restarting from 0; (0, 0) past pair 3.
  std::pair<float, float> take_engine_peaks(std::uint32_t pair);
  // The scope ring, oldest sample first. True when samples arrived since the
  // last call.
  bool scope(std::span<float, SCOPE_LEN> out);
  std::uint32_t written() const;

  std::size_t base() const { return base_; }
  std::uint32_t seen() const { return seen_; }

 private:
  TelemetryReader(words::ReaderWords words, std::size_t base, std::size_t capacity);

  std::vector<std::uint32_t> frame_;
  words::ReaderWords words_;
  std::vector<std::uint32_t> scratch_;
  std::size_t base_;
  std::uint32_t seen_ = 0;
  std::uint32_t last_sequence_ = 0;
};

// "TelemetryReader { base: 0, seen: 0, .. }".
std::string debug_text(const TelemetryReader& reader);
std::ostream& operator<<(std::ostream& out, const TelemetryReader& reader);

// A tap and a reader over a new zeroed block for frames of up to `frame`
// words. Over MAX_FRAME stops with an assertion.
std::pair<TelemetryTap, TelemetryReader> telemetry_with_frame(std::size_t frame);
// The same without display frames.
std::pair<TelemetryTap, TelemetryReader> telemetry();

}  // namespace quillframe_bridge::telemetry
