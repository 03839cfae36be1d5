// Blending a tinted or faded picture onto a frame, with the exact arithmetic of the software
// renderer's own blit for that case (per channel, integer division by 255):
//   s = s * mod / 255 (colour channels by the tint, alpha by the fade),
//   colour: d = s * sa / 255 + (255 - sa) * d / 255,  alpha: d = sa + (255 - sa) * d / 255.
// Done four pixels at a time where the processor allows, it gives the same bytes as the one
// pixel at a time form (BlendTintedReference), which tests compare it with.
//
// Pixels are 32-bit words, alpha in the top byte, red in bits 16-23 on the frame; the source
// has red and blue the same way round or, with `swapRedBlue`, exchanged.
#pragma once

#include <cstdint>

namespace platform::blend {

struct Tint {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// x / 255 for 0 <= x <= 255 * 255, without dividing.
constexpr unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// Blends a w x h block of `src` (`srcPitch` bytes a row) onto `dst` (`dstPitch` bytes a row).
void BlendTinted(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h, bool swapRedBlue,
                 Tint tint);
// The same, one pixel at a time.
void BlendTintedReference(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h,
                          bool swapRedBlue, Tint tint);

// Blending an untinted picture whose red and blue are the other way round from the frame's,
// with the arithmetic of the software renderer's blit for that case (per channel
// d + ((s - d) * sa >> 8) on red and blue together in one word, then green; alpha
// sa + (da * (255 - sa) >> 8); clear pixels left, opaque ones copied).
void BlendSwapped(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h);
void BlendSwappedReference(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h);

}  // namespace platform::blend
