/*
 * Turns a window's raw input into gestures and model edits, and keeps a compositor's damage,
 * highlights, tooltip and stack of modal panels in step with one EditorState. handle() records the
 * pointer, then either routes the event to the top panel or feeds the gesture recogniser;
 * dispatch() passes each queued gesture to the controller, flushes the engine after each one, then
 * acts on the requests the model raised (menus, preset actions, page switches, level matching).
 * tick() runs the timers, preset file events and panel polling, then pulls host changes and
 * telemetry. sync() compares the state's theme and page counters and its event log with what this
 * view last saw, and damages only what moved; render() syncs first when anything is stale. Each
 * panel lives in a shared cell held both by stack_ and by a compositor overlay, so every push and
 * pop changes both together.
 */
#include "quillframe/editor_view.h"

#include <bit>
#include <ostream>
#include <type_traits>
#include <variant>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/widget.h"
#include "quillframe-text/pixel_font.h"
#include "quillframe/editor_view_seams.h"
#include "quillframe/live_meter.h"
#include "quillframe/live_scope.h"
#include "quillframe/presets.h"
#include "quillframe/store.h"
#include "quillframe/tooltip.h"
#include "quillframe/widget_drawn.h"

namespace quillframe::editor {

using quillframe_base::check;
using quillframe_base::fail;

namespace {

namespace gs = quillframe_core::gesture;
namespace in = quillframe_core::input;
namespace rq = quillframe_model::request;
namespace num = quillframe_base::num;
using quillframe_core::cursor::CursorShape;
using quillframe_core::layout::ControlKind;

// Size of the save-as dialog, capped by the faceplate size.
constexpr float kSaveAsWidth = 520;
constexpr float kSaveAsHeight = 320;
// save_as_rect centres the dialog, so subtracting 16 leaves 8 on each side.
constexpr float kSaveAsMargin = 16;  // the dialog keeps 8 clear on every side

// A panel whose cell cannot be borrowed gives an empty rect, so damage taken from it covers
// nothing.
Rect panel_rect(const SharedPanel& panel) {
  auto held = panel->try_borrow();
  return held ? (**held)->rect() : Rect{};
}

using quillframe::presets::quoted;

// The cursor for a control kind, used when the control's binding names no cursor of its own.
CursorShape kind_cursor(ControlKind::Tag tag) {
  switch (tag) {
    case ControlKind::Knob:
    case ControlKind::Fader:
    case ControlKind::Selector:
      return CursorShape::ResizeVertical;
    case ControlKind::Toggle:
    case ControlKind::Button:
    case ControlKind::Dropdown:
    case ControlKind::Preset:
    case ControlKind::Action:
    case ControlKind::Radio:
    case ControlKind::Tab:
      return CursorShape::PointingHand;
    case ControlKind::Scope:
    case ControlKind::Meter:
    case ControlKind::Canvas:
      return CursorShape::Arrow;
  }
  // Reached only for a tag value outside the enumerators listed above.
  return CursorShape::Arrow;
}

}  // namespace

Rect save_as_rect(const quillframe_core::geom::Size& size) {
  // fmin ignores a NaN side, so a faceplate of unknown size gets the full dialog.
  const float w = num::min(size.w - kSaveAsMargin, kSaveAsWidth);
  const float h = num::min(size.h - kSaveAsMargin, kSaveAsHeight);
  // Example: a 600x500 faceplate gives w=520, h=320 at (40, 90); a 400x300 one gives w=384, h=284
  // at (8, 8).
  return {num::round((size.w - w) / 2), num::round((size.h - h) / 2), w, h};
}

// --- Construction -----------------------------------------------------------

std::vector<std::unique_ptr<quillframe_core::widget::Widget>> EditorView::build_widgets(EditorState& state) {
  // Builds one widget per layout control, in layout order. A factory registered with set_widget
  // wins over the kind's default; the first matching entry is used. Editor widgets are also
  // recorded in editor_widgets_ with their shared cell, so that sync can call their update.
  const Layout& layout = state.layout();
  std::vector<std::unique_ptr<quillframe_core::widget::Widget>> widgets;
  widgets.reserve(layout.controls.size());
  quillframe_core::raster::SkinCache skins;  // shared by every control for this build
  auto as_editor_widget = [&](ControlId id, std::unique_ptr<widget::EditorWidget> w) {
    auto cell = quillframe_base::make_shared_cell<std::unique_ptr<widget::EditorWidget>>(std::move(w));
    editor_widgets_.emplace_back(id, cell);
    widgets.push_back(std::make_unique<widget::Drawn>(std::move(cell)));
  };
  for (const auto& control : layout.controls) {
    const WidgetFactory* factory = nullptr;
    for (const auto& [id, f] : state.widgets())
      if (id == control.id) {
        factory = &f;
        break;
      }
    if (factory) {
      as_editor_widget(control.id, (*factory)(state));
      continue;
    }
    switch (control.kind.tag) {
      case ControlKind::Dropdown: {
        // Bindings are indexed by control id, one per layout control. The dropdown field serves
        // the binding's first parameter; a binding with no parameters, or a null seam result,
        // falls back to the generic widget.
        const auto params = state.controller().bindings[control.id]->params();
        std::unique_ptr<quillframe_core::widget::Widget> field;
        if (!params.empty()) field = seams::dropdown_field(state, params.front());
        widgets.push_back(field ? std::move(field) : quillframe_core::widget::widget_for(control, skins));
        break;
      }
      case ControlKind::Preset:
        if (auto field = seams::preset_field())
          as_editor_widget(control.id, std::move(field));
        else
          widgets.push_back(quillframe_core::widget::widget_for(control, skins));
        break;
      case ControlKind::Scope:
        as_editor_widget(control.id, std::make_unique<widget::LiveScope>(state.live().scope));
        break;
      case ControlKind::Meter:
        as_editor_widget(control.id, std::make_unique<widget::LiveMeter>(control.id, state.live().style));
        break;
      // A canvas has no default painting, so building without a registered widget is reported
      // through fail.
      case ControlKind::Canvas:
        fail("control \"" + svg_id(control) +
             "\" has nothing to paint it: give it a widget with EditorState::set_widget");
      default:
        widgets.push_back(quillframe_core::widget::widget_for(control, skins));
    }
  }
  return widgets;
}

// The view starts with its log cursor at the log's end. states_ gets one slot per control, indexed
// by ControlId in render. sync_pages then applies the state's current pages to the compositor.
EditorView::EditorView(EditorState& state, std::unique_ptr<RasterSource> raster)
    : compositor_(quillframe_core::compositor::Compositor::with_widgets(state.layout(), build_widgets(state))),
      raster_(std::move(raster)),
      lettering_(tooltip::Lettering::shared()),
      // What happened while no view was open is not turned into damage: the
      // first render paints everything anyway.
      log_cursor_(state.attach_view()),
      pages_seen_(state.page_changes()),
      theme_seen_(state.theme_changes()),
      opaque_panels_(state.theme()[theme::kFill].a == 255) {

  compositor_.set_badge_text(&quillframe_core::text::draw);
  gestures_.double_click_ms = kDoubleClickMs;
  gestures_.hover_delay_ms = kHoverDelayMs;
  gestures_.drag_threshold = kDragThreshold;
  states_.assign(state.layout().controls.size(), {});
  sync_pages(state);
}

void EditorView::detach(EditorState& state) { state.detach_view(log_cursor_); }

// --- Driving ----------------------------------------------------------------

void EditorView::tick(EditorState& state, double now) {
  // On the first tick only, the clock's bit pattern is mixed into the preset random generator.
  if (!seeded_) {
    state.presets().rng ^= std::bit_cast<std::uint64_t>(now);
    seeded_ = true;
  }
  now_ = now;
  state.set_now(now);

  // The recogniser may queue gestures based on the clock; they are dispatched at once.
  gestures_.tick(now, queue_);
  dispatch(state);

  if (state.presets().io) {
    // This local copy keeps the io object alive for the loop even if an import replaces it in the
    // state.
    auto io = state.presets().io;  // an import may replace the state's io
    while (auto event = io->take_event()) {
      std::visit(
          [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, quillframe::presets::IoEvent::Imported>)
              state.import_and_flash(e.text);
            else if constexpr (std::is_same_v<E, quillframe::presets::IoEvent::Exported>)
              state.flash_preset("Exported " + quoted(e.file_name));
            else
              state.flash_preset(std::move(e.text));
          },
          event->event);
    }
  }

