/*
 * Wraps the voices and the effects behind the plug-in frame's engine calls. create checks the
 * sample rate; the constructor then builds the synth, the effects and the scratch buffers from the
 * default patch. set_param only edits patch_ and marks it dirty, and refresh (run by note and
 * process) later pushes it to the synth and effects. prepare_load starts a raised-cosine fade that
 * render_piece applies; once the fade ends, reload_reset clears voices and effects under the
 * newest patch. process cuts the output into pieces of at most kPiece frames, while values and
 * frame report display state, with frame limited by a sample counter.
 */
#include "brontalune/engine/bridge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quillframe-base/numeric.h"

namespace brontalune_engine::bridge {
namespace {

namespace num = quillframe_base::num;
using quillframe_base::err;
using quillframe_base::Result;

// A note-on's velocity is clamped to at least this, so a velocity of 0 or below still reaches the
// synth as 1/127.
constexpr float kMinVelocity = 1.0f / 127.0f;
// The limiter's gain floor for the meter: -120 dB, never minus infinity.
constexpr float kGainFloor = 1e-6f;
constexpr float kPi = 3.14159265358979f;
// Sentinel for frame_counter_: it is already past any period, so the next frame call publishes at
// once.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

}  // namespace

CurveFrame CurveFrame::from_words(std::span<const std::uint32_t> in) {
  CurveFrame f;
  // Copies at most kWords words: shorter input leaves the rest at 0, and longer input is cut off.
  std::copy_n(in.begin(), std::min(in.size(), kWords), f.words.begin());
  return f;
}

float CurveFrame::at(std::size_t word) const { return num::from_bits(words[word]); }
void CurveFrame::set(std::size_t word, float value) { words[word] = num::bits(value); }

Result<BrontaluneEngine> BrontaluneEngine::create(float sample_rate) {
  // The bounds are inclusive, and NaN or infinity fail isfinite.
  if (!std::isfinite(sample_rate) || sample_rate < kMinRate || sample_rate > kMaxRate)
    return err("the sample rate must lie between 8 kHz and 768 kHz");
  return BrontaluneEngine(sample_rate);
}

BrontaluneEngine::BrontaluneEngine(float sample_rate)
    : patch_(params::init_patch()),
      synth_(std::make_unique<synth::Synth>(patch_, sample_rate)),
      effects_(std::make_unique<fx::Fx>(patch_.fx, sample_rate)),
      buffers_(std::make_unique<Buffers>()),
      fade_length_(num::sat_cast<std::uint64_t>(num::round(kFadeSeconds * sample_rate))),
      sample_rate_(sample_rate) {}

void BrontaluneEngine::note(const NoteEvent& event) {
  // Run first so that a pending reset clears the voices before this note lands, and the note keeps
  // the newest patch.
  refresh();
  using N = NoteEvent;
  if (const auto* on = event.as<N::NoteOn>()) {
    synth_->note_on(on->key, num::min(num::max(on->velocity, kMinVelocity), 1.0f));
  } else if (const auto* off = event.as<N::NoteOff>()) {
    synth_->note_off(off->key);
  } else if (const auto* bend = event.as<N::PitchBend>()) {
    synth_->set_bend(std::isnan(bend->value) ? 0.0f : num::clamp(bend->value, -1.0f, 1.0f));
  } else if (const auto* midi = event.as<N::Midi>()) {
    // Only control changes on any channel are handled: 123 releases every voice, 64 holds the
    // pedal from 64 to 127, and 1 sets the wheel (data2 64 gives 0.504).
    if ((midi->status & 0xF0) != 0xB0) return;
    switch (midi->data1) {
      case 123:
        synth_->release_all();
        break;
      case 64:
        synth_->pedal(midi->data2 > 63);
        break;
      case 1:
        synth_->set_wheel(num::min(static_cast<float>(midi->data2) / 127.0f, 1.0f));
        break;
      default:
        break;
    }
  }
}

void BrontaluneEngine::set_param(std::uint32_t index, float value) {
  const auto param = params::Param::at(index);
  if (!param) return;
  patch_.set(*param, value);
  // Taken up lazily by refresh, not applied here.
  patch_dirty_ = true;
}

void BrontaluneEngine::transport(const Transport& t) {
  // Stopping releases every voice; starting restarts LFO 2 only when the synth's current patch has
  // it synced.
  if (was_playing_ && !t.playing) synth_->release_all();
  if (!was_playing_ && t.playing && synth_->patch().lfo2.sync) synth_->restart_lfo2();
  was_playing_ = t.playing;
  const auto tempo = static_cast<float>(t.tempo);
  // Only a new, finite and positive tempo is passed to the synth and effects.
  if (std::isfinite(tempo) && tempo > 0.0f && tempo != tempo_) {
    tempo_ = tempo;
    synth_->set_tempo(tempo);
    effects_->set_tempo(synth_->patch().fx, tempo);
  }
}

void BrontaluneEngine::process(Channels channels) {
  refresh();
  if (channels.empty()) return;
  const std::span<float> left = channels[0];
  // Mono: the right side is rendered into spare_right and thrown away.
  if (channels.size() == 1) {
    render(left, std::span<float>(buffers_->spare_right));
  } else {
    const std::span<float> right = channels[1];
    // Renders the shorter of the two lengths, then zeroes both tails and any channel past the
    // second.
    const std::size_t n = std::min(left.size(), right.size());
    render(left.first(n), right.first(n));
    std::fill(left.begin() + static_cast<std::ptrdiff_t>(n), left.end(), 0.0f);
    std::fill(right.begin() + static_cast<std::ptrdiff_t>(n), right.end(), 0.0f);
    for (std::size_t c = 2; c < channels.size(); ++c) std::fill(channels[c].begin(), channels[c].end(), 0.0f);
  }
  // prepare_load skips the fade until something has actually been rendered.
  if (!left.empty()) has_rendered_ = true;
  // Saturating add: the counter stops at kNever and does not wrap.
  frame_counter_ = left.size() > kNever - frame_counter_ ? kNever : frame_counter_ + left.size();
}

// Renders left.size() frames in pieces; a right buffer shorter than a piece
// (the spare one) is reused for every piece.
void BrontaluneEngine::render(std::span<float> left, std::span<float> right) {
  // For example, 2500 frames go out as 1024, 1024 and 452.
  for (std::size_t p = 0; p < left.size(); p += kPiece) {
    const std::size_t n = std::min(kPiece, left.size() - p);
    render_piece(left.subspan(p, n), right.size() >= left.size() ? right.subspan(p, n) : right.first(n));
  }
}

// Immediate, with no fade; it also cancels a fade in progress, and kNever lets the next frame call
// publish straight away.
void BrontaluneEngine::reset() {
  fade_state_ = FadeState::Running;
  patch_dirty_ = false;
  synth_->set_patch(patch_);
  synth_->clear();
  effects_->reset(patch_.fx);
  effects_->set_tempo(patch_.fx, tempo_);
  has_rendered_ = false;
  frame_counter_ = kNever;
}

void BrontaluneEngine::prepare_load() {
  // A second call during a fade or a pending reset does not start the fade again.
  if (fade_state_ != FadeState::Running) return;
  // With nothing rendered or a zero-length fade, the reset is left to the next refresh or
  // render_piece.
  fade_state_ = has_rendered_ && fade_length_ > 0 ? FadeState::Fading : FadeState::ResetPending;
  fade_remaining_ = fade_length_;
}

void BrontaluneEngine::values(ValueSink sink) {
  // The floor keeps the log finite: a gain of 0 reports -120 dB, 1 reports 0 dB and 0.5 about
  // -6.02 dB.
  const float gain = num::max(effects_->take_min_gain(), kGainFloor);
  sink(static_cast<std::uint32_t>(Value::GainReduction), 20.0f * std::log10(gain));
  sink(static_cast<std::uint32_t>(Value::Sounding), static_cast<float>(synth_->sounding()));
  float amp = 0.0f, mod = 0.0f, lfo1 = 0.0f;
  // Voice levels come from the newest voice only, and are 0 when it is idle or missing.
  if (const auto slot = synth_->last_voice(); slot && !synth_->stack(*slot).idle()) {
    const synth::Stack& s = synth_->stack(*slot);
    amp = s.amp.level;
    mod = s.mod.level;
    lfo1 = s.lfo1_out[0];
  }
  sink(static_cast<std::uint32_t>(Value::AmpLevel), amp);
  sink(static_cast<std::uint32_t>(Value::ModLevel), mod);
  sink(static_cast<std::uint32_t>(Value::Lfo1), lfo1);
  sink(static_cast<std::uint32_t>(Value::Lfo2), synth_->lfo2_output());
  sink(static_cast<std::uint32_t>(Value::Morph1), synth_->lanes()[0].morph);
  sink(static_cast<std::uint32_t>(Value::Morph2), synth_->lanes()[1].morph);
}

void BrontaluneEngine::frame(FrameSink sink) {
  // At 48 kHz this is 800 frames of audio between publishes.
  if (static_cast<float>(frame_counter_) < sample_rate_ * kFramePeriod) return;
  frame_counter_ = 0;
  build_frame();
  sink(std::span<const std::uint32_t>(buffers_->frame.words));
}

void BrontaluneEngine::refresh() {
  if (fade_state_ == FadeState::ResetPending) reload_reset();
  // While a fade runs, parameter edits wait; reload_reset pushes patch_ anyway and clears the
  // flag.
  if (fade_state_ != FadeState::Running || !patch_dirty_) return;
  patch_dirty_ = false;
  synth_->set_patch(patch_);
  effects_->set_params(patch_.fx);
  effects_->set_tempo(patch_.fx, tempo_);
}

void BrontaluneEngine::reload_reset() {
  fade_state_ = FadeState::Running;
  patch_dirty_ = false;
  synth_->set_patch(patch_);
  synth_->clear();
  effects_->reset(patch_.fx);
  effects_->set_tempo(patch_.fx, tempo_);
}

void BrontaluneEngine::render_into(std::span<float> left, std::span<float> right, std::size_t p, std::size_t n) {
  const std::span<float> dry_left(buffers_->left.data(), n);
  const std::span<float> dry_right(buffers_->right.data(), n);
  std::fill(dry_left.begin(), dry_left.end(), 0.0f);
  std::fill(dry_right.begin(), dry_right.end(), 0.0f);
  synth_->render(dry_left, dry_right);
  effects_->process(dry_left, dry_right, left.subspan(p, n), right.subspan(p, n));
}

void BrontaluneEngine::render_piece(std::span<float> left, std::span<float> right) {
  const std::size_t n = left.size();
  std::size_t p = 0;
  while (true) {
    // Each pass renders one stretch of the fade. When the fade ends inside this piece, the next
    // pass resets, and the rest is rendered at full gain after the loop.
    if (fade_state_ == FadeState::ResetPending) reload_reset();
    if (fade_state_ != FadeState::Fading) break;
    const std::uint64_t r = fade_remaining_;
    const std::uint64_t length = fade_length_;
    const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n - p, r));
    if (m > 0) {
      render_into(left, right, p, m);
      // Raised cosine from gain 1 at the first faded sample to 0 at the last.
      const auto span = static_cast<float>(std::max<std::uint64_t>(length - 1, 1));
      for (std::size_t k = 0; k < m; ++k) {
        const float x = num::min(static_cast<float>(length - r + k) / span, 1.0f);
        const float g = 0.5f * std::cos(kPi * x) + 0.5f;
        left[p + k] *= g;
        right[p + k] *= g;
      }
    }
    // Remaining fade longer than this piece carries over; otherwise the reset follows. When both
    // are equal, p reaches n and the reset waits for the next call.
    if (n - p < r) {
      fade_remaining_ = r - m;
    } else {
      fade_state_ = FadeState::ResetPending;
      fade_remaining_ = r - m;
    }
    p += m;
    if (p == n) return;
  }
  render_into(left, right, p, n - p);
}

