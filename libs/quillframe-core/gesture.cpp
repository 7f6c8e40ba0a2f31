/*
 * Runs a state machine over the pointer state. A press over a control enters LeftPress or
 * OtherPress. Moving past the drag threshold turns LeftPress into Dragging, and the matching
 * release emits Release followed by Click or DragEnd, then returns to Idle. Hover and focus are
 * tracked alongside this state, and tick turns an uninterrupted rest into a HoverHold. Every step
 * appends to the caller's Gestures vector in event order, and every control lookup goes through
 * the shown pages.
 */
#include "quillframe-core/gesture.h"

#include <algorithm>

namespace quillframe_core::gesture {

using layout::ControlId;
using layout::Layout;
namespace raw = input::raw;

void GestureRecognizer::set_hover(std::optional<ControlId> c, double now_ms, Gestures& out) {
  if (c == hover) return;
  // Leave is emitted before Enter, so the old control sees its hover end before the new one's
  // begins.
  if (hover) out.emplace_back(*hover, HoverLeave{});
  if (c) out.emplace_back(*c, HoverEnter{});
  hover = c;
  hover_since = c ? std::optional<double>(now_ms) : std::nullopt;
}

void GestureRecognizer::handle(const Layout& layout, const input::RawEvent& event, Gestures& out) {
  const double t = event.time_ms;
  if (const auto* p = std::get_if<raw::Press>(&event.kind)) {
    // A press arriving while another press or a drag is active is ignored; only one press is
    // tracked at a time.
    if (!std::holds_alternative<pointer::Idle>(state)) return;
    hover_since.reset();
    const auto c = under(layout, p->pos);
    // Focus follows every press, so a press over empty space clears it and later keys reach no
    // control.
    focus = c;
    if (!c) {
      state = pointer::OtherPress{p->button, std::nullopt};
      return;
    }
    out.emplace_back(*c, Press{p->mods, p->pos, p->button});
    if (p->button == input::PointerButton::Left)
      state = pointer::LeftPress{*c, p->pos, t};
    else
      state = pointer::OtherPress{p->button, c};
  } else if (const auto* r = std::get_if<raw::Release>(&event.kind)) {
    release(layout, *r, t, out);
  } else if (const auto* m = std::get_if<raw::Move>(&event.kind)) {
    move(layout, *m, t, out);
  } else if (std::holds_alternative<raw::Leave>(event.kind)) {
    // The leave only counts while Idle; with a button held, hover survives the pointer leaving the
    // window.
    if (std::holds_alternative<pointer::Idle>(state) && hover) {
      out.emplace_back(*hover, HoverLeave{});
      hover.reset();
      hover_since.reset();
    }
  } else if (const auto* w = std::get_if<raw::Wheel>(&event.kind)) {
    if (const auto c = under(layout, w->pos)) out.emplace_back(*c, Wheel{w->mods, w->delta});
  } else if (const auto* k = std::get_if<raw::Key>(&event.kind)) {
    if (focus) out.emplace_back(*focus, Key{k->key, k->mods, k->pressed});
  } else if (std::holds_alternative<raw::FocusLost>(event.kind)) {
    focus.reset();
    // A drag ends with a DragEnd that has no target. A press in progress drops back to Idle
    // without a Release.
    cancel(out);
  } else if (const auto* d = std::get_if<raw::Drop>(&event.kind)) {
    if (const auto c = under(layout, d->pos)) out.emplace_back(*c, Drop{d->payload});
  }
}

void GestureRecognizer::release(const Layout& layout, const raw::Release& r, double t, Gestures& out) {
  if (auto* o = std::get_if<pointer::OtherPress>(&state)) {
    // A release of a different button is ignored and leaves the press active.
    if (!(r.button == o->button)) return;
    if (o->control) out.emplace_back(*o->control, Release{r.mods, r.pos, r.button});
  } else if (auto* lp = std::get_if<pointer::LeftPress>(&state)) {
    if (!(r.button == input::PointerButton::Left)) return;
    const ControlId c = lp->control;
    out.emplace_back(c, Release{r.mods, r.pos, r.button});
    std::uint8_t count = 1;
    // The gap runs from the previous click's release to this press. A release at 1000 ms and a
    // press at 1350 ms on the same control give 350 <= 400, so count becomes 2; a press at 1450 ms
    // starts again at 1.
    if (last_click && last_click->control == c && lp->time_ms - last_click->time_ms <= double_click_ms)
      count = static_cast<std::uint8_t>(std::min(last_click->count + 1, 255));
    last_click = LastClick{t, c, count};
    out.emplace_back(c, Click{r.mods, count});
  } else if (auto* d = std::get_if<pointer::Dragging>(&state)) {
    if (!(r.button == input::PointerButton::Left)) return;
    const ControlId c = d->control;
    out.emplace_back(c, Release{r.mods, r.pos, r.button});
    out.emplace_back(c, DragEnd{under(layout, r.pos), r.mods});
    last_click.reset();  // a drag breaks a click series
  } else {
    return;  // Idle
  }
  state = pointer::Idle{};
  // After every finished press, hover is recomputed at the release point. This may emit a Leave
  // for the pressed control and an Enter for the control under the pointer.
  set_hover(under(layout, r.pos), t, out);
}

void GestureRecognizer::move(const Layout& layout, const raw::Move& m, double t, Gestures& out) {
  if (std::holds_alternative<pointer::Idle>(state)) {
    set_hover(under(layout, m.pos), t, out);
    if (hover) {
      out.emplace_back(*hover, HoverMove{m.pos});
      hover_since = t;  // every movement restarts the hover delay
    }
  } else if (auto* lp = std::get_if<pointer::LeftPress>(&state)) {
    // The distance must strictly exceed the threshold, so with 3 a movement of exactly 3 logical
    // pixels stays a press.
    if (!(lp->pos.distance(m.pos) > drag_threshold)) return;
    const ControlId c = lp->control;
    const geom::Point from = lp->pos;
    out.emplace_back(c, DragStart{m.mods, from});
    // The first Drag carries the whole movement since the press, and later ones measure from last,
    // so the deltas add up to the total displacement.
    out.emplace_back(c, Drag{m.mods, m.pos - from, m.pos});
    state = pointer::Dragging{c, m.pos};
  } else if (auto* d = std::get_if<pointer::Dragging>(&state)) {
    out.emplace_back(d->control, Drag{m.mods, m.pos - d->last, m.pos});
    d->last = m.pos;
  }
}

void GestureRecognizer::tick(double now_ms, Gestures& out) {
  if (!hover_since || !hover || !std::holds_alternative<pointer::Idle>(state)) return;
  // With a 500 ms delay and hover_since at 1000, a tick at 1499 waits and a tick at 1500 fires.
  if (!(now_ms - *hover_since >= hover_delay_ms)) return;
  // Clearing hover_since makes the hold fire once per rest, until a move or a new hover sets it
  // again.
  hover_since.reset();
  out.emplace_back(*hover, HoverHold{});
}

void GestureRecognizer::cancel(Gestures& out) {
  if (const auto* d = std::get_if<pointer::Dragging>(&state)) out.emplace_back(d->control, DragEnd{std::nullopt, {}});
  // Any other state, including a press in progress, is dropped without emitting a Release.
  state = pointer::Idle{};
}

void GestureRecognizer::set_shown_pages(const Layout& layout, layout::ShownPages pages) {
  shown.assign(pages.begin(), pages.end());
  // Hover and focus are dropped without a HoverLeave, because this method has no output vector.
  if (hover && !layout::is_shown(layout.control(*hover), shown)) {
    hover.reset();
    hover_since.reset();
  }
  if (focus && !layout::is_shown(layout.control(*focus), shown)) focus.reset();
}

}  // namespace quillframe_core::gesture