  // The top panel is polled every tick. Its rect is taken before the poll, so if the panel moves
  // or resizes, both the old and new areas get damaged.
  if (!stack_.empty()) {
    SharedPanel top = stack_.back();
    const Rect old = panel_rect(top);
    panel::Reply reply = panel::Reply::ignored();
    if (auto held = top->try_borrow_mut()) reply = (**held)->poll(state);
    apply_reply(state.layout(), top, old, std::move(reply));
  }

  // Clearing the state's status too stops the next sync from taking it up again with a fresh
  // deadline.
  if (status_ && now >= status_until_) {
    state.clear_status();
    status_.reset();
  }

  // Host changes and telemetry are read before sync, so whatever they log is damaged within this
  // same tick.
  state.pump();
  state.read_telemetry(now);

  sync(state);
}

void EditorView::handle(EditorState& state, const RawEvent& event) {
  // Makes the next render call sync before it draws.
  synced_ = false;
  now_ = event.time_ms;
  state.set_now(event.time_ms);

  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, in::raw::Press> || std::is_same_v<E, in::raw::Release> ||
                      std::is_same_v<E, in::raw::Move>)
          state.set_pointer(std::pair{e.pos.x, e.pos.y});
        else if constexpr (std::is_same_v<E, in::raw::Leave>)
          state.set_pointer(std::nullopt);
      },
      event.kind);

  // An import_drop that accepts the payload consumes the drop; otherwise the drop continues to the
  // panels or the gestures.
  if (const auto* drop = std::get_if<in::raw::Drop>(&event.kind))
    if (presets::import_drop(state, drop->payload)) {
      sync(state);
      return;
    }

  // While any panel is open, the faceplate gets no input.
  if (!stack_.empty()) {
    route_to_panel(state, event);
    sync(state);
    return;
  }

  const bool release_or_key =
      std::holds_alternative<in::raw::Release>(event.kind) || std::holds_alternative<in::raw::Key>(event.kind);
  // Any event except a release or a key cancels a pending tooltip. tip_dismissed_ makes dispatch
  // sync even when only hover moves were queued.
  if (!release_or_key && tip_request_) {
    tip_request_.reset();
    tip_dismissed_ = true;
  }
  gestures_.handle(state.layout(), event, queue_);
  dispatch(state);
}

