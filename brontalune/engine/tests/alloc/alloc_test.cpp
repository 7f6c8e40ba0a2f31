// Counts every allocation and release the engine makes on the calling thread
// while armed: the global operator new and delete are replaced here, and the
// C allocator is hooked (through the sanitizer's hooks in sanitized builds,
// by wrapping glibc's allocator otherwise). Mutex and rwlock locking from
// the program's own code is counted too, through the linker's --wrap. Its own test program, so the
// replacements touch nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <pthread.h>

#include <mutex>
#include <new>
#include <shared_mutex>
#include <random>
#include <vector>

#include "brontalune/engine/bridge.h"
#include "brontalune/engine/param_table.h"
#include "brontalune/src/factory.h"
#include "quillframe-model/preset.h"

namespace {

// Plain thread-locals with constant initialisers: safe to touch from inside malloc.
thread_local bool armed = false;
thread_local std::uint64_t allocations = 0;
thread_local std::uint64_t releases = 0;
thread_local std::uint64_t locks = 0;

void count_allocation() {
  if (armed) ++allocations;
}
void count_release(const void* p) {
  if (armed && p != nullptr) ++releases;
}

}  // namespace

// The linker routes this program's own calls (the engine's among them)
// through these wrappers.
extern "C" {
int __real_pthread_mutex_lock(pthread_mutex_t*);
int __real_pthread_mutex_trylock(pthread_mutex_t*);
int __real_pthread_rwlock_rdlock(pthread_rwlock_t*);
int __real_pthread_rwlock_wrlock(pthread_rwlock_t*);

int __wrap_pthread_mutex_lock(pthread_mutex_t* m) {
  if (armed) ++locks;
  return __real_pthread_mutex_lock(m);
}
int __wrap_pthread_mutex_trylock(pthread_mutex_t* m) {
  if (armed) ++locks;
  return __real_pthread_mutex_trylock(m);
}
int __wrap_pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  if (armed) ++locks;
  return __real_pthread_rwlock_rdlock(l);
}
int __wrap_pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  if (armed) ++locks;
  return __real_pthread_rwlock_wrlock(l);
}
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                          void (*free_hook)(const volatile void*));
namespace {
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(
    [](const volatile void*, std::size_t) { count_allocation(); },
    [](const volatile void* p) { count_release(const_cast<const void*>(p)); });
}  // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
  count_allocation();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  count_allocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  count_allocation();
  return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  count_allocation();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  count_allocation();
  *out = __libc_memalign(alignment, n);
  return *out != nullptr ? 0 : ENOMEM;
}
void free(void* p) {
  count_release(p);
  __libc_free(p);
}
}
#endif

