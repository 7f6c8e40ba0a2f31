/*
 * Sets up a modulated delay line. capacity_for sizes the ring, and each ResonatorBank turns an
 * angular frequency and a decay rate into two-pole coefficients for the sample rate. clear zeros
 * the ring and both filter states but keeps the settings and the jitter.
 */
#include "orvane-dsp/delay_line.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "quillframe-base/numeric.h"

namespace orvane_dsp::fx::delay_line {
namespace {

namespace num = quillframe_base::num;

// The two resonator banks: angular frequency and decay rate, per second.
constexpr double kOmega[2] = {20000.0, 30000.0};
constexpr double kSigma[2] = {30000.0, 50000.0};

std::size_t capacity_for(float max_seconds, float sample_rate) {
  const double sr = sample_rate;
  // Two extra samples leave room for interpolation; for example, 1 s at 48 kHz asks for about
  // 48002 samples.
  const double samples = std::ceil((static_cast<double>(max_seconds) + 2.0 / sr) * sr);
  // Rounding up to a power of two lets mask = capacity - 1 wrap indices, so about 48002 samples
  // becomes a ring of 65536.
  return std::max<std::size_t>(std::bit_ceil(num::sat_cast<std::size_t>(samples)), 1);
}

}  // namespace

DelayBuffer::DelayBuffer(std::size_t capacity) : buffer(capacity, 0.0f), mask(capacity - 1) {}

void DelayBuffer::clear() {
  std::fill(buffer.begin(), buffer.end(), 0.0f);
  write = 0;
}

std::string DelayBuffer::debug() const {
  return "DelayBuffer { capacity: " + std::to_string(capacity()) + ", write: " + std::to_string(write) + " }";
}

ResonatorBank::ResonatorBank(double omega, double sigma, float sample_rate) {
  const double r = std::exp(-sigma / sample_rate);
  a1 = static_cast<float>(-2.0 * r * std::cos(omega / sample_rate));
  a2 = static_cast<float>(r * r);
}

ModDelayLine::ModDelayLine(float max_seconds, float sr)
    : ring(capacity_for(max_seconds, sr)),
      banks{ResonatorBank(kOmega[0], kSigma[0], sr), ResonatorBank(kOmega[1], kSigma[1], sr)},
      sample_rate(sr) {}

// Amounts are clamped to 0..1, so 1.5 is stored as 1 and -0.2 as 0.
void ModDelayLine::set_jitter_amount(float amount) { jitter_amount = num::min(num::max(amount, 0.0f), 1.0f); }

void ModDelayLine::clear() {
  ring.clear();
  for (ResonatorBank& b : banks) b.y1 = b.y2 = 0.0f;
}

}  // namespace orvane_dsp::fx::delay_line
