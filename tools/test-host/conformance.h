// What any host may rely on from a CLAP plug-in file, checked through the test
// host: the descriptor, processing of hostile note streams at every common
// rate and block size, parameter values and texts, state round trips and
// refusals, activation cycles, and no allocation inside process.
//
// Include this file in exactly one source of a test program, then
//   using test_host::conformance::Conformance;
//   INSTANTIATE_TEST_SUITE_P(Name, Conformance, ::testing::Values(test_host::conformance::Target{path, id}));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "test-host/alloc_counter.h"
#include "test-host/test_host.h"

namespace test_host::conformance {

// One plug-in to check: the file to load and the id to create from its factory; each value given
// to INSTANTIATE_TEST_SUITE_P runs every test below once.
struct Target {
  std::string path;
  std::string plugin_id;
};
// Lets gtest print a parameter as its plug-in id, so failure messages name the plug-in.
inline std::ostream& operator<<(std::ostream& os, const Target& t) { return os << t.plugin_id; }

inline constexpr std::array<double, 5> kRates = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
// The largest block any test processes; every activation passes it as the maximum and `audio` is
// sized to it.
inline constexpr std::uint32_t kMaxFrames = 4096;
inline constexpr int kNoteBlocks = 48;  // per rate

// A host output queue that takes every event and keeps none, so that nothing
// it does counts as the plug-in's allocation.
struct DiscardingOutput {
  int pushed = 0;
  // The list keeps `this` as its context, so a DiscardingOutput must stay where it was built: a
  // copy would still count into the original.
  abi::OutputEvents list{this, [](const abi::OutputEvents* l, const abi::EventHeader*) {
                           // Every push reports success.
                           ++static_cast<DiscardingOutput*>(l->ctx)->pushed;
                           return true;
                         }};
};

// The largest magnitude of the first `frames` samples.
inline float peak(const StereoOut& out, std::uint32_t frames) {
  // Starts at 0, so silence or frames == 0 gives 0; a NaN sample never raises it, because
  // comparing with NaN is false.
  float p = 0.0f;
  for (const auto* ch : {&out.left, &out.right})
    for (std::uint32_t f = 0; f < frames; ++f) p = std::max(p, std::fabs((*ch)[f]));
  return p;
}

// Samples that are not finite or are subnormal.
inline int bad_samples(const StereoOut& out, std::uint32_t frames) {
  // Counted per channel, so one NaN at the same frame in both channels adds 2.
  int bad = 0;
  for (const auto* ch : {&out.left, &out.right})
    for (std::uint32_t f = 0; f < frames; ++f) {
      const int c = std::fpclassify((*ch)[f]);
      if (c == FP_NAN || c == FP_INFINITE || c == FP_SUBNORMAL) ++bad;
    }
  return bad;
}

// The state below (rng, steady_time, allocations) runs on across every call within one test and
// starts over with the next test.
class Conformance : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    lib_ = std::make_unique<Library>(GetParam().path);
    ASSERT_TRUE(lib_->loaded()) << lib_->error();
    factory = lib_->factory();
    ASSERT_NE(factory, nullptr);
  }
  void TearDown() override {
    // Instances are destroyed before the library is released, since their code lives in it.
    for (const abi::Plugin* p : plugins_) p->destroy(p);
    plugins_.clear();
    lib_.reset();
  }

  // A new initialised instance, destroyed with the test.
  const abi::Plugin* instance() {
    const abi::Plugin* p = factory->create_plugin(factory, host.raw(), GetParam().plugin_id.c_str());
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // Recorded before init, so TearDown destroys it even when init fails.
    plugins_.push_back(p);
    EXPECT_TRUE(p->init(p));
    return p;
  }
  // `p` must have come from instance() and still be alive.
  void destroy(const abi::Plugin* p) {
    plugins_.erase(std::find(plugins_.begin(), plugins_.end(), p));
    p->destroy(p);
  }

  template <class Ext>
  static const Ext* ext(const abi::Plugin* p, const char* id) {
    return static_cast<const Ext*>(p->get_extension(p, id));
  }

  // Empty when the plug-in has no parameters extension.
  std::vector<abi::ParamInfo> infos(const abi::Plugin* p) {
    const auto* params = ext<abi::PluginParams>(p, abi::kExtParams);
    std::vector<abi::ParamInfo> out;
    if (params == nullptr) return out;
    for (std::uint32_t i = 0; i < params->count(p); ++i) {
      abi::ParamInfo info{};
      EXPECT_TRUE(params->get_info(p, i, &info)) << i;
      out.push_back(info);
    }
    return out;
  }

  // The value a host value event leaves in the plug-in: rounded to single
  // precision, limited to the range, whole for stepped parameters; none for
  // values that are not finite (a finite double too large for a float is
  // limited like any other).
  static std::optional<double> applied(const abi::ParamInfo& info, double v) {
    // NaN and infinities leave the expected value unchanged, so the plug-in must ignore them.
    if (!std::isfinite(v)) return std::nullopt;
    float f = static_cast<float>(v);
    // Clamped after the float conversion, so 1e300 on a range of 0 to 10 reads back as 10.
    f = std::clamp(f, static_cast<float>(info.min_value), static_cast<float>(info.max_value));
    // Clamping comes first; e.g. a stepped value of 2.5 becomes 3.
    if (info.flags & abi::kParamIsStepped) f = std::round(f);  // halves away from zero
    return static_cast<double>(f);
  }

  // A value for fuzzing: inside, at and beyond the bounds, and not finite.
  double fuzz_value(const abi::ParamInfo& info) {
    // span is at least 1, so a parameter whose min equals max still gets values beyond its bounds.
    const double lo = info.min_value, hi = info.max_value, span = std::max(hi - lo, 1.0);
    // Cases 0 to 6 give one special value each; 7 to 9 fall to default, so 3 values in 10 lie
    // inside the range.
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: return lo;
      case 1: return hi;
      case 2: return lo - span * std::uniform_real_distribution<double>(0.0, 3.0)(rng);
      case 3: return hi + span * std::uniform_real_distribution<double>(0.0, 3.0)(rng);
      case 4: return std::uniform_int_distribution<int>(0, 1)(rng) ? 1e300 : -1e300;
      case 5: return std::numeric_limits<double>::quiet_NaN();
      case 6: return std::uniform_int_distribution<int>(0, 1)(rng) ? INFINITY : -INFINITY;
      default: return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
  }

  // Random note traffic for one block, sorted by time: note on, off and choke
  // with wildcard and out-of-range keys and channels, note-offs for notes never
  // started, and raw MIDI of every status.
  void add_notes(InputEvents& in, std::uint32_t frames) {
    // Zero events is allowed, so some blocks carry none.
    const int n = std::uniform_int_distribution<int>(0, 6)(rng);
    std::vector<std::uint32_t> times;
    // Needs frames >= 1, which every caller keeps.
    for (int i = 0; i < n; ++i) times.push_back(std::uniform_int_distribution<std::uint32_t>(0, frames - 1)(rng));
    // Sorted, so the block's events are in time order as a host gives them.
    std::sort(times.begin(), times.end());
    for (std::uint32_t t : times) {
      // 0–3 note on, 4–5 note off, 6 choke, 7–9 raw MIDI.
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      // Keys from -3 to 140 and channels from -2 to 17 overshoot the MIDI ranges on both sides and
      // include -1.
      const auto key = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-3, 140)(rng));
      const auto channel = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-2, 17)(rng));
      const double velocity = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
      if (kind < 4) {
        in.add(note(abi::kEventNoteOn, t, channel, key, velocity));
      } else if (kind < 6) {
        in.add(note(abi::kEventNoteOff, t, channel, key, velocity));
      } else if (kind == 6) {
        in.add(note(abi::kEventNoteChoke, t, channel, key, 0.0));
      } else {
        const auto status = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0x80, 0xFF)(rng));
        const auto d1 = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
        const auto d2 = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
        in.add(midi(t, status, d1, d2));
      }
    }
  }

  // Processes one block of `frames` with the given events into `audio`,
  // which is filled with NaN first so that unwritten samples show. Counts
  // the allocations made inside process.
  abi::ProcessStatus process(const abi::Plugin* p, InputEvents& in, std::uint32_t frames,
                             const abi::EventTransport* transport = nullptr) {
    // Any sample the plug-in leaves unwritten stays NaN and counts in bad_samples.
    std::fill(audio.left.begin(), audio.left.end(), std::numeric_limits<float>::quiet_NaN());
    std::fill(audio.right.begin(), audio.right.end(), std::numeric_limits<float>::quiet_NaN());
    abi::Process proc{};
    proc.steady_time = steady_time;
    proc.frames_count = frames;
    proc.transport = transport;
    proc.audio_outputs = audio.get();
    proc.audio_outputs_count = 1;
    proc.in_events = in.get();
    proc.out_events = &output.list;
    abi::ProcessStatus status;
    {
      // Only the process call itself is counted; activation, flush and state calls may allocate.
      CountAllocations count;
      status = p->process(p, &proc);
      // Summed over the whole test; tests expect a total of 0.
      allocations += count.count();
    }
    steady_time += frames;
    // Events are consumed here, so callers refill `in` before each block.
    in.clear();
    return status;
  }

  // A block size from 1 to kMaxFrames, the extremes more often.
  std::uint32_t block_size() {
    // One case in 8 each gives a single frame, the maximum, or 1 to 16 frames; the other 5 in 8
    // give any size.
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0: return 1;
      case 1: return kMaxFrames;
      case 2: return std::uniform_int_distribution<std::uint32_t>(1, 16)(rng);
      default: return std::uniform_int_distribution<std::uint32_t>(1, kMaxFrames)(rng);
    }
  }

  std::vector<std::uint8_t> save(const abi::Plugin* p) {
    OutputStream out;
    // The extension is not checked for null, and after a failed save the bytes written so far are
    // returned.
    EXPECT_TRUE(ext<abi::PluginState>(p, abi::kExtState)->save(p, out.get()));
    return out.bytes;
  }
  bool load(const abi::Plugin* p, std::vector<std::uint8_t> bytes) {
    InputStream in(std::move(bytes));
    // Returns the plug-in's answer unchecked, so tests can expect refusals.
    return ext<abi::PluginState>(p, abi::kExtState)->load(p, in.get());
  }

  Host host;
  const abi::PluginFactory* factory = nullptr;
  // A fixed seed, so every run draws the same values and a failure repeats.
  std::mt19937_64 rng{0x5eed};
  StereoOut audio{kMaxFrames};
  DiscardingOutput output;
  std::int64_t steady_time = 0;
  long allocations = 0;

 private:
  std::unique_ptr<Library> lib_;
  // Live instances; destroy() removes one early and TearDown destroys the rest.
  std::vector<const abi::Plugin*> plugins_;
};

