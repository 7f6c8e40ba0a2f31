// The entry, factory, descriptor, instance init and the constant extension
// answers, through the C boundary of a built plug-in file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "product_fixture.h"

namespace {

namespace abi = quillframe_clap::abi;
using clap_test::Instance;
using clap_test::kProductId;
using clap_test::Product;

// Checks the entry's init/deinit reference counting, and that get_factory matches its id exactly,
// including before any init.
TEST(Entry, CountsReferencesAndServesTheFactoryBeforeInit) {
  test_host::Library lib(TEST_PRODUCT_PATH);
  ASSERT_TRUE(lib.loaded()) << lib.error();
  const abi::PluginEntry* entry = lib.entry();
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_EQ(entry->clap_version.minor, 2u);
  EXPECT_EQ(entry->clap_version.revision, 2u);

  entry->deinit();  // without init: nothing happens
  // A null factory id gets null back.
  EXPECT_EQ(entry->get_factory(nullptr), nullptr);
  // Asked before init, the factory works; init and deinit then leave it held.
  const auto* factory = static_cast<const abi::PluginFactory*>(entry->get_factory("clap.plugin-factory"));
  ASSERT_NE(factory, nullptr);
  // A longer id, a prefix and another extension's id all get null, so the match is on the whole
  // string.
  EXPECT_EQ(entry->get_factory("clap.plugin-factoryx"), nullptr);
  EXPECT_EQ(entry->get_factory("clap.plugin-factor"), nullptr);
  EXPECT_EQ(entry->get_factory("clap.gui"), nullptr);
  // Any path string is accepted by init here.
  ASSERT_TRUE(entry->init("/any/path"));
  entry->deinit();
  // Still there (a freed descriptor would fail under the address sanitizer).
  EXPECT_STREQ(factory->get_plugin_descriptor(factory, 0)->id, kProductId);
  // Two inits in a row both succeed. Each deinit afterwards undoes one of them.
  ASSERT_TRUE(entry->init(""));
  ASSERT_TRUE(entry->init(""));
  entry->deinit();
  EXPECT_STREQ(factory->get_plugin_descriptor(factory, 0)->name, "Test Product");
  entry->deinit();
  entry->deinit();  // the count was below 2: released
  entry->deinit();  // one more does nothing
  // After full release, a fresh init serves a working factory again, with its one plug-in.
  ASSERT_TRUE(entry->init(""));
  const auto* again = static_cast<const abi::PluginFactory*>(entry->get_factory("clap.plugin-factory"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->get_plugin_count(again), 1u);
  entry->deinit();
}

// Reads the single descriptor and shows that create_plugin matches the id exactly: a different
// case, a prefix and an empty id all yield null.
TEST(Entry, DescriptorAndPluginIds) {
  Product product;
  ASSERT_NE(product.factory, nullptr);
  const abi::PluginFactory* f = product.factory;
  EXPECT_EQ(f->get_plugin_count(f), 1u);
  // Index 1 is past the only plug-in.
  EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
  const abi::PluginDescriptor* d = f->get_plugin_descriptor(f, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_EQ(d->clap_version.minor, 2u);
  EXPECT_EQ(d->clap_version.revision, 2u);
  EXPECT_STREQ(d->id, kProductId);
  EXPECT_STREQ(d->name, "Test Product");
  EXPECT_STREQ(d->vendor, "Orvane Labs");
  EXPECT_STREQ(d->version, "0.0.3");
  // The optional descriptor strings must be empty strings, not null.
  for (const char* empty : {d->url, d->manual_url, d->support_url, d->description}) EXPECT_STREQ(empty, "");
  std::vector<std::string> features;
  // features is a null-terminated array, and the walk stops at the null entry.
  for (const char* const* p = d->features; *p != nullptr; ++p) features.emplace_back(*p);
  EXPECT_EQ(features, (std::vector<std::string>{"instrument", "stereo"}));

  EXPECT_EQ(f->create_plugin(f, product.host.raw(), "LABS.orvane.test-product"), nullptr);
  EXPECT_EQ(f->create_plugin(f, product.host.raw(), "labs.orvane.test-produc"), nullptr);
  EXPECT_EQ(f->create_plugin(f, product.host.raw(), ""), nullptr);
  {
    test_host::StderrCapture err;
    // Without a host, creation is refused and a message prefixed with the plug-in id and a colon
    // goes to stderr.
    EXPECT_EQ(f->create_plugin(f, nullptr, kProductId), nullptr);
    // rfind from position 0 checks only the prefix.
    EXPECT_EQ(err.text().rfind(std::string(kProductId) + ": ", 0), 0u) << err.text();
  }
  const abi::Plugin* p = product.create();
  ASSERT_NE(p, nullptr);
  // The instance points at the very descriptor the factory hands out.
  EXPECT_EQ(p->desc, d);
  p->destroy(p);
}

// Each case selects a broken parameter table and expects init to fail with one exact stderr line
// and a short error log to the host. The expected lines show table 1 with a duplicated id and
// table 2 with a param that has no id.
TEST(Init, AnInvalidTableFailsWithTheDetailsOnStderr) {
  struct Case {
    int table;
    std::string line;
  };
  const std::vector<Case> cases = {
      {1, "labs.orvane.test-product: params \"Drift\" and \"Level\" share id 7. Param ids must be unique\n"},
      {2, "labs.orvane.test-product: param 3 (\"Closed\") has no id. Give every ParamSpec a stable `.id(n)`; "
          "hosts save automation and projects against it\n"},
  };
  for (const auto& c : cases) {
    Product product;
    product.use_table(c.table);
    const abi::Plugin* p = product.create();
    ASSERT_NE(p, nullptr);
    std::string printed;
    {
      test_host::StderrCapture err;
      EXPECT_FALSE(p->init(p));
      printed = err.text();
    }
    // The table is reset right after init, before any ASSERT below could leave the loop early.
    product.use_table(0);
    EXPECT_EQ(printed, c.line);
    ASSERT_FALSE(product.host.record.logs.empty());
    // The host log only points to stderr, where the full details are.
    EXPECT_EQ(product.host.record.logs.back(),
              std::make_pair(abi::kLogError, std::string("invalid parameter table (details on stderr)")));
    // A failed instance refuses everything but destroy.
    EXPECT_EQ(p->get_extension(p, abi::kExtParams), nullptr);
    // activate on a failed instance is refused and logged to the host as host misbehaviour.
    EXPECT_FALSE(p->activate(p, 48000.0, 1, 512));
    EXPECT_EQ(product.host.record.logs.back().first, abi::kLogHostMisbehaving);
    p->destroy(p);
  }
}

// Before init, the two refused calls leave two host log entries. A second init after a successful
// one fails and logs host misbehaviour.
TEST(Init, CallsBeforeInitAndASecondInitAreRefused) {
  Product product;
  const abi::Plugin* p = product.create();
  EXPECT_EQ(p->get_extension(p, abi::kExtParams), nullptr);
  EXPECT_FALSE(p->activate(p, 48000.0, 1, 512));
  EXPECT_EQ(product.host.record.logs.size(), 2u);
  ASSERT_TRUE(p->init(p));
  EXPECT_FALSE(p->init(p));
  EXPECT_EQ(product.host.record.logs.back().first, abi::kLogHostMisbehaving);
  p->destroy(p);
}

// facts reports what the editor receives from the instance: the product name, the version and the
// two factory presets.
TEST_F(Instance, TheEditorGetsItsIdentityPresetsAndStore) {
  test_product::EditorFacts facts{};
  ASSERT_TRUE(product.facts(plugin, &facts));
  EXPECT_STREQ(facts.product, "Test Product");
  EXPECT_STREQ(facts.version, "0.0.3");
  EXPECT_EQ(facts.factory_count, 2u);
  // The product has no folder store, so the instance keeps presets in memory.
  EXPECT_TRUE(facts.memory_store);
}

// Every extension in the list is offered. The gui id, unknown or near-miss ids and null all get
// null.
TEST_F(Instance, OffersItsExtensionsAndNoOthers) {
  for (const char* id : {abi::kExtParams, abi::kExtState, abi::kExtAudioPorts, abi::kExtNotePorts, abi::kExtLatency,
                         abi::kExtTimerSupport})
    EXPECT_NE(plugin->get_extension(plugin, id), nullptr) << id;
  // No editor window in this build.
  EXPECT_EQ(plugin->get_extension(plugin, abi::kExtGui), nullptr);
  EXPECT_EQ(plugin->get_extension(plugin, "clap.thread-check"), nullptr);
  EXPECT_EQ(plugin->get_extension(plugin, "clap.param"), nullptr);
  EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
}

// Expects no audio input, one stereo main output, one note input, no note output and zero latency.
TEST_F(Instance, PortsAndLatency) {
  const auto* audio = product.ext<abi::PluginAudioPorts>(plugin, abi::kExtAudioPorts);
  EXPECT_EQ(audio->count(plugin, true), 0u);
  EXPECT_EQ(audio->count(plugin, false), 1u);
  abi::AudioPortInfo a{};
  a.id = 77;
  EXPECT_FALSE(audio->get(plugin, 0, true, &a));
  EXPECT_FALSE(audio->get(plugin, 1, false, &a));
  // A failed get leaves the info struct untouched, as the id 77 set beforehand shows.
  EXPECT_EQ(a.id, 77u);
  ASSERT_TRUE(audio->get(plugin, 0, false, &a));
  EXPECT_EQ(a.id, 0u);
  EXPECT_STREQ(a.name, "main");
  EXPECT_EQ(a.flags, abi::kAudioPortIsMain);
  EXPECT_EQ(a.channel_count, 2u);
  EXPECT_STREQ(a.port_type, "stereo");
  EXPECT_EQ(a.in_place_pair, abi::kInvalidId);
  // A null info pointer is refused and logged under the struct's name.
  EXPECT_FALSE(audio->get(plugin, 0, false, nullptr));
  EXPECT_TRUE(product.logged("clap_audio_port_info"));

  const auto* notes = product.ext<abi::PluginNotePorts>(plugin, abi::kExtNotePorts);
  EXPECT_EQ(notes->count(plugin, true), 1u);
  EXPECT_EQ(notes->count(plugin, false), 0u);
  abi::NotePortInfo n{};
  EXPECT_FALSE(notes->get(plugin, 1, true, &n));
  EXPECT_FALSE(notes->get(plugin, 0, false, &n));
  ASSERT_TRUE(notes->get(plugin, 0, true, &n));
  EXPECT_EQ(n.id, 0u);
  EXPECT_EQ(n.supported_dialects, 3u);
  EXPECT_EQ(n.preferred_dialect, 1u);
  EXPECT_STREQ(n.name, "notes");
  // The note port refuses a null info pointer in the same way.
  EXPECT_FALSE(notes->get(plugin, 0, true, nullptr));
  EXPECT_TRUE(product.logged("clap_note_port_info"));

  EXPECT_EQ(product.ext<abi::PluginLatency>(plugin, abi::kExtLatency)->get(plugin), 0u);
}

}  // namespace
