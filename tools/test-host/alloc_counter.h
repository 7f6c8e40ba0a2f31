// Counts the allocations made through operator new while counting is on,
// in this program and in every library it loads.
#pragma once

#include <atomic>

namespace test_host {

extern std::atomic<bool> g_count_allocations;
extern std::atomic<long> g_allocations;

// Counts while it lives.
struct CountAllocations {
  CountAllocations() {
    g_allocations = 0;
    g_count_allocations = true;
  }
  ~CountAllocations() { g_count_allocations = false; }
  long count() const { return g_allocations.load(); }
};

}  // namespace test_host