inline std::vector<std::string> features_of(const abi::PluginDescriptor& d) {
  std::vector<std::string> out;
  // A null features pointer gives an empty list.
  for (const char* const* f = d.features; f != nullptr && *f != nullptr; ++f) out.emplace_back(*f);
  return out;
}

TEST_P(Conformance, DescriptorOfTheFactoryAndTheInstanceAgree) {
  const abi::PluginDescriptor* found = nullptr;
  const std::uint32_t count = factory->get_plugin_count(factory);
  ASSERT_GE(count, 1u);
  for (std::uint32_t i = 0; i < count; ++i) {
    const abi::PluginDescriptor* d = factory->get_plugin_descriptor(factory, i);
    ASSERT_NE(d, nullptr) << i;
    if (d->id != nullptr && GetParam().plugin_id == d->id) found = d;
  }
  // Asking one past the last index must give null.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, count), nullptr);
  ASSERT_NE(found, nullptr);
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->desc, nullptr);
  const abi::PluginDescriptor& a = *found;
  const abi::PluginDescriptor& b = *p->desc;
  EXPECT_EQ(a.clap_version.major, b.clap_version.major);
  EXPECT_EQ(a.clap_version.minor, b.clap_version.minor);
  EXPECT_EQ(a.clap_version.revision, b.clap_version.revision);
  // The major version must also be 1.
  EXPECT_EQ(a.clap_version.major, 1u);
  for (auto field : {&abi::PluginDescriptor::id, &abi::PluginDescriptor::name, &abi::PluginDescriptor::vendor,
                     &abi::PluginDescriptor::url, &abi::PluginDescriptor::manual_url,
                     &abi::PluginDescriptor::support_url, &abi::PluginDescriptor::version,
                     &abi::PluginDescriptor::description}) {
    // Each string is present in both descriptors and equal in content.
    ASSERT_NE(a.*field, nullptr);
    ASSERT_NE(b.*field, nullptr);
    EXPECT_STREQ(a.*field, b.*field);
  }
  // Only these four must be non-empty; url and the rest may be "".
  for (auto field : {&abi::PluginDescriptor::id, &abi::PluginDescriptor::name, &abi::PluginDescriptor::vendor,
                     &abi::PluginDescriptor::version})
    EXPECT_STRNE(a.*field, "");
  // The same features in the same order.
  EXPECT_EQ(features_of(a), features_of(b));
}

