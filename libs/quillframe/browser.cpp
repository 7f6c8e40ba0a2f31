// The preset browser's record: how it is built, its place rows and entries,
// their labels, and every rectangle of its layout.
#include "quillframe/browser.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "quillframe-base/numeric.h"
#include "quillframe-model/preset_chars.h"
#include "quillframe/editor_state.h"
#include "quillframe/panel_paint.h"
#include "quillframe/presets.h"
#include "quillframe/store_shared.h"

namespace quillframe::browser {

namespace num = quillframe_base::num;
namespace chars = quillframe_model::preset;

namespace {

constexpr float kHeader = 26;       // the search band, 1 inside the top edge
constexpr float kFooter = 28;       // the button band at the bottom
constexpr float kColumnGap = 4;     // between the frame, the columns and each other
constexpr float kRowTop = 3;        // a list's first row below its top
constexpr float kRowInset = 1;      // a list's rows inside its left and right edges
constexpr float kButtonPad = 16;    // a footer button's width beyond its label
constexpr float kButtonGap = 4;
constexpr float kButtonH = 20;
constexpr float kSearchH = 18;
constexpr float kCloseSize = 18, kCloseZone = 26;
constexpr std::string_view kIndent = "   ";

// The first row holding `place`; rows.size() when none does.
std::size_t first_of(const std::vector<PlaceRow>& rows, const Place& place) {
  // A linear scan. Headings and the new-folder row have no place, and the first matching row wins.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (const Place* p = rows[i].place(); p && *p == place) return i;
  return rows.size();
}

// The entries of every place: the factory presets in table order, then the
// user folders in the store's order, each folder's names in its order.
std::vector<Entry> all_entries(const Shared& shared) {
  std::vector<Entry> out;
  for (const auto& f : shared.factory) out.push_back({std::string(f.name), Place::factory(f.folder)});
  for (auto& folder : shared.store->tree())
    for (auto& name : folder.presets) out.push_back({std::move(name), Place::user(folder.name)});
  return out;
}

// The place shown after a name in search results. The user root has no folder name, so it shows
// kRootName.
std::string place_text(const Place& place) {
  if (const auto* f = place.factory_place()) return "Factory \u00B7 " + std::string(f->folder);
  return "User \u00B7 " + place.user_place()->folder.value_or(std::string(kRootName));
}

}  // namespace

// --- Records -----------------------------------------------------------------

const std::string* PlaceRow::user_folder() const {
  // Null for headings, the new-folder row, factory places and the user root, which has no folder
  // name.
  const Place* p = place();
  if (!p || !p->user_place() || !p->user_place()->folder) return nullptr;
  return &*p->user_place()->folder;
}

std::optional<presets::PresetPath> Entry::user_path() const {
  const auto* user = place.user_place();
  if (!user) return std::nullopt;
  return presets::PresetPath::create(user->folder, name);
}

std::vector<PlaceRow> Shared::place_rows() const {
  std::vector<PlaceRow> rows;
  std::vector<std::string_view> folders;
  // Factory folders are deduplicated in order of first appearance: folders Bass, Lead, Bass give
  // the rows Bass and Lead.
  for (const auto& f : factory)
    if (std::find(folders.begin(), folders.end(), f.folder) == folders.end()) folders.push_back(f.folder);
  if (!folders.empty()) {
    rows.push_back({PlaceRow::Heading{"FACTORY"}});
    for (const auto folder : folders) rows.push_back({Place::factory(folder)});
  }
  rows.push_back({PlaceRow::Heading{"USER"}});
  for (auto& folder : store->tree()) rows.push_back({Place::user(std::move(folder.name))});
  rows.push_back({PlaceRow::NewFolder{}});
  return rows;
}

void Shared::done(std::optional<std::string> text, std::optional<Place> place) {
  message = std::move(text);
  // A missing place leaves any earlier select as it was rather than clearing it. dirty is set even
  // when there is no message.
  if (place) select = std::move(place);
  dirty = true;
}

std::string place_label(const PlaceRow& row) {
  if (const auto* h = std::get_if<PlaceRow::Heading>(&row.row)) return std::string(h->text);
  if (std::holds_alternative<PlaceRow::NewFolder>(row.row)) return std::string(kIndent) + "+ New Folder";
  const Place& p = *row.place();
  if (const auto* f = p.factory_place()) return std::string(kIndent) + std::string(f->folder);
  return std::string(kIndent) + p.user_place()->folder.value_or(std::string(kRootName));
}

bool is_current(const editor::EditorState& state, const Place& place, std::string_view name) {
  const auto& s = state.presets();
  return s.place && s.name && *s.place == place && *s.name == name;
}

Seen seen(const editor::EditorState& state) {
  return {state.presets().name, state.presets().place, state.presets().status};
}

Rect menu_rect(float ax, float ay, std::size_t rows, float frame_w, float frame_h) {
  return list::menu_rect({ax, ay, 0, 0}, kMenuWidth, rows, {frame_w, frame_h}, {.keeps_rows = true});
}

// --- Building ----------------------------------------------------------------

PresetBrowser::PresetBrowser(Rect rect, std::unique_ptr<presets::PresetStore> store,
                             std::span<const FactoryPreset> factory, const editor::EditorState& state)
    : places_(Rect{}, {}, {}),
      presets_(Rect{}, {}, {}),
      search_(Rect{}, "", {}),
      seen_(seen(state)),
      place_(Place::user()),
      shared_(quillframe_base::make_shared_cell<Shared>()),
      place_pick_(quillframe_base::make_shared_cell<std::optional<std::size_t>>()),
      preset_pick_(quillframe_base::make_shared_cell<std::optional<std::size_t>>()),
      lettering_(tooltip::Lettering::shared()),
      rect_(rect),
      frame_w_(state.layout().size.w),
      frame_h_(state.layout().size.h),
      io_(state.presets().io),
      can_share_(state.presets().io && state.presets().io->can_share()) {
  {
    // The mutable borrow is scoped to this block so it ends before the cell is borrowed again
    // below and in the rebuilds.
    auto s = shared_->borrow_mut();
    s->store = std::move(store);
    s->factory = factory;
  }
  const auto& session = state.presets();
  if (session.place) {
    place_ = *session.place;
  } else {
    std::optional<Place> found;
    if (session.name) {
      const auto s = shared_->borrow();
      // The first entry with that name wins. Factory presets come before user ones, so a name
      // found in both resolves to its factory folder.
      for (const auto& e : all_entries(*s))
        if (e.name == *session.name) {
          found = e.place;
          break;
        }
    }
    if (!found && !factory.empty()) found = Place::factory(factory.front().folder);
    if (found) place_ = std::move(*found);
  }
  // search_ is rebuilt here because members are initialised before rect_, so search_rect() could
  // not be used in the initialiser list. The lists are likewise built empty and then replaced by
  // the rebuilds.
  search_ = new_search();
  rebuild_places();
  rebuild_presets(state);
}

textfield::TextField PresetBrowser::new_search() const {
  return textfield::TextField(search_rect(), "", [](std::string_view, editor::EditorState&) { return Reply::ignored(); });
}

void PresetBrowser::rebuild_places() {
  // Rows are read afresh from the store, and headings are dimmed. A pick only records the row
  // index in place_pick_, whose handle the callback holds by copy.
  rows_ = shared_->borrow()->place_rows();
  std::vector<bool> dimmed;
  dimmed.reserve(rows_.size());
  for (const auto& r : rows_) dimmed.push_back(r.is_heading());
  auto pick = place_pick_;
  list::List l(places_rect(), place_labels(), [pick](std::size_t row, editor::EditorState&) {
    *pick->borrow_mut() = row;
    return Reply::handled();
  });
  l = std::move(l).with_dimmed(std::move(dimmed));
  // The selection is set only when place_ still has a row, so a place that no longer exists leaves
  // nothing selected.
  const std::size_t at = first_of(rows_, place_);
  places_ = at < rows_.size() ? std::move(l).with_selected(at) : std::move(l);
}

void PresetBrowser::rebuild_presets(const editor::EditorState& state) {
  std::vector<Entry> all = all_entries(*shared_->borrow());
  // A trimmed, lowercased query searches names in every place, while an empty one lists only
  // place_. Example: the query " Pad " becomes "pad" and keeps "Warm PAD" from any folder.
  const std::string filter = chars::to_lower(chars::trim(query_));
  entries_.clear();
  for (auto& e : all) {
    const bool keep = filter.empty() ? e.place == place_ : chars::to_lower(e.name).find(filter) != std::string::npos;
    if (keep) entries_.push_back(std::move(e));
  }
  auto pick = preset_pick_;
  list::List l(presets_rect(), preset_labels(), [pick](std::size_t row, editor::EditorState&) {
    *pick->borrow_mut() = row;
    return Reply::handled();
  });
  std::optional<std::size_t> current;
  const auto& session = state.presets();
  // With a session place, an entry must match both place and name. With only a name, the first
  // entry bearing that name is selected.
  if (session.name) {
    for (std::size_t i = 0; i < entries_.size() && !current; ++i) {
      const Entry& e = entries_[i];
      if (session.place ? is_current(state, e.place, e.name) : e.name == *session.name) current = i;
    }
  }
  presets_ = current ? std::move(l).with_selected(*current) : std::move(l);
}

void PresetBrowser::say(std::optional<std::string> text) { shared_->borrow_mut()->message = std::move(text); }

std::optional<std::string> PresetBrowser::message() const { return shared_->borrow()->message; }

// --- Labels ------------------------------------------------------------------

std::string PresetBrowser::entry_label(const Entry& entry) const {
  // Labels follow the raw query_ while filtering uses the trimmed one, so a query of only spaces
  // lists place_ with place suffixes.
  if (query_.empty()) return entry.name;
  return entry.name + "  \u00B7  " + place_text(entry.place);
}

std::vector<std::string> PresetBrowser::place_labels() const {
  std::vector<std::string> out;
  out.reserve(rows_.size());
  for (const auto& r : rows_) out.push_back(place_label(r));
  return out;
}

std::vector<std::string> PresetBrowser::preset_labels() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(entry_label(e));
  return out;
}

