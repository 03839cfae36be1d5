// The blends that stand in for the software renderer's own blits: the division by 255, the
// formulas on hand-worked pixels, and the four-at-a-time forms against the one-at-a-time ones.
// (That they match SDL's blits byte for byte is checked by the renderer before it uses them,
// and by the renderer tests that compare whole frames with SDL's.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/Blend.h"

using namespace platform::blend;

TEST(Blend, DivisionBy255IsExactOverEveryProductOfTwoBytes) {
  for (unsigned x = 0; x <= 255u * 255u; ++x) ASSERT_EQ(Div255(x), x / 255) << x;
}

namespace {
std::uint32_t BlendOne(std::uint32_t src, std::uint32_t dst, Tint t, bool swap) {
  BlendTintedReference(reinterpret_cast<std::uint8_t*>(&dst), 4, reinterpret_cast<const std::uint8_t*>(&src), 4, 1, 1, swap, t);
  return dst;
}
std::uint32_t SwappedOne(std::uint32_t src, std::uint32_t dst) {
  BlendSwappedReference(reinterpret_cast<std::uint8_t*>(&dst), 4, reinterpret_cast<const std::uint8_t*>(&src), 4, 1, 1);
  return dst;
}
}  // namespace

TEST(Blend, PixelsWorkedByHand) {
  struct Case {
    std::uint32_t src, dst;
    Tint tint;
    bool swap;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0xff102030, 0xff405060, {}, false, 0xff102030},                      // opaque, untinted: the source
      {0x00102030, 0x80405060, {}, false, 0x80405060},                      // clear: the frame
      {0xff804020, 0xff000000, {128, 255, 255, 255}, false, 0xff404020},    // red tinted by half
      {0xff804020, 0xff000000, {128, 255, 255, 255}, true, 0xff104080},     // red and blue swapped, then tinted
      {0xffffffff, 0xff000000, {255, 255, 255, 128}, false, 0xff808080},    // faded to half over black
      {0x80ff0000, 0xff0000ff, {}, false, 0xff80007f},                      // half red over blue
  };
  for (const Case& c : cases) EXPECT_EQ(BlendOne(c.src, c.dst, c.tint, c.swap), c.want) << std::hex << c.src;
  // Untinted, swapped: clear keeps, opaque copies (red and blue exchanged), half blends by >> 8.
  EXPECT_EQ(SwappedOne(0x00112233, 0x44556677), 0x44556677u);
  EXPECT_EQ(SwappedOne(0xff112233, 0x00000000), 0xff332211u);
  EXPECT_EQ(SwappedOne(0x800000ff, 0xff000000), 0xfe7f0000u);  // alpha by >> 8 too
}

TEST(Blend, FourAtATimeGivesTheSameBytesAsOneAtATime) {
  constexpr int W = 37, H = 9;  // row ends that are not a multiple of four
  std::vector<std::uint8_t> src(W * H * 4), dst(W * H * 4);
  std::uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 40; ++round) {
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(next() >> 24);
    for (size_t i = 0; i < dst.size(); ++i) dst[i] = static_cast<std::uint8_t>(next() >> 24);
    // Runs of clear and of opaque pixels, as sprites have (the fast paths).
    for (int p = 0; p < W * H; ++p) {
      if ((p / 8) % 3 == 0) src[static_cast<size_t>(p) * 4 + 3] = 0;
      if ((p / 8) % 3 == 1) src[static_cast<size_t>(p) * 4 + 3] = 255;
    }
    const Tint t{static_cast<std::uint8_t>(next() >> 24), static_cast<std::uint8_t>(next() >> 24),
                 static_cast<std::uint8_t>(next() >> 24), round % 2 ? std::uint8_t{255} : static_cast<std::uint8_t>(next() >> 24)};
    for (bool swap : {false, true}) {
      std::vector<std::uint8_t> a = dst, b = dst;
      BlendTinted(a.data(), W * 4, src.data(), W * 4, W, H, swap, t);
      BlendTintedReference(b.data(), W * 4, src.data(), W * 4, W, H, swap, t);
      ASSERT_EQ(a, b) << "round " << round << (swap ? ", swapped" : "");
    }
    std::vector<std::uint8_t> a = dst, b = dst;
    BlendSwapped(a.data(), W * 4, src.data(), W * 4, W, H);
    BlendSwappedReference(b.data(), W * 4, src.data(), W * 4, W, H);
    ASSERT_EQ(a, b) << "untinted, round " << round;
  }
}
