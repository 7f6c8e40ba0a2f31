// State save and load of an instance through the host's "clap.state": what a
// save holds, what a load applies and asks of the host, and that every failed
// load leaves the instance as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "product_fixture.h"
#include "quillframe-clap/state.h"

namespace {

namespace abi = quillframe_clap::abi;
using Bytes = std::vector<std::uint8_t>;

// Parameter ids used in the blobs; kRows is the instance's six parameter rows, one saved record
// each.
constexpr abi::clap_id kGain = 100, kShape = 101, kLevel = 105;
constexpr std::size_t kRows = 6;
// Offset of the zoom in a save: 4 bytes magic, 4 version, 4 count, then 8 per record, so 12 + 8 *
// 6 = 60.
constexpr std::size_t kZoomAt = 12 + 8 * kRows;

// Little-endian encoding, lowest byte first: 0x01020304 gives 04 03 02 01.
Bytes u32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Reads 4 bytes at offset at as a float; memcpy allows any offset.
float f32_at(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return std::bit_cast<float>(v);
}

// A blob of the given version holding (id, value) records, then the zoom and
// no pairs where the version has them.
Bytes blob(std::uint32_t version, const std::vector<std::pair<std::uint32_t, float>>& records, float zoom = 1.0f) {
  Bytes b = {'Q', 'F', 'S', 'T'};
  append(b, u32(version));
  append(b, u32(static_cast<std::uint32_t>(records.size())));
  for (const auto& [id, v] : records) {
    append(b, u32(id));
    append(b, u32(std::bit_cast<std::uint32_t>(v)));
  }
  if (version >= 2) append(b, u32(std::bit_cast<std::uint32_t>(zoom)));
  // For version 3 the trailing zero is the count of editor pairs, so the editor part is empty.
  if (version >= 3) append(b, u32(0));
  return b;
}

// Fixture adding the state extension and helpers that save into bytes, load from bytes and read
// the editor's facts; save and facts also expect their call to succeed.
struct StateInstance : clap_test::Instance {
  const abi::PluginState* state = nullptr;

  void SetUp() override {
    Instance::SetUp();
    state = product.ext<abi::PluginState>(plugin, abi::kExtState);
    ASSERT_NE(state, nullptr);
  }