TEST_P(Conformance, FeaturesAreNamedOnceEach) {
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  const std::vector<std::string> features = features_of(*p->desc);
  ASSERT_FALSE(features.empty());
  for (const std::string& f : features) EXPECT_FALSE(f.empty());
  // A set drops duplicates, so a smaller set means a feature is listed twice.
  EXPECT_EQ(std::set<std::string>(features.begin(), features.end()).size(), features.size());
}

TEST_P(Conformance, HostileNoteStreamsGiveFiniteNormalOutputAtEveryRate) {
  // A fresh instance for each rate, destroyed at the end of the iteration.
  for (double rate : kRates) {
    const abi::Plugin* p = instance();
    ASSERT_NE(p, nullptr);
    const auto features = features_of(*p->desc);
    // Only instruments must make sound from notes.
    const bool instrument = std::find(features.begin(), features.end(), "instrument") != features.end();
    ASSERT_TRUE(p->activate(p, rate, 1, kMaxFrames)) << rate;
    ASSERT_TRUE(p->start_processing(p));
    abi::EventTransport transport{};
    // Size, time 0, core space, transport type, no flags.
    transport.header = {sizeof transport, 0, abi::kCoreEventSpace, abi::kEventTransport, 0};
    transport.flags = abi::kTransportHasTempo | abi::kTransportIsPlaying;
    InputEvents in;
    int bad = 0;
    float loudest = 0.0f;
    for (int block = 0; block < kNoteBlocks; ++block) {
      const std::uint32_t frames = block_size();
      add_notes(in, frames);
      transport.tempo = std::uniform_real_distribution<double>(20.0, 400.0)(rng);
      // Half the blocks get the transport, each time with a new tempo between 20 and 400.
      const bool with_transport = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
      ASSERT_NE(process(p, in, frames, with_transport ? &transport : nullptr), abi::kProcessError) << rate;
      bad += bad_samples(audio, frames);
      // loudest stops growing at the first bad sample, so garbage never passes as sound.
      if (bad == 0) loudest = std::max(loudest, peak(audio, frames));
    }
    EXPECT_EQ(bad, 0) << rate;
    if (instrument) {
      EXPECT_GT(loudest, 0.0f) << rate << ": the notes were never heard";
    }
    p->stop_processing(p);
    p->deactivate(p);
    destroy(p);
  }
  // Checked once, over all five rates.
  EXPECT_EQ(allocations, 0);
}

