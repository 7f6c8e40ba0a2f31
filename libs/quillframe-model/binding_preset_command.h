// An action button for one preset command (save, save as, init, random,
// previous, next, browse).
#pragma once

#include <cstdint>
#include <optional>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

enum class PresetCommandKind : std::uint8_t { Save, SaveAs, Init, Random, Previous, Next, Browse };

class PresetCommand : public Binding {
 public:
  explicit PresetCommand(PresetCommandKind kind) : kind(kind) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {}; }
  std::optional<std::string> describe(const Model& model) const override;
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<ControlId> control;
  PresetCommandKind kind;
};

}  // namespace quillframe_model::binding
