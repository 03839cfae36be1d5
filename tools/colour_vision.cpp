// How a theme's nine blocks look to players with a colour-vision deficiency: one sheet with a
// row per vision (normal, deuteranopia, protanopia, tritanopia), each row the nine blocks at a
// large size and again at the smallest size blocks are drawn in the game, on the board's cell
// colour. It also prints, per vision, the two blocks whose face colours are closest (CIELAB
// distance; about 10 and more reads as clearly different): a theme that relies on colour
// alone shows small distances there, and its symbols are what must tell those blocks apart.
//
//   colour_vision THEME OUT.png [--sprites DIR] [--size N] [--small N]
//
//   THEME      a folder under <sprites>/blocks (e.g. Theme7_Contrast) or a path to one
//   --sprites  the sprite folder (default: the game's assets/sprites)
//   --size     the large block size in pixels (default 96)
//   --small    the small block size in pixels (default 30, about a block of a shape on offer
//              on a 540-pixel-wide phone)
//
// The simulations are the full-severity matrices of Machado, Oliveira and Fernandes (2009),
// applied to linear RGB.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/render/Png.h"

namespace fs = std::filesystem;

namespace {

using Matrix = std::array<float, 9>;

struct Vision {
  const char* name;
  Matrix m;
};

const Vision kVisions[] = {
    {"normal", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"deuteranopia", {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f, 0.042940f, 0.968881f}},
    {"protanopia", {0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f, -0.048116f, 1.051998f}},
    {"tritanopia", {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f, 0.691367f, 0.303900f}},
};

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToGamma(float c) {
  c = std::clamp(c, 0.f, 1.f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

struct Rgb {
  float r = 0, g = 0, b = 0;  // linear
};

Rgb Simulate(const Matrix& m, Rgb c) {
  return {m[0] * c.r + m[1] * c.g + m[2] * c.b, m[3] * c.r + m[4] * c.g + m[5] * c.b,
          m[6] * c.r + m[7] * c.g + m[8] * c.b};
}

std::array<float, 3> Lab(Rgb c) {
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
  const float x = (0.4124f * c.r + 0.3576f * c.g + 0.1805f * c.b) / 0.95047f;
  const float y = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  const float z = (0.0193f * c.r + 0.1192f * c.g + 0.9505f * c.b) / 1.08883f;
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// A block rasterised: linear colour and alpha per pixel.
struct Picture {
  int size = 0;
  std::vector<Rgb> px;
  std::vector<float> alpha;
};

bool Rasterise(const fs::path& file, int size, Picture& out) {
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) return false;
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, size, size);
  SDL_RWclose(rw);
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);  // R, G, B, A bytes
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.size = size;
  out.px.assign(static_cast<size_t>(size) * size, {});
  out.alpha.assign(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < std::min(size, s->h); ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < std::min(size, s->w); ++x) {
      const std::uint8_t* p = row + x * 4;
      const size_t i = static_cast<size_t>(y) * size + x;
      out.px[i] = {ToLinear(p[0] / 255.f), ToLinear(p[1] / 255.f), ToLinear(p[2] / 255.f)};
      out.alpha[i] = p[3] / 255.f;
    }
  }
  SDL_FreeSurface(s);
  return true;
}

// The block's face colour: the average of a small patch left of the middle, below the top
// sheen, where blocks show their plain colour (symbols and patterns sit in the middle).
Rgb Face(const Picture& p) {
  Rgb sum;
  float w = 0;
  const int cx = p.size * 17 / 100, cy = p.size * 62 / 100, r = std::max(1, p.size / 40);
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      const size_t i = static_cast<size_t>(y) * p.size + x;
      sum.r += p.px[i].r * p.alpha[i];
      sum.g += p.px[i].g * p.alpha[i];
      sum.b += p.px[i].b * p.alpha[i];
      w += p.alpha[i];
    }
  if (w > 0) sum = {sum.r / w, sum.g / w, sum.b / w};
  return sum;
}

int ParseSize(const char* text, int lo, int hi) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return -1;
  return static_cast<int>(v);
}

