// The few libdbus-1 calls the file dialogs make, resolved by name from the
// system's library at run time: without the library only the portal dialogs
// are missing. Declared here from the library's documented C interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillframe_host_native::dbus {

struct Connection;
struct Message;
using Bool = std::uint32_t;

struct Error {
  const char* name = nullptr;
  const char* message = nullptr;
  unsigned int bits = 0;
  void* padding = nullptr;
};

// Opaque iterator storage, larger than the library's own record.
struct alignas(8) Iter {
  unsigned char storage[128];
};

inline constexpr int kString = 's';
inline constexpr int kObjectPath = 'o';
inline constexpr int kUint32 = 'u';
inline constexpr int kBoolean = 'b';
inline constexpr int kArray = 'a';
inline constexpr int kVariant = 'v';
inline constexpr int kStruct = 'r';
inline constexpr int kDictEntry = 'e';
inline constexpr int kInvalid = 0;

struct Api {
  void (*error_init)(Error*);
  void (*error_free)(Error*);
  Bool (*threads_init_default)();
  Connection* (*connection_open_private)(const char* address, Error*);
  Bool (*bus_register)(Connection*, Error*);
  void (*connection_set_exit_on_disconnect)(Connection*, Bool);
  void (*connection_close)(Connection*);
  void (*connection_unref)(Connection*);
  const char* (*bus_get_unique_name)(Connection*);
  void (*bus_add_match)(Connection*, const char* rule, Error*);
  int (*bus_request_name)(Connection*, const char* name, unsigned int flags, Error*);
  Message* (*message_new_method_call)(const char* dest, const char* path, const char* iface, const char* method);
  Message* (*message_new_method_return)(Message* call);
  Message* (*message_new_signal)(const char* path, const char* iface, const char* name);
  void (*message_unref)(Message*);
  void (*message_iter_init_append)(Message*, Iter*);
  Bool (*message_iter_append_basic)(Iter*, int type, const void* value);
  Bool (*message_iter_open_container)(Iter*, int type, const char* signature, Iter* sub);
  Bool (*message_iter_close_container)(Iter*, Iter* sub);
  Bool (*message_iter_init)(Message*, Iter*);
  int (*message_iter_get_arg_type)(Iter*);
  void (*message_iter_get_basic)(Iter*, void* value);
  Bool (*message_iter_next)(Iter*);
  void (*message_iter_recurse)(Iter*, Iter* sub);
  Message* (*connection_send_with_reply_and_block)(Connection*, Message*, int timeout_ms, Error*);
  Bool (*connection_send)(Connection*, Message*, std::uint32_t* serial);
  void (*connection_flush)(Connection*);
  Bool (*connection_read_write)(Connection*, int timeout_ms);
  Message* (*connection_pop_message)(Connection*);
  Bool (*message_is_signal)(Message*, const char* iface, const char* name);
  Bool (*message_is_method_call)(Message*, const char* iface, const char* method);
  const char* (*message_get_path)(Message*);
  const char* (*message_get_sender)(Message*);
  int (*message_get_type)(Message*);
  std::uint32_t (*message_get_reply_serial)(Message*);
};

inline constexpr int kMethodReturn = 2;
inline constexpr int kErrorReply = 3;

// The library's calls, loaded once on first use; null when the library or
// one of the calls is missing.
const Api* api();

// Owns a private bus connection: closed and released on destruction.
class Bus {
 public:
  Bus(const Api& api, Connection* c) : api_(&api), c_(c) {}
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  ~Bus() {
    if (c_) {
      api_->connection_close(c_);
      api_->connection_unref(c_);
    }
  }
  Connection* get() const { return c_; }
  explicit operator bool() const { return c_ != nullptr; }

 private:
  const Api* api_;
  Connection* c_;
};

// Releases a message on destruction.
class MessagePtr {
 public:
  MessagePtr(const Api& api, Message* m) : api_(&api), m_(m) {}
  MessagePtr(const MessagePtr&) = delete;
  MessagePtr& operator=(const MessagePtr&) = delete;
  ~MessagePtr() {
    if (m_) api_->message_unref(m_);
  }
  Message* get() const { return m_; }
  explicit operator bool() const { return m_ != nullptr; }

 private:
  const Api* api_;
  Message* m_;
};

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the socket
// "$XDG_RUNTIME_DIR/bus" when there is one; none otherwise. The library's own
// fallback of launching a bus is never used.
std::optional<std::string> session_address();

// A private connection to the bus at `address`, registered, that never ends
// the process when the bus goes away; null when the bus can't be reached.
Connection* open_bus(const Api& api, const std::string& address);

}  // namespace quillframe_host_native::dbus
