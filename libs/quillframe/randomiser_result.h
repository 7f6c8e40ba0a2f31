// What a product's randomiser gives back for one seed: every parameter value,
// a name, the category it is filed under and the label of its comment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillframe::random {

struct RandomSound {
  std::vector<float> values;  // in parameter-index order
  std::string name;
  std::string category;
  std::optional<std::string> label;
};

}  // namespace quillframe::random
