/*
 * Draws the editor without a window or engine. default_state builds the state over a link that
 * drops everything. widgets chooses, for each layout control, the product's registered widget or
 * else a core widget. widget_states computes each control's display state, including which page
 * tabs are selected. render composites these over the embedded faceplate at a zoom, with each
 * group's shown page. Both lists follow layout().controls in order, so index i of each refers to
 * the same control. plain passes empty widgets to give a baseline, and write_png saves through
 * cairo.
 */
#include "snapshot.h"

#include <cairo.h>

#include "brontalune/src/faceplate.h"
#include "brontalune/src/state.h"
#include "quillframe-bridge/link.h"
#include "quillframe-core/compositor.h"
#include "quillframe-core/raster.h"

namespace brontalune::snapshot {

namespace {

using quillframe::editor::EditorState;
using quillframe_core::paint::Pixmap;
using quillframe_core::widget::Widget;
using quillframe_core::widget::WidgetState;

// Discards every event, host poll and load, so a state can exist with nothing at the other end.
class SilentLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

// A product widget as a core widget: the compositor draws it like any other.
class Drawn final : public Widget {
 public:
  // Takes ownership of the product widget and forwards drawing to it unchanged.
  explicit Drawn(std::unique_ptr<quillframe::widget::EditorWidget> inner) : inner_(std::move(inner)) {}
  void draw(Pixmap& target, const quillframe_core::geom::Rect& rect, const quillframe_core::paint::Transform& t,
            const WidgetState& state) override {
    inner_->draw(target, rect, t, state);
  }

 private:
  std::unique_ptr<quillframe::widget::EditorWidget> inner_;
};

// Draws nothing: the plain picture.
class Nothing final : public Widget {
 public:
  void draw(Pixmap&, const quillframe_core::geom::Rect&, const quillframe_core::paint::Transform&,
            const WidgetState&) override {}
};

Pixmap render(const quillframe_core::layout::Layout& layout, std::vector<std::unique_ptr<Widget>> widgets,
              std::span<const WidgetState> states, std::span<const std::uint16_t> pages, float zoom) {
  auto comp = quillframe_core::compositor::Compositor::with_widgets(layout, std::move(widgets));
  comp.set_scale(zoom);
  // pages is indexed by group number and holds the page shown for each group.
  for (std::uint16_t g = 0; g < pages.size(); ++g) comp.show_page(g, pages[g]);
  const auto [w, h] = comp.frame_size();
  auto target = Pixmap::create(w, h);
  quillframe_base::check(target.has_value(), "the picture is too large to draw");
  quillframe_core::raster::EmbeddedRaster faceplate(faceplate::FACEPLATE, quillframe_core::raster::kFaceplatePlaceholder);
  // states is matched to the widgets by position.
  comp.render(*target, faceplate, states);
  return std::move(*target);
}

}  // namespace

EditorState default_state() { return brontalune::state(std::make_unique<SilentLink>()); }

std::vector<std::unique_ptr<Widget>> widgets(EditorState& state) {
  // Shared across the loop so that core widgets reuse skins within this call.
  quillframe_core::raster::SkinCache skins;
  std::vector<std::unique_ptr<Widget>> out;
  for (const auto& control : state.layout().controls) {
    const quillframe::editor::WidgetFactory* factory = nullptr;
    // A linear search for each control; the first factory registered for the id wins.
    for (const auto& [id, f] : state.widgets())
      if (id == control.id) {
        factory = &f;
        break;
      }
    if (factory) {
      auto w = (*factory)(state);
      // One update so the widget reflects the state before it is drawn.
      w->update(state);
      out.push_back(std::make_unique<Drawn>(std::move(w)));
    } else {
      out.push_back(quillframe_core::widget::widget_for(control, skins));
    }
  }
  return out;
}

std::vector<WidgetState> widget_states(const EditorState& state) {
  std::vector<WidgetState> out;
  for (const auto& control : state.layout().controls) {
    // bindings is indexed by control id; display reads the current model value.
    WidgetState s = state.controller().bindings[control.id]->display(state.model());
    if (control.kind.tag == quillframe_core::layout::ControlKind::Tag::Tab) {
      const auto group = state.layout().page_group(control.kind.group);
      // A tab is selected only if its group name resolves, the group has an entry in pages, and
      // that entry equals the tab's position. For example, a tab at position 2 in its group is
      // selected when pages[group] is 2.
      s.selected = group && *group < state.pages().size() && state.pages()[*group] == control.kind.position;
    }
    out.push_back(s);
  }
  return out;
}

Pixmap picture(EditorState& state, float zoom) {
  const auto states = widget_states(state);
  return render(state.layout(), widgets(state), states, state.pages(), zoom);
}

Pixmap plain(const EditorState& state, float zoom) {
  std::vector<std::unique_ptr<Widget>> none;
  // One empty widget per control, so the widget count matches the states.
  for (std::size_t i = 0; i < state.layout().controls.size(); ++i) none.push_back(std::make_unique<Nothing>());
  // Default states, since the empty widgets ignore them.
  const std::vector<WidgetState> states(state.layout().controls.size());
  return render(state.layout(), std::move(none), states, state.pages(), zoom);
}

quillframe_base::Status write_png(const Pixmap& pixels, const std::string& path) {
  // The pixel map's own layout is the rasteriser's premultiplied ARGB.
  cairo_surface_t* s = pixels.surface();
  // Completes any pending drawing before cairo reads the surface.
  cairo_surface_flush(s);
  const cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    return quillframe_base::err("cannot write " + path + ": " + cairo_status_to_string(status));
  return {};
}

}  // namespace brontalune::snapshot
