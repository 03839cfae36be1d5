// Float-to-pixel conversions shared by the SDL renderer's drawing and text layout.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform::sdlpx {

// Float to int for pixel coordinates, clamped so that a wild value cannot overflow.
inline int ToInt(float v) { return static_cast<int>(std::clamp(v, -1e7f, 1e7f)); }
inline int RoundTo(float v, int lo, int hi) { return std::isfinite(v) ? std::clamp(ToInt(std::round(v)), lo, hi) : lo; }

}  // namespace platform::sdlpx
