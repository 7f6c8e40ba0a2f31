#include "quillframe/preset_io.h"

#include <string>

namespace quillframe::presets {

bool is_import_file(std::string_view file_name) {
  // The suffixes are ASCII. Of the characters outside ASCII only the Kelvin
  // sign (U+212A) lower-cases to a lone ASCII letter, "k", so folding ASCII
  // capitals and that sign decides the test exactly.
  static constexpr std::string_view kKelvin = "\xE2\x84\xAA";
  std::string lower;
  lower.reserve(file_name.size());
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    char c = file_name[i];
    if (file_name.substr(i, kKelvin.size()) == kKelvin) {
      lower.push_back('k');
      i += kKelvin.size() - 1;
      continue;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    lower.push_back(c);
  }
  auto ends = [&](std::string_view suffix) {
    return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return ends(".preset") || ends(".presetbank");
}

}  // namespace quillframe::presets