// A press outside the top panel closes it without passing the press on, while a press inside goes
// to the panel. Release and move always reach the panel, so a drag that leaves it still ends
// there. Wheel input counts only inside the panel. An Escape press pops the panel; any other key
// event goes to it. Other event kinds are ignored here.
void EditorView::route_to_panel(EditorState& state, const RawEvent& event) {
  SharedPanel top = stack_.back();
  const Rect old = panel_rect(top);
  auto input = [&] {
    panel::Reply reply = panel::Reply::ignored();
    if (auto held = top->try_borrow_mut()) reply = (**held)->input(event, state);
    apply_reply(state.layout(), top, old, std::move(reply));
  };
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, in::raw::Press>) {
          if (old.contains(e.pos.x, e.pos.y))
            input();
          else
            pop_top();
        } else if constexpr (std::is_same_v<E, in::raw::Release> || std::is_same_v<E, in::raw::Move>) {
          input();
        } else if constexpr (std::is_same_v<E, in::raw::Wheel>) {
          if (old.contains(e.pos.x, e.pos.y)) input();
        } else if constexpr (std::is_same_v<E, in::raw::Key>) {
          if (e.pressed && e.key == in::Key(in::Key::Escape))
            pop_top();
          else
            input();
        }
      },
      event.kind);
}