int Usage() {
  std::fprintf(stderr, "usage: colour_vision THEME OUT.png [--sprites DIR] [--size N] [--small N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> plain;
  std::string spritesDir = platform::Resources::DefaultAssetDir() + "/sprites";
  int big = 96, small = 30;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--sprites" || a == "--size" || a == "--small") && i + 1 < argc) {
      const char* v = argv[++i];
      if (a == "--sprites") {
        spritesDir = v;
      } else {
        const int n = ParseSize(v, 8, 512);
        if (n < 0) return Usage();
        (a == "--size" ? big : small) = n;
      }
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() != 2) return Usage();
  fs::path theme = plain[0];
  if (!fs::is_directory(theme)) theme = fs::path(spritesDir) / "blocks" / plain[0];
  if (!fs::is_directory(theme)) {
    std::fprintf(stderr, "colour_vision: no theme folder %s\n", theme.string().c_str());
    return 1;
  }
  if (SDL_Init(0) != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "colour_vision: SDL could not start: %s\n", SDL_GetError());
    return 1;
  }

  constexpr int kTags = 9;
  std::vector<Picture> large(kTags), tiny(kTags);
  for (int t = 0; t < kTags; ++t) {
    const fs::path file = theme / (std::to_string(t + 1) + ".svg");
    if (!Rasterise(file, big, large[t]) || !Rasterise(file, small, tiny[t])) {
      std::fprintf(stderr, "colour_vision: cannot rasterise %s\n", file.string().c_str());
      return 1;
    }
  }

  // Layout: per row the nine large blocks, a gap, the nine small ones.
  const int pad = 10, gap = 4;
  const int rowH = big + 2 * pad;
  const int width = pad + kTags * (big + gap) + 3 * pad + kTags * (small + gap) + pad;
  const int height = static_cast<int>(std::size(kVisions)) * rowH;
  const Rgb well{ToLinear(0x2a / 255.f), ToLinear(0x21 / 255.f), ToLinear(0x66 / 255.f)};
  std::vector<Rgb> sheet(static_cast<size_t>(width) * height, well);
  auto place = [&](const Picture& p, int x0, int y0) {
    for (int y = 0; y < p.size; ++y)
      for (int x = 0; x < p.size; ++x) {
        const size_t i = static_cast<size_t>(y) * p.size + x;
        Rgb& d = sheet[static_cast<size_t>(y0 + y) * width + x0 + x];
        const float a = p.alpha[i];
        d = {d.r * (1 - a) + p.px[i].r * a, d.g * (1 - a) + p.px[i].g * a, d.b * (1 - a) + p.px[i].b * a};
      }
  };
  for (size_t v = 0; v < std::size(kVisions); ++v) {
    const int y0 = static_cast<int>(v) * rowH;
    for (int t = 0; t < kTags; ++t) place(large[t], pad + t * (big + gap), y0 + pad);
    const int smallX = pad + kTags * (big + gap) + 3 * pad;
    for (int t = 0; t < kTags; ++t) place(tiny[t], smallX + t * (small + gap), y0 + pad + (big - small) / 2);
    // A thin separator line under each row.
    for (int x = 0; x < width; ++x) sheet[static_cast<size_t>(y0 + rowH - 1) * width + x] = {0.5f, 0.5f, 0.5f};
    for (int y = y0; y < y0 + rowH - 1; ++y)
      for (int x = 0; x < width; ++x) {
        Rgb& c = sheet[static_cast<size_t>(y) * width + x];
        c = Simulate(kVisions[v].m, c);
      }

    // The closest pair of blocks by face colour under this vision.
    std::array<std::array<float, 3>, kTags> lab;
    for (int t = 0; t < kTags; ++t) lab[t] = Lab(Simulate(kVisions[v].m, Face(large[t])));
    float best = 1e9f;
    int pa = 0, pb = 0;
    for (int a = 0; a < kTags; ++a)
      for (int b = a + 1; b < kTags; ++b) {
        const float d = std::hypot(lab[a][0] - lab[b][0], lab[a][1] - lab[b][1], lab[a][2] - lab[b][2]);
        if (d < best) best = d, pa = a, pb = b;
      }
    std::printf("%-13s closest face colours: tags %d and %d, CIELAB distance %.1f\n", kVisions[v].name, pa + 1,
                pb + 1, best);
  }

  std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < sheet.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(ToGamma(sheet[i].r) * 255));
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(ToGamma(sheet[i].g) * 255));
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(ToGamma(sheet[i].b) * 255));
    rgba[i * 4 + 3] = 255;
  }
  const bool ok = platform::WritePng(plain[1], rgba, width, height);
  IMG_Quit();
  SDL_Quit();
  if (!ok) {
    std::fprintf(stderr, "colour_vision: cannot write %s\n", plain[1].c_str());
    return 1;
  }
  std::printf("wrote %s (%dx%d): rows normal, deuteranopia, protanopia, tritanopia\n", plain[1].c_str(), width, height);
  return 0;
}
