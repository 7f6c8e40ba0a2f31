/*
 * Draws the editor frame by redrawing only damaged rectangles, in physical pixels at the current
 * scale. Damage is clipped to the frame and kept as a list where no rect covers another. render
 * takes that list and draws each rect on a scratch tile grown by one pixel. Each tile is drawn in
 * layers: faceplate, the crop of each group's shown page, visible widgets in layout order (blended
 * when dimmed), the badge, overlays in push order, and the top overlay last. Only the rect is then
 * copied into the target. Page crops are cut lazily on render. set_scale drops them all and
 * resizes the frame, so the next target must match frame_size().
 */
#include "quillframe-core/compositor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-base/utf8.h"
#include "quillframe-core/image_store.h"

namespace quillframe_core::compositor {

namespace num = quillframe_base::num;
using geom::IRect;
using geom::Rect;
using quillframe_base::check;
using quillframe_base::fail;

namespace {

constexpr float kBadgeInset = 4;
constexpr float kBadgeHeight = 13.5f;
constexpr float kBadgePixel = 1.5f;
constexpr paint::Color kBadgeFill = paint::Color::from_u8(0, 0, 0, 200);
constexpr paint::Color kBadgeInk = paint::Color::from_u8(230, 230, 230, 255);
// Drawn and kept bytes of a dimmed control: 40 % of the drawing over 60 % of
// its background.
constexpr unsigned kDimDrawn = 102;
// The two weights sum to 256, so the blend below is a rounded weighted mean: a drawn 255 over a
// kept 0 gives (255*102 + 128) >> 8 = 102.
constexpr unsigned kDimKept = 154;

std::uint32_t frame_side(float logical, float scale) {
  return num::sat_cast<std::uint32_t>(num::max(1.0f, num::round(logical * scale)));
}

// `outer` contains `inner`: they meet and their intersection is `inner`.
bool contains(const IRect& outer, const IRect& inner) {
  const auto i = outer.intersect(inner);
  return i && *i == inner;
}

std::string size_text(std::uint32_t w, std::uint32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Copies the w x h block at (sx, sy) of `src` (stride sw pixels) to (dx, dy)
// of `dst` (stride dw pixels).
void blit(const std::uint8_t* src, std::size_t sw, std::int64_t sx, std::int64_t sy, std::uint8_t* dst,
          std::size_t dw, std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h) {
  // Pixels are four bytes and strides are in pixels. The caller must keep both blocks inside their
  // buffers, because only offsets are computed here.
  for (std::int64_t row = 0; row < h; ++row) {
    std::memcpy(dst + ((static_cast<std::size_t>(dy + row) * dw) + static_cast<std::size_t>(dx)) * 4,
                src + ((static_cast<std::size_t>(sy + row) * sw) + static_cast<std::size_t>(sx)) * 4,
                static_cast<std::size_t>(w) * 4);
  }
}

}  // namespace

// Requires exactly one widget per layout control. Every page group starts on page 0 with one empty
// crop slot per page. The whole frame is marked damaged so the first render paints everything.
Compositor::Compositor(const layout::Layout& layout, std::vector<std::unique_ptr<widget::Widget>> widgets, int)
    : widgets_(std::move(widgets)), layout_(&layout) {
  if (widgets_.size() != layout.controls.size()) {
    fail("one widget per control is required (" + std::to_string(widgets_.size()) + " widgets, " +
         std::to_string(layout.controls.size()) + " controls)");
  }
  frame_ = {frame_side(layout.size.w, 1), frame_side(layout.size.h, 1)};
  shown_.assign(layout.page_groups.size(), 0);
  for (const auto& g : layout.page_groups) crops_.emplace_back(g.pages.size());
  recompute_regions();
  pending_.push_back(whole());
}

Compositor Compositor::with_widgets(const layout::Layout& layout,
                                    std::vector<std::unique_ptr<widget::Widget>> widgets) {
  return Compositor(layout, std::move(widgets), 0);
}

namespace {
// Builds the widgets in control order, sharing one SkinCache that lives only for this call.
std::vector<std::unique_ptr<widget::Widget>> widgets_of(const layout::Layout& layout) {
  raster::SkinCache skins;
  std::vector<std::unique_ptr<widget::Widget>> out;
  out.reserve(layout.controls.size());
  for (const auto& c : layout.controls) out.push_back(widget::widget_for(c, skins));
  return out;
}
}  // namespace

Compositor::Compositor(const layout::Layout& layout) : Compositor(layout, widgets_of(layout), 0) {}

IRect Compositor::whole() const {
  return {0, 0, static_cast<std::int32_t>(frame_.first), static_cast<std::int32_t>(frame_.second)};
}

// Gives one region per page group, clipped to the frame. The optional is empty when a region lies
// fully off the frame, and show_page and render skip such groups.
void Compositor::recompute_regions() {
  regions_.clear();
  for (const auto& g : layout_->page_groups) regions_.push_back(g.region.to_physical(scale_).intersect(whole()));
}

// Clipping uses 64-bit ends so x + w cannot overflow. A rect already covered by a pending one is
// dropped, and pending rects it covers are removed. Example: with {0,0,10,10} pending,
// {-5,0,20,20} clips to {0,0,15,20} and replaces it.
void Compositor::damage(const IRect& r) {
  const std::int64_t x0 = std::max<std::int64_t>(r.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(r.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(frame_.first, std::int64_t{r.x} + r.w);
  const std::int64_t y1 = std::min<std::int64_t>(frame_.second, std::int64_t{r.y} + r.h);
  if (x1 <= x0 || y1 <= y0) return;
  const IRect c{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
                static_cast<std::int32_t>(y1 - y0)};
  for (const auto& p : pending_)
    if (contains(p, c)) return;
  std::erase_if(pending_, [&c](const IRect& p) { return contains(c, p); });
  pending_.push_back(c);
}

void Compositor::damage_all() {
  pending_.clear();
  pending_.push_back(whole());
}

// Skips the control when it lies inside an opaque overlay area with at least one pixel to spare on
// every side. Areas of two pixels or less in either direction never hide anything. Example: opaque
// {10,10,20,20} hides {11,11,18,18} (11 + 18 = 29 = 30 - 1) but not {10,10,18,18}.
void Compositor::damage_control(layout::ControlId id) {
  const IRect r = layout_->control(id).rect.to_physical(scale_);
  const auto hides = [&](const Overlay& o) {
    const auto op = o.opaque();
    if (!op) return false;
    const IRect p = op->to_physical(scale_);
    const std::int64_t x0 = p.x, y0 = p.y, x1 = std::int64_t{p.x} + p.w, y1 = std::int64_t{p.y} + p.h;
    if (x1 - x0 <= 2 || y1 - y0 <= 2) return false;
    return r.x >= x0 + 1 && r.y >= y0 + 1 && std::int64_t{r.x} + r.w <= x1 - 1 && std::int64_t{r.y} + r.h <= y1 - 1;
  };
  for (const auto& o : overlays_)
    if (hides(*o)) return;
  if (top_ && hides(*top_)) return;
  damage(r);
}

// Returns the rect count plus an order-dependent hash of the pending rects, so a caller can tell
// whether the damage changed. Negative x and y are sign-extended before mixing.
std::pair<std::size_t, std::uint64_t> Compositor::damage_mark() const {
  std::uint64_t h = 0;
  for (const auto& r : pending_) {
    const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.x));
    const auto y = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.y));
    const auto w = std::uint64_t{static_cast<std::uint32_t>(r.w)};
    const auto hh = std::uint64_t{static_cast<std::uint32_t>(r.h)};
    h = h * 31 + (x ^ (y << 16) ^ (w << 32) ^ (hh << 48));
  }
  return {pending_.size(), h};
}

