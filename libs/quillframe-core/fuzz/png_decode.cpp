// libFuzzer target: any bytes either decode to a premultiplied pixel map of
// an allowed size or give an error text.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "quillframe-core/paint.h"
#include "quillframe-core/png.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace paint = quillframe_core::paint;
  auto image = quillframe_core::png::decode(std::span<const std::uint8_t>(data, size));
  if (!image) {
    require(!image.error().empty());
    return 0;
  }
  const std::uint64_t w = image->width(), h = image->height();
  require(w >= 1 && h >= 1 && w * h <= quillframe_core::png::kMaxPixels);
  const auto px = image->data();
  require(px.size() == w * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const std::uint8_t a = px[i + paint::kAlpha];
    require(px[i + paint::kRed] <= a && px[i + paint::kGreen] <= a && px[i + paint::kBlue] <= a);
  }
  return 0;
}
