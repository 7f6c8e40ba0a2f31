// Messages from the editor to the audio side. One EngineEvent fills exactly
// one 12-byte slot of the link's ring.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <type_traits>

namespace quillframe_bridge::event {

// A position in the plug-in's parameter table (not the host's parameter id).
struct ParamIndex {
  std::uint32_t value = 0;

  friend bool operator==(ParamIndex, ParamIndex) = default;
};

// "ParamIndex(7)".
std::string debug_text(ParamIndex index);
std::ostream& operator<<(std::ostream& out, ParamIndex index);

// Layout, little-endian as in memory:
//   bytes 0-1 tag, 2-3 group (ShowPage), 4-7 index (the parameter, or the
//   page in its low 16 bits for ShowPage), 8-11 value (f32, SetParam).
// Fields a variant does not use carry no meaning and are ignored.
struct EngineEvent {
  enum class Tag : std::uint16_t {
    SetParam = 0,
    GestureBegin = 1,
    GestureEnd = 2,
    ShowPage = 3,
    PresetLoad = 4,
  };
  static constexpr std::size_t kSlotBytes = 12;
  using Slot = std::array<std::byte, kSlotBytes>;

  Tag tag = Tag::PresetLoad;
  std::uint16_t group = 0;
  std::uint32_t index = 0;
  float value = 0.0f;  // plain parameter value, not normalised

  static constexpr EngineEvent set_param(std::uint32_t index, float value) {
    return {Tag::SetParam, 0, index, value};
  }
  static constexpr EngineEvent gesture_begin(std::uint32_t index) {
    return {Tag::GestureBegin, 0, index, 0.0f};
  }
  static constexpr EngineEvent gesture_end(std::uint32_t index) {
    return {Tag::GestureEnd, 0, index, 0.0f};
  }
  static constexpr EngineEvent show_page(std::uint16_t group, std::uint16_t page) {
    return {Tag::ShowPage, group, page, 0.0f};
  }
  static constexpr EngineEvent preset_load() { return {Tag::PresetLoad, 0, 0, 0.0f}; }

  ParamIndex param() const { return ParamIndex{index}; }
  std::uint16_t page() const { return static_cast<std::uint16_t>(index & 0xFFFFu); }

  Slot to_slot() const;
  // None when the slot's tag is not one of the five variants.
  static std::optional<EngineEvent> from_slot(const Slot& slot);

  // Equal when the variant and the fields it uses are equal (the value by bits).
  friend bool operator==(const EngineEvent& a, const EngineEvent& b);
};

static_assert(sizeof(EngineEvent) == EngineEvent::kSlotBytes);
static_assert(alignof(EngineEvent) == 4);
static_assert(std::is_trivially_copyable_v<EngineEvent> && std::is_standard_layout_v<EngineEvent>);
static_assert(offsetof(EngineEvent, group) == 2 && offsetof(EngineEvent, index) == 4 &&
              offsetof(EngineEvent, value) == 8);
static_assert(std::endian::native == std::endian::little, "slot bytes are little-endian");

}  // namespace quillframe_bridge::event