void EditorView::dispatch(EditorState& state) {
  // Only gestures other than hover moves, or a dismissed tip, force a sync; log_end catches any
  // edits the gestures make.
  bool need_sync = tip_dismissed_;
  for (const auto& [control, g] : queue_)
    if (!std::holds_alternative<gs::HoverMove>(g)) need_sync = true;
  const std::uint64_t log_end = state.model().log().end();

  gs::Gestures taken;
  // The queue is swapped out first, because handling a gesture can refill queue_ (open_panel
  // cancels gestures and dispatches again). Iterating taken keeps that from disturbing this loop.
  taken.swap(queue_);
  for (auto& [control, g] : taken) {
    // Press and hover leave cancel the tooltip request, a hover hold asks for one, and a drag pins
    // the tip to its control until DragEnd.
    if (std::holds_alternative<gs::Press>(g) || std::holds_alternative<gs::HoverLeave>(g))
      tip_request_.reset();
    else if (std::holds_alternative<gs::HoverHold>(g))
      tip_request_ = control;
    else if (std::holds_alternative<gs::DragStart>(g))
      tip_pin_ = control;
    else if (std::holds_alternative<gs::DragEnd>(g))
      tip_pin_.reset();
    state.controller().handle_control(state.model(), control, g);
    // Flushing after each gesture sends the engine the edits in gesture order.
    state.flush_engine();
  }
  taken.clear();
  // If nothing new was queued meanwhile, the emptied vector is reused so its capacity is kept.
  // Otherwise the new queue stays and its gestures wait for the next dispatch.
  if (queue_.empty()) queue_.swap(taken);  // keep the queue's capacity

  // Requests are handled only after every gesture has been applied.
  const auto requests = state.model().take_requests();
  const Layout& layout = state.layout();
  for (const auto& request : requests) {
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, rq::Menu>) {
            if (auto menu = seams::menu(state, r.control, r.param, compositor_.scale())) open_panel(state, std::move(menu));
          } else if constexpr (std::is_same_v<R, rq::Presets>) {
            if (auto browser = seams::browser(state)) open_panel(state, std::move(browser));
          } else if constexpr (std::is_same_v<R, rq::Panel>) {
            for (const auto& [id, factory] : state.panels())
              if (id == r.control) {
                if (auto p = factory(state)) open_panel(state, std::move(p));
                break;
              }
          } else if constexpr (std::is_same_v<R, rq::ShowPage>) {
            // An out-of-range control, a control that is not a tab, or a tab with no page group is
            // ignored.
            if (r.control >= layout.controls.size()) return;
            const auto& kind = layout.control(r.control).kind;
            if (kind.tag != ControlKind::Tab) return;
            if (auto group = layout.page_group(kind.group)) state.show_page(*group, kind.position);
          } else if constexpr (std::is_same_v<R, rq::PresetStep>) {
            if (auto stepped = state.step_preset(r.forward); !stepped) state.flash_preset(stepped.error());
          } else if constexpr (std::is_same_v<R, rq::PresetSave>) {
            // No value means the preset has no user place, so the save-as dialog asks for one.
            // Success flashes the name; failure flashes the error.
            auto saved = state.save_preset_in_place();
            if (!saved)
              open_save_as(state);
            else if (*saved)
              state.flash_preset("Saved " + quoted(state.presets().name.value_or("")));
            else
              state.flash_preset(saved->error());
          } else if constexpr (std::is_same_v<R, rq::PresetSaveAs>) {
            open_save_as(state);
          } else if constexpr (std::is_same_v<R, rq::PresetInit>) {
            state.init_preset();
          } else if constexpr (std::is_same_v<R, rq::PresetRandomise>) {
            state.randomise_preset();
          } else if constexpr (std::is_same_v<R, rq::MatchLevel>) {
            state.match_level(r.meter, r.param, r.target_db);
          }
        },
        request);
  }

  // Syncs only when something visible may have changed; hover moves on their own do not qualify.
  if (need_sync || state.model().log().end() != log_end || !requests.empty()) sync(state);
}

// The control under a left press, a drag or another button's press, taken from the recogniser's
// pointer state.
std::optional<ControlId> EditorView::pressed_control() const {
  if (const auto* p = std::get_if<gs::pointer::LeftPress>(&gestures_.state)) return p->control;
  if (const auto* d = std::get_if<gs::pointer::Dragging>(&gestures_.state)) return d->control;
  if (const auto* o = std::get_if<gs::pointer::OtherPress>(&gestures_.state)) return o->control;
  return std::nullopt;
}

