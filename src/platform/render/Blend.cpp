// Tinted blending (see Blend.h).
#include "platform/render/Blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace platform::blend {

namespace {

// Goes through memcpy because `p` is a plain byte pointer with no alignment promise; a cast to a
// 32-bit pointer could break alignment and aliasing rules. On little-endian x86 the first byte in
// memory lands in the lowest bits.
std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Alpha and green stay put while the two outer colour bytes trade places: 0x80112233 becomes
// 0x80332211. Applying it twice gives the original back.
std::uint32_t SwapRedBlue(std::uint32_t v) { return (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16); }

// Scalar source-over with a tint. The source is swapped before the tint is applied, so `t.r`
// scales whichever byte ends up in bits 16..23. Source colours are multiplied by their alpha here,
// while the destination's are only scaled by 255 - sa, so the destination is treated as already
// premultiplied. An `n` of zero or less writes nothing.
void BlendRow(std::uint8_t* d, const std::uint8_t* s, int n, bool swap, Tint t) {
  for (int x = 0; x < n; ++x, d += 4, s += 4) {
    std::uint32_t sp = Load(s);
    if (swap) sp = SwapRedBlue(sp);
    const std::uint32_t dp = Load(d);
    const unsigned sa = Div255(((sp >> 24) & 0xff) * t.a);
    // Two separate divisions, tint first and then alpha, each rounding on its own. Folding them
    // into one product could change the low bit of the result.
    const unsigned sr = Div255(Div255(((sp >> 16) & 0xff) * t.r) * sa);
    const unsigned sg = Div255(Div255(((sp >> 8) & 0xff) * t.g) * sa);
    const unsigned sb = Div255(Div255((sp & 0xff) * t.b) * sa);
    const unsigned inv = 255 - sa;
    const unsigned dr = sr + Div255(inv * ((dp >> 16) & 0xff)), dg = sg + Div255(inv * ((dp >> 8) & 0xff));
    const unsigned db = sb + Div255(inv * (dp & 0xff)), da = sa + Div255(inv * (dp >> 24));
    // The channels are joined without masks, so each sum must stay within 0..255 or it would carry
    // into its neighbour. It does as long as Div255 gives back k for 255 * k: a source term is
    // then at most sa and a destination term at most 255 - sa.
    const std::uint32_t out = (da << 24) | (dr << 16) | (dg << 8) | db;
    std::memcpy(d, &out, 4);
  }
}

// Blends one straight-alpha source pixel, with its red and blue exchanged, over `d`. Weights are
// divided by 256 with a shift rather than by 255, so the results differ from those of the tinted
// path.
std::uint32_t BlendSwappedPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t alpha = s >> 24;
  // Not just a shortcut: the general formula at alpha 0 would turn a destination alpha of 255 into
  // 255 * 255 >> 8 = 254.
  if (alpha == 0) return d;
  std::uint32_t s1 = s & 0xff00ffu;
  s1 = (s1 >> 16) | (s1 << 16);
  s &= 0xff00u;
  // Full alpha also needs its own case, since the division by 256 would turn 255 over 0 into 254
  // instead of 255.
  if (alpha == 255) return 0xff000000u | s | s1;
  std::uint32_t dalpha = d >> 24;
  std::uint32_t d1 = d & 0xff00ffu;
  // Two channels are blended in one word, 16 bits apart. A negative difference wraps modulo 2^32,
  // but adding `d1` back cancels the borrow in the bits kept, and the mask drops the fraction bits
  // between the channels.
  d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ffu;
  d &= 0xff00u;
  // The same wrapping on green: 0 over 255 at alpha 128 gives 0xffff0100 * 128 = 0xff808000,
  // shifted to 0x00ff8080; adding 0xff00 and masking leaves 0x7f00, which is 127.
  d = (d + ((s - d) * alpha >> 8)) & 0xff00u;
  // The xor is 255 - alpha. The sum cannot pass 255, so the later shift by 24 loses nothing; alpha
  // 128 over 255 gives 128 + 126 = 254.
  dalpha = alpha + (dalpha * (alpha ^ 0xffu) >> 8);
  return d1 | d | (dalpha << 24);
}

// Serves both as the whole row of the reference path and as the tail of the SSE2 row, which keeps
// leftover pixels on the same arithmetic.
void BlendSwappedRow(std::uint8_t* d, const std::uint8_t* s, int n) {
  for (int x = 0; x < n; ++x, d += 4, s += 4) {
    const std::uint32_t out = BlendSwappedPixel(Load(s), Load(d));
    std::memcpy(d, &out, 4);
  }
}