// The replaced operators count and defer to the C allocator, which counts
// again; any non-zero figure is a failure, so the double count is harmless.
namespace {
void* allocate(std::size_t n) {
  count_allocation();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* allocate_aligned(std::size_t n, std::align_val_t a) {
  count_allocation();
  const auto align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
void release(void* p) {
  count_release(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n == 0 ? 1 : n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n == 0 ? 1 : n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

using brontalune_engine::bridge::BrontaluneEngine;
using brontalune_engine::params::Global;
using quillframe_bridge::note::NoteEvent;
using quillframe_bridge::transport::Transport;

std::uint32_t id(Global g) { return static_cast<std::uint32_t>(g); }

TEST(EngineAllocations, CountingSeesAllocationsAndLocks) {
  std::mutex m;
  std::shared_mutex s;
  armed = true;
  auto* p = new std::vector<int>(100);
  delete p;
  void* q = std::malloc(10);
  std::free(q);
  { const std::lock_guard hold(m); }
  { const std::shared_lock hold(s); }
  armed = false;
  EXPECT_GE(allocations, 3u);
  EXPECT_GE(releases, 3u);
  EXPECT_EQ(locks, 2u);
  allocations = releases = locks = 0;
}

// Six seconds of audio in varied blocks with notes past the steal threshold,
// pedal, bend, wheel and all-notes-off, every automatable parameter moving,
// tempo and play-state changes, a preset load, a host reset and the
// telemetry calls of every block.
TEST(EngineAllocations, AudioThreadOperationsAllocateAndLockNothing) {
  const auto& table = brontalune::PARAMS;
  auto preset = quillframe_model::preset::Preset::parse(brontalune::FACTORY[3].text);
  ASSERT_TRUE(preset.ok()) << preset.error();
  const std::vector<float> preset_values = preset->values_for(table);
  std::vector<std::uint32_t> automatable;
  for (const auto& row : table)
    if (row.automatable) automatable.push_back(row.id);
  ASSERT_EQ(automatable.size(), 85u);

  auto made = BrontaluneEngine::create(48000.0f);
  ASSERT_TRUE(made.ok());
  BrontaluneEngine engine = std::move(made).value();
  for (std::uint32_t i = 0; i < table.size(); ++i) engine.set_param(i, table[i].default_value);
  engine.reset();

  std::mt19937 rng(7);
  std::vector<float> left(2048), right(2048), spare(2048);
  std::uint64_t sinks = 0;
  float value_sum = 0.0f;
  const auto values = [&](std::uint32_t, float v) { value_sum += v; };
  const auto frame = [&](std::span<const std::uint32_t> words) { sinks += words.size(); };
  const std::uint32_t sizes[] = {1, 17, 64, 256, 500, 1024, 1500, 2048};

  armed = true;
  std::size_t frames = 0;
  for (std::uint64_t block = 0; frames < 288000; ++block) {
    Transport t;
    t.tempo = block % 40 < 20 ? 120.0 : 97.5 + static_cast<double>(block % 7);
    t.playing = block % 64 < 48;
    if (block % 97 == 0) t.tempo = std::numeric_limits<double>::quiet_NaN();
    engine.transport(t);

    const auto key = static_cast<std::uint8_t>(36 + rng() % 48);
    engine.note(NoteEvent::NoteOn{0, key, static_cast<float>(rng() % 128) / 127.0f});
    if (block % 3 == 0) engine.note(NoteEvent::NoteOff{0, static_cast<std::uint8_t>(36 + rng() % 48), 0.0f});
    if (block % 11 == 0) engine.note(NoteEvent::Midi{0xB0, 64, static_cast<std::uint8_t>(block % 22 == 0 ? 127 : 0)});
    if (block % 13 == 0) engine.note(NoteEvent::Midi{0xB0, 1, static_cast<std::uint8_t>(rng() % 128)});
    if (block % 17 == 0) engine.note(NoteEvent::PitchBend{0, 0, static_cast<float>(rng() % 200) / 100.0f - 1.0f});
    if (block % 150 == 149) engine.note(NoteEvent::Midi{0xB0, 123, 0});

    for (std::uint32_t i : automatable) {
      const auto& row = table[i];
      const float x = static_cast<float>(rng() % 1001) / 1000.0f;
      engine.set_param(i, row.min + (row.max - row.min) * x);
    }
    // Keep the load within the range a host would see for this long.
    engine.set_param(id(Global::Width), static_cast<float>(block % 8));

    if (block == 300) {
      engine.prepare_load();
      for (std::uint32_t i = 0; i < table.size(); ++i) engine.set_param(i, preset_values[i]);
    }
    if (block == 600) engine.reset();

    const std::uint32_t n = sizes[block % 8];
    if (block % 5 == 4) {
      const std::span<float> one[1] = {std::span<float>(spare).first(n)};
      engine.process(one);
    } else {
      const std::span<float> two[2] = {std::span<float>(left).first(n), std::span<float>(right).first(n)};
      engine.process(two);
    }
    engine.meters([](std::uint32_t, float, float) {});
    engine.values(values);
    engine.frame(frame);
    frames += n;
  }
  armed = false;

  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(releases, 0u);
  EXPECT_EQ(locks, 0u);
  EXPECT_GT(sinks, 0u) << "frames were published";
  EXPECT_TRUE(std::isfinite(value_sum));
}

}  // namespace
