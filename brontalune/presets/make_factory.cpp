// Writes the factory preset table from the readable sources:
//   make_factory SOURCE_DIR OUTPUT.cpp           write the table
//   make_factory --check SOURCE_DIR OUTPUT.cpp   fail when it is out of date
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "brontalune/engine/param_table.h"
#include "brontalune/presets/factory_source.h"

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::fprintf(stderr, "usage: make_factory [--check] SOURCE_DIR OUTPUT.cpp\n");
    return 2;
  }
  const std::string dir = argv[check ? 2 : 1];
  const std::string out_path = argv[check ? 3 : 2];
  auto entries = brontalune::factory_source::load(dir, brontalune::PARAMS);
  if (!entries) {
    std::fprintf(stderr, "make_factory: %s\n", entries.error().c_str());
    return 1;
  }
  const std::string source = brontalune::factory_source::table_source(*entries);
  if (check) {
    std::ifstream in(out_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str() != source) {
      std::fprintf(stderr, "make_factory: %s is out of date; build the target factory_presets\n", out_path.c_str());
      return 1;
    }
    return 0;
  }
  std::ofstream(out_path, std::ios::binary) << source;
  std::printf("make_factory: wrote %zu presets to %s\n", entries->size(), out_path.c_str());
  return 0;
}
