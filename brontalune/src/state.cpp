#include "brontalune/src/state.h"

#include "brontalune/engine/param_table.h"
#include "brontalune/src/controls.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/displays.h"
#include "brontalune/src/faceplate.h"
#include "brontalune/src/flavour.h"
#include "brontalune/src/random_sound.h"

namespace brontalune {

std::uint64_t random_kind(quillframe::random::Seed seed) { return random::Flavour::of(seed.value).index(); }

quillframe::editor::EditorState state(std::unique_ptr<quillframe_bridge::link::EngineLink> link) {
  // Oscillator 1 shown, no side chosen (which reads as curve A), nothing
  // selected. Every binding keeps its own handle on the view.
  auto view = quillframe_base::make_shared_cell<editor::View>();
  quillframe::editor::EditorState s(faceplate::LAYOUT, PARAMS, controls::controls(view).into_array(),
                                    std::move(link));
  displays::install(s, view);
  s.set_randomiser([](quillframe::random::Rng& rng, std::span<const float> current, std::span<const float> defaults) {
    return random::random_sound(rng, current, defaults);
  });
  s.set_random_kind(random_kind);
  s.presets().app = quillframe_model::preset::AppVersion{PRODUCT_NAME, PRODUCT_VERSION};
  return s;
}

}  // namespace brontalune
