// libFuzzer target: the UTF-8 operations agree with each other on any bytes.
// Decoding walks every byte once; the lossy form is valid and equals the text
// exactly when the text is valid; counts, offsets and cuts fall on the same
// boundaries; encoding a decoded character gives its bytes back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-base/utf8.h"

namespace {

namespace utf8 = quillframe_base::utf8;

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::size_t> starts;
  bool all_valid = true;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const utf8::Decoded d = utf8::decode(text, i);
    require(d.length >= 1 && d.length <= 4 && i + d.length <= text.size());
    all_valid = all_valid && d.valid;
    if (d.valid) {
      std::string again;
      utf8::encode(d.value, again);
      require(again == text.substr(i, d.length));
    } else {
      require(d.value == utf8::kReplacement);
    }
    std::size_t j = i;
    require(utf8::next(text, j) == d.value && j == i + d.length);
    i += d.length;
  }
  require(utf8::valid(text) == all_valid);
  require(utf8::count(text) == starts.size());
  const std::string lossy = utf8::lossy(text);
  require(utf8::valid(lossy));
  require(utf8::count(lossy) == starts.size());
  require((lossy == text) == all_valid);

  // Boundaries: the character starts and the end.
  starts.push_back(text.size());
  // offset_of walks from the start: 64 indices spread over the text keep
  // the check linear.
  const std::size_t step = starts.size() / 64 + 1;
  for (std::size_t k = 0; k < starts.size(); k += step) require(utf8::offset_of(text, k) == starts[k]);
  require(utf8::offset_of(text, starts.size() - 1) == text.size());
  require(utf8::offset_of(text, starts.size() + 5) == text.size());
  std::size_t at = 0;  // the last boundary at or below the limit
  for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
    while (at + 1 < starts.size() && starts[at + 1] <= limit) ++at;
    require(utf8::cut(text, limit) == starts[at]);
  }
  std::string a(text), b(text);
  for (char& c : b) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  require(utf8::ascii_iequal(a, b));
  return 0;
}