void EditorView::sync(const EditorState& state) {
  const Layout& layout = state.layout();

  if (state.presets().status) {
    // The deadline is set only when the status text changes, so repeating the same text does not
    // lengthen its display. Example: new text at now_=1000 lasts until 1000+kStatusMs.
    if (!status_ || *status_ != *state.presets().status) {
      status_ = state.presets().status;
      status_until_ = now_ + kStatusMs;
    }
  } else {
    status_.reset();
  }

  tip_dismissed_ = false;

  // The overlays are rebuilt because each Drawn holds the opacity flag from when it was made.
  if (state.theme_changes() != theme_seen_) {
    theme_seen_ = state.theme_changes();
    opaque_panels_ = state.theme()[theme::kFill].a == 255;
    show_panels();
    compositor_.damage_all();
  }

  const auto& controls_of = state.controls_of();
  // Each logged event damages every control that shows its parameter; events with a parameter
  // index past the table are skipped. Any event sets changed, which refreshes the tooltip text
  // below.
  bool changed = state.view_changes(log_cursor_, [&](const quillframe_model::log::LogEvent& e) {
    if (e.param < controls_of.size())
      for (ControlId c : controls_of[e.param]) compositor_.damage_control(c);
  });

  if (state.page_changes() != pages_seen_) {
    pages_seen_ = state.page_changes();
    sync_pages(state);
  }

  const Shown now{gestures_.hover, pressed_control(), gestures_.focus};
  // When a highlight moves, both the old and the new control are redrawn.
  auto follow = [&](std::optional<ControlId>& was, const std::optional<ControlId>& is) {
    if (was == is) return;
    if (was) compositor_.damage_control(*was);
    if (is) compositor_.damage_control(*is);
    was = is;
  };
  follow(shown_.hover, now.hover);
  follow(shown_.pressed, now.pressed);
  follow(shown_.focus, now.focus);

  for (const auto& [control, cell] : editor_widgets_) {
    auto held = cell->try_borrow_mut();
    if (!held || !**held) continue;
    if ((**held)->update(state)) {
      compositor_.damage_control(control);
      // A tooltip over a widget that changed must have its text asked for again.
      if (tip_ && tip_->control == control) changed = true;
    }
  }

  for (const auto& cell : stack_) {
    panel::Refresh refresh;
    Rect whole;
    if (auto held = cell->try_borrow_mut()) {
      refresh = (**held)->update(state);
      whole = (**held)->rect();
    }
    // A Whole refresh uses the rect read in the same borrow as the update.
    if (const auto* rects = std::get_if<panel::Refresh::Rects>(&refresh.kind))
      for (const auto& r : rects->rects) damage_rect(r);
    else if (std::holds_alternative<panel::Refresh::Whole>(refresh.kind))
      damage_rect(whole);
  }

  // Tooltips are never shown while a panel is open.
  if (!stack_.empty()) {
    if (tip_) {
      tip_.reset();
      show_tip(layout);
    }
  } else {
    // A drag-pinned control wins. A hover-hold request counts only while the pointer still hovers
    // that control.
    std::optional<ControlId> candidate = tip_pin_;
    if (!candidate && tip_request_ && gestures_.hover == tip_request_) candidate = tip_request_;
    if (!candidate) {
      if (tip_) {
        tip_.reset();
        show_tip(layout);
      }
    } else {
      const float scale = compositor_.scale();
      // describe is called again only when the control, scale or content may differ, and the tip
      // is rebuilt only if its text, control or scale actually changed.
      if (!tip_ || tip_->control != *candidate || tip_->scale != scale || changed) {
        auto text = state.describe(*candidate);
        if (!text) {
          if (tip_) {
            tip_.reset();
            show_tip(layout);
          }
        } else if (!(tip_ && tip_->control == *candidate && tip_->text == *text && tip_->scale == scale)) {
          tip_ = TipShown{std::move(*text), *candidate, scale};
          show_tip(layout);
        }
      }
    }
  }

  synced_ = true;
}

