// Flush-to-zero and denormals-are-zero for the length of a scope; the saved
// control word comes back on every way out.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace quillframe_clap::fpu {

class DenormalsOff {
 public:
#if defined(__x86_64__) || defined(__i386__)
  static constexpr unsigned kFlushBits = 0x8040;  // FTZ (0x8000) and DAZ (0x0040)
  DenormalsOff() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushBits); }
  ~DenormalsOff() { _mm_setcsr(saved_); }
#else
  DenormalsOff() = default;
#endif
  DenormalsOff(const DenormalsOff&) = delete;
  DenormalsOff& operator=(const DenormalsOff&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  unsigned saved_;
#endif
};

}  // namespace quillframe_clap::fpu
