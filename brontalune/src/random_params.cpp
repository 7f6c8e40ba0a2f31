/*
 * Turns the randomiser's addresses into flat parameter indices by building a Param from a global
 * id, an oscillator scalar or a curve field and taking its index, and writes values through the
 * matching row of the parameter table.
 */
#include "brontalune/src/random_params.h"

#include "brontalune/engine/param_table.h"
#include "orvane-dsp/sync.h"
#include "quillframe-base/check.h"

namespace brontalune::random {

using brontalune_engine::params::Param;

std::uint32_t global(Global id) { return Param(id).index(); }

std::uint32_t osc(int oscillator, OscField field) {
  return Param(Param::Osc{static_cast<std::uint8_t>(oscillator), field}).index();
}

std::uint32_t curve(int oscillator, Side side, CurveField field, int index) {
  return Param(Param::Curve{static_cast<std::uint8_t>(oscillator), side, field,
                            static_cast<std::uint8_t>(index)})
      .index();
}

// The check stops an index at or past kParamCount before it reaches the table.
float clamp_param(std::uint32_t i, float v) {
  quillframe_base::check(i < kParamCount, "parameter index out of range");
  return brontalune::PARAMS[i].clamp(v);
}

float division(std::string_view label) {
  const auto& labels = orvane_dsp::sync::SUBDIVISION_LABELS;
  // Linear search by equality; if a label appeared twice, its first position would be returned.
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == label) return static_cast<float>(i);
  return 6.0f;
}

}  // namespace brontalune::random
