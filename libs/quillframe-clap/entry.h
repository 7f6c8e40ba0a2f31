// The process-wide holder behind a product's exported entry: one mutex, a
// reference count, and the descriptor and factory it hands out. The first
// init (or a get_factory before any init) builds them; the last deinit drops
// them. A call that fails unexpectedly while holding the mutex breaks the
// holder for good.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-clap/abi.h"
#include "quillframe-clap/binding.h"
#include "quillframe-clap/clap.h"
#include "quillframe-clap/host.h"
#include "quillframe-clap/plugin.h"

namespace quillframe_clap::entry {

template <QuillframePlugin P>
class Holder {
 public:
  static bool init(const char*) noexcept {
    std::lock_guard lock(mutex_);
    if (broken_) return false;
    try {
      acquire();
      return true;
    } catch (...) {
      broken_ = true;
      return false;
    }
  }

  static void deinit() noexcept {
    std::lock_guard lock(mutex_);
    if (broken_ || !loaded_) return;
    try {
      if (loaded_->count < 2) {
        loaded_.reset();
      } else {
        --loaded_->count;
      }
    } catch (...) {
      broken_ = true;
    }
  }

  static const void* get_factory(const char* factory_id) noexcept {
    if (factory_id == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    if (broken_) return nullptr;
    try {
      // A host that asks before init gets a working factory; its init then
      // counts one more reference.
      if (!loaded_) acquire();
      if (std::string_view(factory_id) != abi::kPluginFactoryId) return nullptr;
      return &loaded_->factory.table;
    } catch (...) {
      broken_ = true;
      return nullptr;
    }
  }

 private:
  struct Loaded;

  // The factory's C record and the holder state it belongs to; the table is
  // the first member, so the host's factory pointer leads back to it.
  struct FactoryRecord {
    abi::PluginFactory table;
    const Loaded* owner;
  };

  struct Loaded {
    Loaded()
        : id(P::ID), name(P::NAME), vendor(P::VENDOR), version(P::VERSION) {
      const std::span<const std::string_view> features = P::FEATURES;
      for (const auto f : features) feature_texts.emplace_back(f);
      for (const auto& f : feature_texts) feature_list.push_back(f.c_str());
      feature_list.push_back(nullptr);
      descriptor.clap_version = abi::kVersion;
      descriptor.id = id.c_str();
      descriptor.name = name.c_str();
      descriptor.vendor = vendor.c_str();
      descriptor.url = "";
      descriptor.manual_url = "";
      descriptor.support_url = "";
      descriptor.version = version.c_str();
      descriptor.description = "";
      descriptor.features = feature_list.data();
      factory.table = {&plugin_count, &plugin_descriptor, &create_plugin};
      factory.owner = this;
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    std::size_t count = 1;
    std::string id, name, vendor, version;
    std::vector<std::string> feature_texts;
    std::vector<const char*> feature_list;
    abi::PluginDescriptor descriptor{};
    FactoryRecord factory{};
  };

  static void acquire() {
    if (loaded_) {
      ++loaded_->count;
    } else {
      loaded_ = std::make_unique<Loaded>();
    }
  }

  // Factory calls come between init and the last deinit and read the
  // descriptor without the mutex.
  static const Loaded* owner_of(const abi::PluginFactory* f) {
    return f == nullptr ? nullptr : reinterpret_cast<const FactoryRecord*>(f)->owner;
  }

  static std::uint32_t plugin_count(const abi::PluginFactory*) noexcept { return 1; }

  static const abi::PluginDescriptor* plugin_descriptor(const abi::PluginFactory* f, std::uint32_t index) noexcept {
    const Loaded* l = owner_of(f);
    if (l == nullptr || index != 0) return nullptr;
    return &l->descriptor;
  }

  static const abi::Plugin* create_plugin(const abi::PluginFactory* f, const abi::Host* host,
                                          const char* plugin_id) noexcept {
    const Loaded* l = owner_of(f);
    if (l == nullptr) return nullptr;
    if (host == nullptr) {
      print_error(P::ID, "create_plugin: the host pointer (clap_host) is null");
      return nullptr;
    }
    // Byte for byte, the terminating NUL included.
    if (plugin_id == nullptr || std::strcmp(plugin_id, l->id.c_str()) != 0) return nullptr;
    return Binding<Clap<P>>::create(host, &l->descriptor, P::ID);
  }

  static inline std::mutex mutex_;
  static inline bool broken_ = false;
  static inline std::unique_ptr<Loaded> loaded_;
};

}  // namespace quillframe_clap::entry
