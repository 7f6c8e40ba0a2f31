/*
 * Tests the editor's preset session against both a memory store and a folder store. It covers
 * stepping through factory and then user presets with wrap-around, loading, saving, importing
 * single presets and libraries, dropped files, the current preset as text, and seeded randomising.
 * PresetOps fills each store with one root preset and one in a Pads folder before handing it to
 * the state. load_preset sends a preset-load event followed by gestures that become one undo step.
 * Randomising draws a seed from a running state and names the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "editor_fixture.h"
#include "quillframe-host-native/folder_store.h"
#include "quillframe/presets.h"
#include "quillframe/store_memory.h"

namespace quillframe::test {
namespace {

using browser::Place;
using quillframe_model::preset::AppVersion;
using quillframe_model::preset::FactoryPreset;
using quillframe_model::preset::Preset;

// Three factory presets in two categories; stepping visits them in this order before any user
// preset.
constexpr std::array<FactoryPreset, 3> kFactory = {{
    {"Bass", "Sub", "# quillframe preset\nname = Sub\np0 = 0.1\n"},
    {"Bass", "Growl", "# quillframe preset\nname = Growl\np0 = 0.2\np1 = 2\n"},
    {"Keys", "Bell", "# quillframe preset\nname = Bell\np0 = 0.3\ncomment = bright\n"},
}};

// std::to_string prints six decimals, so 0.6f is written as 0.600000.
std::string preset_text(std::string_view name, float cutoff) {
  return "# quillframe preset\nname = " + std::string(name) + "\np0 = " + std::to_string(cutoff) + "\n";
}

// A temporary folder, removed with everything in it.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char templ[] = "/tmp/qf-presets-XXXXXX";
    // mkdtemp replaces the X's with a unique name and creates the folder.
    path = mkdtemp(templ);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

enum class StoreKind { Memory, Folder };

class PresetOps : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    std::unique_ptr<quillframe::presets::PresetStore> store;
    // The suite parameter picks the store, so the same tests run once over each kind.
    if (GetParam() == StoreKind::Memory) store = std::make_unique<quillframe::presets::MemoryStore>();
    else store = std::make_unique<quillframe_host_native::presets::DirStore>(dir.path.string());
    ASSERT_TRUE(store->write(quillframe::presets::PresetPath::root("Mine"), preset_text("Mine", 0.6f)));
    ASSERT_TRUE(store->add_folder("Pads"));
    // Warm's text names itself Other with a value of 0.7, so tests can tell the file name apart
    // from the name inside the file.
    ASSERT_TRUE(store->write(quillframe::presets::PresetPath::create("Pads", "Warm"), preset_text("Other", 0.7f)));
    e.state.set_presets(std::move(store), kFactory);
    // Clears the events sent during setup, so each test sees only its own.
    e.take_sent();
  }

  // (place, name) after each step.
  std::vector<std::pair<Place, std::string>> steps(bool forward, int n) {
    std::vector<std::pair<Place, std::string>> out;
    for (int i = 0; i < n; ++i) {
      // Every step is expected to succeed before its place and name are recorded.
      EXPECT_TRUE(e.state.step_preset(forward));
      out.emplace_back(*e.state.presets().place, *e.state.presets().name);
    }
    return out;
  }

  TempDir dir;
  Editor e;
};

// Six forward steps visit the three factory presets, then the root user preset, then the Pads one;
// the sixth step wraps back to Sub.
TEST_P(PresetOps, SteppingWrapsThroughFactoryThenUserPresets) {
  const std::vector<std::pair<Place, std::string>> forward = {
      {Place::factory("Bass"), "Sub"}, {Place::factory("Bass"), "Growl"}, {Place::factory("Keys"), "Bell"},
      {Place::user(), "Mine"},         {Place::user("Pads"), "Warm"},     {Place::factory("Bass"), "Sub"},
  };
  EXPECT_EQ(steps(true, 6), forward);
  // The file's name wins over the name inside its text.
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.1f);

  e.state.init_preset();
  // With no current preset, stepping back starts from the last entry, Warm, and then reaches Mine.
  EXPECT_EQ(steps(false, 2), (std::vector<std::pair<Place, std::string>>{{Place::user("Pads"), "Warm"},
                                                                         {Place::user(), "Mine"}}));
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.6f);
  // Mine's text has no comment line, so loading it leaves the comment unset.
  EXPECT_EQ(e.state.presets().comment, std::nullopt);

  // A renamed current preset is no longer found: stepping starts over.
  e.state.presets().name = "Gone";
  EXPECT_EQ(steps(true, 1).front().second, "Sub");
}

TEST_P(PresetOps, SteppingToAPresetThatVanishedOrDoesNotParseReportsIt) {
  e.state.presets().place = Place::user();
  e.state.presets().name = "Mine";
  {
    auto store = e.state.presets().store->borrow_mut();
    ASSERT_TRUE((*store)->write(quillframe::presets::PresetPath::create("Pads", "Warm"), "name = x\nbroken"));
  }
  // The next preset after Mine is Warm, whose second line lacks the key = value form. The error
  // names both the file and the line.
  auto r = e.state.step_preset(true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "\u201CWarm\u201D: line 2: expected `key = value`, found \"broken\"");
  EXPECT_EQ(e.state.presets().name, "Mine");  // nothing else changed
}

TEST(PresetStepOnDisk, SteppingOntoAFileThatCannotBeReadSaysSo) {
  TempDir dir;
  Editor e;
  auto store = std::make_unique<quillframe_host_native::presets::DirStore>(dir.path.string());
  ASSERT_TRUE(store->write(quillframe::presets::PresetPath::root("Mine"), preset_text("Mine", 0.6f)));
  // Byte E9 on its own is not UTF-8, so stepping finds this file but cannot read its text.
  std::ofstream(dir.path / "Latin.preset", std::ios::binary) << "name = Latin\ncomment = caf\xe9\n";
  // There are no factory presets here, so stepping starts from the folder's files.
  e.state.set_presets(std::move(store), {});
  auto r = e.state.step_preset(true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "\u201CLatin\u201D can't be read");
  // A failed first step leaves the name unset.
  EXPECT_EQ(e.state.presets().name, std::nullopt);
}

TEST_P(PresetOps, WriteUserPresetStoresTrimmedNamesThatSteppingFinds) {
  // Surrounding spaces are trimmed from both the name and the folder.
  ASSERT_TRUE(e.state.write_user_preset("  Fresh ", std::string_view(" Pads ")));
  EXPECT_EQ(e.state.presets().name, "Fresh");
  EXPECT_EQ(e.state.presets().place, Place::user("Pads"));
  EXPECT_FALSE(e.state.presets().modified);
  // From the saved preset the next one is found by position, not from the start.
  EXPECT_EQ(steps(true, 1).front(), (std::pair<Place, std::string>{Place::user("Pads"), "Warm"}));
  // Fresh sits just before Warm in the Pads order: stepping forward from it reaches Warm, and
  // stepping back from Warm returns to it.
  EXPECT_EQ(steps(false, 1).front(), (std::pair<Place, std::string>{Place::user("Pads"), "Fresh"}));

  // A name that trims to nothing is refused, and the current preset is kept.
  auto bad = e.state.write_user_preset("   ", std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(e.state.presets().name, "Fresh");
}

TEST_P(PresetOps, SaveInPlaceOnlyOverAUserPreset) {
  ASSERT_TRUE(e.state.step_preset(true));  // a factory preset
  // Over a factory preset there is nothing to save in place, which is reported as an empty
  // optional rather than an error.
  EXPECT_EQ(e.state.save_preset_in_place(), std::nullopt);
  e.state.presets().place = Place::user("Pads");
  e.state.presets().name = "Warm";
  e.state.edit_once_plain(0, 0.9f);
  EXPECT_TRUE(e.state.presets().modified);
  // An engaged true result means the user file was rewritten. The test then reads it back from the
  // store and parses the new value.
  auto saved = e.state.save_preset_in_place();
  ASSERT_TRUE(saved && *saved);
  EXPECT_FALSE(e.state.presets().modified);
  auto store = e.state.presets().store->borrow();
  auto text = (*store)->read(quillframe::presets::PresetPath::create("Pads", "Warm"));
  ASSERT_TRUE(text);
  auto parsed = Preset::parse(*text);
  ASSERT_TRUE(parsed);
  EXPECT_FLOAT_EQ(parsed->values_for(kSpecs)[0], 0.9f);
}

// Runs every PresetOps test once with each store kind.
INSTANTIATE_TEST_SUITE_P(Stores, PresetOps, ::testing::Values(StoreKind::Memory, StoreKind::Folder));

TEST(PresetLoad, SendsPresetLoadFirstThenOneGesturePerChangedValueAsOneUndoStep) {
  Editor e;
  e.take_sent();
  Preset p;
  p.name = "Two";
  p.comment = "changed";
  p.values = {{0, 0.5f}, {1, 2.0f}, {3, 3.0f}};  // cutoff keeps its value
  e.state.presets().category = "Pads";
  e.state.load_preset(p);
  // Value 0 already equals 0.5, so only parameters 1 and 3 each get a begin, a set and an end. The
  // preset-load event comes first.
  EXPECT_EQ(e.take_sent(),
            (std::vector{EngineEvent::preset_load(), EngineEvent::gesture_begin(1), EngineEvent::set_param(1, 2.0f),
                         EngineEvent::gesture_end(1), EngineEvent::gesture_begin(3),
                         EngineEvent::set_param(3, 3.0f), EngineEvent::gesture_end(3)}));
  // The flush turns all the gestures into a single undo step.
  EXPECT_TRUE(e.state.host_flush());
  EXPECT_EQ(e.state.model().undo_stack().done.size(), 1u);
  EXPECT_EQ(e.state.presets().name, "Two");
  EXPECT_EQ(e.state.presets().comment, "changed");
  // The loaded preset has no category, so the one set beforehand is cleared.
  EXPECT_FALSE(e.state.presets().category);
  EXPECT_FALSE(e.state.presets().modified);

  // The same values again: only the preset-load event, no undo step.
  e.state.load_preset(p);
  EXPECT_EQ(e.take_sent(), std::vector{EngineEvent::preset_load()});
  EXPECT_EQ(e.state.model().undo_stack().done.size(), 1u);

  // Undo takes the whole load back; a later knob turn marks the preset modified.
  EXPECT_TRUE(e.state.undo());
  EXPECT_EQ(e.state.model().values()[1], 0.0f);
  EXPECT_EQ(e.state.model().values()[3], 1.0f);
  // Undoing the load is enough to mark the preset modified.
  EXPECT_TRUE(e.state.presets().modified);
  EXPECT_TRUE(e.state.redo());
  EXPECT_EQ(e.state.model().values()[3], 3.0f);

  // init_preset clears the name, place and comment and resets the values, so parameter 3 goes back
  // to its default of 1.
  e.state.init_preset();
  EXPECT_FALSE(e.state.presets().name);
  EXPECT_FALSE(e.state.presets().place);
  EXPECT_FALSE(e.state.presets().comment);
  EXPECT_EQ(e.state.model().values()[3], 1.0f);
}

TEST(PresetSession, WithoutAStoreStepAndWriteRefuse) {
  Editor e;
  // Without a store, stepping and writing refuse with different texts, and preset_setup reports
  // false.
  EXPECT_EQ(e.state.step_preset(true).error(), "No presets yet");
  EXPECT_EQ(e.state.write_user_preset("x", std::nullopt).error(), "no presets");
  EXPECT_FALSE(e.state.preset_setup());
  e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  // An empty store with no factory presets still gives nothing to step to, yet it counts as set
  // up.
  EXPECT_EQ(e.state.step_preset(false).error(), "No presets yet");
  EXPECT_TRUE(e.state.preset_setup());
}

TEST(PresetImport, RefusalsLeaveTheSoundAloneAndReportWhy) {
  Editor e;
  e.state.presets().app = AppVersion{"Brontalune", "0.1.7"};
  // The edit marks the preset modified; every refusal below must leave both that flag and the
  // values untouched.
  e.state.edit_once_plain(0, 0.9f);
  const std::vector<float> before(e.state.model().values().begin(), e.state.model().values().end());
  struct Case {
    std::string text;
    std::string status;
  };
  // Each case is refused for a different reason: a different product, a version newer than the
  // 0.1.x this app reads, and text with no key = value form.
  for (const auto& c : std::vector<Case>{
           {"# quillframe preset\nproduct = Other\nname = x\n",
            "Couldn't import: it is a Other preset, not Brontalune"},
           {"# quillframe preset\nproduct = Brontalune\nversion = 0.2.0\nname = x\n",
            "Couldn't import: it was made by Brontalune 0.2.0; this is 0.1.7, which reads 0.1.x"},
           {"garbage", "Couldn't import: line 1: expected `key = value`, found \"garbage\""},
       }) {
    e.state.import_and_flash(c.text);
    EXPECT_EQ(e.state.presets().status, c.status);
    EXPECT_EQ(std::vector<float>(e.state.model().values().begin(), e.state.model().values().end()), before);
    EXPECT_TRUE(e.state.presets().modified);
  }
  // A successful import must clear a place that was set before it, since the sound no longer comes
  // from a stored preset.
  e.state.presets().place = Place::factory("Bass");
  e.state.import_and_flash("# quillframe preset\nproduct = Brontalune\nversion = 0.1.2\nname = Fine\np0 = 0.25\n");
  EXPECT_EQ(e.state.presets().status, "Imported \u201CFine\u201D");
  EXPECT_EQ(e.state.presets().name, "Fine");
  EXPECT_FALSE(e.state.presets().place);
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.25f);
}

TEST(PresetImport, DropsTakeOnlyPresetFilesInOrder) {
  TempDir dir;
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.path / name) << text;
    return (dir.path / name).string();
  };
  // notes.txt holds preset text but has the wrong extension, so it is ignored. Loud.PRESET counts
  // despite its capital letters.
  const auto plain = write("notes.txt", preset_text("Txt", 0.1f));
  const auto caps = write("Loud.PRESET", preset_text("Loud", 0.8f));
  Editor e;
  namespace in = quillframe_core::input;
  // When no dropped entry is a preset file, import_drop returns false and sets no status. The same
  // holds for an empty list and for items that are not files.
  EXPECT_FALSE(editor::presets::import_drop(e.state, in::DroppedFiles{{plain}}));
  EXPECT_FALSE(e.state.presets().status);
  EXPECT_FALSE(editor::presets::import_drop(e.state, in::DroppedFiles{}));
  EXPECT_FALSE(editor::presets::import_drop(e.state, in::DroppedItems{{1, 2}}));

  // Only the preset file in the list gets imported.
  EXPECT_TRUE(editor::presets::import_drop(e.state, in::DroppedFiles{{plain, caps}}));
  EXPECT_EQ(e.state.presets().status, "Imported \u201CLoud\u201D");
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.8f);

  const auto missing = (dir.path / "gone.preset").string();
  // The status shows the result for the last file handled: the missing one, after Loud had loaded.
  EXPECT_TRUE(editor::presets::import_drop(e.state, in::DroppedFiles{{caps, missing}}));
  EXPECT_EQ(e.state.presets().status, "Couldn't import: No such file or directory");
}

TEST(PresetSession, CurrentPresetTextCapturesTheSoundWithTheProduct) {
  Editor e;
  e.state.presets().app = AppVersion{"Brontalune", "0.1.7"};
  e.state.presets().comment = "note";
  e.state.edit_once_plain(3, 2.5f);
  // With no name set, the text is named Init. Parsing it back must give the product, the version,
  // the comment and every value.
  auto [name, text] = e.state.current_preset_text();
  EXPECT_EQ(name, "Init");
  auto parsed = Preset::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->product, "Brontalune");
  EXPECT_EQ(parsed->version, "0.1.7");
  EXPECT_EQ(parsed->comment, "note");
  EXPECT_EQ(parsed->values_for(kSpecs), std::vector<float>(e.state.model().values().begin(), e.state.model().values().end()));
}

TEST(PresetRandom, TheSameSeedGivesTheSameSound) {
  Editor a, b;
  // b starts from an edited sound, yet the same seed gives identical values, so the result does
  // not depend on the sound that came before.
  a.state.randomise_preset_seeded(quillframe::random::Seed{12345});
  b.state.edit_once_plain(0, 0.9f);
  b.state.randomise_preset_seeded(quillframe::random::Seed{12345});
  EXPECT_EQ(std::vector<float>(a.state.model().values().begin(), a.state.model().values().end()),
            std::vector<float>(b.state.model().values().begin(), b.state.model().values().end()));
  EXPECT_EQ(a.state.presets().comment, "Random, seed " + quillframe::random::Seed{12345}.text());
  EXPECT_EQ(a.state.presets().comment, b.state.presets().comment);
  EXPECT_EQ(a.state.presets().name, "Random");
  // Parameters 1 and 2 come out as whole numbers.
  for (float v : {a.state.model().value(1), a.state.model().value(2)}) EXPECT_EQ(v, std::round(v));
}

TEST(PresetRandom, TheRandomiserHookBuildsTheSoundAndNamesIt) {
  Editor e;
  std::vector<float> seen_current, seen_defaults;
  // The hook receives the draw source, the current values and the defaults. It returns values
  // together with a name, a category and a comment.
  e.state.set_randomiser([&](quillframe::random::Rng& rng, std::span<const float> current,
                             std::span<const float> defaults) {
    seen_current.assign(current.begin(), current.end());
    seen_defaults.assign(defaults.begin(), defaults.end());
    return quillframe::random::RandomSound{{rng.unit(), 2.0f, 1.0f, 0.5f}, "Dusty Lamp", "Pads", "Airy"};
  });
  e.state.presets().place = Place::user();
  e.state.randomise_preset_seeded(quillframe::random::Seed{7});
  // A fresh state sits at its defaults, so both spans hold 0.5, 0, 0, 1.
  EXPECT_EQ(seen_defaults, (std::vector<float>{0.5f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(seen_current, seen_defaults);
  EXPECT_EQ(e.state.presets().name, "Dusty Lamp");
  EXPECT_EQ(e.state.presets().category, "Pads");
  // The hook's comment gets the seed's five-character text appended to it.
  EXPECT_EQ(e.state.presets().comment, "Airy, seed 00007");
  // A random sound has no stored place, so the user place set beforehand is cleared.
  EXPECT_FALSE(e.state.presets().place);
  EXPECT_EQ(e.state.model().value(1), 2.0f);
}

TEST(PresetRandom, ARepeatedKindIsRedrawnAboutHalfOfTheTimeAndNeverTwice) {
  Editor e;
  int kinds = 0;
  // The kind hook always answers 3, so every call after the first repeats the previous kind.
  e.state.set_random_kind([&](quillframe::random::Seed) {
    ++kinds;
    return std::uint64_t{3};
  });
  // Count redraws by watching the running state against an independent replay.
  int redrawn = 0;
  const int calls = 400;
  // Starts the running state at a known value so the replay can follow it.
  e.state.presets().rng = 99;
  for (int i = 0; i < calls; ++i) {
    const std::uint64_t state = e.state.presets().rng;
    const bool repeat = e.state.presets().last_kind.has_value();
    kinds = 0;
    // Each call moves the stored state to the first output of an Rng seeded from the old state.
    // The next output gives the first seed as its low 25 bits. Only on a repeat whose unit draw is
    // under 0.5 is one more output used for a new seed.
    e.state.randomise_preset();
    quillframe::random::Rng replay(state);
    EXPECT_EQ(e.state.presets().rng, replay.next_u64());
    const quillframe::random::Seed first{static_cast<std::uint32_t>(replay.next_u64() & 0x1FFFFFF)};
    const bool again = repeat && replay.unit() < 0.5f;
    const auto seed = again ? quillframe::random::Seed{static_cast<std::uint32_t>(replay.next_u64() & 0x1FFFFFF)}
                            : first;
    EXPECT_EQ(e.state.presets().comment, "Random, seed " + seed.text());
    // The kind hook runs twice per call, whether or not the seed was redrawn.
    EXPECT_EQ(kinds, 2);
    redrawn += again;
  }
  // With 400 calls and a one-half chance of a redraw, the count must land between 160 and 240.
  EXPECT_GT(redrawn, calls * 2 / 5);
  EXPECT_LT(redrawn, calls * 3 / 5);
}

}  // namespace
}  // namespace quillframe::test

namespace quillframe::test {
namespace {

TEST(PresetBrowserRect, CentredAndLimitedByTheFaceplate) {
  Editor e;
  // The default faceplate gives a 520 x 320 browser at (300, 125).
  EXPECT_EQ(editor::presets::browser_rect(e.state), (quillframe_core::geom::Rect{300, 125, 520, 320}));
  const Layout small{kControls, kGroups, {301, 100}};
  editor::EditorState s(small, kSpecs, bindings(), std::make_unique<RecordingLink>(std::make_shared<Recorded>()));
  // A 301 x 100 faceplate leaves 8 px on each side: 301 - 16 = 285 and 100 - 16 = 84.
  EXPECT_EQ(editor::presets::browser_rect(s), (quillframe_core::geom::Rect{8, 8, 285, 84}));
}

}  // namespace
}  // namespace quillframe::test

namespace quillframe::test {
namespace {

TEST(PresetImport, LibrariesAddToTheStoreAndLoadNothing) {
  const std::string library =
      "# quillframe preset library\nlibrary = 1\nproduct = Brontalune\nversion = 0.1.7\n"
      "[Bass/]\n[Bass/Deep]\n# quillframe preset\nname = Deep\np0 = 0.25\n";
  Editor e;
  e.state.presets().app = AppVersion{"Brontalune", "0.1.7"};
  // Without a store, a library has nowhere to go and is refused.
  e.state.import_and_flash(library);
  EXPECT_EQ(e.state.presets().status, "Couldn't import: this editor keeps no user presets");

  e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  const float before = e.state.model().value(0);
  e.state.import_and_flash(library);
  // Only [Bass/Deep] counts as a preset; the [Bass/] folder line is not counted.
  EXPECT_EQ(e.state.presets().status, "Imported 1 preset");
  EXPECT_EQ(e.state.model().value(0), before) << "a library import loads none of its presets";
  auto exported = e.state.export_library_text();
  ASSERT_TRUE(exported);
  EXPECT_NE(exported->find("[Bass/Deep]"), std::string::npos);
  // Importing again clashes with the stored Deep, so the new copy is kept under another name and
  // the status counts the rename.
  e.state.import_and_flash(library);
  EXPECT_EQ(e.state.presets().status, "Imported 1 preset (1 renamed)");

  std::string other = library;
  // Replacing the first occurrence of the product name, on the product line, makes the library
  // foreign, so it is refused.
  other.replace(other.find("Brontalune"), 10, "Elsewhere");
  e.state.import_and_flash(other);
  ASSERT_TRUE(e.state.presets().status);
  EXPECT_EQ(e.state.presets().status->rfind("Couldn't import: ", 0), 0u) << *e.state.presets().status;
}

}  // namespace
}  // namespace quillframe::test
