/*
 * Turns X key events into editor key names through xkbcommon and xkbcommon-x11, both opened with
 * dlopen and resolved into an XkbApi that xkb_api() loads once and then returns, success or error,
 * on every call. Keyboard::open sets up the server's keyboard extension, makes a context and reads
 * the core keyboard's keymap and state. key() then sets that state from each event's modifier and
 * group bits and passes the resulting keysym to key_for_keysym, which tries a fixed name table
 * before the keysym's UTF-8 text. reload() swaps in a fresh keymap after a mapping change.
 */
#include "quillframe-host-native/x11_keyboard.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <string_view>

namespace quillframe_host_native::x11 {

using quillframe_base::err;
using quillframe_base::Result;

#define QF_XKB_FUNCTIONS(X)                  \
  X(xkb_context_new)                         \
  X(xkb_context_unref)                       \
  X(xkb_keymap_unref)                        \
  X(xkb_state_unref)                         \
  X(xkb_state_update_mask)                   \
  X(xkb_state_key_get_one_sym)               \
  X(xkb_keysym_to_utf8)

#define QF_XKB_X11_FUNCTIONS(X)              \
  X(xkb_x11_setup_xkb_extension)             \
  X(xkb_x11_get_core_keyboard_device_id)     \
  X(xkb_x11_keymap_new_from_device)          \
  X(xkb_x11_state_new_from_device)

struct XkbApi {
#define QF_FIELD(name) decltype(&::name) name = nullptr;
  QF_XKB_FUNCTIONS(QF_FIELD)
  QF_XKB_X11_FUNCTIONS(QF_FIELD)
#undef QF_FIELD
};

namespace {

constexpr const char* kXkbLibrary = "libxkbcommon.so.0";
constexpr const char* kXkbX11Library = "libxkbcommon-x11.so.0";

template <class F>
bool resolve(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

// Core event state: modifiers in bits 0-7, the XKB group in bits 13-14.
constexpr std::uint16_t kModifierBits = 0xFF;
constexpr unsigned kGroupShift = 13;
constexpr std::uint16_t kGroupBits = 0x3;

}  // namespace

// Libraries are never closed: keyboards may use them until the process ends.
Result<const XkbApi*> load_xkb(const char* xkbcommon, const char* xkbcommon_x11) {
  // Heap-allocated and released to a raw pointer that is never freed, so the table outlives every
  // Keyboard pointing at it.
  auto a = std::make_unique<XkbApi>();
  void* lib = dlopen(xkbcommon, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return err(std::string("could not load ") + xkbcommon);
  void* lib_x11 = dlopen(xkbcommon_x11, RTLD_NOW | RTLD_LOCAL);
  if (!lib_x11) return err(std::string("could not load ") + xkbcommon_x11);
#define QF_RESOLVE(name) \
  if (!resolve(lib, #name, a->name)) return err(std::string("missing ") + #name + " in " + xkbcommon);
  QF_XKB_FUNCTIONS(QF_RESOLVE)
#undef QF_RESOLVE
#define QF_RESOLVE(name) \
  if (!resolve(lib_x11, #name, a->name)) return err(std::string("missing ") + #name + " in " + xkbcommon_x11);
  QF_XKB_X11_FUNCTIONS(QF_RESOLVE)
#undef QF_RESOLVE
  return a.release();
}

Result<const XkbApi*> xkb_api() {
  // A function-local static: the load runs once, on first call, and a failure is kept rather than
  // retried.
  static const Result<const XkbApi*> loaded = load_xkb(kXkbLibrary, kXkbX11Library);
  return loaded;
}

std::pair<std::string, bool> key_for_keysym(const XkbApi& api, std::uint32_t keysym) {
  struct Named {
    std::uint32_t sym;
    std::string_view name;
  };
  // Checked before the text path; several keypad keysyms share the name of their main-block key.
  static constexpr Named kNamed[] = {
      {XKB_KEY_Return, "Enter"},         {XKB_KEY_KP_Enter, "Enter"},          {XKB_KEY_Escape, "Escape"},
      {XKB_KEY_BackSpace, "Backspace"},  {XKB_KEY_Delete, "Delete"},          {XKB_KEY_KP_Delete, "Delete"},
      {XKB_KEY_Tab, "Tab"},              {XKB_KEY_ISO_Left_Tab, "Tab"},       {XKB_KEY_KP_Tab, "Tab"},
      {XKB_KEY_Left, "ArrowLeft"},       {XKB_KEY_KP_Left, "ArrowLeft"},      {XKB_KEY_Up, "ArrowUp"},
      {XKB_KEY_KP_Up, "ArrowUp"},        {XKB_KEY_Right, "ArrowRight"},       {XKB_KEY_KP_Right, "ArrowRight"},
      {XKB_KEY_Down, "ArrowDown"},       {XKB_KEY_KP_Down, "ArrowDown"},      {XKB_KEY_Home, "Home"},
      {XKB_KEY_KP_Home, "Home"},         {XKB_KEY_End, "End"},                {XKB_KEY_KP_End, "End"},
      {XKB_KEY_Page_Up, "PageUp"},       {XKB_KEY_KP_Page_Up, "PageUp"},      {XKB_KEY_Page_Down, "PageDown"},
      {XKB_KEY_KP_Page_Down, "PageDown"}, {XKB_KEY_Shift_L, "Shift"},         {XKB_KEY_Shift_R, "Shift"},
      {XKB_KEY_Control_L, "Control"},    {XKB_KEY_Control_R, "Control"},      {XKB_KEY_Caps_Lock, "CapsLock"},
      {XKB_KEY_Shift_Lock, "CapsLock"},  {XKB_KEY_Meta_L, "Meta"},            {XKB_KEY_Meta_R, "Meta"},
      {XKB_KEY_Alt_L, "Alt"},            {XKB_KEY_Alt_R, "Alt"},              {XKB_KEY_Super_L, "Super"},
      {XKB_KEY_Super_R, "Super"},        {XKB_KEY_ISO_Level3_Shift, "AltGraph"}, {XKB_KEY_Mode_switch, "AltGraph"},
      {XKB_KEY_Num_Lock, "NumLock"},
  };
  for (const Named& n : kNamed)
    if (n.sym == keysym) return {std::string(n.name), false};
  // The character a keysym types, without the control transformation, so
  // Ctrl+A still names "a".
  char text[8] = {};
  // xkb_keysym_to_utf8 counts the terminating NUL in what it returns and gives 0 for a keysym with
  // no character, so n > 1 means at least one byte of text and n - 1 drops the NUL.
  const int n = api.xkb_keysym_to_utf8(keysym, text, sizeof text);
  if (n > 1) {
    const auto first = static_cast<unsigned char>(text[0]);
    // Rejects C0 controls and DEL by the first byte, and the C1 range U+0080 to U+009F, whose
    // UTF-8 form is 0xC2 followed by a byte below 0xA0.
    const bool control = first < 0x20 || first == 0x7F || (first == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
    if (!control) return {std::string(text, static_cast<std::size_t>(n - 1)), true};
  }
  return {"Unidentified", false};
}

std::optional<Keyboard> Keyboard::open(xcb_connection_t* connection) {
  auto api = xkb_api();
  if (!api) return std::nullopt;
  const XkbApi& x = **api;
  // Fails when the server lacks the keyboard extension or offers an older version than the library
  // needs.
  if (!x.xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return std::nullopt;
  const std::int32_t device = x.xkb_x11_get_core_keyboard_device_id(connection);
  if (device < 0) return std::nullopt;
  xkb_context* ctx = x.xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!ctx) return std::nullopt;
  // Built before reload so that, when no state is read, returning nullopt destroys k and its
  // destructor unrefs the context.
  Keyboard k(x, connection, ctx, device);
  k.reload();
  if (!k.state_) return std::nullopt;
  return k;
}

// The moved-from keyboard keeps api_ but holds no context, keymap or state, so its destructor
// releases nothing.
Keyboard::Keyboard(Keyboard&& o) noexcept
    : api_(o.api_), c_(o.c_), ctx_(std::exchange(o.ctx_, nullptr)), keymap_(std::exchange(o.keymap_, nullptr)),
      state_(std::exchange(o.state_, nullptr)), device_(o.device_) {}

Keyboard& Keyboard::operator=(Keyboard&& o) noexcept {
  if (this != &o) {
    // This keyboard's own keymap, state and context are released before the other's are taken
    // over.
    release_map();
    if (ctx_) api_->xkb_context_unref(ctx_);
    api_ = o.api_;
    c_ = o.c_;
    ctx_ = std::exchange(o.ctx_, nullptr);
    keymap_ = std::exchange(o.keymap_, nullptr);
    state_ = std::exchange(o.state_, nullptr);
    device_ = o.device_;
  }
  return *this;
}

Keyboard::~Keyboard() {
  release_map();
  if (ctx_) api_->xkb_context_unref(ctx_);
}

void Keyboard::release_map() {
  if (state_) api_->xkb_state_unref(std::exchange(state_, nullptr));
  if (keymap_) api_->xkb_keymap_unref(std::exchange(keymap_, nullptr));
}

void Keyboard::reload() {
  if (!ctx_) return;
  xkb_keymap* map = api_->xkb_x11_keymap_new_from_device(ctx_, c_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!map) return;  // keep the keymap read before
  xkb_state* state = api_->xkb_x11_state_new_from_device(map, c_, device_);
  if (!state) {
    api_->xkb_keymap_unref(map);
    return;
  }
  // Both the new keymap and its state exist before the old pair is released, so a failure at
  // either step leaves key() on the previous layout.
  release_map();
  keymap_ = map;
  state_ = state;
}

std::pair<std::string, bool> Keyboard::key(std::uint8_t keycode, std::uint16_t state_bits) {
  if (!state_) return {"Unidentified", false};
  // Example: state bits 0x2001 give group (0x2001 >> 13) & 3 = 1 and modifier bits 0x01.
  const std::uint32_t group = (state_bits >> kGroupShift) & kGroupBits;
  // All modifier bits go in as depressed modifiers and the group as the locked layout, so the
  // state reflects only this event's bits, not earlier ones.
  api_->xkb_state_update_mask(state_, state_bits & kModifierBits, 0, 0, 0, 0, group);
  return key_for_keysym(*api_, api_->xkb_state_key_get_one_sym(state_, keycode));
}

}  // namespace quillframe_host_native::x11