TEST_P(Conformance, ParameterValuesReadBackAsProcessingAppliesThem) {
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  const auto* params = ext<abi::PluginParams>(p, abi::kExtParams);
  ASSERT_NE(params, nullptr);
  const std::vector<abi::ParamInfo> info = infos(p);
  std::vector<double> expected;
  // Before any round, the plug-in holds its defaults.
  for (const auto& i : info) expected.push_back(i.default_value);

  auto check_all = [&](const char* how, int round) {
    for (std::size_t k = 0; k < info.size(); ++k) {
      double v = std::nan("");
      ASSERT_TRUE(params->get_value(p, info[k].id, &v)) << how;
      // Exact equality: applied() reproduces the rounding, clamping and step rounding the plug-in
      // is held to.
      ASSERT_EQ(v, expected[k]) << how << " round " << round << ", " << info[k].name;
    }
  };
  // Every parameter once per round, in random order at random times.
  auto fuzz_round = [&](InputEvents& in, std::uint32_t frames) {
    std::vector<std::size_t> order(info.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    // Times are drawn apart from the order and then sorted, so the shuffled parameters arrive in
    // time order.
    std::vector<std::uint32_t> times(order.size());
    for (auto& t : times) t = std::uniform_int_distribution<std::uint32_t>(0, frames - 1)(rng);
    std::sort(times.begin(), times.end());
    for (std::size_t j = 0; j < order.size(); ++j) {
      const std::size_t k = order[j];
      const double v = fuzz_value(info[k]);
      in.add(param(times[j], info[k].id, v));
      // Each parameter appears once per round, so its single value decides the expectation.
      if (auto a = applied(info[k], v)) expected[k] = *a;
    }
  };

  InputEvents in;
  OutputEvents out;
  // Inactive: through the main-thread flush.
  for (int round = 0; round < 4; ++round) {
    // With one frame, every event is at time 0.
    fuzz_round(in, 1);
    params->flush(p, in.get(), out.get());
    in.clear();
    check_all("flush while inactive", round);
  }
  // Active: through process, and through flush between blocks.
  ASSERT_TRUE(p->activate(p, 48000.0, 1, kMaxFrames));
  for (int round = 0; round < 3; ++round) {
    fuzz_round(in, 1);
    params->flush(p, in.get(), out.get());
    in.clear();
    check_all("flush while active", round);
  }
  ASSERT_TRUE(p->start_processing(p));
  // Values now arrive inside process, at random offsets in blocks of random size.
  for (int round = 0; round < 12; ++round) {
    const std::uint32_t frames = block_size();
    fuzz_round(in, frames);
    ASSERT_NE(process(p, in, frames), abi::kProcessError);
    EXPECT_EQ(bad_samples(audio, frames), 0);
    check_all("process", round);
  }
  p->stop_processing(p);
  EXPECT_EQ(allocations, 0);
}

TEST_P(Conformance, ValueTextsRoundTripForEveryParameter) {
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  const auto* params = ext<abi::PluginParams>(p, abi::kExtParams);
  ASSERT_NE(params, nullptr);
  for (const abi::ParamInfo& info : infos(p)) {
    // Always min, max and default; stepped parameters add each whole value from min, up to 200
    // values in all, and continuous ones add 15 interior points, e.g. 0.25 for i = 4 on a range of
    // 0 to 1.
    std::vector<double> values = {info.min_value, info.max_value, info.default_value};
    if (info.flags & abi::kParamIsStepped) {
      for (double v = info.min_value; v <= info.max_value && values.size() < 200; v += 1.0) values.push_back(v);
    } else {
      for (int i = 1; i < 16; ++i) values.push_back(info.min_value + (info.max_value - info.min_value) * i / 16.0);
    }
    for (double v : values) {
      char text[256], again[256];
      ASSERT_TRUE(params->value_to_text(p, info.id, v, text, sizeof text)) << info.name << " " << v;
      double back = std::nan("");
      // The text must parse back to a value inside the range.
      ASSERT_TRUE(params->text_to_value(p, info.id, text, &back)) << info.name << " \"" << text << "\"";
      EXPECT_GE(back, info.min_value) << info.name << " \"" << text << "\"";
      EXPECT_LE(back, info.max_value) << info.name << " \"" << text << "\"";
      // Formatting the parsed value again must give the very same text.
      ASSERT_TRUE(params->value_to_text(p, info.id, back, again, sizeof again));
      EXPECT_STREQ(again, text) << info.name << " " << v << " read back as " << back;
      // Stepped parameters must also give back the exact value; continuous ones only the same
      // text.
      if (info.flags & abi::kParamIsStepped) {
        EXPECT_EQ(back, v) << info.name << " \"" << text << "\"";
      }
    }
  }
}

TEST_P(Conformance, StateSavedLoadedAndSavedAgainIsTheSame) {
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  const auto* params = ext<abi::PluginParams>(p, abi::kExtParams);
  ASSERT_NE(params, nullptr);
  InputEvents in;
  OutputEvents out;
  for (const abi::ParamInfo& info : infos(p))
    in.add(param(0, info.id, std::uniform_real_distribution<double>(info.min_value, info.max_value)(rng)));
  // Random values, all at time 0, applied through flush while inactive.
  params->flush(p, in.get(), out.get());
  in.clear();
  const std::vector<std::uint8_t> saved = save(p);
  ASSERT_FALSE(saved.empty());

  const abi::Plugin* fresh = instance();
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(load(fresh, saved));
  // Saving again must give byte for byte what was loaded.
  EXPECT_EQ(save(fresh), saved);
  for (const abi::ParamInfo& info : infos(p)) {
    // a and b start different, so an output never written fails the comparison.
    double a = 0, b = 1;
    ASSERT_TRUE(params->get_value(p, info.id, &a));
    ASSERT_TRUE(params->get_value(fresh, info.id, &b));
    EXPECT_EQ(a, b) << info.name;
  }
  // Loading into an active, processing instance gives the same bytes too.
  ASSERT_TRUE(fresh->activate(fresh, 44100.0, 1, kMaxFrames));
  ASSERT_TRUE(fresh->start_processing(fresh));
  ASSERT_TRUE(load(fresh, saved));
  // `in` was cleared above, so this block carries no events.
  ASSERT_NE(process(fresh, in, 256), abi::kProcessError);
  EXPECT_EQ(bad_samples(audio, 256), 0);
  fresh->stop_processing(fresh);
  // Saved after stop_processing, while still active.
  EXPECT_EQ(save(fresh), saved);
}

TEST_P(Conformance, DamagedStatesAreRefusedAndChangeNothing) {
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  const std::vector<std::uint8_t> saved = save(p);
  // At least 12 bytes, since the count at offset 8 is read below.
  ASSERT_GE(saved.size(), 12u);
  StderrCapture quiet;  // the refusals are reported there

  EXPECT_FALSE(load(p, {}));
  for (int i = 0; i < 64; ++i) {
    std::vector<std::uint8_t> noise(std::uniform_int_distribution<std::size_t>(0, 4 * saved.size())(rng));
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    // Odd rounds begin with the saved blob's first four bytes, so the noise gets past a check on
    // those bytes.
    if (i % 2 == 1 && noise.size() >= 4) std::copy(saved.begin(), saved.begin() + 4, noise.begin());  // our magic
    EXPECT_FALSE(load(p, noise)) << i;
  }
  // Every strict prefix, from 0 bytes up to one short, must be refused.
  for (std::size_t len = 0; len < saved.size(); ++len)
    ASSERT_FALSE(load(p, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(len))))
        << len << " of " << saved.size() << " bytes";

  // Counts that claim far more than the blob holds.
  std::uint32_t n = 0;
  // The 32-bit count at byte 8, in host byte order.
  std::memcpy(&n, saved.data() + 8, 4);
  std::vector<std::uint8_t> huge = saved;
  std::memset(huge.data() + 8, 0xFF, 4);
  EXPECT_FALSE(load(p, huge));
  // The offset after n eight-byte entries from byte 16: n = 3 gives 40, tried only when bytes 40
  // to 43 exist.
  const std::size_t pair_count = 16 + 8 * static_cast<std::size_t>(n);
  if (pair_count + 4 <= saved.size()) {
    huge = saved;
    std::memset(huge.data() + pair_count, 0xFF, 4);
    EXPECT_FALSE(load(p, huge));
  }
  // A host stream that never ends.
  InputStream endless(saved);
  // Keeps giving bytes after the blob; load must stop and refuse.
  endless.endless = true;
  EXPECT_FALSE(ext<abi::PluginState>(p, abi::kExtState)->load(p, endless.get()));
  // Still the bytes saved at the start, so no refused load changed the instance.
  EXPECT_EQ(save(p), saved);
}

