// A small editor view for the window's tests: the real compositor over the
// state's faceplate, driven the way the window drives an editor view, with a
// probe that records what reached it and what it drew.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quillframe-core/compositor.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/input.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-core/raster.h"
#include "quillframe-core/layout.h"
#include "quillframe/editor_state.h"

namespace quillframe_host_native::testing {

struct ViewProbe {
  int built = 0, dropped = 0, ticks = 0, cancels = 0;
  std::vector<quillframe_core::input::RawEvent> events;
  std::vector<float> scales;
  std::optional<std::string> badge;
  bool text = false;   // the top panel takes text
  bool panel = false;  // a panel is open
  quillframe_core::cursor::CursorShape cursor = quillframe_core::cursor::CursorShape::Arrow;
  // The pixel map as last drawn.
  std::optional<quillframe_core::paint::Pixmap> frame;
};

// A faceplate without pictures, of the test layouts' size: the placeholder.
inline const quillframe_core::raster::EmbeddedPngs kBlankFaceplate{
    std::span<const quillframe_core::raster::EmbeddedSource>{}, {1120, 570}};

inline std::unique_ptr<quillframe_core::raster::RasterSource> blank_raster() {
  return std::make_unique<quillframe_core::raster::EmbeddedRaster>(kBlankFaceplate,
                                                                  quillframe_core::raster::kFaceplatePlaceholder);
}

// One per thread, like the editor state it stands beside.
inline ViewProbe& view_probe() {
  thread_local ViewProbe probe;
  return probe;
}

class StandInView {
 public:
  StandInView(quillframe::editor::EditorState& state, std::unique_ptr<quillframe_core::raster::RasterSource> raster)
      : layout_{{}, {}, state.layout().size}, compositor(layout_), raster_(std::move(raster)) {
    ++view_probe().built;
  }
  StandInView(const StandInView&) = delete;
  StandInView& operator=(const StandInView&) = delete;
  ~StandInView() { ++view_probe().dropped; }

  void tick(quillframe::editor::EditorState&, double) { ++view_probe().ticks; }
  void handle(quillframe::editor::EditorState&, const quillframe_core::input::RawEvent& event) {
    view_probe().events.push_back(event);
  }
  const std::vector<quillframe_core::geom::IRect>& render(quillframe::editor::EditorState&,
                                                          quillframe_core::paint::Pixmap& pixmap) {
    compositor.prepare();
    const auto& drawn = compositor.render(pixmap, *raster_, {});
    // A pattern that shows any misplaced or mis-converted pixel.
    for (const auto& r : drawn) {
      for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t* row = pixmap.row(static_cast<std::uint32_t>(y)).data();
        for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
          std::uint8_t* px = row + std::size_t{4} * static_cast<std::size_t>(x);
          px[quillframe_core::paint::kRed] = static_cast<std::uint8_t>(x * 7);
          px[quillframe_core::paint::kGreen] = static_cast<std::uint8_t>(y * 3);
          px[quillframe_core::paint::kBlue] = static_cast<std::uint8_t>(x ^ y);
          px[quillframe_core::paint::kAlpha] = 255;
        }
      }
    }
    view_probe().frame = pixmap.clone();
    return drawn;
  }
  quillframe_core::cursor::CursorShape cursor(quillframe::editor::EditorState&) const { return view_probe().cursor; }
  bool takes_text() const { return view_probe().text; }
  std::optional<quillframe_core::geom::Rect> top_panel_rect() const {
    if (!view_probe().panel) return std::nullopt;
    return quillframe_core::geom::Rect{0, 0, 10, 10};
  }
  void cancel(quillframe::editor::EditorState&) { ++view_probe().cancels; }
  void set_badge(std::optional<std::string> text) {
    view_probe().badge = text;
    compositor.set_badge(std::move(text));
  }
  void set_scale(float scale) {
    view_probe().scales.push_back(scale);
    compositor.set_scale(scale);
  }

  // The state's size with nothing on it: the stand-in draws no controls.
  quillframe_core::layout::Layout layout_;
  quillframe_core::compositor::Compositor compositor;

 private:
  std::unique_ptr<quillframe_core::raster::RasterSource> raster_;
};

}  // namespace quillframe_host_native::testing
