/*
 * Writes and reads the telemetry block, a run of shared 32-bit words at a base offset. The audio
 * thread's TelemetryTap stores a mono scope ring, channel and meter peaks, engine values and
 * double-buffered display frames. The editor's TelemetryReader copies these out. Peaks are merged
 * with fetch_max and taken by swapping in zero, so each take returns the largest magnitude since
 * the last one. A frame is published by a sequence word written last and read again after the
 * copy.
 */
#include "quillframe-bridge/telemetry.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace quillframe_bridge::telemetry {

namespace num = quillframe_base::num;
using namespace layout;

namespace {

// Wrapping a sample count with & kScopeMask works only for a power-of-two SCOPE_LEN, which the
// assert checks.
constexpr std::size_t kScopeMask = SCOPE_LEN - 1;
static_assert((SCOPE_LEN & kScopeMask) == 0);
constexpr int kFrameAttempts = 4;

// |x| with NaN taken as 0, so a peak word always holds a non-negative float
// whose bits order like its value.
float magnitude(float x) { return num::max(0.0f, std::fabs(x)); }

}  // namespace

// The tap resumes from the counts already stored in the words, so the scope ring and frame
// sequence continue instead of restarting at 0.
TelemetryTap::TelemetryTap(words::SharedWordRun words, std::size_t base, std::size_t frame_capacity)
    : words_(std::move(words)), base_(base), capacity_(frame_capacity) {
  scope_count_ = words_.load(base_ + kScopeCount);
  sequence_ = words_.load(base_ + kSequence);
}

void TelemetryTap::write_channels(engine::Channels channels) {
  if (channels.empty()) return;
  const std::size_t m = channels.size() < 2 ? channels.size() : 2;
  std::size_t n = channels[0].size();
  if (m == 2 && channels[1].size() < n) n = channels[1].size();

  // Only the newest SCOPE_LEN samples of a long block can survive in the ring.
  const std::size_t first = n > SCOPE_LEN ? n - SCOPE_LEN : 0;
  // Each scope sample is the mean of the one or two channels used.
  const float scale = 1.0f / static_cast<float>(m);
  for (std::size_t i = first; i < n; ++i) {
    float sum = -0.0f;
    for (std::size_t c = 0; c < m; ++c) sum += channels[c][i];
    const std::size_t slot = (scope_count_ + i) & kScopeMask;
    words_.store(base_ + kScope + slot, num::bits(sum * scale));
  }
  scope_count_ += static_cast<std::uint32_t>(n);
  words_.store(base_ + kScopeCount, scope_count_);

  if (n > 0) {
    for (std::size_t c = 0; c < m; ++c) {
      float peak = 0.0f;
      for (std::size_t i = 0; i < n; ++i) peak = num::max(peak, magnitude(channels[c][i]));
      // Peak bits compare as unsigned integers; for non-negative floats this matches value order,
      // so fetch_max keeps the larger peak until the reader swaps in zero.
      words_.fetch_max(base_ + kPeaks + c, num::bits(peak));
    }
  }
  words_.store(base_ + kChannels, static_cast<std::uint32_t>(m));
}

void TelemetryTap::write_meter(std::uint32_t pair, float left, float right) {
  if (pair >= METER_PAIRS) return;
  words_.fetch_max(base_ + kMeters + 2 * pair, num::bits(magnitude(left)));
  words_.fetch_max(base_ + kMeters + 2 * pair + 1, num::bits(magnitude(right)));
}

void TelemetryTap::write_value(std::uint32_t index, float value) {
  if (index >= ENGINE_VALUES) return;
  words_.store(base_ + kValues + index, num::bits(value));
}

void TelemetryTap::write_frame(std::span<const std::uint32_t> frame) {
  if (capacity_ == 0) return;
  // Sequence 0 means "no frame yet", so the count skips it when it wraps;
  // it goes on to 2 to keep the parity alternating.
  const std::uint32_t next = sequence_ == std::numeric_limits<std::uint32_t>::max() ? 2u : sequence_ + 1u;
  // The buffer follows the sequence, so consecutive frames alternate between the two buffers.
  const std::size_t at = base_ + frame_buffer(capacity_, next);
  // A longer frame is cut to the capacity, and the length word records how much was kept.
  const std::size_t len = frame.size() < capacity_ ? frame.size() : capacity_;
  words_.store(at, static_cast<std::uint32_t>(len));
  for (std::size_t k = 0; k < len; ++k) words_.store(at + 1 + k, frame[k]);
  sequence_ = next;
  // Last: a reader that sees the new sequence sees the whole frame.
  words_.store(base_ + kSequence, next);
}

TelemetryReader::TelemetryReader(words::ReaderWords words, std::size_t base, std::size_t capacity)
    : words_(std::move(words)), scratch_(capacity), base_(base) {
  frame_.reserve(capacity);
}

