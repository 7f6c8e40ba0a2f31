// The sound regression gate: every factory preset plays a short chord through
// the whole engine and is null-tested against its golden render in
// tests/golden/<Folder>/<Name>.golden. A change that keeps the sound exact
// leaves every render bit-identical (the full render's hash matches); one that
// only changes rounding must keep the peak difference below -120 dBFS.
//
// When a change of sound is meant, write new goldens and commit them:
//   BRONTALUNE_WRITE_GOLDEN=1 build/asan/brontalune/presets/brontalune-presets_tests
//       --gtest_filter='FactorySound.GoldenRenders*'   (one command line)
// The goldens are the same in every build (-ffp-contract=off, no fast math):
// Debug with the sanitizers and Release render the same bits.
//
// A golden file: the 8 bytes "BRGOLD01", the frame count and the stride as
// 32-bit words, the 64-bit FNV-1a hash of the whole interleaved render's float
// bits, then every stride-th stereo frame as two 32-bit floats, all little-endian.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brontalune/src/factory.h"
#include "factory_sound.h"
#include "orvane-fx/null_test.h"

namespace brontalune::factory_sound {
namespace {

static_assert(std::endian::native == std::endian::little, "golden files are little-endian");

constexpr char kMagic[8] = {'B', 'R', 'G', 'O', 'L', 'D', '0', '1'};
constexpr std::uint32_t kFrames = 24000;  // 0.5 s
constexpr std::uint32_t kStride = 24;
constexpr std::uint64_t kRelease = 14400;
constexpr double kRoundingLimitDbfs = -120.0;

struct Golden {
  std::uint32_t frames = 0;
  std::uint32_t stride = 0;
  std::uint64_t hash = 0;
  std::vector<float> samples;  // interleaved, every stride-th frame
};

std::uint64_t fnv1a(const std::vector<float>& x) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (float v : x) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b) {
      h ^= (bits >> (8 * b)) & 0xFFu;
      h *= 0x100000001b3ull;
    }
  }
  return h;
}

Golden golden_of(const std::vector<float>& render) {
  Golden g{kFrames, kStride, fnv1a(render), {}};
  for (std::size_t f = 0; f < kFrames; f += kStride) {
    g.samples.push_back(render[2 * f]);
    g.samples.push_back(render[2 * f + 1]);
  }
  return g;
}

std::filesystem::path path_of(const quillframe_model::preset::FactoryPreset& entry) {
  return std::filesystem::path(BRONTALUNE_SOURCE_DIR) / "brontalune/presets/tests/golden" / std::string(entry.folder) /
         (std::string(entry.name) + ".golden");
}

void write(const std::filesystem::path& path, const Golden& g) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(kMagic, sizeof kMagic);
  out.write(reinterpret_cast<const char*>(&g.frames), sizeof g.frames);
  out.write(reinterpret_cast<const char*>(&g.stride), sizeof g.stride);
  out.write(reinterpret_cast<const char*>(&g.hash), sizeof g.hash);
  out.write(reinterpret_cast<const char*>(g.samples.data()),
            static_cast<std::streamsize>(g.samples.size() * sizeof(float)));
}

bool read(const std::filesystem::path& path, Golden& g) {
  std::ifstream in(path, std::ios::binary);
  char magic[sizeof kMagic];
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
  in.read(reinterpret_cast<char*>(&g.frames), sizeof g.frames);
  in.read(reinterpret_cast<char*>(&g.stride), sizeof g.stride);
  in.read(reinterpret_cast<char*>(&g.hash), sizeof g.hash);
  if (!in || g.frames != kFrames || g.stride != kStride) return false;
  g.samples.resize(2 * ((kFrames + kStride - 1) / kStride));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(g.samples.data()),
                                   static_cast<std::streamsize>(g.samples.size() * sizeof(float))));
}

TEST(FactorySound, GoldenRendersAreUnchanged) {
  const bool writing = std::getenv("BRONTALUNE_WRITE_GOLDEN") != nullptr;
  for (const auto& entry : FACTORY) {
    const std::vector<std::uint8_t> keys = chord_for(entry);
    std::vector<NoteAt> score;
    for (auto k : keys) score.push_back({0, k, true});
    for (auto k : keys) score.push_back({kRelease, k, false});
    const Golden now = golden_of(render(entry, score, kFrames, 256));
    const std::filesystem::path path = path_of(entry);
    if (writing) write(path, now);

    Golden stored;
    ASSERT_TRUE(read(path, stored)) << "missing or unreadable golden " << path;
    if (now.hash == stored.hash) {
      std::printf("%-24s exact\n", label(entry).c_str());
      continue;
    }
    const double peak = orvane_fx::test_util::null_test_peak_dbfs(now.samples, stored.samples);
    std::printf("%-24s not exact: peak difference %.1f dBFS\n", label(entry).c_str(), peak);
    EXPECT_LE(peak, kRoundingLimitDbfs) << label(entry) << " no longer sounds as its golden render";
  }
}

}  // namespace
}  // namespace brontalune::factory_sound