void Compositor::push_overlay(std::unique_ptr<Overlay> overlay) {
  damage(overlay->rect().to_physical(scale_));
  overlays_.push_back(std::move(overlay));
}

// An empty stack is a no-op. The area is damaged after removal so the next render repaints it
// without the overlay.
void Compositor::pop_overlay() {
  if (overlays_.empty()) return;
  std::unique_ptr<Overlay> gone = std::move(overlays_.back());
  overlays_.pop_back();
  damage(gone->rect().to_physical(scale_));
}

// Both the old and the new areas are damaged, covering overlays that vanish as well as ones that
// appear.
void Compositor::set_overlays(std::vector<std::unique_ptr<Overlay>> overlays) {
  std::vector<std::unique_ptr<Overlay>> old = std::exchange(overlays_, std::move(overlays));
  for (const auto& o : old) damage(o->rect().to_physical(scale_));
  for (const auto& o : overlays_) damage(o->rect().to_physical(scale_));
}

void Compositor::set_top(std::unique_ptr<Overlay> top) {
  std::unique_ptr<Overlay> old = std::exchange(top_, std::move(top));
  if (old) damage(old->rect().to_physical(scale_));
  if (top_) damage(top_->rect().to_physical(scale_));
}

// The width follows the pixel font: four columns per character less one, at kBadgePixel each, plus
// 6 of padding. For example, "100%" is 6 + 15 * 1.5 = 28.5, and an empty text is 6. The box sits
// at the bottom-left of the layout.
Rect Compositor::badge_box(const std::string& text) const {
  // Counted as the pixel font draws them, bad bytes included.
  const std::size_t n = quillframe_base::utf8::count(text);
  const float width = n > 0 ? 6 + (4 * static_cast<float>(n) - 1) * kBadgePixel : 6;
  return {kBadgeInset, layout_->size.h - kBadgeInset - kBadgeHeight, width, kBadgeHeight};
}