TelemetryReader TelemetryReader::over(words::ReaderWords words, std::size_t base) {
  quillframe_base::check(words != nullptr, "TelemetryReader::over needs words");
  const std::size_t len = words->len();
  // Room for two buffers of a length word and F words after the fixed part.
  const std::size_t fixed = base + kFrames;
  // Each buffer needs a length word plus its frame words: 20 words past the fixed part give 10 per
  // buffer, leaving room for 9 frame words.
  const std::size_t pairs = len > fixed ? (len - fixed) / 2 : 0;
  const std::size_t room = pairs > 0 ? pairs - 1 : 0;
  std::size_t capacity = 0;
  if (len > base + kCapacity) {
    const std::size_t recorded = words->load(base + kCapacity);
    // Bounding the recorded capacity by the room keeps reads inside the words even if the block
    // records more than it holds.
    capacity = recorded < room ? recorded : room;
  }
  return TelemetryReader(std::move(words), base, capacity);
}

std::optional<std::span<const std::uint32_t>> TelemetryReader::poll_frame() {
  const std::size_t capacity = scratch_.size();
  std::uint32_t sequence = words_->load(base_ + kSequence);
  for (int attempt = 0; attempt < kFrameAttempts; ++attempt) {
    // Zero means no frame yet and an unchanged sequence means this frame was already returned, so
    // both yield none.
    if (sequence == 0 || sequence == last_sequence_) return std::nullopt;
    const std::size_t at = base_ + frame_buffer(capacity, sequence);
    const std::uint32_t stored = words_->load(at);
    const std::size_t len = stored < capacity ? stored : capacity;
    words_->load_range(at + 1, std::span(scratch_).first(len));
    // The acquire loads of the copy keep this read after them.
    const std::uint32_t again = words_->load(base_ + kSequence);
    // A changed sequence means the tap may have rewritten this buffer during the copy, so the loop
    // retries with the new sequence, up to kFrameAttempts times.
    if (again == sequence) {
      frame_.assign(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(len));
      last_sequence_ = sequence;
      return std::span<const std::uint32_t>(frame_);
    }
    sequence = again;
  }
  return std::nullopt;
}

ChannelPeaks TelemetryReader::take_peaks() {
  const std::uint32_t channels = words_->load(base_ + kChannels);
  if (channels == 0) return {};
  ChannelPeaks peaks;
  peaks.channels = channels < 2 ? channels : 2;
  peaks.peak0 = num::from_bits(words_->swap(base_ + kPeaks, 0));
  if (channels != 1) peaks.peak1 = num::from_bits(words_->swap(base_ + kPeaks + 1, 0));
  return peaks;
}

std::array<float, ENGINE_VALUES> TelemetryReader::engine_values() const {
  std::array<float, ENGINE_VALUES> values;
  for (std::size_t i = 0; i < ENGINE_VALUES; ++i) values[i] = num::from_bits(words_->load(base_ + kValues + i));
  return values;
}

std::pair<float, float> TelemetryReader::take_engine_peaks(std::uint32_t pair) {
  if (pair >= METER_PAIRS) return {0.0f, 0.0f};
  const float left = num::from_bits(words_->swap(base_ + kMeters + 2 * pair, 0));
  const float right = num::from_bits(words_->swap(base_ + kMeters + 2 * pair + 1, 0));
  return {left, right};
}

bool TelemetryReader::scope(std::span<float, SCOPE_LEN> out) {
  const std::uint32_t written = words_->load(base_ + kScopeCount);
  // Starting at written & mask reads the oldest slot first, so out runs from oldest to newest
  // sample.
  for (std::size_t k = 0; k < SCOPE_LEN; ++k)
    out[k] = num::from_bits(words_->load(base_ + kScope + ((written + k) & kScopeMask)));
  // Reports whether samples were written since the previous call.
  const bool changed = written != seen_;
  seen_ = written;
  return changed;
}

std::uint32_t TelemetryReader::written() const { return words_->load(base_ + kScopeCount); }

std::string debug_text(const TelemetryReader& reader) {
  return "TelemetryReader { base: " + std::to_string(reader.base()) + ", seen: " + std::to_string(reader.seen()) +
         ", .. }";
}

std::ostream& operator<<(std::ostream& out, const TelemetryReader& reader) { return out << debug_text(reader); }

std::pair<TelemetryTap, TelemetryReader> telemetry_with_frame(std::size_t frame) {
  if (frame > MAX_FRAME) {
    char message[80];
    std::snprintf(message, sizeof message, "a frame of %zu words is over MAX_FRAME", frame);
    quillframe_base::fail(message);
  }
  auto words = words::SharedWordRun::zeroed(block_words(frame));
  // The capacity is stored in the block so that over can read it back and bound it by the block's
  // size.
  words.store(kCapacity, static_cast<std::uint32_t>(frame));
  TelemetryTap tap(words, 0, frame);
  auto reader = TelemetryReader::over(std::make_unique<words::SharedWordRun>(std::move(words)), 0);
  return {std::move(tap), std::move(reader)};
}

std::pair<TelemetryTap, TelemetryReader> telemetry() { return telemetry_with_frame(0); }

}  // namespace quillframe_bridge::telemetry
