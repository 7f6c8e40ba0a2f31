/*
 * Draws one value per spec in table order: rows with no steps map a unit draw through denormalize,
 * while stepped rows and toggles add a whole random step to min and then clamp.
 */
#include "quillframe/uniform.h"

namespace quillframe::random {

using quillframe_model::param::ParamKind;

std::vector<float> uniform(Rng& rng, std::span<const quillframe_model::param::ParamSpec> specs) {
  std::vector<float> out;
  out.reserve(specs.size());
  for (const auto& spec : specs) {
    std::uint64_t steps = 0;
    if (spec.kind.tag == ParamKind::Tag::Stepped) steps = spec.kind.labels.size();
    if (spec.kind.tag == ParamKind::Tag::Toggle) steps = 2;
    if (steps == 0)
      out.push_back(spec.denormalize(rng.unit()));
    else
      out.push_back(spec.clamp(spec.min + static_cast<float>(rng.below(steps))));
  }
  return out;
}

}  // namespace quillframe::random
