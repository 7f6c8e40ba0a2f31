// The built brontalune.clap, driven through the test host as a host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "brontalune/engine/param_table.h"
#include "brontalune/engine/params.h"
#include "test-host/alloc_counter.h"
#include "test-host/test_host.h"

namespace {

namespace abi = quillframe_clap::abi;

// create_plugin matches this id exactly; the same id with one letter's case changed is refused.
constexpr char kId[] = "labs.orvane.brontalune";

using G = brontalune_engine::params::Global;
// Turns a global parameter into its host id. The info test checks that each id equals its row
// index.
constexpr abi::clap_id id(G g) { return static_cast<abi::clap_id>(g); }

// Loads the built library and creates and inits one instance through its factory for a test host,
// with its params extension fetched. TearDown destroys the instance unless a test has cleared the
// pointer.
struct Library : ::testing::Test {
  test_host::Library lib{BRONTALUNE_CLAP_PATH};
  test_host::Host host;
  const abi::PluginFactory* factory = nullptr;
  const abi::Plugin* plugin = nullptr;
  const abi::PluginParams* params = nullptr;

  void SetUp() override {
    ASSERT_TRUE(lib.loaded()) << lib.error();
    factory = lib.factory();
    ASSERT_NE(factory, nullptr);
    plugin = factory->create_plugin(factory, host.raw(), kId);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    params = static_cast<const abi::PluginParams*>(plugin->get_extension(plugin, abi::kExtParams));
    ASSERT_NE(params, nullptr);
  }
  void TearDown() override {
    if (plugin != nullptr) plugin->destroy(plugin);
  }
  double value_of(abi::clap_id id) {
    double v = -1.0;
    // A failed get_value is recorded as a failure, and -1 is returned.
    EXPECT_TRUE(params->get_value(plugin, id, &v));
    return v;
  }
};

TEST_F(Library, DescriptorPortsAndLatency) {
  const abi::PluginDescriptor* d = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(plugin->desc, d);
  EXPECT_STREQ(d->id, kId);
  EXPECT_STREQ(d->name, "Brontalune");
  EXPECT_STREQ(d->vendor, "Orvane Labs");
  EXPECT_STREQ(d->version, "0.1.7");
  // These fields are empty strings, not null.
  for (const char* empty : {d->url, d->manual_url, d->support_url, d->description}) EXPECT_STREQ(empty, "");
  std::vector<std::string> features;
  for (const char* const* f = d->features; *f != nullptr; ++f) features.emplace_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"instrument", "synthesizer", "stereo"}));
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  EXPECT_EQ(factory->create_plugin(factory, host.raw(), "labs.orvane.Brontalune"), nullptr);

  const auto* audio = static_cast<const abi::PluginAudioPorts*>(plugin->get_extension(plugin, abi::kExtAudioPorts));
  abi::AudioPortInfo a{};
  // Output port 0 is stereo, and there are no audio inputs.
  ASSERT_TRUE(audio->get(plugin, 0, false, &a));
  EXPECT_STREQ(a.name, "main");
  EXPECT_EQ(a.channel_count, 2u);
  EXPECT_EQ(audio->count(plugin, true), 0u);
  const auto* notes = static_cast<const abi::PluginNotePorts*>(plugin->get_extension(plugin, abi::kExtNotePorts));
  abi::NotePortInfo n{};
  // One note input port.
  ASSERT_TRUE(notes->get(plugin, 0, true, &n));
  EXPECT_STREQ(n.name, "notes");
  EXPECT_EQ(n.supported_dialects, 3u);
  const auto* latency = static_cast<const abi::PluginLatency*>(plugin->get_extension(plugin, abi::kExtLatency));
  EXPECT_EQ(latency->get(plugin), 0u);
  EXPECT_NE(plugin->get_extension(plugin, abi::kExtGui), nullptr);
}

