// The product's sound engine as the plug-in frame drives it: the voices and
// the effect tail behind the frame's engine operations, the patch that
// parameter values land in, the click-free fade before a whole new sound,
// and the display values and curve frame the editor shows. Built on the main
// thread; every other operation runs on the audio thread and allocates,
// locks and waits for nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "brontalune/engine/effects.h"
#include "brontalune/engine/patch.h"
#include "brontalune/engine/synth.h"
#include "quillframe-base/result.h"
#include "quillframe-bridge/engine.h"

namespace brontalune_engine::bridge {

using quillframe_bridge::engine::Channels;
using quillframe_bridge::engine::FrameSink;
using quillframe_bridge::engine::NoteEvent;
using quillframe_bridge::engine::Transport;
using quillframe_bridge::engine::ValueSink;
using synth::Patch;

// The display frame: 32-bit floats stored as their bits. Words kSounding and
// kKey tell whether the newest voice sounds and its key; each oscillator then
// holds kOscWords words from base(o) laid out by the offsets below. A flag
// word is written as kSet or 0; readers take it through is_set.
struct CurveFrame {
  static constexpr std::size_t kWords = 1574;
  static constexpr std::size_t kOscWords = 786;
  static constexpr std::size_t kSamples = 256;  // curve samples at phases i x 2^24
  static constexpr std::size_t kSounding = 0;   // a flag
  static constexpr std::size_t kKey = 1;        // 0..127, 0 while nothing sounds
  static constexpr float kSet = 1.0f;
  static constexpr std::size_t kMorph = 0;
  static constexpr std::size_t kSegments = 1;
  static constexpr std::size_t kStarts = 2;       // 7 segment starts, fractions of a cycle
  static constexpr std::size_t kCurve = 9;        // the current curve
  static constexpr std::size_t kHasPair = 265;    // 1 when the spread-end pair follows
  static constexpr std::size_t kPairFirst = 266;  // left as they were without a pair
  static constexpr std::size_t kPairSecond = 522;
  static constexpr std::size_t kYs = 778;  // 8 displayed point heights

  std::array<std::uint32_t, kWords> words{};

  static constexpr std::size_t base(std::size_t osc) { return 2 + kOscWords * osc; }
  static constexpr bool is_set(float flag) { return flag > 0.5f; }

  // A published frame; words it lacks read as 0.
  static CurveFrame from_words(std::span<const std::uint32_t> words);

  float at(std::size_t word) const;
  void set(std::size_t word, float value);

  bool sounding() const { return is_set(at(kSounding)); }
  float key() const { return at(kKey); }
  float morph(std::size_t osc) const { return at(base(osc) + kMorph); }
  float segments(std::size_t osc) const { return at(base(osc) + kSegments); }
  float start(std::size_t osc, std::size_t segment) const { return at(base(osc) + kStarts + segment); }
  float curve(std::size_t osc, std::size_t i) const { return at(base(osc) + kCurve + i); }
  bool has_pair(std::size_t osc) const { return is_set(at(base(osc) + kHasPair)); }
  // which 0: the curve at the lower morph end, 1: the upper.
  float pair(std::size_t osc, std::size_t which, std::size_t i) const {
    return at(base(osc) + (which == 0 ? kPairFirst : kPairSecond) + i);
  }
  float y(std::size_t osc, std::size_t point) const { return at(base(osc) + kYs + point); }
};

// Indices of the values that `values` reports.
enum class Value : std::uint32_t {
  GainReduction = 0,  // dB, 0 or below
  Sounding = 1,
  AmpLevel = 2,
  ModLevel = 3,
  Lfo1 = 4,
  Lfo2 = 5,
  Morph1 = 6,
  Morph2 = 7,
};

class BrontaluneEngine : public quillframe_bridge::engine::EngineDefaults {
 public:
  static constexpr std::size_t kPiece = 1024;
  static constexpr float kMinRate = 8000.0f;
  static constexpr float kMaxRate = 768000.0f;
  static constexpr float kFadeSeconds = 0.006f;
  // A frame is published at most once per this many seconds of audio.
  static constexpr float kFramePeriod = 0.016666668f;

  enum class FadeState : std::uint8_t { Running, Fading, ResetPending };

  // Every parameter at its default. A sample rate that is not finite or lies
  // outside 8 kHz to 768 kHz is refused.
  static quillframe_base::Result<BrontaluneEngine> create(float sample_rate);

  void note(const NoteEvent& event);
  // An index past the table is ignored; the value reaches the voices and the
  // effects at the next note or process.
  void set_param(std::uint32_t index, float value);
  void transport(const Transport& t);
  void process(Channels channels);
  void reset();
  // Fades out over 6 ms (when anything was rendered), then resets to the
  // newest patch.
  void prepare_load();
  void values(ValueSink sink);
  void frame(FrameSink sink);

  const Patch& patch() const { return patch_; }
  const synth::Synth& synth() const { return *synth_; }
  FadeState fade_state() const { return fade_state_; }
  std::uint64_t fade_length() const { return fade_length_; }
  float sample_rate() const { return sample_rate_; }

 private:
  struct Buffers {
    std::array<float, kPiece> left{};
    std::array<float, kPiece> right{};
    std::array<float, kPiece> spare_right{};
    CurveFrame frame{};
  };

  explicit BrontaluneEngine(float sample_rate);

  void refresh();
  void reload_reset();
  void render(std::span<float> left, std::span<float> right);
  void render_piece(std::span<float> left, std::span<float> right);
  // Voices then effects for n frames, into the outputs from position p.
  void render_into(std::span<float> left, std::span<float> right, std::size_t p, std::size_t n);
  void build_frame();

  FadeState fade_state_ = FadeState::Running;
  std::uint64_t fade_remaining_ = 0;
  Patch patch_;
  std::unique_ptr<synth::Synth> synth_;
  std::unique_ptr<fx::Fx> effects_;
  std::unique_ptr<Buffers> buffers_;
  std::uint64_t fade_length_ = 0;
  std::uint64_t frame_counter_ = ~std::uint64_t{0};
  float sample_rate_;
  float tempo_ = 120.0f;
  bool patch_dirty_ = false;
  bool has_rendered_ = false;
  bool was_playing_ = false;
};

static_assert(quillframe_bridge::engine::Engine<BrontaluneEngine>);
static_assert(CurveFrame::base(2) == CurveFrame::kWords, "two oscillators fill the frame");

}  // namespace brontalune_engine::bridge
