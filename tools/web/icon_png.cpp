// Rasterises one SVG file into a square PNG for the browser page's icons, with the same SVG
// rasteriser the game draws its sprites with (SDL2_image). The PNG is written as small as it
// can be: with at most 256 distinct colours an indexed image, otherwise the colours are
// reduced to a palette of 256 (median cut over the RGBA values; the icons are flat art whose
// gradients survive that), and the best deflate level.
//
// usage: icon_png IN.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<std::uint8_t, 4>;

struct Box {
  std::vector<std::uint32_t> colours;  // indices into the distinct colours
  int channel = 0;                     // the widest channel
  int range = 0;                       // its spread
};

void Measure(Box& box, const std::vector<Rgba>& distinct) {
  box.range = -1;
  for (int c = 0; c < 4; ++c) {
    int lo = 255, hi = 0;
    for (std::uint32_t i : box.colours) {
      lo = std::min<int>(lo, distinct[i][c]);
      hi = std::max<int>(hi, distinct[i][c]);
    }
    if (hi - lo > box.range) {
      box.range = hi - lo;
      box.channel = c;
    }
  }
}

// Median cut weighted by how many pixels use each colour: the box with the widest spread is
// split at its weighted median until there are `limit` boxes; each box's colour is its mean.
std::vector<Rgba> Palette(const std::vector<Rgba>& distinct, const std::vector<std::uint32_t>& weight, std::size_t limit) {
  std::vector<Box> boxes(1);
  for (std::uint32_t i = 0; i < distinct.size(); ++i) boxes[0].colours.push_back(i);
  Measure(boxes[0], distinct);
  while (boxes.size() < limit) {
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.range < b.range; });
    if (widest->range <= 0 || widest->colours.size() < 2) break;
    Box& b = *widest;
    const int ch = b.channel;
    std::sort(b.colours.begin(), b.colours.end(), [&](std::uint32_t x, std::uint32_t y) { return distinct[x][ch] < distinct[y][ch]; });
    std::uint64_t total = 0, run = 0;
    for (std::uint32_t i : b.colours) total += weight[i];
    std::size_t cut = 1;
    for (; cut < b.colours.size() - 1; ++cut) {
      run += weight[b.colours[cut - 1]];
      if (run * 2 >= total) break;
    }
    Box other;
    other.colours.assign(b.colours.begin() + static_cast<std::ptrdiff_t>(cut), b.colours.end());
    b.colours.resize(cut);
    Measure(b, distinct);
    Measure(other, distinct);
    boxes.push_back(std::move(other));
  }
  std::vector<Rgba> palette;
  for (const Box& b : boxes) {
    std::array<std::uint64_t, 4> sum{};
    std::uint64_t n = 0;
    for (std::uint32_t i : b.colours) {
      for (int c = 0; c < 4; ++c) sum[c] += std::uint64_t{distinct[i][c]} * weight[i];
      n += weight[i];
    }
    Rgba p{};
    for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    palette.push_back(p);
  }
  return palette;
}

std::uint32_t Key(const Rgba& p) {
  // Fully transparent pixels are one colour whatever their RGB.
  if (p[3] == 0) return 0;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool WritePng(const char* path, int size, const std::vector<Rgba>& palette, const std::vector<std::uint8_t>& index) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_filter(png, 0, PNG_FILTER_NONE);  // filters only hurt indexed images
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  std::vector<png_byte> trns;
  for (const Rgba& p : palette) {
    plte.push_back({p[0], p[1], p[2]});
    trns.push_back(p[3]);
  }
  png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  // Only the leading entries that are not opaque need an alpha value.
  while (!trns.empty() && trns.back() == 255) trns.pop_back();
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, index.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: icon_png IN.svg SIZE OUT.png [COLOURS]\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 16 || size > 4096) {
    std::fprintf(stderr, "icon_png: SIZE must be 16 to 4096\n");
    return 2;
  }
  SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* loaded = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
  if (rw) SDL_RWclose(rw);
  SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  if (!rgba || rgba->w != size || rgba->h != size) {
    std::fprintf(stderr, "icon_png: %s could not be drawn at %d px (%s)\n", argv[1], size, SDL_GetError());
    return 1;
  }
  std::vector<Rgba> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size)],
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(size) * 4);
  }
  SDL_FreeSurface(rgba);

  // The distinct colours and how often each is used.
  std::map<std::uint32_t, std::uint32_t> slot;
  std::vector<Rgba> distinct;
  std::vector<std::uint32_t> weight;
  std::vector<std::uint32_t> pixelSlot(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    Rgba p = pixels[i];
    if (p[3] == 0) p = {0, 0, 0, 0};
    auto [it, added] = slot.try_emplace(Key(p), static_cast<std::uint32_t>(distinct.size()));
    if (added) {
      distinct.push_back(p);
      weight.push_back(0);
    }
    ++weight[it->second];
    pixelSlot[i] = it->second;
  }
  const std::size_t colours = argc == 5 ? static_cast<std::size_t>(std::clamp(std::atoi(argv[4]), 2, 256)) : 256;
  std::vector<Rgba> palette = distinct.size() <= colours ? distinct : Palette(distinct, weight, colours);
  // Each distinct colour maps to its nearest palette entry.
  std::vector<std::uint8_t> nearest(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) {
    int best = 0;
    long bestDist = -1;
    for (std::size_t p = 0; p < palette.size(); ++p) {
      long dist = 0;
      for (int c = 0; c < 4; ++c) {
        const long diff = long{distinct[d][c]} - long{palette[p][c]};
        dist += diff * diff;
      }
      if (bestDist < 0 || dist < bestDist) {
        bestDist = dist;
        best = static_cast<int>(p);
      }
    }
    nearest[d] = static_cast<std::uint8_t>(best);
  }
  // Translucent entries first, so the transparency table stays short.
  std::vector<int> order(palette.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return (palette[a][3] == 255) < (palette[b][3] == 255); });
  std::vector<std::uint8_t> remap(palette.size());
  std::vector<Rgba> sorted;
  for (std::size_t i = 0; i < order.size(); ++i) {
    remap[static_cast<std::size_t>(order[i])] = static_cast<std::uint8_t>(i);
    sorted.push_back(palette[static_cast<std::size_t>(order[i])]);
  }
  std::vector<std::uint8_t> index(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) index[i] = remap[nearest[pixelSlot[i]]];
  if (!WritePng(argv[3], size, sorted, index)) {
    std::fprintf(stderr, "icon_png: %s could not be written\n", argv[3]);
    return 1;
  }
  return 0;
}
