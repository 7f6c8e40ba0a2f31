// The desktop portal's FileChooser: OpenFile or SaveFile on the portal's bus
// name gives a request object; the answer comes later as that object's
// Response signal. Only a Response on our request's path, sent by the
// connection that answered the call, counts; anything else on the bus is
// ignored, and only local "file://" URIs are taken.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>
#include <cstring>

#include "quillframe-host-native/file_dialog_dbus.h"
#include "quillframe-host-native/file_dialog_run.h"

namespace quillframe_host_native::dialog::detail {

namespace {

using dbus::Api;
using dbus::Iter;

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
// The length of one read/write wait, which bounds how long a stop request can go unnoticed.
constexpr int kPollMs = 50;

// Appends D-Bus values through the library's iterators.
struct Writer {
  // Borrowed table; a Writer must not outlive the Api it refers to (the one from api() lives for
  // the whole process).
  const Api& a;

  void string(Iter* it, const std::string& s) const {
    const char* p = s.c_str();
    // For a string, append_basic takes the address of a const char*, not the characters, so the
    // pointer has to sit in a variable.
    a.message_iter_append_basic(it, dbus::kString, &p);
  }
  void u32(Iter* it, std::uint32_t v) const { a.message_iter_append_basic(it, dbus::kUint32, &v); }

  // One "{sv}" entry of an options array; `value` appends the variant's contents.
  template <class F>
  void entry(Iter* dict, const char* key, const char* signature, F value) const {
    Iter e, v;
    // Containers nest: each open is matched by a close on the same parent in reverse order, the
    // variant inside the entry closing before the entry itself.
    a.message_iter_open_container(dict, dbus::kDictEntry, nullptr, &e);
    a.message_iter_append_basic(&e, dbus::kString, &key);
    // The variant's signature must describe exactly what value() appends, e.g. "b" for the modal
    // flag below.
    a.message_iter_open_container(&e, dbus::kVariant, signature, &v);
    value(&v);
    a.message_iter_close_container(&e, &v);
    a.message_iter_close_container(dict, &e);
  }

