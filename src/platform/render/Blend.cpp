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

std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint32_t SwapRedBlue(std::uint32_t v) { return (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16); }

void BlendRow(std::uint8_t* d, const std::uint8_t* s, int n, bool swap, Tint t) {
  for (int x = 0; x < n; ++x, d += 4, s += 4) {
    std::uint32_t sp = Load(s);
    if (swap) sp = SwapRedBlue(sp);
    const std::uint32_t dp = Load(d);
    const unsigned sa = Div255(((sp >> 24) & 0xff) * t.a);
    const unsigned sr = Div255(Div255(((sp >> 16) & 0xff) * t.r) * sa);
    const unsigned sg = Div255(Div255(((sp >> 8) & 0xff) * t.g) * sa);
    const unsigned sb = Div255(Div255((sp & 0xff) * t.b) * sa);
    const unsigned inv = 255 - sa;
    const unsigned dr = sr + Div255(inv * ((dp >> 16) & 0xff)), dg = sg + Div255(inv * ((dp >> 8) & 0xff));
    const unsigned db = sb + Div255(inv * (dp & 0xff)), da = sa + Div255(inv * (dp >> 24));
    const std::uint32_t out = (da << 24) | (dr << 16) | (dg << 8) | db;
    std::memcpy(d, &out, 4);
  }
}

std::uint32_t BlendSwappedPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t alpha = s >> 24;
  if (alpha == 0) return d;
  std::uint32_t s1 = s & 0xff00ffu;
  s1 = (s1 >> 16) | (s1 << 16);
  s &= 0xff00u;
  if (alpha == 255) return 0xff000000u | s | s1;
  std::uint32_t dalpha = d >> 24;
  std::uint32_t d1 = d & 0xff00ffu;
  d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ffu;
  d &= 0xff00u;
  d = (d + ((s - d) * alpha >> 8)) & 0xff00u;
  dalpha = alpha + (dalpha * (alpha ^ 0xffu) >> 8);
  return d1 | d | (dalpha << 24);
}

void BlendSwappedRow(std::uint8_t* d, const std::uint8_t* s, int n) {
  for (int x = 0; x < n; ++x, d += 4, s += 4) {
    const std::uint32_t out = BlendSwappedPixel(Load(s), Load(d));
    std::memcpy(d, &out, 4);
  }
}

#if defined(__SSE2__)
// The low 32 bits of each lane's product.
inline __m128i MulLo32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

void BlendSwappedRowSse2(std::uint8_t* d, const std::uint8_t* s, int n) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(0xff);
  const __m128i rb = _mm_set1_epi32(0xff00ff), g = _mm_set1_epi32(0xff00), top = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int x = 0;
  for (; x + 4 <= n; x += 4, d += 16, s += 16) {
    __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i alpha = _mm_srli_epi32(sp, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, full);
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
    d1 = _mm_and_si128(_mm_add_epi32(d1, _mm_srli_epi32(MulLo32(_mm_sub_epi32(s1, d1), alpha), 8)), rb);
    __m128i dg = _mm_and_si128(dp, g);
    dg = _mm_and_si128(_mm_add_epi32(dg, _mm_srli_epi32(MulLo32(_mm_sub_epi32(sp, dg), alpha), 8)), g);
    const __m128i da = _mm_add_epi32(alpha, _mm_srli_epi32(MulLo32(_mm_srli_epi32(dp, 24), _mm_xor_si128(alpha, full)), 8));
    __m128i out = _mm_or_si128(_mm_or_si128(d1, dg), _mm_slli_epi32(da, 24));
    out = _mm_or_si128(_mm_and_si128(opaque, solid), _mm_andnot_si128(opaque, out));
    out = _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
  BlendSwappedRow(d, s, n - x);
}

