// libFuzzer target: a state blob loaded by the plug-in instance exactly as a
// host hands it over (versions 1, 2 and 3, the editor's pairs included). A
// refused blob changes nothing; a loaded one saves a blob that loads again to
// the same state.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "brontalune/plugin/plugin.h"
#include "quillframe-clap/clap.h"
#include "test-host/test_host.h"

namespace {

using Instance = quillframe_clap::Clap<brontalune_plugin::BrontalunePlugin>;

void require(bool ok) {
  if (!ok) std::abort();
}

test_host::Host& host() {
  static test_host::Host made;
  return made;
}

Instance& instance() {
  static std::unique_ptr<Instance> made = [] {
    auto r = Instance::create(quillframe_clap::HostRef(host().raw(), brontalune_plugin::BrontalunePlugin::ID));
    require(r.ok());
    return std::move(r.value());
  }();
  return *made;
}

std::vector<std::uint8_t> save() {
  test_host::OutputStream out;
  require(instance().main_thread().save(*out.get()).ok());
  return out.bytes;
}

bool load(std::vector<std::uint8_t> bytes) {
  test_host::InputStream in(std::move(bytes));
  return instance().main_thread().load(*in.get()).ok();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // User presets in memory: nothing the fuzzer does reaches the disk.
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host().record = {};  // what the host was asked, kept from growing over the run
  const std::vector<std::uint8_t> before = save();
  if (!load(std::vector<std::uint8_t>(data, data + size))) {
    require(save() == before);
    return 0;
  }
  const std::vector<std::uint8_t> loaded = save();
  require(load(loaded));
  require(save() == loaded);
  return 0;
}
