// The designed factory presets are levelled by loudness: a held four-note
// chord at velocity 0.8 measures within 3 dB of one target, and an eight-note
// chord at velocity 0.8 peaks below -1 dBFS with the limiter off. Loudness is
// the mean square of both channels through the K-weighting of ITU-R BS.1770
// (a high shelf and a high-pass), over the held chord, in dB (LKFS, ungated).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/factory.h"
#include "factory_sound.h"

namespace brontalune::factory_sound {
namespace {

constexpr double kTargetLkfs = -18.0;
constexpr double kToleranceDb = 3.0;
constexpr double kPeakCeilingDbfs = -1.0;
constexpr std::size_t kHold = 96000;      // 2 s
constexpr std::size_t kRelease = 72000;   // 1.5 s after the release

// One biquad, direct form I, in double; coefficients for 48 kHz.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

double k_weighted_lkfs(const std::vector<float>& interleaved, std::size_t frames) {
  double sum = 0.0;
  for (int c = 0; c < 2; ++c) {
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad high_pass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    for (std::size_t i = 0; i < frames; ++i) {
      const double y = high_pass.step(shelf.step(interleaved[2 * i + c]));
      sum += y * y;
    }
  }
  return -0.691 + 10.0 * std::log10(std::max(sum / static_cast<double>(frames), 1e-30));
}

double peak_dbfs(const std::vector<float>& interleaved) {
  float peak = 0.0f;
  for (float x : interleaved) peak = std::max(peak, std::fabs(x));
  return 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-30));
}

std::vector<NoteAt> held(const std::vector<std::uint8_t>& keys) {
  std::vector<NoteAt> score;
  for (auto k : keys) score.push_back({0, k, true});
  for (auto k : keys) score.push_back({kHold, k, false});
  return score;
}

TEST(FactorySound, DesignedPresetsAreLevelledByLoudness) {
  std::size_t volume = 0;
  while (PARAMS[volume].name != "Volume") ++volume;
  std::size_t limiter = 0;
  while (PARAMS[limiter].name != "Limiter") ++limiter;
  for (const auto& entry : FACTORY) {
    if (entry.folder == "Init") continue;
    std::vector<float> values = values_of(entry);
    const std::vector<std::uint8_t> four = chord_for(entry);
    const std::vector<float> chord = render(values, held(four), kHold + kRelease, 256);
    const double lkfs = k_weighted_lkfs(chord, kHold);
    const double peak4 = peak_dbfs(chord);

    // Cmaj7 over two octaves, from C2 for basses and C3 for the rest.
    const std::uint8_t root = entry.folder == "Bass" ? 36 : 48;
    std::vector<std::uint8_t> eight;
    for (int octave : {0, 12})
      for (int step : {0, 4, 7, 11}) eight.push_back(static_cast<std::uint8_t>(root + octave + step));
    values[limiter] = 0.0f;
    const double peak = peak_dbfs(render(values, held(eight), kHold + kRelease, 256));
    std::printf("%-24s loudness %6.1f LKFS, four-note peak %6.1f, eight-note peak %6.1f dBFS, Volume %5.1f dB\n",
                label(entry).c_str(), lkfs, peak4, peak, values[volume]);
    EXPECT_NEAR(lkfs, kTargetLkfs, kToleranceDb) << label(entry);
    EXPECT_LT(peak, kPeakCeilingDbfs) << label(entry);
  }
}

}  // namespace
}  // namespace brontalune::factory_sound
