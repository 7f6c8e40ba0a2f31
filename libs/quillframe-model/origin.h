// Who made a change, and how the model names a parameter.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace quillframe_model::model {

// The position of a parameter in the model's specification table.
using ParamIndex = std::uint32_t;

// Every change is logged with its origin; only gestures of origin Ui become
// undo steps, and changes made by the host are never sent back to it.
enum class Origin : std::uint8_t { Ui, Host, Undo };

std::ostream& operator<<(std::ostream& os, Origin o);

}  // namespace quillframe_model::model
