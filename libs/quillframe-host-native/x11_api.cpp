/*
 * Loads the xcb core and shared-memory client libraries with dlopen and fills the Api table by
 * symbol name through the header's X-macro lists. The core library and each core function are
 * required; the shared-memory set is all or nothing. api() runs the load once and returns that
 * cached result, failure included, for the rest of the process.
 */
#include "quillframe-host-native/x11_api.h"

#include <dlfcn.h>

#include <string>

namespace quillframe_host_native::x11 {

using quillframe_base::err;
using quillframe_base::Result;

namespace {

constexpr const char* kXcbLibrary = "libxcb.so.1";
constexpr const char* kShmLibrary = "libxcb-shm.so.0";

template <class F>
bool resolve(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

}  // namespace

// Libraries are never closed: the table may be in use until the process ends.
Result<Api> load(const char* xcb_library, const char* shm_library) {
  Api a;
  void* xcb = dlopen(xcb_library, RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return err(std::string("could not load ") + xcb_library);
#define QF_RESOLVE(name) \
  if (!resolve(xcb, #name, a.name)) return err(std::string("missing ") + #name + " in " + xcb_library);
  QF_XCB_FUNCTIONS(QF_RESOLVE)
#undef QF_RESOLVE

  // Without the shared-memory library the window presents with plain
  // put-image requests.
  if (void* shm = dlopen(shm_library, RTLD_NOW | RTLD_LOCAL)) {
    bool complete = resolve(shm, "xcb_shm_id", a.shm_id);
// The resolve runs before the && so every name is tried, and a single miss clears the whole set
// below.
#define QF_RESOLVE(name) complete = resolve(shm, #name, a.name) && complete;
    QF_XCB_SHM_FUNCTIONS(QF_RESOLVE)
#undef QF_RESOLVE
    if (!complete) {
      a.shm_id = nullptr;
#define QF_CLEAR(name) a.name = nullptr;
      QF_XCB_SHM_FUNCTIONS(QF_CLEAR)
#undef QF_CLEAR
    }
  }
  return a;
}

Result<const Api*> api() {
  static const Result<Api> loaded = load(kXcbLibrary, kShmLibrary);
  if (!loaded) return err(loaded.error());
  return &loaded.value();
}

}  // namespace quillframe_host_native::x11
