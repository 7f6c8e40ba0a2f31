/*
 * Tests host note conversion and parameter id and text handling without a running instance.
 * note_event turns a raw host event header into a note or refuses it. ParamIds maps host ids to
 * table rows and reports bad tables. fill_info, flags_of, value_to_text and text_to_value fill
 * host records and buffers from a ParamSpec.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "quillframe-clap/notes.h"
#include "quillframe-clap/params.h"
#include "test_support.h"

namespace {

namespace abi = quillframe_clap::abi;
using quillframe_bridge::note::NoteEvent;
using quillframe_clap::notes::note_event;
using quillframe_clap::params::ParamIds;

TEST(NoteEvent, NotesAreCheckedAndVelocityLimited) {
  // A channel of -1 is refused. The next lines refuse a key of -1, a last argument of 1, channel
  // 16 and key 128.
  EXPECT_FALSE(note_event(test_host::note(abi::kEventNoteOn, 0, -1, 60, 1.0, 0).header));
  EXPECT_FALSE(note_event(test_host::note(abi::kEventNoteOn, 0, 0, -1, 1.0, 0).header));
  EXPECT_FALSE(note_event(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0, 1).header));
  EXPECT_FALSE(note_event(test_host::note(abi::kEventNoteOn, 0, 16, 60, 1.0, 0).header));
  EXPECT_FALSE(note_event(test_host::note(abi::kEventNoteOn, 0, 0, 128, 1.0, 0).header));
  // A last argument of -1 is accepted, and velocity 1.5 is limited to 1.0.
  EXPECT_EQ(note_event(test_host::note(abi::kEventNoteOn, 0, 3, 60, 1.5, -1).header),
            NoteEvent(NoteEvent::NoteOn{3, 60, 1.0f}));
  EXPECT_EQ(note_event(test_host::note(abi::kEventNoteOn, 0, 0, 60, 0.0, 0).header),
            NoteEvent(NoteEvent::NoteOn{0, 60, 0.0f}));
  // A NaN velocity becomes 0 rather than passing through.
  EXPECT_EQ(note_event(test_host::note(abi::kEventNoteOn, 0, 0, 60, std::nan(""), 0).header),
            NoteEvent(NoteEvent::NoteOn{0, 60, 0.0f}));
  // A choke becomes a NoteOff whose velocity is 0 whatever the host sent.
  EXPECT_EQ(note_event(test_host::note(abi::kEventNoteChoke, 0, 0, 64, 0.8, 0).header),
            NoteEvent(NoteEvent::NoteOff{0, 64, 0.0f}));
  auto other = test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0, 0);
  // Only the default event space holds notes; space 1 is refused.
  other.header.space_id = 1;
  EXPECT_FALSE(note_event(other.header));
}

TEST(NoteEvent, MidiOnlyOnPortZero) {
  EXPECT_FALSE(note_event(test_host::midi(0, 0x90, 0x3C, 0x40, 1).header));
  // A MIDI note-on with velocity 0 is read as a note-off, the usual MIDI convention.
  EXPECT_EQ(note_event(test_host::midi(0, 0x90, 0x3C, 0x00, 0).header), NoteEvent(NoteEvent::NoteOff{0, 0x3C, 0.0f}));
  // A parameter event is not a note.
  EXPECT_FALSE(note_event(test_host::param(0, 1, 0.5).header));
}

TEST(ParamIds, ReportsMissingIdsBeforeDuplicates) {
  auto table = clap_test::small_table(10);
  // Rows 2 and 7 now share id 2; the message names the lower row first.
  table[7].id = 2;
  table[7].name = "Second";
  table[2].name = "First";
  auto dup = ParamIds::create(table);
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.error(), "params \"First\" and \"Second\" share id 2. Param ids must be unique");
  // With row 3 also missing its id, the missing id is reported and the duplicate is not.
  table[3].id = quillframe_model::param::kNoId;
  auto missing = ParamIds::create(table);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "param 3 (\"P\") has no id. Give every ParamSpec a stable `.id(n)`; hosts save automation and projects "
            "against it");
}

TEST(ParamIds, LooksUpIdsThatAreNotIndices) {
  auto table = clap_test::small_table(4);
  table[0].id = 900;
  table[3].id = 5;
  auto ids = ParamIds::create(table).value();
  EXPECT_EQ(ids.index(900), 0u);
  EXPECT_EQ(ids.index(5), 3u);
  // Row 1 keeps its id 1. Id 0 maps to nothing, because row 0 now answers to 900.
  EXPECT_EQ(ids.index(1), 1u);
  EXPECT_FALSE(ids.index(0));
}

TEST(ParamInfo, NameIsCutAtTheRecordSize) {
  auto table = clap_test::small_table(2);
  const std::string long_name(300, 'x');
  table[0].name = long_name;
  abi::ParamInfo info{};
  quillframe_clap::params::fill_info(table[0], info);
  // 300 characters come back as 255, so the record keeps room for its terminating zero.
  EXPECT_EQ(std::string(info.name), std::string(255, 'x'));
  EXPECT_EQ(info.flags, abi::kParamIsAutomatable);
  table[1].automatable = false;
  EXPECT_EQ(quillframe_clap::params::flags_of(table[1]), 0x10005u);
}

TEST(ParamText, ValueTextIsCutToTheBuffer) {
  quillframe_model::param::ParamSpec s = clap_test::small_table(1)[0];
  s.unit = "ms";
  s.decimals = 1;  // "0.5 ms": six bytes
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // Capacity 4 gets "0.5" plus a zero and still reports success.
  EXPECT_TRUE(quillframe_clap::params::value_to_text(s, 0.5, buf, 4));
  EXPECT_STREQ(buf, "0.5");
  // Capacity 1 has room only for the zero, which is written, and the call fails.
  EXPECT_FALSE(quillframe_clap::params::value_to_text(s, 0.5, buf, 1));
  EXPECT_EQ(buf[0], '\0');
  std::memset(buf, '#', sizeof buf);
  EXPECT_FALSE(quillframe_clap::params::value_to_text(s, 0.5, buf, 0));
  EXPECT_EQ(buf[0], '#') << "capacity 0 writes nothing";
  // This byte string is refused.
  EXPECT_FALSE(quillframe_clap::params::text_to_value(s, "\xC3\x28"));
  // The unit suffix is accepted on input.
  EXPECT_EQ(quillframe_clap::params::text_to_value(s, "0.25 ms"), 0.25);
}

}  // namespace
