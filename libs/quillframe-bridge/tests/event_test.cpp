/*
 * Tests engine events and parameter indices: each event is turned into a fixed-size slot of bytes
 * and back, slot bytes are compared with fixed arrays, and decoding must ignore bytes a tag does
 * not use and refuse unknown tags.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "quillframe-bridge/event.h"

using quillframe_bridge::event::EngineEvent;
using quillframe_bridge::event::ParamIndex;

// Both debug_text and the stream operator must give the same text.
TEST(ParamIndex, PrintsItsNumberInParentheses) {
  EXPECT_EQ(debug_text(ParamIndex{7}), "ParamIndex(7)");
  std::ostringstream out;
  out << ParamIndex{237};
  EXPECT_EQ(out.str(), "ParamIndex(237)");
}

TEST(EngineEvent, EveryTagPassesThroughASlotUnchanged) {
  const EngineEvent events[] = {
      EngineEvent::set_param(237, -12.5f),
      EngineEvent::gesture_begin(70),
      EngineEvent::gesture_end(70),
      EngineEvent::show_page(7, 65535),
      EngineEvent::preset_load(),
  };
  for (const EngineEvent& event : events) {
    const EngineEvent::Slot slot = event.to_slot();
    const auto back = EngineEvent::from_slot(slot);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, event);
    EXPECT_EQ(back->tag, event.tag);
    // Beyond ==, the decoded object must match the original in every byte of its storage.
    EXPECT_EQ(std::memcmp(&*back, &event, sizeof event), 0);
  }
}

TEST(EngineEvent, SlotBytesFollowTheLayout) {
  using B = std::byte;
  const EngineEvent::Slot set = EngineEvent::set_param(0x01020304, 0.5f).to_slot();
  const EngineEvent::Slot set_expected = {B{0}, B{0}, B{0}, B{0}, B{4}, B{3}, B{2}, B{1},
                                          B{0}, B{0}, B{0}, B{0x3F}};
  EXPECT_EQ(set, set_expected);

  const EngineEvent::Slot page = EngineEvent::show_page(3, 0x0102).to_slot();
  const EngineEvent::Slot page_expected = {B{3}, B{0}, B{3}, B{0}, B{2}, B{1}, B{0}, B{0},
                                           B{0}, B{0}, B{0}, B{0}};
  EXPECT_EQ(page, page_expected);
  // Decoding the page slot must give back both numbers passed to show_page.
  const auto decoded = EngineEvent::from_slot(page);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->group, 3);
  EXPECT_EQ(decoded->page(), 0x0102);
}

TEST(EngineEvent, UnusedBytesAreIgnoredAndUnknownTagsRejected) {
  EngineEvent::Slot slot = EngineEvent::gesture_end(9).to_slot();
  slot[2] = std::byte{0xAA};   // group
  slot[11] = std::byte{0x7F};  // value
  const auto event = EngineEvent::from_slot(slot);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(*event, EngineEvent::gesture_end(9));
  EXPECT_EQ(event->param(), ParamIndex{9});

  // 0.0f and -0.0f are equal as floats, so this holds only if event equality does not use float ==
  // on the value.
  EXPECT_NE(EngineEvent::set_param(1, 0.0f), EngineEvent::set_param(1, -0.0f));
  EXPECT_NE(EngineEvent::gesture_begin(1), EngineEvent::gesture_end(1));

  // Writing 5 into byte 0 must make decoding fail.
  slot[0] = std::byte{5};
  EXPECT_FALSE(EngineEvent::from_slot(slot).has_value());
}
