// The editor window extension's arithmetic and what a product needs to offer
// one: window sizes at a zoom and host scale, and the snapping of a size the
// host asks for to the nearest zoom step.
#pragma once

#include <concepts>
#include <cstdint>

#include "quillframe-core/geometry.h"
#include "quillframe-host-native/window.h"
#include "quillframe/editor_state.h"
#include "quillframe/plugin_ui.h"

namespace quillframe_clap::gui {

// The host timer's period while the window is open.
inline constexpr std::uint32_t kTimerPeriodMs = 16;

struct PixelSize {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// One side in pixels: round(f32(base x zoom) x host scale), half away from
// zero, limited to 0..4294967295 (NaN gives 0).
std::uint32_t side(float base, float zoom, double host_scale);
PixelSize size_at(quillframe_core::geom::Size base, float zoom, double host_scale);

struct Snapped {
  float zoom = 1.0f;
  PixelSize size;
};

// The zoom step for a requested pixel size at a host scale, and that step's
// pixel size.
Snapped snap(std::uint32_t width, std::uint32_t height, quillframe_core::geom::Size base, double host_scale);

}  // namespace quillframe_clap::gui

namespace quillframe_clap {

// A product with an editor window: its editor is the framework's editor
// state, View its editor view type, and ui() its editor description, whose
// faceplate images the window shows.
template <class P>
concept WithEditorWindow =
    std::same_as<typename P::Editor, quillframe::editor::EditorState> && requires {
      typename P::View;
      { P::ui() } -> std::same_as<const quillframe::plugin::PluginUi&>;
    } && quillframe_host_native::window::EmbeddableView<typename P::View>;

}  // namespace quillframe_clap