std::optional<IRect> Compositor::badge_rect(const std::string& text) const {
  return badge_box(text).to_physical(scale_);
}

// An unchanged badge, or none before and none now, causes no damage. Otherwise both the old and
// the new boxes are repainted.
void Compositor::set_badge(std::optional<std::string> badge) {
  if (!badge && !badge_) return;
  if (badge && badge_ && *badge == *badge_) return;
  if (badge_) damage(*badge_rect(*badge_));
  badge_ = std::move(badge);
  if (badge_) damage(*badge_rect(*badge_));
}

// Every crop is dropped because crops are cut at a given scale. After this, render fails unless
// the target has the new frame size.
void Compositor::set_scale(float scale) {
  scale_ = scale;
  for (auto& group : crops_)
    for (auto& c : group) c.reset();
  frame_ = {frame_side(layout_->size.w, scale), frame_side(layout_->size.h, scale)};
  recompute_regions();
  damage_all();
}

// An unknown group fails a check and an unknown page fails. Showing the page already shown is a
// no-op. Otherwise the group's region is damaged, unless it lies off the frame.
void Compositor::show_page(std::uint16_t group, std::uint16_t page) {
  check(group < layout_->page_groups.size(), "page group index out of range");
  const auto& g = layout_->page_groups[group];
  if (page >= g.pages.size()) fail("page group " + std::string(g.name) + " has no page " + std::to_string(page));
  if (shown_[group] == page) return;
  shown_[group] = page;
  if (regions_[group]) damage(*regions_[group]);
}

// This is true only when the control is on its shown pages and meets pending damage. prepare, run
// inside render, may still add damage afterwards.
bool Compositor::will_draw(layout::ControlId id) const {
  const auto& c = layout_->control(id);
  if (!layout::is_shown(c, shown_)) return false;
  const IRect r = c.rect.to_physical(scale_);
  return std::any_of(pending_.begin(), pending_.end(), [&r](const IRect& p) { return r.intersects(p); });
}

// First, crops carrying a stamp from an older asset generation are dropped, and the shown page's
// region is queued directly. Then, for each overlay, two or more pending rects meeting its area
// are replaced by their union, clipped and passed through damage. This repeats until no overlay
// merges or fewer than two rects remain.
void Compositor::prepare() {
  const std::uint64_t gen = assets::generation();
  for (std::size_t g = 0; g < crops_.size(); ++g) {
    for (std::size_t p = 0; p < crops_[g].size(); ++p) {
      auto& crop = crops_[g][p];
      // Crops without a stamp never expire here.
      if (!crop || !crop->stamp || *crop->stamp == gen) continue;
      crop.reset();
      // The shown page's area is stale: repaint it whole, without merging.
      if (g < shown_.size() && shown_[g] == p && g < regions_.size() && regions_[g] && !regions_[g]->empty())
        pending_.push_back(*regions_[g]);
    }
  }

  std::vector<const Overlay*> all;
  for (const auto& o : overlays_) all.push_back(o.get());
  if (top_) all.push_back(top_.get());
  if (all.empty()) return;
  while (pending_.size() >= 2) {
    bool merged = false;
    for (const Overlay* o : all) {
      if (pending_.size() < 2) break;
      const IRect area = o->rect().to_physical(scale_);
      std::optional<IRect> u;
      std::size_t hits = 0;
      for (const auto& p : pending_) {
        if (!p.intersects(area)) continue;
        u = u ? u->union_with(p) : p;
        ++hits;
      }
      if (hits < 2) continue;
      std::erase_if(pending_, [&area](const IRect& p) { return p.intersects(area); });
      if (const auto clipped = u->intersect(whole())) damage(*clipped);
      merged = true;
    }
    if (!merged) break;
  }
}

