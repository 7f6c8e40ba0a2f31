/*
 * Loads libdbus-1 at run time into a table of its entry points, then uses that table to find the
 * session bus and open a private, registered connection to it. api() runs load() once through a
 * function-local static, so every caller shares one table, or null when the library, any listed
 * symbol or thread setup is missing. session_address() and open_bus() do not depend on each other:
 * callers pass the address from the first, together with the table from api(), into the second.
 */
#include "quillframe-host-native/file_dialog_dbus.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace quillframe_host_native::dbus {

namespace {

template <class F>
bool resolve(void* lib, const char* name, F& f) {
  // The symbol is cast to the member's own function-pointer type, deduced from F, and a missing
  // symbol leaves the member null.
  f = reinterpret_cast<F>(::dlsym(lib, name));
  return f != nullptr;
}

std::optional<Api> load() {
  // Opened once and never closed: the library keeps global state of its own.
  void* lib = ::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  // Value-initialised, so any member not yet resolved stays null.
  Api a{};
  // The && chain stops at the first symbol that is missing, and the whole table is then discarded
  // rather than handed out part-filled.
  const bool ok = resolve(lib, "dbus_error_init", a.error_init) && resolve(lib, "dbus_error_free", a.error_free) &&
                  resolve(lib, "dbus_threads_init_default", a.threads_init_default) &&
                  resolve(lib, "dbus_connection_open_private", a.connection_open_private) &&
                  resolve(lib, "dbus_bus_register", a.bus_register) &&
                  resolve(lib, "dbus_connection_set_exit_on_disconnect", a.connection_set_exit_on_disconnect) &&
                  resolve(lib, "dbus_connection_close", a.connection_close) &&
                  resolve(lib, "dbus_connection_unref", a.connection_unref) &&
                  resolve(lib, "dbus_bus_get_unique_name", a.bus_get_unique_name) &&
                  resolve(lib, "dbus_bus_add_match", a.bus_add_match) &&
                  resolve(lib, "dbus_bus_request_name", a.bus_request_name) &&
                  resolve(lib, "dbus_message_new_method_call", a.message_new_method_call) &&
                  resolve(lib, "dbus_message_new_method_return", a.message_new_method_return) &&
                  resolve(lib, "dbus_message_new_signal", a.message_new_signal) &&
                  resolve(lib, "dbus_message_unref", a.message_unref) &&
                  resolve(lib, "dbus_message_iter_init_append", a.message_iter_init_append) &&
                  resolve(lib, "dbus_message_iter_append_basic", a.message_iter_append_basic) &&
                  resolve(lib, "dbus_message_iter_open_container", a.message_iter_open_container) &&
                  resolve(lib, "dbus_message_iter_close_container", a.message_iter_close_container) &&
                  resolve(lib, "dbus_message_iter_init", a.message_iter_init) &&
                  resolve(lib, "dbus_message_iter_get_arg_type", a.message_iter_get_arg_type) &&
                  resolve(lib, "dbus_message_iter_get_basic", a.message_iter_get_basic) &&
                  resolve(lib, "dbus_message_iter_next", a.message_iter_next) &&
                  resolve(lib, "dbus_message_iter_recurse", a.message_iter_recurse) &&
                  resolve(lib, "dbus_connection_send_with_reply_and_block", a.connection_send_with_reply_and_block) &&
                  resolve(lib, "dbus_connection_send", a.connection_send) &&
                  resolve(lib, "dbus_connection_flush", a.connection_flush) &&
                  resolve(lib, "dbus_connection_read_write", a.connection_read_write) &&
                  resolve(lib, "dbus_connection_pop_message", a.connection_pop_message) &&
                  resolve(lib, "dbus_message_is_signal", a.message_is_signal) &&
                  resolve(lib, "dbus_message_is_method_call", a.message_is_method_call) &&
                  resolve(lib, "dbus_message_get_path", a.message_get_path) &&
                  resolve(lib, "dbus_message_get_sender", a.message_get_sender) &&
                  resolve(lib, "dbus_message_get_type", a.message_get_type) &&
                  resolve(lib, "dbus_message_get_reply_serial", a.message_get_reply_serial);
  if (!ok) return std::nullopt;
  // Each dialog's connection is used by its own worker thread only, but the
  // library's globals are shared with whatever else in the host uses it.
  if (!a.threads_init_default()) return std::nullopt;
  return a;
}

}  // namespace

const Api* api() {
  // A function-local static is initialised once even when several worker threads call at the same
  // time, so dlopen and lookup run only on the first call; a failed load is remembered and never
  // retried.
  static const std::optional<Api> loaded = load();
  // The pointer refers into the static optional, so it stays valid for the life of the process.
  return loaded ? &*loaded : nullptr;
}

std::optional<std::string> session_address() {
  // An empty variable counts as unset and falls through to the runtime-directory socket.
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
  // Only an absolute runtime directory is tried, since a relative one would resolve against
  // whatever the current directory is.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
    const std::string socket = std::string(run) + "/bus";
    struct stat st;
    // stat follows links, so a link to a socket qualifies; e.g. XDG_RUNTIME_DIR=/run/user/1000
    // gives "unix:path=/run/user/1000/bus".
    if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
  }
  return std::nullopt;
}

Connection* open_bus(const Api& a, const std::string& address) {
  Error e;
  // The Error must be initialised before any call that may fill it, and freed after a failure to
  // release what the library put in it.
  a.error_init(&e);
  Connection* c = a.connection_open_private(address.c_str(), &e);
  if (!c) {
    a.error_free(&e);
    return nullptr;
  }
  // Turned off so that losing the bus shows up as a failed read on this connection rather than the
  // library ending the host process.
  a.connection_set_exit_on_disconnect(c, 0);
  // A private connection is not yet a bus client; registering gives it the unique name that the
  // portal code later reads through bus_get_unique_name.
  if (!a.bus_register(c, &e)) {
    a.error_free(&e);
    // A private connection is closed before its last reference is dropped, in the same order Bus's
    // destructor uses, because no Bus owns it yet.
    a.connection_close(c);
    a.connection_unref(c);
    return nullptr;
  }
  // Ownership passes to the caller, who normally wraps the connection in a Bus.
  return c;
}

}  // namespace quillframe_host_native::dbus
