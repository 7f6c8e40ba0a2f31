// The sound randomiser: a complete, playable sound of one of nine flavours
// from a generator, drawn in a fixed order so that a seed always rebuilds the
// same sound.
#pragma once

#include <span>
#include <vector>

#include "brontalune/src/flavour.h"
#include "quillframe/randomiser_result.h"
#include "quillframe/rng.h"

namespace brontalune::random {

using quillframe::random::RandomSound;

// The randomiser callback: flavour from the first step, then the values, then
// the name. The current values are not used.
RandomSound random_sound(quillframe::random::Rng& rng, std::span<const float> current,
                         std::span<const float> defaults);

// The 238 values of a sound of the flavour, built on the base values.
std::vector<float> build(Flavour flavour, quillframe::random::Rng& rng,
                         std::span<const float> base);

// Sets "Volume" from the flavour's level and the estimated loudness.
void level(std::span<float> values, Flavour flavour);

}  // namespace brontalune::random
