// Whole sounds of fixed seeds, every value compared bit for bit: any change to
// the order of draws or to the float arithmetic of the randomiser fails here.
// The stored values come from the separate model in random_golden.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/random_sound.h"
#include "quillframe-base/numeric.h"

namespace {

namespace num = quillframe_base::num;
using brontalune::random::Flavour;
using quillframe::random::Rng;

struct Golden {
  std::uint32_t seed;
  int flavour;
  std::string name;
  std::vector<std::uint32_t> bits;
};

std::vector<std::uint32_t> read_words(std::istream& in) {
  std::vector<std::uint32_t> out;
  std::string line;
  std::getline(in, line);
  std::istringstream words(line);
  std::string w;
  while (words >> w) out.push_back(static_cast<std::uint32_t>(std::stoul(w, nullptr, 16)));
  return out;
}

// "base w0 w1 ..." then, per seed, "seed flavour name words..." and a line of
// 238 hexadecimal float bit patterns.
bool load(const std::string& path, std::vector<float>& base, std::vector<Golden>& sounds) {
  std::ifstream in(path);
  if (!in) return false;
  std::string tag;
  in >> tag;
  for (std::uint32_t w : read_words(in)) base.push_back(num::from_bits(w));
  std::uint32_t seed;
  while (in >> seed) {
    Golden g;
    g.seed = seed;
    in >> g.flavour;
    std::getline(in, g.name);
    g.name.erase(0, g.name.find_first_not_of(' '));
    g.bits = read_words(in);
    sounds.push_back(std::move(g));
  }
  return true;
}

void check_file(const std::string& path) {
  std::vector<float> base;
  std::vector<Golden> sounds;
  ASSERT_TRUE(load(path, base, sounds)) << path;
  ASSERT_EQ(base.size(), 238u);
  ASSERT_FALSE(sounds.empty());
  // The stored base is the table's defaults, as the editor passes them.
  for (std::size_t i = 0; i < 238; ++i)
    EXPECT_EQ(num::bits(base[i]), num::bits(brontalune::PARAMS[i].default_value)) << i;
  for (const Golden& g : sounds) {
    Rng rng(g.seed);
    auto sound = brontalune::random::random_sound(rng, base, base);
    EXPECT_EQ(Flavour::of(g.seed).index(), g.flavour) << g.seed;
    EXPECT_EQ(sound.name, g.name) << g.seed;
    ASSERT_EQ(sound.values.size(), 238u);
    ASSERT_EQ(g.bits.size(), 238u);
    int wrong = 0;
    for (std::size_t i = 0; i < 238; ++i) {
      if (num::bits(sound.values[i]) != g.bits[i] && wrong++ < 5)
        ADD_FAILURE() << "seed " << g.seed << " parameter " << i << ": got " << sound.values[i]
                      << ", want " << num::from_bits(g.bits[i]);
    }
  }
}

TEST(RandomGolden, FixedSeedsGiveTheStoredSounds) {
  check_file(std::string(BRONTALUNE_SOURCE_DIR) + "/brontalune/src/tests/random_golden.txt");
}

// A longer comparison against an outside table, when one is named.
TEST(RandomGolden, ExternalTable) {
  const char* path = std::getenv("BRONTALUNE_RANDOM_TABLE");
  if (!path) GTEST_SKIP();
  check_file(path);
}

}  // namespace