// Switches only groups whose shown page differs from the state's, or that the compositor has not
// shown yet, and redraws those groups' tabs for their selection mark. The recogniser then gets the
// shown pages so its hit tests follow them.
void EditorView::sync_pages(const EditorState& state) {
  const Layout& layout = state.layout();
  for (std::size_t i = 0; i < layout.page_groups.size(); ++i) {
    check(i <= 0xFFFF, "page groups fit u16");
    const auto group = static_cast<std::uint16_t>(i);
    if (i < state.pages().size() && (i >= compositor_.shown().size() || state.pages()[i] != compositor_.shown()[i])) {
      compositor_.show_page(group, state.pages()[i]);
      for (const auto* tab : layout.tabs(group)) compositor_.damage_control(tab->id);
    }
  }
  gestures_.set_shown_pages(layout, compositor_.shown());
}

// Without a tip the compositor's top layer is cleared. Otherwise the tip is placed from the
// control's rect within the faceplate size, at the tip's scale.
void EditorView::show_tip(const Layout& layout) {
  if (!tip_) {
    compositor_.set_top(nullptr);
    return;
  }
  compositor_.set_top(std::make_unique<tooltip::Tip>(tip_->text, layout.control(tip_->control).rect, lettering_,
                                                     layout.size.w, layout.size.h, tip_->scale));
}

const std::vector<IRect>& EditorView::render(const EditorState& state, quillframe_core::paint::Pixmap& pixmap) {
  const bool status_differs = state.presets().status != status_;
  // Catches anything that changed since the last sync: input, log events, pages, theme or the
  // status text.
  if (!synced_ || state.has_view_changes(log_cursor_) || state.page_changes() != pages_seen_ ||
      state.theme_changes() != theme_seen_ || status_differs)
    sync(state);

  compositor_.prepare();
  (void)compositor_.damage_mark();

  const Layout& layout = state.layout();
  // Display states are refreshed only for controls that will draw. Each comes from the binding,
  // plus this view's highlights; a tab is selected when its position matches its group's shown
  // page.
  for (const auto& control : layout.controls) {
    if (!compositor_.will_draw(control.id)) continue;
    auto ws = state.controller().bindings[control.id]->display(state.model());
    ws.hovered = shown_.hover == control.id;
    ws.pressed = shown_.pressed == control.id;
    ws.focused = shown_.focus == control.id;
    if (control.kind.tag == ControlKind::Tab) {
      const auto group = layout.page_group(control.kind.group);
      ws.selected = group && *group < state.pages().size() && state.pages()[*group] == control.kind.position;
    }
    states_[control.id] = ws;
  }

  // The compositor draws with the state's theme in effect.
  return theme::with(state.theme(), [&]() -> const std::vector<IRect>& {
    return compositor_.render(pixmap, *raster_, states_);
  });
}

CursorShape EditorView::cursor(const EditorState& state) {
  // While panels are open, the arrow is shown if the pointer has left or is outside the top panel;
  // otherwise the top panel picks the cursor.
  if (!stack_.empty()) {
    if (!state.pointer()) return CursorShape::Arrow;
    const auto [x, y] = *state.pointer();
    auto held = stack_.back()->try_borrow();
    if (!held) return CursorShape::Arrow;
    if (!(**held)->rect().contains(x, y)) return CursorShape::Arrow;
    return (**held)->cursor(x, y);
  }
  // A pressed control wins over the hovered one, so a drag keeps its cursor off the control. An
  // index outside the bindings gives the arrow.
  std::optional<ControlId> control = pressed_control();
  if (!control) control = gestures_.hover;
  if (!control || *control >= state.controller().bindings.size()) return CursorShape::Arrow;
  if (auto shape = state.controller().bindings[*control]->cursor()) return *shape;
  return kind_cursor(state.layout().control(*control).kind.tag);
}

bool EditorView::takes_text() const {
  if (stack_.empty()) return false;
  auto held = stack_.back()->try_borrow();
  return held && (**held)->takes_text();
}

void EditorView::cancel(EditorState& state) {
  synced_ = false;
  // Dispatching right after the cancel lets the controller see whatever ending gestures the cancel
  // queued.
  gestures_.cancel(queue_);
  dispatch(state);
}

void EditorView::set_badge(std::optional<std::string> text) { compositor_.set_badge(std::move(text)); }

