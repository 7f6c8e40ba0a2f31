// The window shell: an embedded X11 child window, the events it delivers to
// its handler and what the handler may ask of the window. The builder and
// every handler callback run on the thread that opened the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-core/cursor.h"
#include "quillframe-host-native/native_preset_io.h"

namespace quillframe_host_native::present {
class Surface;
}

namespace quillframe_host_native::shell {

using quillframe_base::Result;
using quillframe_base::Status;

// Modifier state as the X server reports it with an event.
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool meta = false;
  bool super = false;
  bool alt_graph = false;
  bool caps_lock = false;
  bool num_lock = false;
};

struct MouseButton {
  enum Kind : std::uint8_t { Left, Right, Middle, Back, Forward, Other };
  Kind kind = Left;
  std::uint8_t number = 0;  // Other only
};

// Physical pixels of the window, origin at its top left corner.
struct Position {
  double x = 0, y = 0;
};

struct WheelDelta {
  enum Unit : std::uint8_t { Lines, Pixels };
  Unit unit = Lines;
  double x = 0, y = 0;  // positive: up and left
};

// What a drag carries: files, or data of another kind (none then).
struct DropData {
  std::optional<std::vector<std::string>> files;
};

// Logical size of the window and its scale factor.
struct WindowInfo {
  double width = 0, height = 0;
  double scale = 1.0;
};

namespace ev {
struct PointerMoved {
  Position pos;
  Modifiers mods;
};
// A button event carries the pointer position it happened at, which a
// pointer move need not have reported before it.
struct ButtonPressed {
  MouseButton button;
  Modifiers mods;
  Position pos;
};
struct ButtonReleased {
  MouseButton button;
  Modifiers mods;
  Position pos;
};
struct WheelScrolled {
  WheelDelta delta;
  Modifiers mods;
};
struct PointerEntered {};
struct PointerLeft {};
struct DragEntered {
  Position pos;
  Modifiers mods;
  DropData data;
};
struct DragMoved {
  Position pos;
  Modifiers mods;
  DropData data;
};
struct DragLeft {};
struct DragDropped {
  Position pos;
  Modifiers mods;
  DropData data;
};
// `key` is the character text of a character key, else the key's standard
// name ("Enter", "ArrowLeft", "Shift", ...).
struct Keyboard {
  std::string key;
  bool character = false;
  bool pressed = false;
  Modifiers mods;
};
struct Focused {};
struct FocusLost {};
struct Resized {
  WindowInfo info;
};
struct WillClose {};
}  // namespace ev

using Event = std::variant<ev::PointerMoved, ev::ButtonPressed, ev::ButtonReleased, ev::WheelScrolled,
                           ev::PointerEntered, ev::PointerLeft, ev::DragEntered, ev::DragMoved, ev::DragLeft,
                           ev::DragDropped, ev::Keyboard, ev::Focused, ev::FocusLost, ev::Resized, ev::WillClose>;

// The handler's answer to an event.
enum class Answer : std::uint8_t { Captured, Ignored, AcceptCopy };

using quillframe_core::cursor::CursorShape;

// The shell's shared window object.
class Window : public preset_io::DialogParent {
 public:
  // None when the window system tells no scale.
  virtual std::optional<double> scale_factor() const = 0;
  // A new logical size; the resize callback follows.
  virtual Status resize(double width, double height) = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_cursor(CursorShape cursor) = 0;
  // Whether key events come to this window at all; while they do not, they
  // reach the host's windows.
  virtual void set_key_input(bool take) = 0;
  // Takes the keyboard focus for text entry, or hands it back to the window
  // that held it before.
  virtual void set_text_focus(bool take) = 0;
  // The draw callback follows at the end of the current or next pump.
  virtual void request_redraw() = 0;
  // A pixel surface on this window.
  virtual Result<std::unique_ptr<present::Surface>> create_surface() = 0;
};

// The callbacks, in slot order.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual Status draw() = 0;
  // The window's contents were lost.
  virtual void damage() = 0;
  virtual void poll() = 0;
  virtual Status resized(const WindowInfo& info) = 0;
  virtual Answer on_event(const Event& event) = 0;
  // The window's periodic work, once in every pump.
  virtual void on_timer() = 0;
};

// What the shell needs to create a window.
struct Settings {
  std::string title;
  double width = 0, height = 0;  // logical
};

// The open window. Dropping it closes the window, handler first.
class Handle {
 public:
  virtual ~Handle() = default;
  // One tick of the window, on the calling thread: the waiting input, expose
  // and resize callbacks, then on_timer, then the draw callback when a redraw
  // was asked for. Whoever holds the handle calls it every 16 ms; the shell
  // runs no timer of its own.
  virtual void pump() = 0;
};

// Makes the window's handler; run once, while the window is created.
class Builder {
 public:
  virtual ~Builder() = default;
  virtual Result<std::unique_ptr<Handler>> build(std::shared_ptr<Window> window) = 0;
};
// Creates a child window of an X11 parent window (a non-zero 32-bit id),
// running the builder before it returns.
using Opener = std::function<Result<std::unique_ptr<Handle>>(std::uint64_t parent, const Settings&, Builder&)>;

}  // namespace quillframe_host_native::shell
