// The framework's oscilloscope: shows the live telemetry's triggered scope
// window, redrawn only when the window's contents changed.
#pragma once

#include <cstdint>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-core/scope.h"
#include "quillframe/widget.h"

namespace quillframe::widget {

class LiveScope final : public EditorWidget {
 public:
  // An empty sample list shared by the core scope and this widget.
  explicit LiveScope(const quillframe_core::telemetry::ScopeSettings& settings);

  // Copies the live window when its change counter moved.
  bool update(const editor::EditorState& state) override;
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

 private:
  bool seen_ = false;
  std::uint64_t last_ = 0;
  quillframe_core::telemetry::Scope scope_;
  quillframe_base::Shared<std::vector<float>> samples_;
};

}  // namespace quillframe::widget
