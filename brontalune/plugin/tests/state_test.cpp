// The instance's state through the built brontalune.clap: the editor's pages
// and preset identity and the zoom travel with the values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "brontalune/plugin/plugin.h"
#include "quillframe-clap/params.h"
#include "quillframe-clap/state.h"
#include "test-host/test_host.h"

namespace {

namespace abi = quillframe_clap::abi;
namespace state = quillframe_clap::state;
using Bytes = std::vector<std::uint8_t>;

// Loads the built .clap by path. Every instance made through instance() is recorded in `made`, and
// TearDown destroys it while the library is still loaded.
struct BrontaluneState : ::testing::Test {
  test_host::Library lib{BRONTALUNE_CLAP_PATH};
  test_host::Host host;
  const abi::PluginFactory* factory = nullptr;
  std::vector<const abi::Plugin*> made;

  void SetUp() override {
    ASSERT_TRUE(lib.loaded()) << lib.error();
    factory = lib.factory();
    ASSERT_NE(factory, nullptr);
  }
  void TearDown() override {
    for (const abi::Plugin* p : made) p->destroy(p);
  }
  const abi::Plugin* instance() {
    const abi::Plugin* p = factory->create_plugin(factory, host.raw(), "labs.orvane.brontalune");
    EXPECT_NE(p, nullptr);
    // The instance is recorded before init, so it is destroyed even when init fails.
    made.push_back(p);
    EXPECT_TRUE(p->init(p));
    return p;
  }
  static const abi::PluginState* ext(const abi::Plugin* p) {
    return static_cast<const abi::PluginState*>(p->get_extension(p, abi::kExtState));
  }
  Bytes save(const abi::Plugin* p) {
    test_host::OutputStream out;
    EXPECT_TRUE(ext(p)->save(p, out.get()));
    return out.bytes;
  }
  bool load(const abi::Plugin* p, const Bytes& b) {
    test_host::InputStream in(b);
    return ext(p)->load(p, in.get());
  }
  static state::Decoded decoded(const Bytes& b) {
    // The ids are built from the parameter table once and shared by every call. value() needs
    // create to have succeeded.
    static const auto ids = quillframe_clap::params::ParamIds::create(brontalune_plugin::BrontalunePlugin::params());
    auto d = state::decode(b, ids.value());
    EXPECT_TRUE(std::holds_alternative<state::Decoded>(d));
    // On a failed decode the expectation fails and an empty Decoded is returned, so the test
    // carries on with no values.
    return std::holds_alternative<state::Decoded>(d) ? std::get<state::Decoded>(d) : state::Decoded{};
  }
};

TEST_F(BrontaluneState, PagesPresetIdentityAndZoomTravelWithTheValues) {
  const abi::Plugin* p = instance();
  const state::Decoded fresh = decoded(save(p));
  ASSERT_EQ(fresh.values.size(), 238u);
  EXPECT_EQ(fresh.zoom, 1.0f);
  std::vector<std::string> page_keys;
  for (const auto& [key, value] : fresh.pairs) {
    // rfind at position 0 only matches a prefix, so this collects every key the plug-in writes
    // that begins with "page.".
    if (key.rfind("page.", 0) == 0) page_keys.push_back(key);
  }
  ASSERT_FALSE(page_keys.empty());

  // A state another session saved: the last page of every group shown, a
  // named and modified user preset, zoom 1.5.
  state::UiPairs pairs;
  for (const std::string& key : page_keys) pairs.emplace_back(key, "1");
  pairs.emplace_back("preset.name", "Night Bells");
  pairs.emplace_back("preset.comment", "soft attack");
  pairs.emplace_back("preset.modified", "1");
  pairs.emplace_back("unknown.key", "ignored");
  std::vector<float> values;
  // Every value is left at its default, so only the pairs and the zoom differ from a fresh state.
  for (const auto& row : brontalune_plugin::BrontalunePlugin::params()) values.push_back(row.default_value);
  const Bytes blob = state::encode(brontalune_plugin::BrontalunePlugin::params(), values, pairs, 1.5f);

  ASSERT_TRUE(load(p, blob));
  const state::Decoded back = decoded(save(p));
  EXPECT_EQ(back.zoom, 1.5f);
  auto has = [&](const std::string& key, const std::string& value) {
    return std::find(back.pairs.begin(), back.pairs.end(), std::pair{key, value}) != back.pairs.end();
  };
  for (const std::string& key : page_keys) EXPECT_TRUE(has(key, "1")) << key;
  EXPECT_TRUE(has("preset.name", "Night Bells"));
  EXPECT_TRUE(has("preset.comment", "soft attack"));
  EXPECT_TRUE(has("preset.modified", "1"));
  EXPECT_FALSE(has("unknown.key", "ignored"));

  const abi::Plugin* other = instance();
  ASSERT_TRUE(load(other, save(p)));
  // A state loaded into a second instance and saved again gives the same bytes as the source.
  EXPECT_EQ(save(other), save(p));
  // The host must record at least two rescans over the two loads.
  EXPECT_GE(host.record.rescans.size(), 2u);
}

}  // namespace