// --- Geometry ----------------------------------------------------------------

namespace {
// 36% of the width, held between 100 and 170: width 400 gives 144, 200 gives 100, and 600 gives
// 170.
float places_width(float w) { return num::min(num::max(0.36f * w, 100.0f), 170.0f); }
}  // namespace

Rect PresetBrowser::places_rect() const {
  const Rect& r = rect_;
  // The top sits 1 below the frame plus the header. Height r.h − 56 ends the column at r.y + r.h −
  // 29, where status_rect begins.
  return {r.x + kColumnGap, r.y + 1 + kHeader, places_width(r.w), r.h - 2 * kFooter};
}

Rect PresetBrowser::presets_rect() const {
  const Rect& r = rect_;
  const float pw = places_width(r.w);
  // Starts after the places column and two gaps, and keeps a third gap at the right. Example:
  // width 400 gives x + 152 and a width of 244.
  return {r.x + pw + 2 * kColumnGap, r.y + 1 + kHeader, r.w - pw - 3 * kColumnGap, r.h - 2 * kFooter};
}

Rect PresetBrowser::place_row(std::size_t i) const {
  const Rect l = places_rect();
  // Row i's top is the list top plus 3 plus 18 i, minus the scroll. Row 2 at scroll 10 sits 29
  // below the list top, and row_in inverts this.
  return {l.x + kRowInset, l.y + kRowTop + kRowHeight * static_cast<float>(i) - places_.scroll(), l.w - 2 * kRowInset,
          kRowHeight};
}

