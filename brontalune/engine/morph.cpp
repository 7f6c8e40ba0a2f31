/*
 * Combines a voice's shared morph base with one lane's LFO 1 and offset, clamped to 0..1.
 */
#include "brontalune/engine/morph.h"

#include "quillframe-base/numeric.h"

namespace brontalune_engine::morph {

float MorphSettings::lane(float base, float lfo1, float offset) const {
  return quillframe_base::num::clamp(base + lfo1 * lfo1_depth + offset, 0.0f, 1.0f);
}

}  // namespace brontalune_engine::morph
