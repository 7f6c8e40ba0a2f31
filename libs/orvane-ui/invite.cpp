/*
 * Paints the invitation highlight and decides when it needs a redraw. Each update turns the time
 * since the first update into a pulse from 0 to 1. It asks for a redraw only when that pulse moves
 * by kStep or more, or once when the highlight finishes. It finishes when the preset comment
 * carries the randomiser prefix or the lifetime runs out; after that update returns false and
 * pulse stays 0, so draw paints only the push-button look. install unpacks one colour and
 * registers a factory for each control.
 */
#include "orvane-ui/invite.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "quillframe-base/numeric.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/widget.h"
#include "quillframe/editor_state.h"

namespace orvane_ui::invite {

namespace num = quillframe_base::num;
using quillframe_core::paint::Color;
using quillframe_core::paint::Paint;

namespace {

// Changes of the pulse below this are not redrawn.
constexpr float kStep = 0.01f;

// Case-sensitive and anchored at the start; an absent or empty comment never matches.
bool is_random_sound(const std::optional<std::string>& comment) {
  return comment && comment->starts_with(kRandomPrefix);
}

// An alpha out of 255 for a pulse, truncated.
std::uint8_t alpha(float scale, float pulse) {
  // The pulse scales a peak alpha: alpha(220, 0.5) is 110. The product is clamped before the cast,
  // so a negative one gives 0.
  return static_cast<std::uint8_t>(num::min(num::max(scale * pulse, 0.0f), 255.0f));
}

}  // namespace

bool Invite::update(const quillframe::editor::EditorState& state) {
  if (finished) return false;
  const double now = state.now();
  if (!start) start = now;
  // This runs even on the very first update, so a random preset at build time finishes the
  // highlight at once.
  if (is_random_sound(state.presets().comment) || now - *start >= kLifetimeMs) {
    finished = true;
    pulse = 0;
    // One last true, so the frame that still shows the highlight gets erased.
    return true;
  }
  const double e = now - *start;
  // 0 -> 1 -> 0 once per period.
  const auto c = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * e / kPeriodMs));
  if (std::fabs(c - pulse) < kStep) return false;
  pulse = c;
  return true;
}

void Invite::draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
                  const quillframe_core::paint::Transform& transform,
                  const quillframe_core::widget::WidgetState& state) {
  if (pulse > 0) {
    // The corner radius is a fifth of the shorter side: 4.8 for a 66 x 24 rectangle.
    if (auto path = quillframe_core::widget::rounded_rect(rect, 0.2f * num::min(rect.w, rect.h))) {
      quillframe_core::paint::fill_path(target, *path, Paint::solid(Color::from_u8(r, g, b, alpha(70, pulse))),
                                        quillframe_core::paint::FillRule::Winding, transform);
      quillframe_core::paint::Stroke stroke;
      stroke.width = 1.5f;
      stroke.miter_limit = 4;
      quillframe_core::paint::stroke_path(target, *path, Paint::solid(Color::from_u8(r, g, b, alpha(220, pulse))),
                                          stroke, transform);
    }
  }
  // Drawn after the highlight, so the hover and press shading lies on top of it, pulsing or not.
  quillframe_core::widget::Push push;
  push.hover = Color::from_u8(255, 255, 255, 22);
  push.press = Color::from_u8(255, 255, 255, 48);
  push.draw(target, rect, transform, state);
}

void install(quillframe::editor::EditorState& state, std::span<const quillframe_core::layout::ControlId> controls,
             std::uint32_t rgb) {
  // 0xC4E06F gives r 111, g 224, b 196.
  const auto r = static_cast<std::uint8_t>(rgb & 0xff);
  const auto g = static_cast<std::uint8_t>((rgb >> 8) & 0xff);
  const auto b = static_cast<std::uint8_t>((rgb >> 16) & 0xff);
  for (const auto control : controls)
    state.set_widget(control, [r, g, b](quillframe::editor::EditorState&) { return std::make_unique<Invite>(r, g, b); });
}

}  // namespace orvane_ui::invite