  Bytes save(const abi::Plugin* p) {
    test_host::OutputStream out;
    EXPECT_TRUE(state->save(p, out.get()));
    return out.bytes;
  }
  bool load(const abi::Plugin* p, Bytes bytes) {
    test_host::InputStream in(std::move(bytes));
    in.chunk = 5;  // hosts may hand the state over in pieces
    return state->load(p, in.get());
  }
  test_product::EditorFacts facts(const abi::Plugin* p) {
    test_product::EditorFacts f{};
    EXPECT_TRUE(product.facts(p, &f));
    return f;
  }
};

TEST_F(StateInstance, SaveThenLoadOnAFreshInstanceGivesEverythingBack) {
  product.edit(plugin, 0, 0.75f);
  product.edit(plugin, 1, 2.0f);
  ASSERT_TRUE(load(plugin, blob(2, {{kGain, 0.75f}, {kShape, 2.0f}}, 1.3f)));  // sets the zoom
  *product.ui_state(plugin) = {{"page.osc", "1"}, {"preset.name", "Warm \xC3\xA9"}, {"preset.modified", "1"}};
  // The save holds zoom 1.25 although 1.3 was loaded, so a load does not keep the zoom exactly as
  // given.
  const Bytes saved = save(plugin);
  EXPECT_EQ(f32_at(saved, kZoomAt), 1.25f);

  // A second instance loading the same bytes must report the same values and editor pairs, and its
  // save must match byte for byte.
  const abi::Plugin* fresh = product.create();
  ASSERT_TRUE(fresh->init(fresh));
  ASSERT_TRUE(load(fresh, saved));
  double v = 0.0;
  ASSERT_TRUE(params->get_value(fresh, kGain, &v));
  EXPECT_EQ(v, 0.75);
  ASSERT_TRUE(params->get_value(fresh, kShape, &v));
  EXPECT_EQ(v, 2.0);
  EXPECT_EQ(*product.ui_state(fresh), *product.ui_state(plugin));
  EXPECT_EQ(save(fresh), saved);
  fresh->destroy(fresh);
}

TEST_F(StateInstance, LoadIsOneWholeStateHostChange) {
  const std::size_t rescans = product.host.record.rescans.size();
  const int flushes = product.host.record.flush_requests;
  // Gain beyond its maximum, an unknown id and the invalid id; Level is
  // missing and returns to its default.
  product.edit(plugin, 5, 0.9f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(load(plugin, blob(3, {{kGain, 4.0f}, {7, 1.0f}, {abi::kInvalidId, 1.0f}, {kShape, 1.0f}}, nan)));
  // The whole load counts as one whole-state change in the editor, not one per record.
  EXPECT_EQ(facts(plugin).whole_loads, 1);
  // Gain's 4.0 is clamped to its maximum of 1; the unknown and invalid ids are skipped without
  // failing the load.
  EXPECT_EQ(value_of(kGain), 1.0);
  EXPECT_EQ(value_of(kShape), 1.0);
  EXPECT_EQ(value_of(kLevel), 0.25);
  // The host is asked once to rescan values for the whole load.
  ASSERT_EQ(product.host.record.rescans.size(), rescans + 1);
  EXPECT_EQ(product.host.record.rescans.back(), abi::kParamRescanValues);
  EXPECT_EQ(product.host.record.flush_requests, flushes + 1);  // inactive: the host is asked to flush
  EXPECT_EQ(f32_at(save(plugin), kZoomAt), 1.0f);             // a NaN zoom changes nothing

  // Version 1 with no records: every value returns to its default.
  ASSERT_TRUE(load(plugin, blob(1, {})));
  // Gain returns to its default 0.5 and Shape to 0.0.
  EXPECT_EQ(value_of(kGain), 0.5);
  EXPECT_EQ(value_of(kShape), 0.0);

  // A host without "clap.params" is neither asked to rescan nor to flush.
  product.host.offer_params = false;
  ASSERT_TRUE(load(plugin, blob(1, {})));
  // Two rescans since the start means only the first two loads asked; this one did not.
  EXPECT_EQ(product.host.record.rescans.size(), rescans + 2);
}

TEST_F(StateInstance, LoadWhileProcessingReachesTheEngineWithoutAFlushRequest) {
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
  ASSERT_TRUE(plugin->start_processing(plugin));
  test_host::StereoOut audio(64);
  test_host::InputEvents in;
  test_host::OutputEvents out;
  auto run = [&] {
    abi::Process p{};
    p.frames_count = 64;
    p.audio_outputs = audio.get();
    p.audio_outputs_count = 1;
    p.in_events = in.get();
    p.out_events = out.get();
    EXPECT_EQ(plugin->process(plugin, &p), abi::kProcessContinue);
    in.clear();
  };
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  run();
  // With the default gain 0.5, the held note sounds at 0.5.
  EXPECT_EQ(audio.left[63], 0.5f);
  const int flushes = product.host.record.flush_requests;
  ASSERT_TRUE(load(plugin, blob(3, {{kGain, 0.25f}})));
  // While processing, the load goes to the engine, so the host is not asked to flush.
  EXPECT_EQ(product.host.record.flush_requests, flushes);
  run();
  EXPECT_EQ(audio.left[63], 0.0f);  // the engine was reset for the new set
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 62, 1.0));
  run();
  // A new note sounds at the loaded gain 0.25.
  EXPECT_EQ(audio.left[63], 0.25f);
  plugin->stop_processing(plugin);
}