#if defined(__SSE2__)
// The low 32 bits of each lane's product.
inline __m128i MulLo32(__m128i a, __m128i b) {
  // SSE2 only multiplies lanes 0 and 2, into 64-bit products, so the odd lanes are shifted down
  // and multiplied separately, then the low halves are interleaved back into order. The low 32
  // bits are the same for signed and unsigned factors, so wrapped negative differences come out
  // right.
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Must match BlendSwappedPixel bit for bit, so a change to either formula belongs in both. All
// four pixels go through the general formula, and the two special alphas are patched in afterwards
// by masks.
void BlendSwappedRowSse2(std::uint8_t* d, const std::uint8_t* s, int n) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(0xff);
  const __m128i rb = _mm_set1_epi32(0xff00ff), g = _mm_set1_epi32(0xff00), top = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int x = 0;
  for (; x + 4 <= n; x += 4, d += 16, s += 16) {
    __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i alpha = _mm_srli_epi32(sp, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, full);
    // Skips the store when all four pixels are transparent; `continue` still advances both
    // pointers.
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    __m128i s1 = _mm_and_si128(sp, rb);
    s1 = _mm_or_si128(_mm_srli_epi32(s1, 16), _mm_slli_epi32(s1, 16));
    sp = _mm_and_si128(sp, g);
    const __m128i solid = _mm_or_si128(top, _mm_or_si128(sp, s1));
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), solid);
      continue;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    __m128i d1 = _mm_and_si128(dp, rb);
    // The shift has to be the logical one, as in the scalar unsigned code, with the mask removing
    // what spills between channels.
    d1 = _mm_and_si128(_mm_add_epi32(d1, _mm_srli_epi32(MulLo32(_mm_sub_epi32(s1, d1), alpha), 8)), rb);
    __m128i dg = _mm_and_si128(dp, g);
    dg = _mm_and_si128(_mm_add_epi32(dg, _mm_srli_epi32(MulLo32(_mm_sub_epi32(sp, dg), alpha), 8)), g);
    const __m128i da = _mm_add_epi32(alpha, _mm_srli_epi32(MulLo32(_mm_srli_epi32(dp, 24), _mm_xor_si128(alpha, full)), 8));
    __m128i out = _mm_or_si128(_mm_or_si128(d1, dg), _mm_slli_epi32(da, 24));
    // For mixed groups, the masks choose per pixel what the scalar early returns would give: the
    // solid colour at alpha 255, then the untouched destination at alpha 0.
    out = _mm_or_si128(_mm_and_si128(opaque, solid), _mm_andnot_si128(opaque, out));
    out = _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
  // The loop has already moved `d` and `s` past the `x` finished pixels, so only the count is
  // adjusted. With n = 10, two groups cover 8 pixels and 2 are left for here.
  BlendSwappedRow(d, s, n - x);
}