inline __m128i Div255x8(__m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes (b, g, r, a each).
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i mod, __m128i alphaLanes) {
  s = Div255x8(_mm_mullo_epi16(s, mod));
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  __m128i p = Div255x8(_mm_mullo_epi16(s, a));
  p = _mm_or_si128(_mm_andnot_si128(alphaLanes, p), _mm_and_si128(alphaLanes, s));
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return _mm_add_epi16(p, Div255x8(_mm_mullo_epi16(d, inv)));
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BP_BLEND_AVX2 1
// The same eight pixels at a time, on processors that have AVX2 (chosen when running).
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i BlendFour(__m256i s, __m256i d, __m256i mod, __m256i alphaLanes) {
  s = Div255x16(_mm256_mullo_epi16(s, mod));
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  __m256i p = Div255x16(_mm256_mullo_epi16(s, a));
  p = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, p), _mm256_and_si256(alphaLanes, s));
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return _mm256_add_epi16(p, Div255x16(_mm256_mullo_epi16(d, inv)));
}

// Returns the pixels done (a multiple of eight).
__attribute__((target("avx2"))) int BlendRowAvx2(std::uint8_t* d, const std::uint8_t* s, int n, bool swap, Tint t) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mod = _mm256_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a);
  const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
  const __m256i opaque = _mm256_set1_epi32(0xff), lowByte = _mm256_set1_epi32(0xff);
  const __m256i midBytes = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
  int x = 0;
  for (; x + 8 <= n; x += 8, d += 32, s += 32) {
    __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    if (swap)
      sp = _mm256_or_si256(_mm256_and_si256(sp, midBytes),
                           _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(sp, 16), lowByte),
                                           _mm256_slli_epi32(_mm256_and_si256(sp, lowByte), 16)));
    const __m256i alpha = _mm256_srli_epi32(sp, 24);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
    if (t.a == 255 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaque)) == -1) {
      const __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sp, zero), mod));
      const __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sp, zero), mod));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
      continue;
    }
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i lo = BlendFour(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), mod, alphaLanes);
    const __m256i hi = BlendFour(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), mod, alphaLanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
  }
  return x;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

void BlendRowSse2(std::uint8_t* d, const std::uint8_t* s, int n, bool swap, Tint t) {
#if defined(BP_BLEND_AVX2)
  if (HasAvx2()) {
    const int done = BlendRowAvx2(d, s, n, swap, t);
    d += static_cast<long long>(done) * 4;
    s += static_cast<long long>(done) * 4;
    n -= done;
  }
#endif
  const __m128i zero = _mm_setzero_si128();
  const __m128i mod = _mm_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a);
  const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  const __m128i opaque = _mm_set1_epi32(0xff);
  const __m128i lowByte = _mm_set1_epi32(0xff), midBytes = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
  int x = 0;
  for (; x + 4 <= n; x += 4, d += 16, s += 16) {
    __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (swap)
      sp = _mm_or_si128(_mm_and_si128(sp, midBytes),
                        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(sp, 16), lowByte), _mm_slli_epi32(_mm_and_si128(sp, lowByte), 16)));
    // Four clear pixels change nothing; four opaque ones (not faded) hide what is below.
    const __m128i alpha = _mm_srli_epi32(sp, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
    if (t.a == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
      const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), mod));
      const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), mod));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
      continue;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = BlendTwo(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), mod, alphaLanes);
    const __m128i hi = BlendTwo(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), mod, alphaLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
  BlendRow(d, s, n - x, swap, t);
}
#endif

}  // namespace

void BlendTintedReference(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h,
                          bool swapRedBlue, Tint tint) {
  for (int y = 0; y < h; ++y)
    BlendRow(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w, swapRedBlue, tint);
}

void BlendTinted(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h, bool swapRedBlue,
                 Tint tint) {
#if defined(__SSE2__)
  for (int y = 0; y < h; ++y)
    BlendRowSse2(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w, swapRedBlue, tint);
#else
  BlendTintedReference(dst, dstPitch, src, srcPitch, w, h, swapRedBlue, tint);
#endif
}

void BlendSwappedReference(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h) {
  for (int y = 0; y < h; ++y)
    BlendSwappedRow(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w);
}

void BlendSwapped(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int w, int h) {
#if defined(__SSE2__)
  for (int y = 0; y < h; ++y)
    BlendSwappedRowSse2(dst + static_cast<long long>(y) * dstPitch, src + static_cast<long long>(y) * srcPitch, w);
#else
  BlendSwappedReference(dst, dstPitch, src, srcPitch, w, h);
#endif
}

}  // namespace platform::blend
