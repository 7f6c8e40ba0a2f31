// The framework's own randomiser for products that install none: one random
// value per parameter, in table order, one step each.
#pragma once

#include <span>
#include <vector>

#include "quillframe-model/param.h"
#include "quillframe/rng.h"

namespace quillframe::random {

// Continuous rows take the plain value at a random position; stepped rows
// (with labels) and toggles a random whole step.
std::vector<float> uniform(Rng& rng, std::span<const quillframe_model::param::ParamSpec> specs);

}  // namespace quillframe::random
