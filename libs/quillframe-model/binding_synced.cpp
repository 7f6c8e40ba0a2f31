/*
 * A knob that drives a free parameter normally, and a division parameter while sync is on. The
 * divisions are ordered by their given lengths, so the knob sweeps from shortest to longest no
 * matter the order of the division indices. position and division_at convert between a division
 * index and its place along the knob. A drag that started in one mode finishes in that mode even
 * if sync changes during it.
 */
#include "quillframe-model/binding_synced.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "quillframe-base/numeric.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
namespace num = quillframe_base::num;
using param::ParamKind;

namespace {

// The IEEE total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int32_t total_order_key(float x) {
  // For a negative float, flipping every bit except the sign reverses its order, so a plain
  // integer compare follows the IEEE total order.
  const auto b = static_cast<std::int32_t>(num::bits(x));
  return b < 0 ? static_cast<std::int32_t>(b ^ 0x7FFFFFFF) : b;
}

// At least 1, so one or zero divisions do not divide by zero.
float last_place(std::size_t n) { return num::max(static_cast<float>(n) - 1.0f, 1.0f); }

}  // namespace

SyncedKnob::SyncedKnob(ParamIndex free, ParamIndex division, ParamIndex sync, std::span<const float> lengths)
    : order(lengths.size()), knob(free, 200.0f, 0.1f, 0.01f), free(free), division(division), sync(sync) {
  // order[k] is the division index with the k-th shortest length. The sort is stable, so equal
  // lengths keep their index order.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return total_order_key(lengths[a]) < total_order_key(lengths[b]);
  });
}

float SyncedKnob::position(std::span<const std::size_t> order, float value) {
  if (order.empty()) return 0.0f;
  const float top = static_cast<float>(order.size() - 1);
  // The value is rounded and clamped to a valid index. For example, lengths {1, 0.25, 0.5} give
  // order {1, 2, 0}, so index 0 has rank 2 and position 2/2 = 1.
  const auto i = num::sat_cast<std::int64_t>(num::clamp(num::round(value), 0.0f, top));
  const auto it = std::find(order.begin(), order.end(), static_cast<std::size_t>(i));
  // An index missing from order maps to the first place.
  const std::size_t k = it == order.end() ? 0 : static_cast<std::size_t>(it - order.begin());
  return static_cast<float>(k) / last_place(order.size());
}

float SyncedKnob::division_at(std::span<const std::size_t> order, float x) {
  if (order.empty()) return 0.0f;
  const float top = static_cast<float>(order.size() - 1);
  // Inverse of position: with order {1, 2, 0}, x = 0.5 gives rank round(2 × 0.5) = 1 and division
  // 2.
  const auto k = num::sat_cast<std::int64_t>(num::round(top * num::clamp(x, 0.0f, 1.0f)));
  return static_cast<float>(order[static_cast<std::size_t>(std::clamp<std::int64_t>(k, 0, order.size() - 1))]);
}

void SyncedKnob::set_division(ParamIndex division, Edit& edit, float value) {
  // Sets only on change, so drag motion within one division's slot makes no redundant edits.
  if (!(edit.model.value(division) == value)) edit.set(division, value);
}

void SyncedKnob::on_event(const ControlEvent& event, Edit& edit) {
  // An active free-knob drag keeps going to the knob even if sync switches on. With sync off, only
  // a synced drag already in progress stays here.
  if (knob.drag.active || (!sync_on(edit.model) && !synced_drag.active)) {
    knob.on_event(event, edit);
    return;
  }
  if (const auto* c = std::get_if<g::Click>(&event)) {
    if (c->count >= 2 || c->mods.command) edit.reset(division);
  } else if (std::holds_alternative<g::DragStart>(event)) {
    edit.begin(division);
    // The drag accumulates a continuous place between 0 and 1 and snaps to a division at every
    // move.
    synced_drag = {true, position(order, edit.model.value(division))};
  } else if (const auto* d = std::get_if<g::Drag>(&event)) {
    if (!synced_drag.active) return;
    synced_drag.value = num::clamp(synced_drag.value - d->delta.y * fine_factor(d->mods, knob.fine) / knob.drag_pixels,
                                   0.0f, 1.0f);
    set_division(division, edit, division_at(order, synced_drag.value));
  } else if (std::holds_alternative<g::DragEnd>(event)) {
    if (!synced_drag.active) return;
    synced_drag = {};
    edit.end(division);
  } else if (const auto sign = wheel_sign(event)) {
    // One notch moves one rank, since places are spaced 1/(n−1) apart.
    const float p = position(order, edit.model.value(division)) + *sign / last_place(order.size());
    // Each wheel notch is wrapped in its own begin/end pair, so it is a complete gesture.
    edit.begin(division);
    set_division(division, edit, division_at(order, p));
    edit.end(division);
  }
}

WidgetState SyncedKnob::display(const Model& model) const {
  if (!sync_on(model)) return knob.display(model);
  WidgetState s;
  s.value = position(order, model.value(division));
  return s;
}

std::optional<std::string> SyncedKnob::describe(const Model& model) const {
  // Gives no text when sync is off.
  if (!sync_on(model)) return std::nullopt;
  const ParamSpec& s = model.spec(division);
  return std::string(s.name) + "  " + s.format(model.value(division));
}

Status SyncedKnob::attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) {
  auto spec = spec_of(specs, division);
  if (!spec) return quillframe_base::err(spec.error());
  const ParamSpec& d = **spec;
  const std::string name(d.name);
  std::size_t positions = 0;
  // A toggle counts as two divisions; any other kind gives zero and is refused.
  if (d.kind.tag == ParamKind::Tag::Stepped)
    positions = d.kind.labels.size();
  else if (d.kind.tag == ParamKind::Tag::Toggle)
    positions = 2;
  if (order.empty() || positions == 0)
    return quillframe_base::err("is bound with SyncedKnob over " + name +
                                ", which must be a stepped param with at least one division, given one length each");
  if (order.size() != positions)
    return quillframe_base::err("is bound with SyncedKnob over " + name + ", which has " + std::to_string(positions) +
                                " positions but " + std::to_string(order.size()) +
                                " lengths were given. Give one length per division");
  // The free parameter and the control kind are checked by the inner knob.
  return knob.attach(control, specs, layout);
}

}  // namespace quillframe_model::binding
