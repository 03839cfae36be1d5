// The tinted row, whole registers at a time, written once for every register width. Included
// once per width, inside a namespace that names the width's operations `L` (and `V`, its
// register), and compiled for the instruction set that width needs.

// x / 255 in each 16-bit lane, as Div255.
inline V Div255Lanes(V x) {
  return L::Srl16(L::Add16(L::Add16(x, L::Set64(0x0001000100010001ull)), L::Srl16(x, 8)), 8);
}

// Pixels in 16-bit lanes: tinted, premultiplied (alpha lanes kept), over `d`.
inline V BlendLanes(V s, V d, V mod, V alphaLanes) {
  s = Div255Lanes(L::Mul16(s, mod));
  const V a = L::SpreadAlpha(s);
  V p = Div255Lanes(L::Mul16(s, a));
  p = L::Or(L::AndNot(alphaLanes, p), L::And(alphaLanes, s));
  const V inv = L::Sub16(L::Set64(0x00ff00ff00ff00ffull), a);
  return L::Add16(p, Div255Lanes(L::Mul16(d, inv)));
}

// Blends whole registers of the row; returns the pixels done (a multiple of L::kPixels).
inline int BlendRowLanes(std::uint8_t* d, const std::uint8_t* s, int n, bool swap, Tint t) {
  const V zero = L::Zero();
  const V mod = L::Set64(std::uint64_t{t.a} << 48 | std::uint64_t{t.r} << 32 | std::uint64_t{t.g} << 16 | t.b);
  const V alphaLanes = L::Set64(0xffff000000000000ull);
  const V lowByte = L::Set32(0xffu), midBytes = L::Set32(0xff00ff00u);
  int x = 0;
  for (; x + L::kPixels <= n; x += L::kPixels, d += 4 * L::kPixels, s += 4 * L::kPixels) {
    V sp = L::Load(s);
    if (swap)
      sp = L::Or(L::And(sp, midBytes), L::Or(L::And(L::Srl32(sp, 16), lowByte), L::Sll32(L::And(sp, lowByte), 16)));
    // A register of clear pixels changes nothing; one of opaque pixels (not faded) hides what
    // is below.
    const V alpha = L::Srl32(sp, 24);
    if (L::All32(alpha, zero)) continue;
    if (t.a == 255 && L::All32(alpha, lowByte)) {
      const V lo = Div255Lanes(L::Mul16(L::WidenLo(sp), mod));
      const V hi = Div255Lanes(L::Mul16(L::WidenHi(sp), mod));
      L::Store(d, L::Narrow(lo, hi));
      continue;
    }
    const V dp = L::Load(d);
    const V lo = BlendLanes(L::WidenLo(sp), L::WidenLo(dp), mod, alphaLanes);
    const V hi = BlendLanes(L::WidenHi(sp), L::WidenHi(dp), mod, alphaLanes);
    L::Store(d, L::Narrow(lo, hi));
  }
  return x;
}