// The vector operations the tinted row needs, for one register width: `kPixels` pixels a
// register, as bytes or as 16-bit lanes (b, g, r, a each). The intrinsics of every width are
// named alike (prefix `P`, whole-register suffix `SI`), so one definition serves them all. At
// 256 bits, unpack and pack work within each 128-bit half, so pixels come out in the order
// they went in.
#define BP_BLEND_LANES(Name, Reg, pixels, P, SI)                                                          \
  struct Name {                                                                                         \
    using V = Reg;                                                                                      \
    static constexpr int kPixels = pixels;                                                              \
    static V Load(const std::uint8_t* p) { return P##loadu_##SI(reinterpret_cast<const V*>(p)); }       \
    static void Store(std::uint8_t* p, V v) { P##storeu_##SI(reinterpret_cast<V*>(p), v); }             \
    static V Zero() { return P##setzero_##SI(); }                                                       \
    static V Set32(std::uint32_t v) { return P##set1_epi32(static_cast<int>(v)); }                      \
    static V Set64(std::uint64_t v) { return P##set1_epi64x(static_cast<long long>(v)); }               \
    static V And(V a, V b) { return P##and_##SI(a, b); }                                                \
    static V AndNot(V a, V b) { return P##andnot_##SI(a, b); }                                          \
    static V Or(V a, V b) { return P##or_##SI(a, b); }                                                  \
    static V Srl32(V a, int k) { return P##srli_epi32(a, k); }                                          \
    static V Sll32(V a, int k) { return P##slli_epi32(a, k); }                                          \
    static V Srl16(V a, int k) { return P##srli_epi16(a, k); }                                          \
    static V Add16(V a, V b) { return P##add_epi16(a, b); }                                             \
    static V Sub16(V a, V b) { return P##sub_epi16(a, b); }                                             \
    static V Mul16(V a, V b) { return P##mullo_epi16(a, b); }                                           \
    /* Whether every 32-bit lane of a equals b's. */                                                    \
    static bool All32(V a, V b) {                                                                       \
      return static_cast<unsigned>(P##movemask_epi8(P##cmpeq_epi32(a, b))) == (1ull << sizeof(V)) - 1;  \
    }                                                                                                   \
    static V WidenLo(V a) { return P##unpacklo_epi8(a, P##setzero_##SI()); }                            \
    static V WidenHi(V a) { return P##unpackhi_epi8(a, P##setzero_##SI()); }                            \
    static V Narrow(V lo, V hi) { return P##packus_epi16(lo, hi); }                                     \
    /* Each pixel's alpha lane copied to its four lanes. */                                             \
    static V SpreadAlpha(V a) { return P##shufflehi_epi16(P##shufflelo_epi16(a, 0xFF), 0xFF); }         \
  }

// Generated before the AVX2 target is switched on, so it needs nothing beyond SSE2. In All32 the
// expected mask is one bit per byte of the register, 0xFFFF here; the 64-bit 1 keeps the shift
// valid for 32-byte registers too.
BP_BLEND_LANES(Sse2Lanes, __m128i, 4, _mm_, si128);

namespace sse2 {
using L = Sse2Lanes;
using V = L::V;
#include "platform/render/Blend.inl"
}  // namespace sse2

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Tells BlendRowSse2 that the wide row exists. The target is raised only around the 256-bit lanes
// and their row, then restored, so that functions after it can still run on processors without
// AVX2.
#define BP_BLEND_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// The same eight pixels at a time, on processors that have AVX2 (chosen when running).
BP_BLEND_LANES(Avx2Lanes, __m256i, 8, _mm256_, si256);

namespace avx2 {
using L = Avx2Lanes;
using V = L::V;
#include "platform/render/Blend.inl"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The processor is asked once, when the static is first initialised, which C++ makes thread-safe;
// later calls reuse the answer. It has to be checked before anything in `avx2` is called, as those
// instructions fault where they are unsupported.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif
#undef BP_BLEND_LANES

// Eight pixels at a time where the processor has AVX2, then four, then one at a time.
void BlendRowSse2(std::uint8_t* d, const std::uint8_t* s, int n, bool swap, Tint t) {
  // Counts the pixels finished so far. Each stage returns how many it handled and the next starts
  // there; it stays 0 when the wide row is not built or not supported.
  int done = 0;
#if defined(BP_BLEND_AVX2)
  if (HasAvx2()) done = avx2::BlendRowLanes(d, s, n, swap, t);
#endif
  // Pixels to bytes at 4 bytes each, widened first so that the product cannot overflow an int.
  const long long offset = static_cast<long long>(done) * 4;
  done += sse2::BlendRowLanes(d + offset, s + offset, n - done, swap, t);
  const long long rest = static_cast<long long>(done) * 4;
  BlendRow(d + rest, s + rest, n - done, swap, t);
}
#endif

}  // namespace

// Uses the scalar row alone, on every platform. Pitches are in bytes and may exceed 4 * w, and the
// row offset is computed in 64 bits so that large images do not overflow. A height of zero or less
// draws nothing.
void BlendTintedReference(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h,
                          bool swapRedBlue, Tint tint) {
  for (int y = 0; y < h; ++y)
    BlendRow(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w, swapRedBlue, tint);
}

void BlendTinted(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h, bool swapRedBlue,
                 Tint tint) {
#if defined(__SSE2__)
  // The instruction set is picked anew for each row inside BlendRowSse2, at the cost of reading a
  // cached flag.
  for (int y = 0; y < h; ++y)
    BlendRowSse2(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w, swapRedBlue, tint);
#else
  BlendTintedReference(dst, dstPitch, src, srcPitch, w, h, swapRedBlue, tint);
#endif
}

// Scalar counterpart of BlendSwapped, with no tint and with red and blue always exchanged.
void BlendSwappedReference(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h) {
  for (int y = 0; y < h; ++y)
    BlendSwappedRow(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w);
}

// Picks the SSE2 or the scalar row at compile time; both give the same pixels. Unlike BlendTinted,
// it has no AVX2 stage.
void BlendSwapped(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h) {
#if defined(__SSE2__)
  for (int y = 0; y < h; ++y)
    BlendSwappedRowSse2(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w);
#else
  BlendSwappedReference(dst, dstPitch, src, srcPitch, w, h);
#endif
}

}  // namespace platform::blend
