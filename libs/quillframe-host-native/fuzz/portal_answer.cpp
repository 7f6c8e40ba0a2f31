// libFuzzer target: the desktop portal's answer to a file dialog, a Response
// signal of any shape the bytes describe: a response code or something else,
// then a results dictionary whose entries ("uris" among them) hold values of
// several types, the URIs taken from the bytes. Every answer gives a chosen
// absolute path, a cancel, or a failure with its reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillframe-base/utf8.h"
#include "quillframe-host-native/file_dialog_dbus.h"
#include "quillframe-host-native/file_dialog_run.h"

namespace {

namespace dbus = quillframe_host_native::dbus;
using quillframe_host_native::dialog::DialogOutcome;

void require(bool ok) {
  if (!ok) std::abort();
}

// The fuzz bytes read front to back; zeros once they run out.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t next() { return size ? (--size, *data++) : 0; }
  // A string as the bus carries one: valid UTF-8 without NUL.
  std::string text() {
    std::string raw;
    for (std::size_t n = next() % 48; n > 0 && size > 0; --n) raw += static_cast<char>(next());
    std::string out = quillframe_base::utf8::lossy(raw);
    std::erase(out, '\0');
    return out;
  }
};

void append_string(const dbus::Api& a, dbus::Iter* it, const std::string& s) {
  const char* p = s.c_str();
  a.message_iter_append_basic(it, dbus::kString, &p);
}

void append_value(const dbus::Api& a, dbus::Iter* entry, Bytes& in) {
  dbus::Iter variant, list;
  switch (in.next() % 4) {
    case 0: {  // as: the shape the portal sends for "uris"
      a.message_iter_open_container(entry, dbus::kVariant, "as", &variant);
      a.message_iter_open_container(&variant, dbus::kArray, "s", &list);
      for (int n = in.next() % 4; n > 0; --n) append_string(a, &list, in.text());
      a.message_iter_close_container(&variant, &list);
      break;
    }
    case 1:
      a.message_iter_open_container(entry, dbus::kVariant, "s", &variant);
      append_string(a, &variant, in.text());
      break;
    case 2: {
      a.message_iter_open_container(entry, dbus::kVariant, "u", &variant);
      const std::uint32_t v = in.next();
      a.message_iter_append_basic(&variant, dbus::kUint32, &v);
      break;
    }
    default: {
      a.message_iter_open_container(entry, dbus::kVariant, "au", &variant);
      a.message_iter_open_container(&variant, dbus::kArray, "u", &list);
      a.message_iter_close_container(&variant, &list);
      break;
    }
  }
  a.message_iter_close_container(entry, &variant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const dbus::Api* api = dbus::api();
  if (!api) return 0;
  const dbus::Api& a = *api;
  dbus::MessagePtr m(a, a.message_new_signal("/org/freedesktop/portal/desktop/request/1_1/t",
                                             "org.freedesktop.portal.Request", "Response"));
  require(static_cast<bool>(m));
  Bytes in{data, size};
  dbus::Iter args;
  a.message_iter_init_append(m.get(), &args);
  const std::uint8_t shape = in.next();
  if (shape % 3 == 0) {
    const std::uint32_t response = in.next() % 4;
    a.message_iter_append_basic(&args, dbus::kUint32, &response);
  } else if (shape % 3 == 1) {
    append_string(a, &args, in.text());
  }
  if (shape & 4) {
    dbus::Iter dict;
    a.message_iter_open_container(&args, dbus::kArray, "{sv}", &dict);
    for (int n = in.next() % 5; n > 0; --n) {
      dbus::Iter entry;
      a.message_iter_open_container(&dict, dbus::kDictEntry, nullptr, &entry);
      append_string(a, &entry, in.next() % 2 ? std::string("uris") : in.text());
      append_value(a, &entry, in);
      a.message_iter_close_container(&dict, &entry);
    }
    a.message_iter_close_container(&args, &dict);
  }

  const DialogOutcome out = quillframe_host_native::dialog::detail::read_response(a, m.get());
  switch (out.kind) {
    case DialogOutcome::Kind::Chosen:
      require(!out.path.empty() && out.path.front() == '/');
      break;
    case DialogOutcome::Kind::Failed:
      require(!out.reason.empty());
      break;
    case DialogOutcome::Kind::Cancelled:
      break;
    case DialogOutcome::Kind::Unavailable:
      require(false);
  }
  return 0;
}