Rect PresetBrowser::preset_row(std::size_t i) const {
  const Rect l = presets_rect();
  return {l.x + kRowInset, l.y + kRowTop + kRowHeight * static_cast<float>(i) - presets_.scroll(),
          l.w - 2 * kRowInset, kRowHeight};
}

// Leaves the right 36 pixels of the header for the close zone.
Rect PresetBrowser::search_rect() const { return {rect_.x + 5, rect_.y + 5, rect_.w - 36, kSearchH}; }

Rect PresetBrowser::close_rect() const { return {rect_.x + rect_.w - 23, rect_.y + 5, kCloseSize, kCloseSize}; }

// Larger than the drawn cross, and spans the header band from 1 below the top.
Rect PresetBrowser::close_zone() const { return {rect_.x + rect_.w - 27, rect_.y + 1, kCloseZone, kCloseZone}; }

Rect PresetBrowser::status_rect() const {
  const float left = rect_.x + 1;
  // Runs from the left border to 4 pixels before the first footer button, so it narrows as the
  // buttons widen.
  return {left, rect_.y + rect_.h - 29, footer_button(0).x - 4 - left, kFooter};
}

std::vector<std::string> PresetBrowser::footer_labels() const {
  std::vector<std::string> out;
  // Export and Import need a preset io, and Share also needs sharing support. Footer indices shift
  // with these labels.
  if (io_) {
    out.emplace_back("Export");
    out.emplace_back("Import");
    if (can_share_) out.emplace_back("Share");
  }
  for (const char* l : {"Random", "Init", "Save", "Save As\u2026"}) out.emplace_back(l);
  return out;
}

