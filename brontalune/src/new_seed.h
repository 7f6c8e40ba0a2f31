// The key that gives the walks and lanes a new random seed.
#pragma once

#include "brontalune/src/product_binding.h"

namespace brontalune::controls {

// The seed after `old`: a 32-bit integer hash folded to 24 bits, never equal
// to `old` (as an integer).
std::uint32_t next_seed(float old);

class NewSeed : public Binding {
 public:
  explicit NewSeed(ParamIndex seed) : seed(seed) {}
  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {}; }
  std::optional<std::string> describe(const Model&) const override {
    return "A new seed: the walks' and lanes' randomness";
  }

  ParamIndex seed;
};

}  // namespace brontalune::controls