// Copies the group's region out of the shown page's image at this scale into its own pixmap. When
// is_stand_in(scale_) holds, the crop is stamped with the current asset generation so that prepare
// drops it once the generation moves on.
void Compositor::cut_crop(std::size_t g) {
  const auto& group = layout_->page_groups[g];
  const std::uint16_t page = shown_[g];
  for (const auto& image : group.pages) raster::EmbeddedRaster(image, raster::kFaceplatePlaceholder).want(scale_);
  raster::EmbeddedRaster source(group.pages[page], raster::kFaceplatePlaceholder);
  const paint::Pixmap& face = source.faceplate(scale_);
  if (!regions_[g]) fail("a page group's region is on the faceplate");
  const IRect r = *regions_[g];
  auto pixels = paint::Pixmap::create(static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h));
  if (!pixels) fail("a page group's region is not empty");
  check(std::int64_t{r.x} + r.w <= face.width() && std::int64_t{r.y} + r.h <= face.height(),
        "page image is smaller than its region");
  blit(face.data().data(), face.width(), r.x, r.y, pixels->data().data(), pixels->width(), 0, 0, r.w, r.h);
  std::optional<std::uint64_t> stamp;
  if (source.is_stand_in(scale_)) stamp = assets::generation();
  crops_[g][page] = Crop{stamp, std::move(*pixels)};
}

// The badge text goes through the badge_text_ callback when one is set, at logical x 7 and three
// units below the box top. Otherwise only the fill is drawn.
void Compositor::draw_badge(paint::Pixmap& target, const paint::Transform& transform) {
  const Rect box = badge_box(*badge_);
  paint::fill_rect(target, box, paint::Paint::solid(kBadgeFill), transform);
  if (badge_text_) badge_text_(target, *badge_, kBadgeInk, transform, 7, box.y + 3, kBadgePixel);
}