TEST_F(StateInstance, FailedLoadsChangeNothing) {
  product.edit(plugin, 0, 0.75f);
  *product.ui_state(plugin) = {{"preset.name", "Kept"}};
  const Bytes before = save(plugin);
  const std::size_t rescans = product.host.record.rescans.size();

  struct Case {
    const char* what;
    Bytes bytes;
    const char* stderr_text;
    const char* log;
  };
  Bytes short_record = blob(2, {{kGain, 0.1f}, {kShape, 1.0f}});
  short_record.resize(short_record.size() - 8);  // N says 2, one record and the zoom follow
  Bytes version4 = blob(3, {});
  // Byte 4 is the low byte of the version, so this stream claims version 4.
  version4[4] = 4;
  Bytes huge_pairs = blob(2, {{kGain, 0.1f}});
  // Raising the version to 3 makes a pair count follow the zoom; 0xFFFFFFFF pairs cannot fit in
  // what is left, so the stream is truncated.
  huge_pairs[4] = 3;
  append(huge_pairs, u32(0xFFFFFFFF));
  // A full-size stream of empty pairs: about 16 million of them.
  Bytes empty_pairs = blob(2, {{kGain, 0.1f}});
  empty_pairs[4] = 3;
  // room is what follows the header, record, zoom and count; at 4 zero bytes per empty pair, room
  // / 4 pairs fill the stream to exactly kMaxStateBytes.
  const std::size_t room = quillframe_clap::state::kMaxStateBytes - empty_pairs.size() - 4;
  append(empty_pairs, u32(static_cast<std::uint32_t>(room / 4)));
  empty_pairs.resize(quillframe_clap::state::kMaxStateBytes, 0);
  const std::vector<Case> cases = {
      {"empty", {}, "labs.orvane.test-product: not quillframe state (bad magic)\n",
       "state.load: invalid state (details on stderr)"},
      {"version 4", version4, "labs.orvane.test-product: state version 4 is newer than this build supports (3)\n",
       "invalid state (details on stderr)"},
      {"one record short", short_record, "labs.orvane.test-product: state is truncated\n",
       "invalid state (details on stderr)"},
      {"huge pair count", huge_pairs, "labs.orvane.test-product: state is truncated\n",
       "invalid state (details on stderr)"},
      {"64 MiB of empty pairs", empty_pairs, "labs.orvane.test-product: state's editor part is too large\n",
       "invalid state (details on stderr)"},
  };
  // Each case must fail, print its exact message on stderr and log the short text.
  for (const Case& c : cases) {
    test_host::StderrCapture err;
    EXPECT_FALSE(load(plugin, c.bytes)) << c.what;
    EXPECT_EQ(err.text(), c.stderr_text) << c.what;
    EXPECT_TRUE(product.logged(c.log)) << c.what;
  }

  // A stream that fails partway through, read in 4-byte chunks, is refused and logged as
  // unreadable.
  test_host::InputStream failing(blob(3, {{kGain, 0.1f}}));
  failing.chunk = 4;
  failing.fail_at = 8;
  EXPECT_FALSE(state->load(plugin, failing.get()));
  EXPECT_TRUE(product.logged("state.load: could not read state"));

  test_host::InputStream endless(blob(3, {{kGain, 0.1f}}));
  // A stream that never reports its end must still end in a refusal.
  endless.endless = true;
  EXPECT_FALSE(state->load(plugin, endless.get()));

  // While the editor state is held, both load and save are refused and logged as busy.
  product.hold(plugin, true);
  EXPECT_FALSE(load(plugin, blob(3, {{kGain, 0.1f}})));
  test_host::OutputStream ignored;
  EXPECT_FALSE(state->save(plugin, ignored.get()));
  product.hold(plugin, false);
  EXPECT_TRUE(product.logged("state.load: editor state is busy"));
  EXPECT_TRUE(product.logged("state.save: editor state is busy"));

  EXPECT_FALSE(state->load(plugin, nullptr));
  // After every failure nothing changed: no whole load was counted, no rescan was asked and the
  // save is as before.
  EXPECT_EQ(facts(plugin).whole_loads, 0);
  EXPECT_EQ(product.host.record.rescans.size(), rescans);
  EXPECT_EQ(save(plugin), before);
}

TEST_F(StateInstance, SaveWritesThroughShortWritesAndReportsFailures) {
  const Bytes full = save(plugin);
  // A default save is the 60 bytes up to the zoom, 4 of zoom and 4 of pair count: 68.
  EXPECT_EQ(full.size(), kZoomAt + 8);

  test_host::OutputStream failing;
  // A stream that fails from its first write makes the save fail and log the error.
  failing.fail_after = 0;
  EXPECT_FALSE(state->save(plugin, failing.get()));
  EXPECT_TRUE(product.logged("state.save: could not write state"));
  EXPECT_FALSE(state->save(plugin, nullptr));
}

TEST_F(StateInstance, SaveTakesInHostAutomationFirst) {
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
  ASSERT_TRUE(plugin->start_processing(plugin));
  test_host::StereoOut audio(64);
  test_host::InputEvents in;
  in.add(test_host::param(0, kLevel, 0.5));
  abi::Process p{};
  p.frames_count = 64;
  p.audio_outputs = audio.get();
  p.audio_outputs_count = 1;
  p.in_events = in.get();
  ASSERT_EQ(plugin->process(plugin, &p), abi::kProcessContinue);
  plugin->stop_processing(plugin);
  EXPECT_EQ(product.model_value(plugin, 5), 0.25f);  // not yet seen by the editor
  // Offset 12 + 8 * 5 + 4 is the value of the sixth record, Level: the save took in the host's 0.5
  // before writing.
  EXPECT_EQ(f32_at(save(plugin), 12 + 8 * 5 + 4), 0.5f);
}

}  // namespace
