/*
 * Checks the plug-in as a host and an editor see it: the host flags of its 238-row parameter table
 * grouped by kind and automatability, its identity strings and factory preset count, where its
 * preset store lives, and what an instance's editor state holds when no data directory is known.
 * EnvVar changes environment variables for one scope and puts them back when that scope ends. A
 * test's outcome therefore depends on which EnvVar objects are alive at each call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "brontalune/plugin/plugin.h"
#include "quillframe-clap/clap.h"
#include "quillframe-clap/params.h"
#include "quillframe-host-native/folder_store.h"
#include "test-host/test_host.h"

namespace {

using brontalune_plugin::BrontalunePlugin;
using quillframe_model::param::ParamKind;

// The expected row counts add up to the whole table: 60 + 121 + 14 + 30 + 11 + 2 = 238.
TEST(BrontalunePlugin, HostFlagsOfTheParameterTable) {
  const auto table = BrontalunePlugin::params();
  ASSERT_EQ(table.size(), 238u);
  ASSERT_TRUE(quillframe_clap::params::ParamIds::create(table).ok());
  // (kind, automatable) -> (flags, rows)
  std::map<std::pair<ParamKind::Tag, bool>, std::pair<std::uint32_t, int>> seen;
  for (const auto& row : table) {
    // The first row of a group default-constructs its entry as (0, 0), so the row count starts
    // from zero.
    auto& [flags, rows] = seen[{row.kind.tag, row.automatable}];
    // This is assigned for each row, so each group keeps only the flags of its last row.
    flags = quillframe_clap::params::flags_of(row);
    ++rows;
  }
  using T = ParamKind::Tag;
  const std::map<std::pair<ParamKind::Tag, bool>, std::pair<std::uint32_t, int>> want = {
      {{T::Continuous, true}, {0x20, 60}}, {{T::Continuous, false}, {0x4, 121}},
      {{T::Stepped, true}, {0x10021, 14}}, {{T::Stepped, false}, {0x10005, 30}},
      {{T::Toggle, true}, {0x10021, 11}},  {{T::Toggle, false}, {0x10005, 2}},
  };
  // Map equality also fails if any (kind, automatable) group appears that is not in `want`.
  EXPECT_EQ(seen, want);
  EXPECT_EQ(table[0].name, "Amp Attack");
  EXPECT_EQ(quillframe_clap::params::flags_of(table[0]), 0x20u);
}

TEST(BrontalunePlugin, IdentityAndFactoryPresets) {
  EXPECT_EQ(BrontalunePlugin::ID, "labs.orvane.brontalune");
  EXPECT_EQ(BrontalunePlugin::NAME, "Brontalune");
  EXPECT_EQ(BrontalunePlugin::VENDOR, "Orvane Labs");
  EXPECT_EQ(BrontalunePlugin::VERSION, "0.1.7");
  EXPECT_EQ(BrontalunePlugin::FEATURES.size(), 3u);
  EXPECT_FALSE(BrontalunePlugin::BUILD.empty());
  EXPECT_EQ(BrontalunePlugin::factory().size(), 34u);
}

// Sets or clears an environment variable for the life of the object.
class EnvVar {
 public:
  // The old value is saved before any change, and a null `value` unsets the variable.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(BrontalunePlugin, PresetStoreIsTheUserFolderWhenThereIsOne) {
  {
    // With both variables unset there is no store. This inner scope ends before XDG_DATA_HOME is
    // set below.
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", nullptr);
    EXPECT_EQ(BrontalunePlugin::preset_store(), nullptr);
  }
  EnvVar xdg("XDG_DATA_HOME", "/tmp/brontalune-data");
  auto store = BrontalunePlugin::preset_store();
  const auto* dir = dynamic_cast<const quillframe_host_native::presets::DirStore*>(store.get());
  ASSERT_NE(dir, nullptr);
  // The base is XDG_DATA_HOME followed by "/Brontalune/presets".
  EXPECT_EQ(dir->base(), "/tmp/brontalune-data/Brontalune/presets");
}

// An instance made where no data directory is known: the editor state has
// the product identity, the 34 factory presets in order and a store in memory.
TEST(BrontaluneInstance, EditorStateWithoutADataDirectory) {
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  EnvVar home("HOME", nullptr);
  test_host::Host host;
  auto made =
      quillframe_clap::Clap<BrontalunePlugin>::create(quillframe_clap::HostRef(host.raw(), BrontalunePlugin::ID));
  ASSERT_TRUE(made.ok()) << made.error();
  auto editor = made.value()->main_thread().editor->borrow_mut();
  const auto& session = editor->presets();
  ASSERT_EQ(session.factory.size(), 34u);
  // Equal data pointers show the session refers to brontalune::FACTORY itself.
  EXPECT_EQ(session.factory.data(), brontalune::FACTORY.data());
  ASSERT_TRUE(session.app);
  EXPECT_EQ(session.app->product, "Brontalune");
  EXPECT_EQ(session.app->version, "0.1.7");

  ASSERT_TRUE(session.store);
  EXPECT_NE(dynamic_cast<const quillframe::presets::MemoryStore*>(session.store->borrow()->get()), nullptr);
  EXPECT_EQ((*session.store->borrow())->problem(), "User presets can't be kept: no home folder was found");
  // Even the in-memory store accepts a user preset, which can then be read at the root path
  // "Mine".
  ASSERT_TRUE(editor->write_user_preset("Mine", std::nullopt).ok());
  EXPECT_TRUE((*session.store->borrow())->read(quillframe::presets::PresetPath::root("Mine")));

  std::string text = editor->current_preset_text().second;
  const auto at = text.find("product = Brontalune");
  ASSERT_NE(at, std::string::npos);
  // Only the product line is changed, so the failed import below shows that text naming another
  // product is refused.
  text.replace(at, std::string_view("product = Brontalune").size(), "product = Marrowfield");
  EXPECT_FALSE(editor->import_preset_text(text).ok());
}

}  // namespace
