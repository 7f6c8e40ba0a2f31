/*
 * Converts between the editor's logical base size and host pixels: each side is base times zoom
 * times host scale, rounded and saturated to 32 bits, and snap turns a requested pixel size back
 * into a zoom and that zoom's size.
 */
#include "quillframe-clap/gui.h"

#include "quillframe-base/numeric.h"
#include "quillframe-host-native/zoom.h"

namespace quillframe_clap::gui {

namespace num = quillframe_base::num;

// Example: base 400, zoom 1.5, host scale 2.0 gives 1200 pixels.
std::uint32_t side(float base, float zoom, double host_scale) {
  return num::sat_cast<std::uint32_t>(num::round(static_cast<double>(base * zoom) * host_scale));
}

PixelSize size_at(quillframe_core::geom::Size base, float zoom, double host_scale) {
  return {side(base.w, zoom, host_scale), side(base.h, zoom, host_scale)};
}

Snapped snap(std::uint32_t width, std::uint32_t height, quillframe_core::geom::Size base, double host_scale) {
  // Dividing by host_scale brings the request back to logical units; the returned size is
  // recomputed from the chosen zoom, so it can differ from the request.
  const float z = quillframe_host_native::zoom::zoom_for_size(base.w, base.h, static_cast<double>(width) / host_scale,
                                                              static_cast<double>(height) / host_scale);
  return {z, size_at(base, z, host_scale)};
}

}  // namespace quillframe_clap::gui
