// Renders every designed factory preset as a held four-note chord through the
// voices and the effect chain, and checks that it is usable as shipped: a
// peak between -12 and -1 dBFS, finite output, and a level envelope and
// spectrum clearly its own within its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <vector>

#include "brontalune/engine/effects.h"
#include "brontalune/engine/param_table.h"
#include "brontalune/engine/patch.h"
#include "brontalune/engine/synth.h"
#include "brontalune/src/factory.h"
#include "quillframe-model/preset.h"

namespace brontalune {
namespace {

// At 48 kHz the note-off falls at sample 96000. The render runs to 168000 samples, rounded up to
// whole blocks.
constexpr float kRate = 48000.0f;
constexpr std::size_t kBlock = 256;
constexpr double kHoldSeconds = 2.0;
constexpr double kTotalSeconds = 3.5;
constexpr std::size_t kEnvelopeFrame = 4800;  // 100 ms
// fft needs a power-of-two length, and 4096 is 2^12.
constexpr std::size_t kWindow = 4096;
constexpr int kBands = 16;  // octave thirds from about 40 Hz

struct Render {
  std::string name;
  // -200 sits below anything db can return, because db floors at 1e-9, which is -180 dB.
  double peak_db = -200.0;
  bool finite = true;
  std::vector<double> envelope_db;  // RMS per 100 ms
  std::vector<double> bands_db;     // band energies of the held chord, relative to their sum
};

// The 1e-9 floor keeps log10 finite for silent samples.
double db(double x) { return 20.0 * std::log10(std::max(x, 1e-9)); }

// Performs an in-place iterative radix-2 transform: a bit-reversal permutation, then butterflies
// of doubling length. The size n must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    // j is kept as the bit reversal of i. The loop clears the leading ones from the top bit down,
    // then sets the first zero, which adds one in reversed order.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * M_PI / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      // x steps through the twiddles w^k for k = 0 .. len/2 − 1.
      std::complex<double> x(1.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * x;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        x *= w;
      }
    }
  }
}

