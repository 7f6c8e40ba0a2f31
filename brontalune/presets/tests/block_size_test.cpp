// The same notes give the same output, bit for bit, whatever block sizes the
// host uses, with notes placed inside blocks; for every factory preset.
#include <gtest/gtest.h>

#include <cstring>

#include "brontalune/src/factory.h"
#include "factory_sound.h"
#include "orvane-fx/null_test.h"

namespace brontalune::factory_sound {
namespace {

TEST(FactorySound, EveryBlockSizeGivesTheSameBits) {
  // Silence first (the stages skip it), a chord spread over odd frames, its
  // release, short enough to stay quick under the sanitizers.
  constexpr std::size_t kFrames = 12000;
  for (const auto& entry : FACTORY) {
    const std::vector<std::uint8_t> keys = chord_for(entry);
    const NoteAt score[] = {{1001, keys[0], true},  {1037, keys[1], true},  {1100, keys[2], true},
                            {2345, keys[3], true},  {6000, keys[0], false}, {6001, keys[1], false},
                            {7000, keys[2], false}, {7500, keys[3], false}};
    const std::vector<float> reference = render(entry, score, kFrames, 4096);
    for (const std::size_t block : {1u, 64u, 256u, 1000u}) {
      const std::vector<float> out = render(entry, score, kFrames, block);
      EXPECT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(float)), 0)
          << label(entry) << " at block size " << block << " differs from 4096 by "
          << orvane_fx::test_util::null_test_peak_dbfs(out, reference) << " dBFS";
    }
  }
}

}  // namespace
}  // namespace brontalune::factory_sound
