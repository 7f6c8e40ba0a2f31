// The drawing types painters receive, declared ahead of the rasteriser layer
// that defines them: the target pixel map and the transform from logical to
// device pixels.
#pragma once

namespace quillframe_core::paint {
class Pixmap;
struct Transform;
}  // namespace quillframe_core::paint