float PresetBrowser::measure(std::string_view text) const {
  // Needs a mutable borrow even though measuring is const, because the width call goes through the
  // shared glyph cache. It measures at scale_, the scale of the last draw.
  return lettering_.text->borrow_mut()->width(*lettering_.face, text, kTextSize, scale_);
}

Rect PresetBrowser::footer_button(std::size_t i) const {
  const auto labels = footer_labels();
  std::vector<float> natural;
  natural.reserve(labels.size());
  float total = 0;
  for (const auto& l : labels) {
    natural.push_back(measure(l) + kButtonPad);
    total += natural.back() + kButtonGap;
  }
  // g shrinks every button and gap in proportion when their total exceeds the width less 6, and
  // never enlarges them. total is never zero, because the four fixed labels are always present.
  const float g = num::min((rect_.w - 6) / total, 1.0f);
  if (i >= natural.size()) return {};
  float after = 0;  // Σ over k >= i of (natural k + gap)
  for (std::size_t k = i; k < natural.size(); ++k) after += natural[k] + kButtonGap;
  // Buttons are laid out right to left from 1 inside the right edge, with x rounded and width
  // floored. Example: naturals 50, 60 and 70 with gap 4 at width 400 give g 1, so button 1 sits at
  // x + 261 and is 60 wide.
  return {num::round(rect_.x + rect_.w - 1 - after * g), rect_.y + rect_.h - 25, std::floor(g * natural[i]), kButtonH};
}

Rect PresetBrowser::export_menu_rect() const {
  const Rect b = footer_button(0);
  return menu_rect(b.x, b.y - 42, 2, frame_w_, frame_h_);
}

Rect PresetBrowser::confirm_rect() const {
  return dialog::centred_over(kConfirmW, kConfirmH, rect_, frame_w_, frame_h_);
}

// A 22-wide zone ending 8 pixels short of the row's right edge.
Rect PresetBrowser::dots_zone(const Rect& row) { return {row.x + row.w - 30, row.y, 22, kRowHeight}; }

namespace {
// Row index under a point inside a list's row area.
std::optional<std::size_t> row_in(const list::List& list, float px, float py) {
  const Rect l = list.rect();
  // The row area is the list inset by kRowInset at the sides and by kRowTop at top and bottom,
  // matching place_row and preset_row.
  const Rect area{l.x + 1, l.y + 3, l.w - 2, l.h - 6};
  if (!area.contains(px, py)) return std::nullopt;
  const float i = std::floor((py - area.y + list.scroll()) / kRowHeight);
  // !(i >= 0) also rejects NaN, and an index past the last item gives none. Example: 40 below the
  // area top at no scroll gives floor(2.2), which is row 2.
  if (!(i >= 0) || i >= static_cast<float>(list.items().size())) return std::nullopt;
  return static_cast<std::size_t>(i);
}
}  // namespace

std::optional<std::size_t> PresetBrowser::place_at(float px, float py) const { return row_in(places_, px, py); }

std::optional<std::size_t> PresetBrowser::preset_at(float px, float py) const { return row_in(presets_, px, py); }

std::optional<std::size_t> PresetBrowser::footer_at(float px, float py) const {
  const std::size_t n = footer_labels().size();
  for (std::size_t i = 0; i < n; ++i)
    if (footer_button(i).contains(px, py)) return i;
  return std::nullopt;
}

std::optional<Rect> PresetBrowser::opaque() const {
  // The browser less a 3-pixel border. None when it is too small for that border or its size is
  // NaN.
  if (!(rect_.w > 6 && rect_.h > 6)) return std::nullopt;
  return Rect{rect_.x + 3, rect_.y + 3, rect_.w - 6, rect_.h - 6};
}

std::ostream& operator<<(std::ostream& os, const PresetBrowser& b) {
  const Rect& r = b.rect_;
  return os << "PresetBrowser { rect: Rect { x: " << r.x << ", y: " << r.y << ", w: " << r.w << ", h: " << r.h
            << " }, place: " << b.place_ << ", query: \"" << b.query_ << "\", entries: " << b.entries_.size()
            << ", .. }";
}

}  // namespace quillframe::browser

namespace quillframe::editor::presets {

std::unique_ptr<browser::PresetBrowser> browser_for(const EditorState& state) {
  auto setup = state.preset_setup();
  // No browser when the state gives no preset setup. Otherwise the setup's first part is the store
  // and its second the factory list.
  if (!setup) return nullptr;
  return std::make_unique<browser::PresetBrowser>(browser_rect(state), std::move(setup->first), setup->second, state);
}

}  // namespace quillframe::editor::presets
