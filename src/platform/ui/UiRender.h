// The render walk: every active graphic adds itself to the frame's draw list, in hierarchy
// order, with the opacity of the groups above it and the sort key of its canvas.
#pragma once

namespace platform {

class Scene;
class FontSet;
struct DrawList;

void BuildDrawList(Scene& scene, const FontSet& fonts, DrawList& out);

}  // namespace platform