TEST_F(Library, EveryParamInfoAndItsText) {
  ASSERT_EQ(params->count(plugin), 238u);
  std::map<std::uint32_t, int> by_flags;
  for (std::uint32_t i = 0; i < 238; ++i) {
    abi::ParamInfo info{};
    ASSERT_TRUE(params->get_info(plugin, i, &info));
    const auto& row = brontalune::PARAMS[i];
    EXPECT_EQ(info.id, i);
    // Names are compared after cutting the row's name to 255 characters.
    EXPECT_EQ(std::string(info.name), std::string(row.name).substr(0, 255));
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.min_value, row.min);
    EXPECT_EQ(info.max_value, row.max);
    EXPECT_EQ(info.default_value, row.default_value);
    ++by_flags[info.flags];
    // Every parameter starts at its row's default.
    EXPECT_EQ(value_of(i), row.default_value) << i;

    // Stepped and toggle rows read back every position from their text.
    if (row.kind.is_continuous()) continue;
    // Walks each stepped or toggle row in steps of 1 from min to max; a row from 0 to 3 checks 0,
    // 1, 2 and 3. Each position must go to text and back to exactly itself.
    for (float pos = row.min; pos <= row.max; pos += 1.0f) {
      char text[64];
      ASSERT_TRUE(params->value_to_text(plugin, i, pos, text, sizeof text)) << i;
      double back = -1.0;
      ASSERT_TRUE(params->text_to_value(plugin, i, text, &back)) << i << " " << text;
      EXPECT_EQ(back, pos) << i << " " << text;
    }
  }
  // 121 + 60 + 32 + 25 = 238, so every row has one of these four flag values.
  EXPECT_EQ(by_flags, (std::map<std::uint32_t, int>{{0x4, 121}, {0x20, 60}, {0x10005, 32}, {0x10021, 25}}));
  abi::ParamInfo info{};
  // 238 is one past the last index, and is refused.
  EXPECT_FALSE(params->get_info(plugin, 238, &info));

  // Eight bytes fit "Saw-" and its terminator.
  char text[8];
  ASSERT_TRUE(params->value_to_text(plugin, id(G::Lfo1Shape), 3.0, text, sizeof text));
  EXPECT_STREQ(text, "Saw-");
}

TEST_F(Library, InactiveFlushClampsHostValues) {
  test_host::InputEvents in;
  // 2.0 is clamped to the row's maximum of 1.
  in.add(test_host::param(0, id(G::Velocity), 2.0));  // at most 1
  // A NaN value leaves the parameter at 0.8f, compared after widening to double.
  in.add(test_host::param(0, id(G::AmpSustain), std::nan("")));
  // A note in a flush is ignored.
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  test_host::OutputEvents out;
  params->flush(plugin, in.get(), out.get());
  EXPECT_EQ(value_of(id(G::Velocity)), 1.0);
  EXPECT_EQ(value_of(id(G::AmpSustain)), static_cast<double>(0.8f));
  // Clamping is not echoed to the host as value events.
  EXPECT_TRUE(out.values().empty());
}

TEST_F(Library, StateSavedByOneInstanceLoadsIntoAnother) {
  test_host::InputEvents in;
  in.add(test_host::param(0, id(G::Volume), -6.5));
  in.add(test_host::param(0, id(G::Lfo1Shape), 3.0));
  // A flush accepts a null output list.
  params->flush(plugin, in.get(), nullptr);
  const auto* state = static_cast<const abi::PluginState*>(plugin->get_extension(plugin, abi::kExtState));
  ASSERT_NE(state, nullptr);
  test_host::OutputStream saved;
  ASSERT_TRUE(state->save(plugin, saved.get()));

  const abi::Plugin* other = factory->create_plugin(factory, host.raw(), kId);
  ASSERT_TRUE(other->init(other));
  const auto* other_state = static_cast<const abi::PluginState*>(other->get_extension(other, abi::kExtState));
  test_host::InputStream blob(saved.bytes);
  // A second instance from the same factory loads the first instance's blob, and all 238 values
  // must match.
  ASSERT_TRUE(other_state->load(other, blob.get()));
  const auto* other_params = static_cast<const abi::PluginParams*>(other->get_extension(other, abi::kExtParams));
  for (std::uint32_t i = 0; i < 238; ++i) {
    double mine = -1.0, theirs = -2.0;
    ASSERT_TRUE(params->get_value(plugin, i, &mine));
    ASSERT_TRUE(other_params->get_value(other, i, &theirs));
    EXPECT_EQ(mine, theirs) << i;
  }
  // -6.5 survives the round trip exactly.
  EXPECT_EQ(value_of(id(G::Volume)), -6.5);
  other->destroy(other);
}

// Activated at 48 kHz with 256-frame blocks, processing started, and one stereo output.
struct Playing : Library {
  static constexpr std::uint32_t kFrames = 256;
  test_host::StereoOut audio{kFrames};
  abi::Process block{};

  void SetUp() override {
    Library::SetUp();
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, kFrames));
    ASSERT_TRUE(plugin->start_processing(plugin));
    block.frames_count = kFrames;
    block.audio_outputs = audio.get();
    block.audio_outputs_count = 1;
  }
  // Peak over both channels for frames [from, to).
  float peak(std::uint32_t from, std::uint32_t to) const {
    float p = 0.0f;
    for (std::uint32_t f = from; f < to; ++f)
      p = std::fmax(p, std::fmax(std::fabs(audio.left[f]), std::fabs(audio.right[f])));
    return p;
  }
};

TEST_F(Playing, ANoteSoundsFromItsBlockPositionOn) {
  // A second activate while already active is refused.
  EXPECT_FALSE(plugin->activate(plugin, 48000.0, 1, kFrames));
  test_host::InputEvents in;
  // A note at frame 100: frames 0 to 99 must be silent, and sound must start from frame 100.
  in.add(test_host::note(abi::kEventNoteOn, 100, 0, 60, 1.0));
  block.in_events = in.get();
  ASSERT_EQ(plugin->process(plugin, &block), abi::kProcessContinue);
  EXPECT_EQ(peak(0, 100), 0.0f);
  EXPECT_GT(peak(100, kFrames), 0.0f);
  for (float s : audio.left) ASSERT_TRUE(std::isfinite(s));
}