void EditorView::set_scale(float scale) {
  synced_ = false;
  compositor_.set_scale(scale);
  // The tip was built for the old scale; sync builds it again when it is still wanted.
  tip_.reset();
  compositor_.set_top(nullptr);
}

// --- The panel stack ----------------------------------------------------------

void EditorView::damage_rect(const Rect& rect) { compositor_.damage(rect.to_physical(compositor_.scale())); }

void EditorView::drop_tip() { tip_.reset(); }

// The stack and the compositor's overlays are popped together so they stay in step.
void EditorView::pop_top() {
  if (stack_.empty()) return;
  stack_.pop_back();
  synced_ = false;
  drop_tip();
  compositor_.pop_overlay();
  compositor_.set_top(nullptr);
}

// Only when the first panel opens does the faceplate lose input, so only then are its gestures
// ended and its tooltip request and pin cleared.
void EditorView::open_panel(EditorState& state, std::unique_ptr<panel::Panel> panel) {
  if (!panel) return;
  if (stack_.empty()) {
    // The faceplate sees its drag end and its hover leave before it loses input.
    gestures_.cancel(queue_);
    gestures_.handle(state.layout(), RawEvent{in::raw::Leave{}, now_}, queue_);
    dispatch(state);
    tip_request_.reset();
    tip_pin_.reset();
  }
  push_panel(std::move(panel));
  show_tip(state.layout());
}

void EditorView::push_panel(std::unique_ptr<panel::Panel> panel) {
  if (!panel) return;
  synced_ = false;
  // The same cell is shared by the overlay that draws the panel and by stack_, which routes input
  // to it.
  auto cell = quillframe_base::make_shared_cell<std::unique_ptr<panel::Panel>>(std::move(panel));
  compositor_.push_overlay(std::make_unique<panel::Drawn>(cell, opaque_panels_));
  stack_.push_back(std::move(cell));
  drop_tip();
}

void EditorView::close_panel() { pop_top(); }

void EditorView::apply_reply(const Layout& layout, const SharedPanel& panel, const Rect& old_rect,
                             panel::Reply reply) {
  SharedPanel answered = panel;  // the stack's own handle may go below
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, panel::Reply::Handled>) {
          damage_rect(old_rect);
          damage_rect(panel_rect(answered));
        } else if constexpr (std::is_same_v<R, panel::Reply::Repaint>) {
          for (const auto& rect : r.rects) damage_rect(rect);
        } else if constexpr (std::is_same_v<R, panel::Reply::Close>) {
          pop_top();
        } else if constexpr (std::is_same_v<R, panel::Reply::Open>) {
          // The panel that opened the new one stays below it on the stack; its old area is
          // damaged.
          damage_rect(old_rect);
          push_panel(std::move(r.panel));
          show_tip(layout);
        } else if constexpr (std::is_same_v<R, panel::Reply::Replace>) {
          // The replaced panel is popped first, so the new one takes its place on the stack.
          pop_top();
          push_panel(std::move(r.panel));
          show_tip(layout);
        }
      },
      reply.kind);
}

// Rebuilds every overlay from the stack with the current opacity, keeping the same panel cells.
void EditorView::show_panels() {
  std::vector<std::unique_ptr<quillframe_core::compositor::Overlay>> overlays;
  overlays.reserve(stack_.size());
  for (const auto& cell : stack_) overlays.push_back(std::make_unique<panel::Drawn>(cell, opaque_panels_));
  compositor_.set_overlays(std::move(overlays));
}

void EditorView::open_save_as(EditorState& state) {
  if (auto dialog = seams::save_as(state, save_as_rect(state.layout().size))) open_panel(state, std::move(dialog));
}

std::optional<Rect> EditorView::top_panel_rect() const {
  if (stack_.empty()) return std::nullopt;
  return panel_rect(stack_.back());
}

std::ostream& operator<<(std::ostream& os, const EditorView& view) {
  const auto [w, h] = view.compositor_.frame_size();
  return os << "EditorView { compositor: Compositor { frame: " << w << "x" << h << ", scale: " << view.compositor_.scale()
            << ", .. }, .. }";
}

}  // namespace quillframe::editor