void BrontaluneEngine::build_frame() {
  CurveFrame& f = buffers_->frame;
  const bool sounding = synth_->last_sounding();
  f.set(CurveFrame::kSounding, sounding ? CurveFrame::kSet : 0.0f);
  // last_voice is dereferenced only when the newest voice is sounding.
  f.set(CurveFrame::kKey, sounding ? static_cast<float>(synth_->stack(*synth_->last_voice()).key) : 0.0f);
  // Segment starts are 32-bit phases turned into cycle fractions: 2^31 gives 0.5.
  constexpr double kPerPhase = 1.0 / 4294967296.0;
  for (std::size_t o = 0; o < synth::kOscillators; ++o) {
    const synth::DisplayLane& lane = synth_->lanes()[o];
    const std::size_t b = CurveFrame::base(o);
    f.set(b + CurveFrame::kMorph, lane.morph);
    f.set(b + CurveFrame::kSegments, static_cast<float>(lane.current.count));
    for (std::size_t k = 0; k < curve::kSegments; ++k)
      f.set(b + CurveFrame::kStarts + k, static_cast<float>(static_cast<double>(lane.current.starts[k]) * kPerPhase));
    const auto sample = [&](const curve::LaneParams& lp, std::size_t at) {
      for (std::size_t i = 0; i < CurveFrame::kSamples; ++i)
        f.set(b + at + i, lp.eval(static_cast<std::uint32_t>(i) << 24));
    };
    sample(lane.current, CurveFrame::kCurve);
    f.set(b + CurveFrame::kHasPair, lane.has_pair ? CurveFrame::kSet : 0.0f);
    // The pair words are written only when a pair exists; otherwise they keep their earlier
    // contents.
    if (lane.has_pair) {
      sample(lane.pair[0], CurveFrame::kPairFirst);
      sample(lane.pair[1], CurveFrame::kPairSecond);
    }
    for (std::size_t k = 0; k < curve::kPoints; ++k) f.set(b + CurveFrame::kYs + k, lane.ys[k]);
  }
}

}  // namespace brontalune_engine::bridge
