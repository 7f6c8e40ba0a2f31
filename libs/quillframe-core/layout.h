// The static faceplate layout a product declares, and the queries on it:
// page visibility, hit testing, radio groups, tab lists, page-group lookup.
// Layouts are immutable data that live for the whole run; everything here
// refers to them and owns nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quillframe-core/control_id.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/raster.h"

namespace quillframe_core::layout {

// What a control is. Radio buttons carry their group and their index in it;
// tabs carry the page group they switch and the page they show.
struct ControlKind {
  enum Tag : std::uint8_t {
    Knob, Fader, Selector, Toggle, Button, Dropdown, Preset, Action, Scope, Meter, Canvas, Radio, Tab,
  };

  Tag tag = Knob;
  std::string_view group;     // Radio and Tab only
  std::uint16_t position = 0;  // Radio: index in the group; Tab: page

  constexpr ControlKind() = default;
  constexpr ControlKind(Tag t) : tag(t) {}  // NOLINT: kinds without payload read as their tag
  static constexpr ControlKind radio(std::string_view group, std::uint16_t index) {
    return ControlKind(Radio, group, index);
  }
  static constexpr ControlKind tab(std::string_view group, std::uint16_t page) {
    return ControlKind(Tab, group, page);
  }

  // The eleven kinds without payload by their lower-case names ("knob",
  // "fader", ...); none for anything else, "radio" and "tab" included.
  static std::optional<ControlKind> parse(std::string_view text);

  // Same kind, and for radio and tab the same group and position.
  friend constexpr bool operator==(const ControlKind& a, const ControlKind& b) {
    if (a.tag != b.tag) return false;
    if (a.tag != Radio && a.tag != Tab) return true;
    return a.group == b.group && a.position == b.position;
  }

 private:
  constexpr ControlKind(Tag t, std::string_view g, std::uint16_t p) : tag(t), group(g), position(p) {}
};

// The page of a page group on which a control lives.
struct PageRef {
  std::uint16_t group;
  std::uint16_t page;
  friend bool operator==(const PageRef&, const PageRef&) = default;
};

struct Control {
  geom::Rect rect;
  std::string_view name;
  const raster::Skin* skin = nullptr;  // none: drawn with the vector look
  ControlKind kind;
  ControlId id = 0;
  std::optional<PageRef> page;  // none: always present

  // Skins compare by identity.
  friend bool operator==(const Control&, const Control&) = default;
};

// Alternative pages sharing one area of the faceplate; the shown page's image
// replaces `region`.
struct PageGroup {
  std::string_view name;
  std::span<const raster::EmbeddedPngs> pages;
  geom::Rect region;
};

// The shown page of each page group, in page-group order.
using ShownPages = std::span<const std::uint16_t>;

// A control on page (g, p) shows when shown[g] == p; past the end of `shown`
// it shows exactly when p is 0. A control without a page always shows.
bool is_shown(const Control& control, ShownPages shown);

struct Layout {
  std::span<const Control> controls;
  std::span<const PageGroup> page_groups;
  geom::Size size;

  // Stops on an id past the control list.
  const Control& control(ControlId id) const;
  std::optional<std::uint16_t> page_group(std::string_view name) const;
  // Radio controls of a group, stably sorted by index.
  std::vector<const Control*> radio_group(std::string_view group) const;
  // Tabs of a page group, stably sorted by page; empty past the page groups.
  std::vector<const Control*> tabs(std::uint16_t page_group) const;
  // The topmost shown control whose rectangle holds the point (half-open);
  // scopes and meters never take pointer input.
  std::optional<ControlId> hit_test_shown(ShownPages shown, float x, float y) const;

  // Equal sizes and controls; page groups must be the very same list.
  friend bool operator==(const Layout& a, const Layout& b);
};

}  // namespace quillframe_core::layout