TEST_F(Playing, BadSampleRatesAreRefused) {
  // Deactivated first, so the refusals below come from the rates alone; 44100 then activates.
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  for (double rate : {0.0, 100.0, std::nan(""), 1e9}) EXPECT_FALSE(plugin->activate(plugin, rate, 1, kFrames));
  EXPECT_TRUE(plugin->activate(plugin, 44100.0, 1, kFrames));
}

TEST_F(Playing, HostValuesDuringProcessingReachTheEditor) {
  test_host::InputEvents in;
  // A volume event at frame 64 of a processed block; get_value sees it after process returns.
  in.add(test_host::param(64, id(G::Volume), -6.0));
  block.in_events = in.get();
  test_host::OutputEvents out;
  block.out_events = out.get();
  ASSERT_EQ(plugin->process(plugin, &block), abi::kProcessContinue);
  EXPECT_EQ(value_of(id(G::Volume)), -6.0);
  // Nothing of the editor's is pending, so the timer asks for no flush.
  const auto* timer = static_cast<const abi::PluginTimerSupport*>(plugin->get_extension(plugin, abi::kExtTimerSupport));
  plugin->stop_processing(plugin);
  // The instance's timer fires with id 1 after processing has stopped.
  timer->on_timer(plugin, 1);
  EXPECT_EQ(host.record.flush_requests, 0);
}

// A host output queue that keeps nothing, so the count is the plug-in's own.
struct CountingOutput {
  int pushed = 0;
  abi::OutputEvents list{this, [](const abi::OutputEvents* l, const abi::EventHeader*) {
                           ++static_cast<CountingOutput*>(l->ctx)->pushed;
                           return true;
                         }};
};

TEST_F(Playing, ProcessAllocatesNothingOverALongAutomatedRun) {
  // 1500 blocks × 256 frames = 384000 frames, 8 s at 48 kHz.
  constexpr int kBlocks = 1500;  // 8 s of audio
  // Every event list is built before the counted loop, so the host side allocates nothing while
  // allocations are counted.
  std::vector<test_host::InputEvents> lists(kBlocks);
  for (int b = 0; b < kBlocks; ++b) {
    auto& in = lists[b];
    // The LFO rate cycles from 0.5 to 10.25 every 40 blocks, reverb size from 0 to 0.9, and volume
    // from -30 to -11.
    in.add(test_host::param(0, id(G::Lfo1Rate), 0.5 + (b % 40) * 0.25));
    in.add(test_host::param(32, id(G::ReverbSize), (b % 10) / 10.0));
    in.add(test_host::param(128, id(G::Volume), -30.0 + b % 20));
    // A note-on every 16 blocks at frame 50. A raw MIDI 0x80 eight blocks later ends the same key:
    // block 16 starts key 64, and block 24 gives 48 + 16 = 64.
    if (b % 16 == 0) in.add(test_host::note(abi::kEventNoteOn, 50, 0, static_cast<std::int16_t>(48 + b % 24), 0.9));
    if (b % 16 == 8) in.add(test_host::midi(200, 0x80, static_cast<std::uint8_t>(48 + (b - 8) % 24), 0));
    if (b % 100 == 50) in.add(test_host::midi(10, 0xB0, 1, static_cast<std::uint8_t>(b % 128)));  // mod wheel
    // At block 700, three effects are switched on mid-run.
    if (b == 700) {
      in.add(test_host::param(0, id(G::DynOn), 1.0));
      in.add(test_host::param(0, id(G::PhaserOn), 1.0));
      in.add(test_host::param(0, id(G::DelayOn), 1.0));
    }
  }
  abi::EventTransport transport{};
  // One transport, playing at 132 BPM, is used for every block.
  transport.header = {sizeof transport, 0, abi::kCoreEventSpace, abi::kEventTransport, 0};
  transport.flags = abi::kTransportHasTempo | abi::kTransportIsPlaying;
  transport.tempo = 132.0;
  block.transport = &transport;
  CountingOutput queue;
  block.out_events = &queue.list;
  std::vector<const abi::InputEvents*> raw;
  // The raw pointers are gathered before counting as well.
  for (auto& l : lists) raw.push_back(l.get());

  long allocations = 0;
  for (int b = 0; b < kBlocks; ++b) {
    block.in_events = raw[b];
    // Counts only what this one process call allocates.
    test_host::CountAllocations count;
    ASSERT_EQ(plugin->process(plugin, &block), abi::kProcessContinue);
    allocations += count.count();
  }
  EXPECT_EQ(allocations, 0);
  for (float s : audio.left) ASSERT_TRUE(std::isfinite(s));
}

}  // namespace
