// The preset browser's input: presses on the close button, the search field,
// the footer and the rows; hover tracking; context menus; loading a preset
// by a click or Enter; dragging a user preset onto a user folder; and the
// refresh after changes made elsewhere.
#include <cmath>

#include "quillframe-base/numeric.h"
#include "quillframe-model/preset.h"
#include "quillframe/browser.h"
#include "quillframe/editor_state.h"

namespace quillframe::browser {

namespace num = quillframe_base::num;
namespace raw = quillframe_core::input::raw;
using quillframe_core::input::Key;
using quillframe_core::input::PointerButton;
using quillframe_core::input::RawEvent;

namespace {

using quillframe::presets::quoted;

// Returns the overlap of two rects, or none when they only touch or are apart, because the test is
// strict: {0,0,10,10} and {5,5,10,10} give {5,5,5,5}, while {0,0,10,10} and {10,0,5,5} give none.
std::optional<Rect> intersect(const Rect& a, const Rect& b) {
  const float l = num::max(a.x, b.x), t = num::max(a.y, b.y);
  const float r = num::min(a.x + a.w, b.x + b.w), bo = num::min(a.y + a.h, b.y + b.h);
  if (!(r > l && bo > t)) return std::nullopt;
  return Rect{l, t, r - l, bo - t};
}

// The list's rect inset by 1 on each side and 3 at top and bottom; `visible` clips row repaint
// rects to this area.
Rect row_area(const list::List& list) {
  const Rect l = list.rect();
  return {l.x + 1, l.y + 3, l.w - 2, l.h - 6};
}

// Only pointer events carry a position; keys and all other kinds give none.
std::optional<quillframe_core::geom::Point> pointer_of(const RawEvent& event) {
  if (const auto* p = std::get_if<raw::Press>(&event.kind)) return p->pos;
  if (const auto* r = std::get_if<raw::Release>(&event.kind)) return r->pos;
  if (const auto* m = std::get_if<raw::Move>(&event.kind)) return m->pos;
  if (const auto* w = std::get_if<raw::Wheel>(&event.kind)) return w->pos;
  return std::nullopt;
}

// Empties the pick cell while reading it, so each pick a list reports is handled once.
std::optional<std::size_t> take(const PickCell& cell) { return std::exchange(*cell->borrow_mut(), std::nullopt); }

}  // namespace

// Gives null for no row, a row past the end, or an entry with no user path, so factory presets
// never get dots, menus or drags.
const Entry* PresetBrowser::user_entry(std::optional<std::size_t> row) const {
  if (!row || *row >= entries_.size() || !entries_[*row].user_path()) return nullptr;
  return &entries_[*row];
}

// Guards the index first; whether the row is a user folder is then left to the row itself.
const std::string* PresetBrowser::user_folder_row(std::optional<std::size_t> row) const {
  if (!row || *row >= rows_.size()) return nullptr;
  return rows_[*row].user_folder();
}

std::optional<Rect> PresetBrowser::visible(const list::List& list, const Rect& row) const {
  return intersect(row, row_area(list));
}

// --- Panel input -------------------------------------------------------------

Reply PresetBrowser::input(const RawEvent& event, editor::EditorState& state) {
  // Only Release and Wheel are dispatched without unpacking; all other kinds of event are ignored.
  if (const auto* p = std::get_if<raw::Press>(&event.kind)) return press(*p, event, state);
  if (std::holds_alternative<raw::Release>(event.kind)) return release(event, state);
  if (const auto* m = std::get_if<raw::Move>(&event.kind)) return move(*m, event, state);
  if (std::holds_alternative<raw::Wheel>(event.kind)) return forward(event, state);
  if (const auto* k = std::get_if<raw::Key>(&event.kind)) return key(*k, event, state);
  return Reply::ignored();
}

Reply PresetBrowser::press(const raw::Press& p, const RawEvent& event, editor::EditorState& state) {
  const float px = p.pos.x, py = p.pos.y;
  // The order sets priority: the close button, then the search field, then the footer, and only
  // then the rows.
  if (close_zone().contains(px, py)) return Reply::close();
  if (search_rect().contains(px, py)) return search_.input(event, state);
  if (const auto button = footer_at(px, py)) return footer(*button, state);

  const auto preset_row_at = preset_at(px, py);
  const auto place_row_at = place_at(px, py);
  const Entry* entry = user_entry(preset_row_at);
  const std::string* folder = user_folder_row(place_row_at);
  // A right press on anything other than a user row is swallowed and never reaches the lists.
  if (p.button == PointerButton::Right) {
    if (entry) return Reply::open(preset_menu(*entry, *preset_row_at, px, py));
    if (folder) return Reply::open(folder_menu(*folder, *place_row_at, px, py));
    return Reply::handled();
  }
  // A left press on a row's dots opens the same menu as a right press.
  if (entry && dots_zone(preset_row(*preset_row_at)).contains(px, py))
    return Reply::open(preset_menu(*entry, *preset_row_at, px, py));
  if (folder && dots_zone(place_row(*place_row_at)).contains(px, py))
    return Reply::open(folder_menu(*folder, *place_row_at, px, py));
  // A press on a user preset is remembered as a possible drag start; any other press clears it so
  // that a later move cannot start a drag.
  if (entry)
    press_ = Press{*entry, p.pos};
  else
    press_.reset();
  // The press still reaches the lists, so selection and picking go on as normal.
  return forward(event, state);
}

Reply PresetBrowser::release(const RawEvent& event, editor::EditorState& state) {
  press_.reset();
  // Taking the drag clears it before any work, so drawing after this release shows no ghost
  // whatever the outcome.
  const std::optional<Drag> drag = std::exchange(drag_, std::nullopt);
  if (!drag) {
    (void)search_.input(event, state);
    return forward(event, state);
  }
  // Releasing over no valid user folder cancels the drag and does nothing more.
  const auto target = drop_target(*drag);
  if (!target) return Reply::handled();
  const Entry& dropped = drag->entry;
  const auto path = dropped.user_path();
  if (!path) return Reply::handled();
  const auto& folder = target->second;
  // If the move fails, the store's error is shown and nothing else changes; both lists are rebuilt
  // in either case.
  quillframe_base::Status moved = shared_->borrow_mut()->store->move_to(*path, folder);
  if (!moved) {
    say(moved.error());
  } else {
    // The current preset follows its file.
    if (is_current(state, dropped.place, dropped.name)) state.presets().place = Place::user(folder);
    // On success the browser opens the folder the preset went into.
    place_ = Place::user(folder);
    say(std::nullopt);
  }
  rebuild_places();
  rebuild_presets(state);
  return Reply::handled();
}

Reply PresetBrowser::move(const raw::Move& m, const RawEvent& event, editor::EditorState& state) {
  const float px = m.pos.x, py = m.pos.y;
  // A drag begins only after a press on a user preset and a move farther than kDragThreshold from
  // it; once begun, every move goes on updating it.
  if (press_ && (drag_ || press_->at.distance(m.pos) > kDragThreshold)) {
    std::vector<Rect> rects;
    if (drag_) {
      // Both the old and the new ghost and drop rects are repainted, so the ghost leaves no trail.
      rects = drag_rects(*drag_);
    } else {
      // The row dots go away while dragging.
      if (place_hover_)
        if (auto r = visible(places_, place_row(*place_hover_))) rects.push_back(*r);
      if (preset_hover_)
        if (auto r = visible(presets_, preset_row(*preset_hover_))) rects.push_back(*r);
    }
    // Hover state is not updated during a drag, so the hovered rows stay where they were until the
    // drag ends.
    drag_ = Drag{press_->entry, m.pos};
    for (const Rect& r : drag_rects(*drag_)) rects.push_back(r);
    return Reply::repaint(std::move(rects));
  }

  std::vector<Rect> rects;
  // Without a drag, only the areas whose hover state changed are gathered for repaint.
  const bool close = close_zone().contains(px, py);
  if (close != close_hover_) rects.push_back(close_zone());
  close_hover_ = close;
  const auto track = [&](std::optional<std::size_t>& hover, std::optional<std::size_t> now, const list::List& list,
                         auto row_rect) {
    // An unchanged hover adds nothing; otherwise both the old and the new row are repainted, each
    // clipped to its list's row area.
    if (now == hover) return;
    if (hover)
      if (auto r = visible(list, row_rect(*hover))) rects.push_back(*r);
    if (now)
      if (auto r = visible(list, row_rect(*now))) rects.push_back(*r);
    hover = now;
  };
  track(place_hover_, place_at(px, py), places_, [this](std::size_t i) { return place_row(i); });
  track(preset_hover_, preset_at(px, py), presets_, [this](std::size_t i) { return preset_row(i); });
  const auto footer_now = footer_at(px, py);
  if (footer_now != footer_hover_) {
    if (footer_hover_) rects.push_back(footer_button(*footer_hover_));
    if (footer_now) rects.push_back(footer_button(*footer_now));
    footer_hover_ = footer_now;
  }
  Reply reply = Reply::repaint(std::move(rects));
  // The search field and the lists see every move too; their replies are merged with the repaint.
  reply = std::move(reply).and_then(search_.input(event, state));
  return std::move(reply).and_then(forward(event, state));
}

Reply PresetBrowser::key(const raw::Key& k, const RawEvent& event, editor::EditorState& state) {
  if (!k.pressed) return Reply::ignored();
  switch (k.key.code) {
    case Key::Enter:
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::PageUp:
    case Key::PageDown: {
      // Navigation keys go to the preset list; if the list reported a pick (as with Enter), that
      // preset is loaded.
      Reply reply = presets_.input(event, state);
      if (const auto row = take(preset_pick_)) return load(*row, state);
      return reply;
    }
    default:
      break;
  }
  Reply reply = search_.input(event, state);
  // A change in the search text rebuilds the preset list for the new query; keys that leave the
  // text alone return the field's own reply.
  if (search_.text() != query_) {
    query_ = search_.text();
    rebuild_presets(state);
    return Reply::handled();
  }
  return reply;
}

// --- Lists and loading -------------------------------------------------------

Reply PresetBrowser::forward(const RawEvent& event, editor::EditorState& state) {
  Reply reply = Reply::ignored();
  // A press or wheel goes only to the list under the pointer; pointer_of always has a position for
  // these two kinds. Other events go to both lists.
  if (std::holds_alternative<raw::Press>(event.kind) || std::holds_alternative<raw::Wheel>(event.kind)) {
    const auto at = pointer_of(event);
    if (places_.rect().contains(at->x, at->y))
      reply = places_.input(event, state);
    else if (presets_.rect().contains(at->x, at->y))
      reply = presets_.input(event, state);
  } else {
    reply = places_.input(event, state);
    reply = std::move(reply).and_then(presets_.input(event, state));
  }

  if (const auto row = take(place_pick_)) {
    // Picking a heading or a stale row rebuilds the places so that the selection goes back to the
    // current place.
    if (*row >= rows_.size() || rows_[*row].is_heading()) {
      rebuild_places();  // puts the selection back
      return Reply::handled();
    }
    // Picking a place opens it and starts a fresh, empty search.
    if (const Place* p = rows_[*row].place()) {
      place_ = *p;
      query_.clear();
      search_ = new_search();
      rebuild_places();
      rebuild_presets(state);
      return Reply::handled();
    }
    // Any other row creates a new folder in the store; if that fails, the error is shown and the
    // place list is rebuilt.
    auto created = shared_->borrow_mut()->store->create_folder();
    if (!created) {
      say(created.error());
      rebuild_places();
      return Reply::handled();
    }
    say(std::nullopt);
    place_ = Place::user(*created);
    query_.clear();
    search_ = new_search();
    rebuild_places();
    rebuild_presets(state);
    // Finds the new folder's row so the rename field opens over it; row 0 is used if it is not
    // found.
    std::size_t at = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (const Place* p = rows_[i].place(); p && *p == place_) {
        at = i;
        break;
      }
    // The field is opened with select set, so after the rename the browser opens the renamed
    // folder.
    return Reply::open(folder_rename(shared_, place_row(at), *created, true));
  }
  if (const auto row = take(preset_pick_)) return load(*row, state);
  return reply;
}

Reply PresetBrowser::load(std::size_t index, editor::EditorState& state) {
  // An index past the current entries loads nothing.
  if (index >= entries_.size()) return Reply::ignored();
  const Entry entry = entries_[index];
  // The text starts as a "has gone" error, which stays when the factory table has no match for the
  // entry's folder and name.
  quillframe_base::Result<std::string> text = quillframe_base::err(quoted(entry.name) + " has gone");
  // User presets are read from the store's files; all others are looked up in the factory table.
  if (const auto path = entry.user_path()) {
    text = presets::read_text(*shared_->borrow()->store, *path);
  } else {
    const auto folder = entry.place.factory_place()->folder;
    for (const auto& f : shared_->borrow()->factory)
      if (f.folder == folder && f.name == entry.name) {
        text = std::string(f.text);
        break;
      }
  }
  if (!text) {
    say(text.error());
    return Reply::handled();
  }
  auto parsed = quillframe_model::preset::Preset::parse(*text);
  if (!parsed) {
    // Parse errors are prefixed with the preset's quoted name.
    say(quoted(entry.name) + ": " + parsed.error());
    return Reply::handled();
  }
  // The file's or the table's name wins over the name line inside the text.
  parsed->name = entry.name;
  state.load_preset(*parsed);
  // After loading, the session records where the preset came from, which later is_current checks
  // use.
  state.presets().place = entry.place;
  say(std::nullopt);
  return Reply::handled();
}

quillframe_core::cursor::CursorShape PresetBrowser::cursor(float x, float y) const {
  using quillframe_core::cursor::CursorShape;
  // The hand shows over any row of either list, headings included if place_at reports them.
  return place_at(x, y) || preset_at(x, y) ? CursorShape::PointingHand : CursorShape::Arrow;
}

// --- Drag and drop -----------------------------------------------------------

std::optional<std::pair<std::size_t, std::optional<std::string>>> PresetBrowser::drop_target(const Drag& drag) const {
  // Yields the place row under the pointer and its user folder, but only for a user place that
  // differs from the preset's own place; dropping a preset where it already is gives none.
  const auto row = place_at(drag.pointer.x, drag.pointer.y);
  if (!row || *row >= rows_.size()) return std::nullopt;
  const Place* p = rows_[*row].place();
  if (!p || !p->user_place() || *p == drag.entry.place) return std::nullopt;
  return std::make_pair(*row, p->user_place()->folder);
}

std::optional<Rect> PresetBrowser::ghost_rect(const Drag& drag) const {
  const Rect& r = rect_;
  // The ghost is the name's width plus 6 units of padding each side; it sits 10 units right of the
  // pointer but is pushed left to stay inside the frame: with the frame at x 0 and 300 wide, a
  // ghost 72 wide and the pointer at 250 start at min(260, 227) = 227.
  const float w = measure(drag.entry.name) + 12;
  const float left = num::min(drag.pointer.x + 10, r.x + r.w - 1 - w);
  // Vertically it is centred on the pointer but clamped to stay inside the frame's top and bottom.
  const float top = num::clamp(drag.pointer.y - 9, r.y + 1, r.y + r.h - 19);
  return Rect{left, top, w, kRowHeight};
}

// The ghost and the drop row, the areas a drag step needs repainted.
std::vector<Rect> PresetBrowser::drag_rects(const Drag& drag) const {
  std::vector<Rect> out;
  if (auto g = ghost_rect(drag)) out.push_back(*g);
  if (auto t = drop_target(drag)) out.push_back(place_row(t->first));
  return out;
}

// --- Refresh -----------------------------------------------------------------

panel::Refresh PresetBrowser::update(const editor::EditorState& state) {
  bool changed = false;
  // The state snapshot is compared with the last one; a changed status is shown as the message.
  Seen now = seen(state);
  if (now != seen_) {
    if (now.status != seen_.status) say(now.status);
    seen_ = std::move(now);
    changed = true;
  }
  std::optional<Place> select;
  {
    auto s = shared_->borrow_mut();
    // The dirty flag is swapped out before the OR so it is cleared even when the snapshot already
    // changed; with the operands reversed it would be skipped and stay set.
    changed = std::exchange(s->dirty, false) || changed;
    // A place asked for by a closed panel is taken only when there is a refresh to act on.
    if (changed) select = std::exchange(s->select, std::nullopt);
  }
  if (!changed) return {panel::Refresh::Nothing{}};
  if (select) place_ = std::move(*select);
  const auto rows = shared_->borrow()->place_rows();
  bool found = false;
  for (const auto& r : rows)
    if (const Place* p = r.place(); p && *p == place_) found = true;
  // If the current place no longer exists, such as after a folder was deleted or renamed, the
  // browser falls back to the user root.
  if (!found) place_ = Place::user();
  rebuild_places();
  rebuild_presets(state);
  // Any change rebuilds both lists and asks for a whole repaint.
  return {panel::Refresh::Whole{}};
}

}  // namespace quillframe::browser