Render render(const quillframe_model::preset::FactoryPreset& entry) {
  Render r;
  r.name = std::string(entry.folder) + "/" + std::string(entry.name);
  auto preset = quillframe_model::preset::Preset::parse(entry.text);
  EXPECT_TRUE(preset);
  const auto values = preset->values_for(PARAMS);
  const auto patch = brontalune_engine::synth::Patch::from_values(
      std::span<const float, brontalune_engine::params::PARAM_COUNT>(values.data(), values.size()));
  brontalune_engine::synth::Synth synth(patch, kRate);
  brontalune_engine::fx::Fx fx(patch.fx, kRate);

  const bool bass = entry.folder == "Bass";
  // Bass presets play MIDI notes 36, 43, 48 and 52. All other presets play 60, 64, 67 and 71, two
  // octaves higher from the root.
  const std::uint8_t chord[4] = {static_cast<std::uint8_t>(bass ? 36 : 60), static_cast<std::uint8_t>(bass ? 43 : 64),
                                 static_cast<std::uint8_t>(bass ? 48 : 67), static_cast<std::uint8_t>(bass ? 52 : 71)};
  for (auto key : chord) synth.note_on(key, 0.8f);

  const std::size_t total = static_cast<std::size_t>(kTotalSeconds * kRate);
  const std::size_t release_at = static_cast<std::size_t>(kHoldSeconds * kRate);
  std::vector<float> mono;
  mono.reserve(total);
  std::vector<float> l(kBlock), rr(kBlock), ol(kBlock), orr(kBlock);
  for (std::size_t at = 0; at < total; at += kBlock) {
    // Note-off fires in the single block that contains sample 96000. Since 96000 / 256 = 375
    // exactly, that block starts at 96000.
    if (at <= release_at && release_at < at + kBlock) {
      for (auto key : chord) synth.note_off(key);
    }
    std::fill(l.begin(), l.end(), 0.0f);
    std::fill(rr.begin(), rr.end(), 0.0f);
    synth.render(l, rr);
    fx.process(l, rr, ol, orr);
    for (std::size_t i = 0; i < kBlock; ++i) {
      if (!std::isfinite(ol[i]) || !std::isfinite(orr[i])) r.finite = false;
      // The peak is taken over both output channels before the mono mixdown.
      r.peak_db = std::max(r.peak_db, db(std::max(std::fabs(ol[i]), std::fabs(orr[i]))));
      mono.push_back(0.5f * (ol[i] + orr[i]));
    }
  }
  // Only whole frames count. 657 blocks give 168192 samples, which is 35 frames of 4800, and the
  // last 192 samples are dropped.
  for (std::size_t at = 0; at + kEnvelopeFrame <= mono.size(); at += kEnvelopeFrame) {
    double sum = 0.0;
    for (std::size_t i = at; i < at + kEnvelopeFrame; ++i) sum += double(mono[i]) * mono[i];
    // Frames are floored at -80 dB so that silent tails compare as equal instead of differing by
    // arbitrary depths.
    r.envelope_db.push_back(std::max(db(std::sqrt(sum / kEnvelopeFrame)), -80.0));
  }
  // The spectrum of the held chord, 1 s in, Hann-windowed.
  std::vector<std::complex<double>> a(kWindow);
  // The window covers samples 48000..52095, well before the release at 96000, so it captures the
  // held chord.
  const std::size_t start = static_cast<std::size_t>(1.0 * kRate);
  for (std::size_t i = 0; i < kWindow; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kWindow);
    a[i] = w * mono[start + i];
  }
  fft(a);
  // Starting each band at 1e-12 keeps log10 finite for bands that receive no bins.
  std::vector<double> energy(kBands, 1e-12);
  // The loop skips the DC bin and stops below Nyquist.
  for (std::size_t k = 1; k < kWindow / 2; ++k) {
    const double hz = static_cast<double>(k) * kRate / kWindow;
    // Each band spans two thirds of an octave. For example, bin 10 is 117.2 Hz: log2(2.93) × 1.5 =
    // 2.33, so it goes to band 2. Bins at or below 3 (≤ 35.2 Hz) give negative bands and are
    // dropped.
    const int band = static_cast<int>(std::floor(std::log2(hz / 40.0) * 1.5));
    if (band >= 0 && band < kBands) energy[band] += std::norm(a[k]);
  }
  double sum = 0.0;
  for (double e : energy) sum += e;
  // Each band is expressed relative to the total energy, so overall loudness does not count toward
  // the spectrum difference. Values are floored at -60 dB.
  for (double e : energy) r.bands_db.push_back(std::max(10.0 * std::log10(e / sum), -60.0));
  return r;
}

// Assumes that b is at least as long as a. Every render yields 35 envelope frames and 16 bands, so
// the pairs always match.
double mean_abs_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
  return d / static_cast<double>(a.size());
}

TEST(FactoryRender, EveryDesignedPresetIsLevelledFiniteAndDistinct) {
  std::map<std::string, std::vector<Render>> folders;
  for (const auto& entry : FACTORY) {
    if (entry.folder == "Init") continue;
    Render r = render(entry);
    EXPECT_TRUE(r.finite) << r.name;
    EXPECT_GE(r.peak_db, -12.0) << r.name;
    EXPECT_LE(r.peak_db, -1.0) << r.name;
    std::printf("%-24s peak %6.1f dBFS\n", r.name.c_str(), r.peak_db);
    folders[std::string(entry.folder)].push_back(std::move(r));
  }
  for (const auto& [folder, renders] : folders) {
    for (std::size_t i = 0; i < renders.size(); ++i) {
      for (std::size_t j = i + 1; j < renders.size(); ++j) {
        const double envelope = mean_abs_difference(renders[i].envelope_db, renders[j].envelope_db);
        const double spectrum = mean_abs_difference(renders[i].bands_db, renders[j].bands_db);
        std::printf("%-24s %-24s envelope %5.1f dB, spectrum %5.1f dB\n", renders[i].name.c_str(),
                    renders[j].name.c_str(), envelope, spectrum);
        // Within each folder, every pair must differ by more than 4 dB in total, summing the mean
        // envelope difference and the mean spectrum difference.
        EXPECT_GT(envelope + spectrum, 4.0) << renders[i].name << " and " << renders[j].name << " sound alike";
      }
    }
  }
}

}  // namespace
}  // namespace brontalune
