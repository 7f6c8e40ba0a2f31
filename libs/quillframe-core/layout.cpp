/*
 * Answers the queries the editor makes of a layout: what kind a name denotes, whether a control's
 * page is currently shown, which control lies under a point, and which radio or tab controls
 * belong together. Control lookup by id is bounds-checked and fails the check past the list.
 * Visibility rests on is_shown, and hit_test_shown uses it, so controls on hidden pages receive no
 * pointer input.
 */
#include "quillframe-core/layout.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>

#include "quillframe-base/check.h"

namespace quillframe_core::layout {

std::optional<ControlKind> ControlKind::parse(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, Tag>, 11> kNames{{
      {"knob", Knob}, {"fader", Fader}, {"selector", Selector}, {"toggle", Toggle},
      {"button", Button}, {"dropdown", Dropdown}, {"preset", Preset}, {"action", Action},
      {"scope", Scope}, {"meter", Meter}, {"canvas", Canvas},
  }};
  for (const auto& [name, tag] : kNames)
    if (name == text) return ControlKind(tag);
  return std::nullopt;
}

bool is_shown(const Control& control, ShownPages shown) {
  if (!control.page) return true;
  const auto [g, p] = *control.page;
  // A group beyond the shown list counts as showing page 0. With shown = {2}, a control on group 1
  // page 0 is visible, while one on group 0 page 0 is not.
  if (g < shown.size()) return shown[g] == p;
  return p == 0;
}

const Control& Layout::control(ControlId id) const {
  quillframe_base::check(id < controls.size(),
                         "control id " + std::to_string(id) + " out of range for a layout of " +
                             std::to_string(controls.size()) + " controls");
  return controls[id];
}

std::optional<std::uint16_t> Layout::page_group(std::string_view name) const {
  for (std::size_t i = 0; i < page_groups.size(); ++i) {
    if (page_groups[i].name != name) continue;
    // A matching index that does not fit in 16 bits reports no group rather than a truncated
    // index.
    if (i > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    return static_cast<std::uint16_t>(i);
  }
  return std::nullopt;
}

namespace {

std::vector<const Control*> collect(std::span<const Control> controls, ControlKind::Tag tag,
                                    std::string_view group) {
  std::vector<const Control*> out;
  for (const Control& c : controls)
    if (c.kind.tag == tag && c.kind.group == group) out.push_back(&c);
  // A stable sort keeps the layout order among controls that share a position.
  std::stable_sort(out.begin(), out.end(),
                   [](const Control* a, const Control* b) { return a->kind.position < b->kind.position; });
  return out;
}

}  // namespace

std::vector<const Control*> Layout::radio_group(std::string_view group) const {
  return collect(controls, ControlKind::Radio, group);
}

std::vector<const Control*> Layout::tabs(std::uint16_t page_group) const {
  if (page_group >= page_groups.size()) return {};
  return collect(controls, ControlKind::Tab, page_groups[page_group].name);
}

std::optional<ControlId> Layout::hit_test_shown(ShownPages shown, float x, float y) const {
  // Scanning backwards makes the last matching control in the list win where rectangles overlap.
  for (std::size_t i = controls.size(); i-- > 0;) {
    const Control& c = controls[i];
    // Scopes and meters are never hit, so the pointer falls through to any shown control beneath
    // them.
    if (c.kind.tag == ControlKind::Scope || c.kind.tag == ControlKind::Meter) continue;
    if (!is_shown(c, shown)) continue;
    if (c.rect.contains(x, y)) return c.id;
  }
  return std::nullopt;
}

bool operator==(const Layout& a, const Layout& b) {
  return a.size == b.size && std::ranges::equal(a.controls, b.controls) &&
         a.page_groups.data() == b.page_groups.data() && a.page_groups.size() == b.page_groups.size();
}

}  // namespace quillframe_core::layout
