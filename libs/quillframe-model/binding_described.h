// Wraps a binding with its own tooltip text; everything else is the inner
// binding's.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class Described : public Binding {
 public:
  using Text = std::function<std::optional<std::string>(const Model&)>;
  Described(Text text, std::unique_ptr<Binding> inner) : text(std::move(text)), inner(std::move(inner)) {}

  void on_event(const ControlEvent& event, Edit& edit) override { inner->on_event(event, edit); }
  WidgetState display(const Model& model) const override { return inner->display(model); }
  std::vector<ParamIndex> params() const override { return inner->params(); }
  // The text when it gives one, else the inner binding's.
  std::optional<std::string> describe(const Model& model) const override;
  std::optional<CursorShape> cursor() const override { return inner->cursor(); }
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override {
    return inner->attach(control, specs, layout);
  }

  Text text;
  std::unique_ptr<Binding> inner;
};

}  // namespace quillframe_model::binding