TEST_P(Conformance, ResetAndReactivationKeepTheOutputValid) {
  const abi::Plugin* p = instance();
  ASSERT_NE(p, nullptr);
  InputEvents in;
  // Activated and deactivated without processing.
  ASSERT_TRUE(p->activate(p, 48000.0, 1, kMaxFrames));
  p->deactivate(p);
  for (int cycle = 0; cycle < 8; ++cycle) {
    // Cycles 0 to 7 use 22050, 44100, 48000, 96000, 192000, then 22050, 44100, 48000.
    const double rate = kRates[static_cast<std::size_t>(cycle) % kRates.size()];
    ASSERT_TRUE(p->activate(p, rate, 1, kMaxFrames)) << cycle;
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(p->start_processing(p));
      for (int block = 0; block < 12; ++block) {
        // A reset in mid-run, while processing.
        if (block == 6) p->reset(p);
        const std::uint32_t frames = block_size();
        add_notes(in, frames);
        ASSERT_NE(process(p, in, frames), abi::kProcessError);
        EXPECT_EQ(bad_samples(audio, frames), 0) << cycle << " " << block;
      }
      p->stop_processing(p);
      // Another reset between runs, active but not processing.
      p->reset(p);
    }
    p->deactivate(p);
  }
  // Over 8 cycles of 2 runs of 12 blocks.
  EXPECT_EQ(allocations, 0);
}

}  // namespace test_host::conformance
