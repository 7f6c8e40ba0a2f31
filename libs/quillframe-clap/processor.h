// The audio-thread part of an active instance: owns the engine and the audio
// end of the link, splits every block at its input events, and publishes
// telemetry after each block. Allocation- and lock-free.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "quillframe-base/result.h"
#include "quillframe-bridge/engine.h"
#include "quillframe-clap/abi.h"
#include "quillframe-clap/binding.h"
#include "quillframe-clap/events.h"
#include "quillframe-clap/fpu.h"
#include "quillframe-clap/link.h"
#include "quillframe-clap/notes.h"
#include "quillframe-clap/params.h"

namespace quillframe_clap {

// What every thread of an instance may read.
struct Shared {
  explicit Shared(params::ParamIds ids) : ids(std::move(ids)) {}
  params::ParamIds ids;
  std::atomic<bool> processing{false};
};

namespace processor {

// A range bound of a batch: included, excluded or unbounded.
struct Bound {
  enum class Kind { Included, Excluded, Unbounded } kind = Kind::Unbounded;
  std::uint32_t at = 0;
};

// The half-open frame range [s, e) of a batch, both clamped to `frames`.
inline std::pair<std::uint32_t, std::uint32_t> batch_range(Bound start, Bound end, std::uint32_t frames) {
  std::uint64_t s = 0;
  if (start.kind == Bound::Kind::Included) s = start.at;
  if (start.kind == Bound::Kind::Excluded) s = std::uint64_t{start.at} + 1;
  std::uint64_t e = frames;
  if (end.kind == Bound::Kind::Included) e = std::uint64_t{end.at} + 1;
  if (end.kind == Bound::Kind::Excluded) e = end.at;
  if (s > frames) s = frames;
  if (e > frames) e = frames;
  return {static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e)};
}

// The host's transport for one block; fields the host leaves out keep the
// defaults (tempo 120, beats 0, 4/4, stopped).
inline quillframe_bridge::transport::Transport transport_of(const abi::EventTransport* t) {
  quillframe_bridge::transport::Transport out;
  if (t == nullptr) return out;
  out.playing = (t->flags & abi::kTransportIsPlaying) != 0;
  if ((t->flags & abi::kTransportHasTempo) != 0 && std::isfinite(t->tempo) && t->tempo > 0.0) out.tempo = t->tempo;
  if ((t->flags & abi::kTransportHasBeatsTimeline) != 0)
    out.beats = static_cast<double>(t->song_pos_beats) / abi::kBeatTimeFactor;
  if ((t->flags & abi::kTransportHasTimeSignature) != 0 && t->tsig_num != 0 && t->tsig_denom != 0) {
    out.numerator = t->tsig_num;
    out.denominator = t->tsig_denom;
  }
  return out;
}

template <quillframe_bridge::engine::Engine E>
class Processor {
 public:
  Processor(E engine, link::Link link, std::shared_ptr<Shared> shared, std::span<const params::ParamSpec> table)
      : engine_(std::move(engine)), link_(std::move(link)), shared_(std::move(shared)), table_(table) {}

  // Seeds a fresh engine from the link: set_param of every value it must
  // start from, then reset.
  void seed() {
    auto& end = link_->end();
    for (std::uint32_t i = 0; i < end.param_count(); ++i) engine_.set_param(i, end.seed(i));
    engine_.reset();
  }

  // The link goes back to the main thread; the engine goes with the processor.
  link::Link take_link() {
    link::Link l = std::move(*link_);
    link_.reset();
    return l;
  }

  bool start_processing() {
    shared_->processing.store(true, std::memory_order_release);
    return true;
  }
  void stop_processing() { shared_->processing.store(false, std::memory_order_release); }
  void reset() { engine_.reset(); }
  E& engine() { return engine_; }