  // A filter, "(sa(us))": its name and one glob pattern (kind 0) per extension.
  void filter(Iter* it, const Filter& f) const {
    Iter s, list;
    a.message_iter_open_container(it, dbus::kStruct, nullptr, &s);
    string(&s, f.name);
    a.message_iter_open_container(&s, dbus::kArray, "(us)", &list);
    // An empty extension list gives a filter with a name but no patterns.
    for (const auto& ext : f.extensions) {
      Iter pattern;
      a.message_iter_open_container(&list, dbus::kStruct, nullptr, &pattern);
      u32(&pattern, 0);
      // e.g. the extension "txt" becomes the pattern "*.txt".
      string(&pattern, "*." + ext);
      a.message_iter_close_container(&list, &pattern);
    }
    a.message_iter_close_container(&s, &list);
    a.message_iter_close_container(it, &s);
  }
};

// The request path the portal will use: the sender's unique name without its
// ":" and with "." as "_", then the token.
std::string request_path(const char* unique, const std::string& token) {
  // A null name gives an empty sender; e.g. ":1.42" becomes "1_42", so the path ends in
  // "/request/1_42/<token>".
  std::string sender = unique && *unique == ':' ? unique + 1 : (unique ? unique : "");
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

std::string next_token() {
  static std::atomic<unsigned> counter{0};
  // The pid and a per-process counter keep tokens apart across processes and across this process's
  // dialogs; the first one is e.g. "quillframe_1234_1".
  return "quillframe_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1) + 1);
}

void add_response_match(const Api& a, dbus::Connection* c, const std::string& path) {
  // Matching only this path keeps other requests' Response signals off this connection.
  const std::string rule = "type='signal',interface='" + std::string(kRequest) + "',member='Response',path='" + path + "'";
  dbus::Error e;
  a.error_init(&e);
  a.bus_add_match(c, rule.c_str(), &e);
  // A failed match is freed and otherwise ignored.
  a.error_free(&e);
}

}  // namespace

// The outcome a Response signal carries: (u response, a{sv} results).
DialogOutcome read_response(const dbus::Api& a, dbus::Message* m) {
  Iter it;
  // The response code must come first as a uint32; anything else is treated as an unusable answer.
  if (!a.message_iter_init(m, &it) || a.message_iter_get_arg_type(&it) != dbus::kUint32)
    return {DialogOutcome::Kind::Failed, {}, "the file dialog gave an unusable answer"};
  std::uint32_t response = 2;
  a.message_iter_get_basic(&it, &response);
  // Any nonzero code is reported as Cancelled, not Failed.
  if (response != 0) return {DialogOutcome::Kind::Cancelled, {}, {}};
  std::optional<std::string> uri;
  if (a.message_iter_next(&it) && a.message_iter_get_arg_type(&it) == dbus::kArray) {
    Iter dict;
    a.message_iter_recurse(&it, &dict);
    // Walks every a{sv} entry. When several entries carry "uris", a later one overwrites the
    // earlier, and within one only the first string of its list is taken.
    while (a.message_iter_get_arg_type(&dict) == dbus::kDictEntry) {
      Iter e;
      a.message_iter_recurse(&dict, &e);
      const char* key = nullptr;
      // A key that is not a string leaves key null, so the entry is skipped.
      if (a.message_iter_get_arg_type(&e) == dbus::kString) a.message_iter_get_basic(&e, &key);
      if (key && std::strcmp(key, "uris") == 0 && a.message_iter_next(&e) &&
          a.message_iter_get_arg_type(&e) == dbus::kVariant) {
        Iter v;
        a.message_iter_recurse(&e, &v);
        if (a.message_iter_get_arg_type(&v) == dbus::kArray) {
          Iter list;
          a.message_iter_recurse(&v, &list);
          if (a.message_iter_get_arg_type(&list) == dbus::kString) {
            const char* s = nullptr;
            a.message_iter_get_basic(&list, &s);
            if (s) uri = s;
          }
        }
      }
      a.message_iter_next(&dict);
    }
  }
  // A success that carries no uri is reported as a cancel rather than a failure.
  if (!uri) return {DialogOutcome::Kind::Cancelled, {}, {}};
  auto path = path_from_uri(*uri);
  // path_from_uri decides what counts as local; a null result ends as Failed.
  if (!path) return {DialogOutcome::Kind::Failed, {}, "the file dialog chose a location that isn't a local file"};
  return {DialogOutcome::Kind::Chosen, std::move(*path), {}};
}

std::optional<DialogOutcome> run_portal(const DialogRequest& request, const std::string& address,
                                        int bus_timeout_ms, const std::atomic<bool>& stop) {
  const Api* api = dbus::api();
  // Returning none rather than Failed lets the caller fall back to zenity when the library or the
  // bus is missing.
  if (!api) return std::nullopt;
  const Api& a = *api;
  // Bus takes the connection even when it is null; from here on, its destructor closes it on every
  // return.
  dbus::Bus bus(a, dbus::open_bus(a, address));
  if (!bus) return std::nullopt;

  const std::string token = next_token();
  // The guess is the path a portal builds from the sender's name and handle_token, so the match
  // can be set up before the call goes out.
  std::string handle = request_path(a.bus_get_unique_name(bus.get()), token);
  // Listen before asking, so an answer that comes at once is not missed.
  add_response_match(a, bus.get(), handle);

  const bool save = request.kind == DialogRequest::Kind::Save;
  dbus::MessagePtr call(a, a.message_new_method_call(kPortal, kPortalPath, kChooser, save ? "SaveFile" : "OpenFile"));
  if (!call) return std::nullopt;
  const Writer w{a};
  Iter args, options;
  a.message_iter_init_append(call.get(), &args);
  w.string(&args, portal_parent(request.parent));
  w.string(&args, request.title);
  a.message_iter_open_container(&args, dbus::kArray, "{sv}", &options);
  // handle_token must be the token used in the guessed handle for the guess to hold.
  w.entry(&options, "handle_token", "s", [&](Iter* v) { w.string(v, token); });
  w.entry(&options, "modal", "b", [&](Iter* v) {
    const dbus::Bool yes = 1;
    a.message_iter_append_basic(v, dbus::kBoolean, &yes);
  });
  w.entry(&options, "filters", "a(sa(us))", [&](Iter* v) {
    Iter list;
    a.message_iter_open_container(v, dbus::kArray, "(sa(us))", &list);
    w.filter(&list, request.filter);
    a.message_iter_close_container(v, &list);
  });
  // The single filter is also sent as current_filter, so it is the one chosen at first.
  w.entry(&options, "current_filter", "(sa(us))", [&](Iter* v) { w.filter(v, request.filter); });
  if (save && request.proposed_name) {
    // A name that comes out empty after sanitising is left out rather than proposed.
    const std::string name = safe_file_name(*request.proposed_name);
    if (!name.empty()) w.entry(&options, "current_name", "s", [&](Iter* v) { w.string(v, name); });
  }
  a.message_iter_close_container(&args, &options);

  // The reply is awaited in steps, so a dialog dropped meanwhile ends at once.
  std::uint32_t serial = 0;
  // A plain send rather than a blocking call, so the loop below can check stop between waits.
  if (!a.connection_send(bus.get(), call.get(), &serial)) return std::nullopt;
  // The deadline covers only the wait for the call's reply, not the user's time in the dialog.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bus_timeout_ms);
  std::optional<dbus::MessagePtr> answer;
  std::vector<dbus::Message*> early;  // signals that came before the reply
  while (!answer) {
    if (stop) {
      for (auto* m : early) a.message_unref(m);
      return DialogOutcome{DialogOutcome::Kind::Cancelled, {}, {}};
    }
    // read_write returns false once the connection is closed; both this and the deadline leave
    // answer empty, which returns none below.
    if (std::chrono::steady_clock::now() > deadline || !a.connection_read_write(bus.get(), kPollMs)) break;
    while (dbus::Message* raw = a.connection_pop_message(bus.get())) {
      const int type = a.message_get_type(raw);
      // The reply serial picks out the answer to this call; an error reply also ends the wait and
      // is turned away below.
      if ((type == dbus::kMethodReturn || type == dbus::kErrorReply) && a.message_get_reply_serial(raw) == serial) {
        answer.emplace(a, raw);
        break;
      }
      // Anything else, including a Response that beat the reply, is kept to be checked once the
      // request path is known.
      early.push_back(raw);
    }
  }
  // From here on, Early releases the kept messages on every return; read_response on one of them
  // runs before that happens.
  struct Early {
    const Api& a;
    std::vector<dbus::Message*>& list;
    ~Early() {
      for (auto* m : list) a.message_unref(m);
    }
  } early_owner{a, early};
  // No portal, or one without a file chooser: zenity takes over.
  if (!answer || a.message_get_type(answer->get()) != dbus::kMethodReturn) return std::nullopt;
  const dbus::MessagePtr& reply = *answer;
  // The reply's sender is the portal's unique name, so a Response from any other connection is
  // ignored.
  const char* owner_name = a.message_get_sender(reply.get());
  if (!owner_name) return std::nullopt;
  const std::string owner = owner_name;
  Iter ri;
  // The earlier match stays in place, but handle now holds only the reply's path, so ours() turns
  // down signals on the guessed one.
  if (a.message_iter_init(reply.get(), &ri) && a.message_iter_get_arg_type(&ri) == dbus::kObjectPath) {
    const char* path = nullptr;
    a.message_iter_get_basic(&ri, &path);
    // Older portals choose their own path; listen there too.
    if (path && handle != path) {
      handle = path;
      add_response_match(a, bus.get(), handle);
    }
  }

  // A Response counts only when both its path and its sender match exactly.
  auto ours = [&](dbus::Message* m) {
    if (!a.message_is_signal(m, kRequest, "Response")) return false;
    const char* path = a.message_get_path(m);
    const char* sender = a.message_get_sender(m);
    return path && sender && handle == path && owner == sender;
  };
  // Messages already popped before the reply are checked here; without this pass, an early
  // Response would be lost.
  for (auto* m : early)
    if (ours(m)) return read_response(a, m);

  for (;;) {
    if (stop) {
      // On stop, the portal is asked to Close the request; the call is flushed without waiting for
      // a reply, so it goes out before the connection closes.
      dbus::MessagePtr close(a, a.message_new_method_call(owner.c_str(), handle.c_str(), kRequest, "Close"));
      if (close) {
        a.connection_send(bus.get(), close.get(), nullptr);
        a.connection_flush(bus.get());
      }
      return DialogOutcome{DialogOutcome::Kind::Cancelled, {}, {}};
    }
    // There is no deadline here: the wait lasts while the dialog is open and ends only on stop, on
    // our Response, or when the connection closes.
    if (!a.connection_read_write(bus.get(), kPollMs))
      return DialogOutcome{DialogOutcome::Kind::Failed, {}, "the file dialog's bus went away"};
    while (dbus::Message* raw = a.connection_pop_message(bus.get())) {
      // Each popped message is owned and released whether it matches or not.
      dbus::MessagePtr m(a, raw);
      if (ours(m.get())) return read_response(a, m.get());
    }
  }
}

}  // namespace quillframe_host_native::dialog::detail
