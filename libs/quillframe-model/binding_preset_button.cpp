/*
 * The preset name control. A press records which zone it landed in, and the following click acts
 * on that zone: it steps presets at either end or opens the browser in the middle. Attach stores
 * the rect that the zones are measured against.
 */
#include "quillframe-model/binding_preset_button.h"

#include "quillframe-base/numeric.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
namespace num = quillframe_base::num;

// The step zones are a quarter of the width, at most this wide.
constexpr float kMaxZone = 16.0f;

void PresetButton::on_event(const ControlEvent& event, Edit& edit) {
  if (const auto* p = std::get_if<g::Press>(&event)) {
    // Only a left press updates the zone, so a click after another button's press uses the last
    // left press's zone.
    if (!(p->button == quillframe_core::input::PointerButton::Left)) return;
    // For example, a 200 px wide control gets 16 px end zones, and a 40 px one gets 10 px zones.
    const float z = num::min(0.25f * rect.w, kMaxZone);
    zone = p->pos.x < rect.x + z ? -1 : p->pos.x >= rect.x + rect.w - z ? 1 : 0;
  } else if (std::holds_alternative<g::Click>(event) && control) {
    if (zone != 0)
      edit.request(request::PresetStep{zone > 0});
    else
      edit.request(request::Presets{*control});
  }
}

Status PresetButton::attach(const Control& c, std::span<const ParamSpec>, const Layout&) {
  if (auto ok = control_is("PresetButton", c, ControlKind::Preset); !ok) return ok;
  control = c.id;
  rect = c.rect;
  return {};
}

}  // namespace quillframe_model::binding
