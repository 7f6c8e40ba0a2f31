// Replaces the global allocation functions; the loaded plug-in resolves them
// here too.
#include "test-host/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace test_host {
// Off by default; counting happens only while it is set.
std::atomic<bool> g_count_allocations{false};
// Atomic, so allocations on any thread, including inside the loaded plug-in, are counted without a
// race.
std::atomic<long> g_allocations{0};
}  // namespace test_host

namespace {

// A zero-byte request becomes one byte, so a successful new still returns a usable non-null
// pointer.
void* allocate(std::size_t n) noexcept {
  // A relaxed load suffices because only the flag's value matters, not ordering with other memory.
  if (test_host::g_count_allocations.load(std::memory_order_relaxed)) ++test_host::g_allocations;
  return std::malloc(n == 0 ? 1 : n);
}

void* allocate(std::size_t n, std::align_val_t a) noexcept {
  if (test_host::g_count_allocations.load(std::memory_order_relaxed)) ++test_host::g_allocations;
  const auto align = static_cast<std::size_t>(a);
  // aligned_alloc needs a size that is a multiple of the alignment. n=10 with alignment 16 rounds
  // to 16, and n=0 asks for 16.
  return std::aligned_alloc(align, (n + align - 1) / align * align + (n == 0 ? align : 0));
}

}  // namespace

// The throwing forms turn a null result into bad_alloc; the nothrow forms below pass null through.
void* operator new(std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = allocate(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = allocate(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate(n, a); }

// Every form frees with free, which matches both malloc and aligned_alloc; size and alignment
// arguments are ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