// Fails unless the target matches the frame and there is one state per widget. Returns the rects
// drawn this pass, which is empty when nothing was pending. The reference is into a member that
// the next render clears.
const std::vector<IRect>& Compositor::render(paint::Pixmap& target, raster::RasterSource& faceplate,
                                             std::span<const widget::WidgetState> states) {
  if (target.width() != frame_.first || target.height() != frame_.second) {
    fail("render target must match Compositor::frame_size() (target " + size_text(target.width(), target.height()) +
         ", frame " + size_text(frame_.first, frame_.second) + ")");
  }
  if (states.size() != widgets_.size()) {
    fail("one state per control (" + std::to_string(states.size()) + " states, " + std::to_string(widgets_.size()) +
         " widgets)");
  }
  drawn_.clear();
  prepare();
  if (pending_.empty()) return drawn_;

  // Crops are cut before drawing, so every shown page with a region has pixels to lay over the
  // faceplate.
  for (std::size_t g = 0; g < crops_.size() && g < shown_.size(); ++g) {
    if (shown_[g] < crops_[g].size() && !crops_[g][shown_[g]]) cut_crop(g);
  }

  const paint::Pixmap& face = faceplate.faceplate(scale_);
  check(face.width() >= frame_.first && face.height() >= frame_.second, "faceplate image is smaller than the frame");
  // The damage list moves to drawn_, so damage added while drawing starts a fresh list for the
  // next render.
  std::swap(pending_, drawn_);
  pending_.clear();

  const std::int64_t fw = frame_.first, fh = frame_.second;
  const auto& controls = layout_->controls;
  // Each rect is grown by one pixel per side and clipped into tile e. Only r itself is copied out
  // at the end. Example: r {0,5,10,10} in a 100 x 100 frame gives e {0,4,11,12}.
  for (const IRect& r : drawn_) {
    const std::int64_t ex0 = std::max<std::int64_t>(std::int64_t{r.x} - 1, 0);
    const std::int64_t ey0 = std::max<std::int64_t>(std::int64_t{r.y} - 1, 0);
    const std::int64_t ex1 = std::min<std::int64_t>(fw, std::int64_t{r.x} + r.w + 1);
    const std::int64_t ey1 = std::min<std::int64_t>(fh, std::int64_t{r.y} + r.h + 1);
    if (ex1 <= ex0 || ey1 <= ey0) fail("damage is on the frame");
    const IRect e{static_cast<std::int32_t>(ex0), static_cast<std::int32_t>(ey0),
                  static_cast<std::int32_t>(ex1 - ex0), static_cast<std::int32_t>(ey1 - ey0)};
    // scratch_ only grows and is reused for every tile and every render.
    const std::size_t bytes = std::size_t{static_cast<std::uint32_t>(e.w)} * static_cast<std::uint32_t>(e.h) * 4;
    if (scratch_.size() < bytes) scratch_.resize(bytes, 0);

    blit(face.data().data(), face.width(), e.x, e.y, scratch_.data(), e.w, 0, 0, e.w, e.h);
    // Each shown crop covers the part of its region inside the tile. The source offset is measured
    // from the region origin and the destination offset from the tile origin.
    for (std::size_t g = 0; g < shown_.size() && g < regions_.size() && g < crops_.size(); ++g) {
      if (!regions_[g] || shown_[g] >= crops_[g].size() || !crops_[g][shown_[g]]) continue;
      const IRect reg = *regions_[g];
      const auto part = reg.intersect(e);
      if (!part) continue;
      const paint::Pixmap& crop = crops_[g][shown_[g]]->pixels;
      blit(crop.data().data(), crop.width(), part->x - reg.x, part->y - reg.y, scratch_.data(), e.w, part->x - e.x,
           part->y - e.y, part->w, part->h);
    }

    // The transform scales logical coordinates by scale_ and then shifts them by the tile origin,
    // so widgets draw in layout units.
    auto canvas = paint::Pixmap::borrow(std::span(scratch_.data(), bytes), static_cast<std::uint32_t>(e.w),
                                        static_cast<std::uint32_t>(e.h));
    if (!canvas) fail("damage rects are non-empty");
    const paint::Transform transform =
        paint::Transform::from_translate(-static_cast<float>(e.x), -static_cast<float>(e.y)).pre_scale(scale_, scale_);

    // Controls are drawn in layout order, so later ones land over earlier ones. States are indexed
    // by control id, not by row.
    const std::size_t n = std::min(controls.size(), widgets_.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto& c = controls[i];
      if (!layout::is_shown(c, shown_)) continue;
      const auto part = c.rect.to_physical(scale_).intersect(e);
      if (!part) continue;
      check(c.id < states.size(), "control id past the state list");
      const widget::WidgetState& state = states[c.id];
      widget::Widget& w = *widgets_[i];
      // Widgets that cannot draw dimmed get the pixels under their part saved first and blended
      // back after drawing. background_ only grows.
      const bool mix = state.dimmed && !w.draws_dimmed();
      const std::size_t row_bytes = static_cast<std::size_t>(part->w) * 4;
      const std::size_t x_in = static_cast<std::size_t>(part->x - e.x);
      const std::size_t y_in = static_cast<std::size_t>(part->y - e.y);
      const std::size_t stride = static_cast<std::size_t>(e.w) * 4;
      if (mix) {
        background_.resize(std::max(background_.size(), row_bytes * static_cast<std::size_t>(part->h)));
        for (std::int32_t row = 0; row < part->h; ++row)
          std::memcpy(background_.data() + row_bytes * static_cast<std::size_t>(row),
                      scratch_.data() + (y_in + static_cast<std::size_t>(row)) * stride + x_in * 4, row_bytes);
      }
      w.draw(*canvas, c.rect, transform, state);
      if (mix) {
        for (std::int32_t row = 0; row < part->h; ++row) {
          std::uint8_t* d = scratch_.data() + (y_in + static_cast<std::size_t>(row)) * stride + x_in * 4;
          const std::uint8_t* k = background_.data() + row_bytes * static_cast<std::size_t>(row);
          for (std::size_t b = 0; b < row_bytes; ++b)
            d[b] = static_cast<std::uint8_t>((d[b] * kDimDrawn + k[b] * kDimKept + 128) >> 8);
        }
      }
    }

    // The top overlay is drawn after all stacked overlays, so it ends up over them.
    if (badge_ && badge_rect(*badge_)->intersects(e)) draw_badge(*canvas, transform);
    for (const auto& o : overlays_)
      if (o->rect().to_physical(scale_).intersects(e)) o->draw(*canvas, transform);
    if (top_ && top_->rect().to_physical(scale_).intersects(e)) top_->draw(*canvas, transform);

    // Only the damaged rect leaves the tile. Its offset inside the tile is 0 or 1 per axis.
    blit(scratch_.data(), e.w, r.x - e.x, r.y - e.y, target.data().data(), target.width(), r.x, r.y, r.w, r.h);
  }
  return drawn_;
}

}  // namespace quillframe_core::compositor