  ProcessOutcome process(const abi::Process& p) {
    const fpu::DenormalsOff guard;
    if (link_) link_->ui_to_host(table_, p.out_events, &engine_);
    engine_.transport(transport_of(p.transport));

    const std::uint32_t event_count = events::count(p.in_events);
    if (p.audio_inputs_count == 0 && p.audio_outputs_count == 0) {
      for (std::uint32_t i = 0; i < event_count; ++i) dispatch(events::at(p.in_events, i));
      return {};
    }

    const abi::AudioBuffer* in = p.audio_inputs_count > 0 ? p.audio_inputs : nullptr;
    const abi::AudioBuffer* out = p.audio_outputs_count > 0 ? p.audio_outputs : nullptr;
    const std::uint32_t in_channels = in != nullptr ? in->channel_count : 0;
    const std::uint32_t out_channels = out != nullptr ? out->channel_count : 0;
    const bool in_32 = in_channels == 0 || in->data32 != nullptr;
    const bool out_32 = out_channels == 0 || out->data32 != nullptr;
    const bool in_64 = in_channels > 0 && in->data64 != nullptr;
    const bool out_64 = out_channels > 0 && out->data64 != nullptr;
    if ((in_channels > 0 && !in_32 && !in_64) || (out_channels > 0 && !out_32 && !out_64)) {
      dispatch_all(p);
      return {abi::kProcessError, "audio buffer pointers are missing"};
    }
    // One side only in single precision and the other only in double: no
    // common form to copy through.
    const bool in_only_32 = in_channels > 0 && in_32 && !in_64;
    const bool out_only_32 = out_channels > 0 && out_32 && !out_64;
    const bool in_only_64 = in_channels > 0 && !in_32 && in_64;
    const bool out_only_64 = out_channels > 0 && !out_32 && out_64;
    if ((in_only_32 && out_only_64) || (in_only_64 && out_only_32)) {
      dispatch_all(p);
      return {abi::kProcessError, "audio buffers of mixed precision"};
    }
    if (!in_32 || !out_32) {
      // A block refused for its buffers still passes its events on, so the
      // engine, the editor and the host stay in step.
      dispatch_all(p);
      return {abi::kProcessError, "expected f32 audio"};
    }

    // The first two output channels are the engine's; each starts as a copy
    // of its paired input channel, or silence.
    const std::uint32_t frames = p.frames_count;
    std::array<std::span<float>, 2> picked{};
    std::size_t count = 0;
    for (std::uint32_t k = 0; k < out_channels && count < 2; ++k) {
      float* o = out->data32[k];
      if (o == nullptr) continue;
      const float* i = k < in_channels ? in->data32[k] : nullptr;
      if (i != nullptr) {
        if (i != o)
          for (std::uint32_t f = 0; f < frames; ++f) o[f] = i[f];
      } else {
        for (std::uint32_t f = 0; f < frames; ++f) o[f] = 0.0f;
      }
      picked[count++] = std::span<float>(o, frames);
    }
    const std::uint32_t block = count > 0 ? frames : 0;

    // Batches of events with one sample time; audio runs between them.
    const auto time_of = [&](std::uint32_t i) {
      const abi::EventHeader* e = events::at(p.in_events, i);
      return e != nullptr ? e->time : 0u;
    };
    std::uint32_t next = 0;
    std::uint32_t start = 0;
    while (true) {
      for (; next < event_count && time_of(next) <= start; ++next) dispatch(events::at(p.in_events, next));
      const Bound end = next < event_count ? Bound{Bound::Kind::Excluded, time_of(next)} : Bound{};
      const auto [s, e] = batch_range({Bound::Kind::Included, start}, end, block);
      if (s < e) render(picked, count, s, e - s);
      if (next >= event_count) break;
      start = time_of(next);
      if (start >= block) {
        // Events at or past the block's end come after all of its audio.
        for (; next < event_count; ++next) dispatch(events::at(p.in_events, next));
        break;
      }
    }

    if (link_) {
      link_->end().tap().write_block(engine_, quillframe_bridge::engine::Channels(picked.data(), count));
    }
    return {};
  }

  // The host's parameter flush while active: queued editor messages, then
  // every input event; nothing is rendered.
  void flush(const abi::InputEvents* in, const abi::OutputEvents* out) {
    if (link_) link_->ui_to_host(table_, out, &engine_);
    const std::uint32_t n = events::count(in);
    for (std::uint32_t i = 0; i < n; ++i) dispatch(events::at(in, i));
  }

 private:
  void dispatch_all(const abi::Process& p) {
    const std::uint32_t n = events::count(p.in_events);
    for (std::uint32_t i = 0; i < n; ++i) dispatch(events::at(p.in_events, i));
  }

  void dispatch(const abi::EventHeader* e) {
    if (e == nullptr) return;
    if (auto note = notes::note_event(*e)) {
      engine_.note(*note);
      return;
    }
    if (auto v = params::param_value(*e, shared_->ids, table_)) {
      engine_.set_param(v->first, v->second);
      if (link_) link_->end().publish_host(v->first, v->second);
    }
  }

  void render(const std::array<std::span<float>, 2>& picked, std::size_t count, std::uint32_t offset,
              std::uint32_t length) {
    std::array<std::span<float>, 2> cut{};
    for (std::size_t c = 0; c < count; ++c) cut[c] = picked[c].subspan(offset, length);
    engine_.process(quillframe_bridge::engine::Channels(cut.data(), count));
  }

  E engine_;
  std::optional<link::Link> link_;
  std::shared_ptr<Shared> shared_;
  std::span<const params::ParamSpec> table_;
};

}  // namespace processor
}  // namespace quillframe_clap
