#include "live_editor.h"

#include <gtest/gtest.h>

#include <array>

#include "brontalune/src/displays.h"

namespace brontalune::snapshot {
namespace {

std::size_t differing(const quillframe_core::paint::Pixmap& a, const quillframe_core::paint::Pixmap& b,
                      const quillframe_core::geom::IRect& r) {
  std::size_t n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Keys played through the engine reach the editor through the link's
// telemetry: the output meter, the oscilloscope and the curve editor's live
// trace all change, at either zoom.
TEST(LiveEditor, PlayedKeysMoveTheMetersScopeAndLiveTrace) {
  for (const float zoom : {1.0f, 2.0f}) {
    LiveEditor silent;
    const auto quiet = silent.picture(zoom);
    EXPECT_EQ(silent.state().live().window_changes, 0u);

    LiveEditor played;
    const std::array<std::uint8_t, 3> keys = {48, 55, 60};
    played.play(keys);
    const auto loud = played.picture(zoom);
    ASSERT_EQ(loud.width(), quiet.width());
    const auto& live = played.state().live();
    EXPECT_GT(live.window_changes, 0u);
    EXPECT_GT(live.frame_changes, 0u);
    const auto reading = played.state().meter_reading(displays::OUTPUT);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->channels, 2u);
    EXPECT_GT(reading->peak[0], -60.0f);

    const auto& layout = played.state().layout();
    for (const auto id : {displays::OUTPUT, displays::SCOPE, displays::EDITOR})
      EXPECT_GT(differing(quiet, loud, layout.control(id).rect.to_physical(zoom)), 20u) << layout.control(id).name;
  }
}

}  // namespace
}  // namespace brontalune::snapshot
