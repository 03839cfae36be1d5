// Renders the game's SVG sprites through the same rasteriser the game uses (SDL2_image's
// IMG_LoadSizedSVG_RW) and writes them to a PNG so artists and reviewers can look at them.
//
//   sprite_sheet <folder> <out.png> [size]
//       Contact sheet of every .svg under <folder> (recursively, sorted by path), each fitted
//       into a size x size box (default 96) with its aspect kept, on a checkered background
//       so white glyphs and dark panels both show. Prints the cell index of every file; a
//       file that cannot be read gets a red cell, a message, and exit status 3.
//       Example: build/debug/tools/sprite_sheet assets/sprites /tmp/sprites.png 96
//
//   sprite_sheet --board <sprites-root> <theme|all> <out.png> [cell] [gap]
//       A 10 x 10 board filled with the theme's blocks (tags 1..9, a bomb, some cells empty)
//       on the board frame and empty cells over the play background, at the size the game
//       draws them (default 56 px cells, 3 px gaps). "all" shows every theme under blocks/.
//
//   sprite_sheet --slices <sprites-root> <out.png>
//       Every nine-slice sprite listed in <sprites-root>/slices.txt stretched to a few
//       typical sizes, to check that corners stay crisp and centres stretch cleanly.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads an SVG fitted into a w x h box (aspect preserved by SDL_image). Returns null and
// prints why when the file cannot be read or parsed.
Surface LoadSvg(const fs::path& path, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
  if (rw == nullptr) {
    std::fprintf(stderr, "sprite_sheet: cannot open %s: %s\n", path.string().c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (raw == nullptr || raw->w <= 0 || raw->h <= 0) {
    std::fprintf(stderr, "sprite_sheet: cannot rasterise %s: %s\n", path.string().c_str(), SDL_GetError());
    if (raw != nullptr) SDL_FreeSurface(raw);
    return nullptr;
  }
  SDL_SetSurfaceBlendMode(raw, SDL_BLENDMODE_BLEND);
  return Surface(raw);
}

Surface NewCanvas(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) {
    std::fprintf(stderr, "sprite_sheet: cannot create a %dx%d canvas: %s\n", w, h, SDL_GetError());
  }
  return Surface(s);
}

void Fill(SDL_Surface* dst, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Rect rc{x, y, w, h};
  SDL_FillRect(dst, &rc, SDL_MapRGB(dst->format, r, g, b));
}

// Mid-grey and dark squares: white icons read on both, dark art reads on the grey.
void Checker(SDL_Surface* dst, int square) {
  for (int y = 0; y < dst->h; y += square) {
    for (int x = 0; x < dst->w; x += square) {
      bool odd = ((x / square) + (y / square)) % 2 != 0;
      Uint8 v = odd ? 0x80 : 0x2c;
      Fill(dst, x, y, square, square, v, v, odd ? 0x86 : 0x34);
    }
  }
}

void Blit(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  SDL_Rect rc{x, y, src->w, src->h};
  SDL_BlitSurface(src, nullptr, dst, &rc);
}

void BlitScaled(SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to) {
  if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
  SDL_Rect f = from;
  SDL_Rect t = to;
  if (f.w == t.w && f.h == t.h) {
    SDL_BlitSurface(src, &f, dst, &t);
  } else {
    SDL_BlitScaled(src, &f, dst, &t);
  }
}

bool Save(SDL_Surface* s, const std::string& out) {
  if (IMG_SavePNG(s, out.c_str()) != 0) {
    std::fprintf(stderr, "sprite_sheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", out.c_str(), s->w, s->h);
  return true;
}

int ParseInt(const char* text, int fallback, int lo, int hi) {
  if (text == nullptr) return fallback;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) {
    std::fprintf(stderr, "sprite_sheet: '%s' is not a number in %d..%d, using %d\n", text, lo, hi, fallback);
    return fallback;
  }
  return static_cast<int>(v);
}

std::vector<fs::path> SvgFiles(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".svg") files.push_back(it->path());
  }
  if (ec) std::fprintf(stderr, "sprite_sheet: while listing %s: %s\n", root.string().c_str(), ec.message().c_str());
  std::sort(files.begin(), files.end());
  return files;
}

int ContactSheet(const fs::path& root, const std::string& out, int size) {
  std::vector<fs::path> files = SvgFiles(root);
  if (files.empty()) {
    std::fprintf(stderr, "sprite_sheet: no .svg files under %s\n", root.string().c_str());
    return 1;
  }
  const int pad = std::max(8, size / 8);
  const int pitch = size + pad;
  const int cols = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(files.size()) * 1.4))), 1, 12);
  const int rows = (static_cast<int>(files.size()) + cols - 1) / cols;
  Surface sheet = NewCanvas(cols * pitch + pad, rows * pitch + pad);
  if (!sheet) return 1;
  Checker(sheet.get(), std::max(6, size / 8));

  int failed = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const int cx = pad + static_cast<int>(i % cols) * pitch;
    const int cy = pad + static_cast<int>(i / cols) * pitch;
    Surface img = LoadSvg(files[i], size, size);
    std::string rel = fs::relative(files[i], root).string();
    if (!img) {
      ++failed;
      Fill(sheet.get(), cx, cy, size, size, 0xd0, 0x20, 0x40);  // a red box marks the failure
      std::printf("%3zu  %-40s FAILED\n", i, rel.c_str());
      continue;
    }
    Blit(img.get(), sheet.get(), cx + (size - img->w) / 2, cy + (size - img->h) / 2);
    std::printf("%3zu  %-40s %dx%d\n", i, rel.c_str(), img->w, img->h);
  }
  if (!Save(sheet.get(), out)) return 1;
  return failed == 0 ? 0 : 3;
}

struct Slice {
  std::string name;
  int left = 0, bottom = 0, right = 0, top = 0;
};

std::vector<Slice> ReadSlices(const fs::path& file) {
  std::vector<Slice> slices;
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "sprite_sheet: cannot read %s\n", file.string().c_str());
    return slices;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    Slice s;
    if (ls >> s.name >> s.left >> s.bottom >> s.right >> s.top) {
      slices.push_back(s);
    } else {
      std::fprintf(stderr, "sprite_sheet: skipping malformed line in slices.txt: %s\n", line.c_str());
    }
  }
  return slices;
}

// Draws `img` (rasterised at `scale` pixels per viewBox unit) into `to` as a nine-slice.
void DrawNine(SDL_Surface* img, const Slice& s, float scale, SDL_Surface* dst, const SDL_Rect& to) {
  const int l = static_cast<int>(std::lround(s.left * scale));
  const int r = static_cast<int>(std::lround(s.right * scale));
  const int t = static_cast<int>(std::lround(s.top * scale));
  const int b = static_cast<int>(std::lround(s.bottom * scale));
  const int sx[4] = {0, l, img->w - r, img->w};
  const int sy[4] = {0, t, img->h - b, img->h};
  const int dx[4] = {to.x, to.x + l, to.x + to.w - r, to.x + to.w};
  const int dy[4] = {to.y, to.y + t, to.y + to.h - b, to.y + to.h};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      BlitScaled(img, SDL_Rect{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]}, dst,
                 SDL_Rect{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
    }
  }
}

// Board fill pattern: shapes the player might have left behind, with holes; 'b' is a bomb.
constexpr int kBomb = 10;
int PatternTag(int r, int c) {
  static const char* const kRows[10] = {
      "1.22.33..4", "5556.3.444", "..76666.44", "8.7.999.88", "8.7.999..8",
      "888.999b.8", "2.7..1.555", "2....33..6", "4455.3.116", "44.5.55556",
  };
  char ch = kRows[r][c];
  if (ch == 'b') return kBomb;
  return ch == '.' ? 0 : ch - '0';
}

// Draws one board (frame, empty cells, blocks) for theme folder `theme` at x, y.
// Returns the board's side length in pixels.
int DrawBoard(SDL_Surface* dst, const fs::path& root, const fs::path& theme, int x, int y, int cell, int gap) {
  const int inset = cell / 3;
  const int side = 10 * cell + 9 * gap + 2 * inset;
  // The frame is a nine-slice panel (40-unit corners) drawn at half a pixel per unit.
  const fs::path framePath = root / "board" / "frame.svg";
  if (fs::exists(framePath)) {
    if (Surface frame = LoadSvg(framePath, 64, 64)) {
      DrawNine(frame.get(), Slice{"board/frame", 40, 40, 40, 40}, 0.5f, dst, SDL_Rect{x, y, side, side});
    }
  }
  Surface empty = LoadSvg(root / "board" / "cell.svg", cell, cell);
  Surface tags[kBomb + 1];
  for (int t = 1; t <= 9; ++t) tags[t] = LoadSvg(theme / (std::to_string(t) + ".svg"), cell, cell);
  if (fs::exists(root / "blocks" / "bomb.svg")) tags[kBomb] = LoadSvg(root / "blocks" / "bomb.svg", cell, cell);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      const int px = x + inset + c * (cell + gap);
      const int py = y + inset + r * (cell + gap);
      if (empty) Blit(empty.get(), dst, px, py);
      int t = PatternTag(r, c);
      if (t > 0 && tags[t]) Blit(tags[t].get(), dst, px, py);
    }
  }
  return side;
}

int Board(const fs::path& root, const std::string& which, const std::string& out, int cell, int gap) {
  std::vector<fs::path> themes;
  if (which == "all") {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "blocks", ec)) {
      if (e.is_directory()) themes.push_back(e.path());
    }
    std::sort(themes.begin(), themes.end());
  } else {
    themes.push_back(root / "blocks" / which);
  }
  if (themes.empty()) {
    std::fprintf(stderr, "sprite_sheet: no theme folders under %s/blocks\n", root.string().c_str());
    return 1;
  }
  const int inset = cell / 3;
  const int side = 10 * cell + 9 * gap + 2 * inset;
  const int margin = cell / 2;
  const int cols = themes.size() >= 3 ? 3 : static_cast<int>(themes.size());
  const int rows = (static_cast<int>(themes.size()) + cols - 1) / cols;
  Surface sheet = NewCanvas(cols * (side + margin) + margin, rows * (side + margin) + margin);
  if (!sheet) return 1;
  // The game's play-field background if there is one, else a flat indigo.
  Fill(sheet.get(), 0, 0, sheet->w, sheet->h, 0x24, 0x1d, 0x4f);
  const fs::path bgPath = root / "bg" / "game.svg";
  if (fs::exists(bgPath)) {
    if (Surface bg = LoadSvg(bgPath, sheet->w, sheet->h)) {
      BlitScaled(bg.get(), SDL_Rect{0, 0, bg->w, bg->h}, sheet.get(), SDL_Rect{0, 0, sheet->w, sheet->h});
    }
  }
  for (size_t i = 0; i < themes.size(); ++i) {
    const int bx = margin + static_cast<int>(i % cols) * (side + margin);
    const int by = margin + static_cast<int>(i / cols) * (side + margin);
    DrawBoard(sheet.get(), root, themes[i], bx, by, cell, gap);
    std::printf("board %zu: %s\n", i, themes[i].filename().string().c_str());
  }
  return Save(sheet.get(), out) ? 0 : 1;
}

int Slices(const fs::path& root, const std::string& out) {
  std::vector<Slice> slices = ReadSlices(root / "slices.txt");
  if (slices.empty()) return 1;
  // Typical on-screen sizes (720-wide layout pixels): a small button, a wide button, a dialog.
  struct Target {
    int w, h;
  };
  const Target targets[3] = {{110, 56}, {260, 88}, {340, 190}};
  const float scale = 0.6f;  // 40-unit corners become 24 px: a mid-size button corner
  const int pad = 16;
  const int columns = 2;
  int colWidth = pad;
  for (const Target& t : targets) colWidth += t.w + pad;

  // Rasterise every sprite first so each row can be as tall as its pieces need.
  std::vector<Surface> images;
  std::vector<int> rowHeights;
  for (const Slice& s : slices) {
    fs::path file = root / (s.name + ".svg");
    Surface probe = LoadSvg(file, 0, 0);  // natural size: one pixel per viewBox unit
    Surface img;
    if (probe) {
      img = LoadSvg(file, static_cast<int>(std::lround(probe->w * scale)), static_cast<int>(std::lround(probe->h * scale)));
    }
    // Thin pieces (bars, ribbons) stretch along their length only.
    const bool thin = img && probe->h * 2 <= probe->w;
    rowHeights.push_back(!img ? 24 : thin ? img->h : targets[2].h);
    images.push_back(std::move(img));
  }
  std::vector<int> rowY(slices.size(), 0);
  int colHeight[columns] = {pad, pad};
  for (size_t i = 0; i < slices.size(); ++i) {
    int c = static_cast<int>(i % columns);
    rowY[i] = colHeight[c];
    colHeight[c] += rowHeights[i] + pad;
  }
  Surface sheet = NewCanvas(columns * colWidth, std::max(colHeight[0], colHeight[1]));
  if (!sheet) return 1;
  Checker(sheet.get(), 12);
  for (size_t i = 0; i < slices.size(); ++i) {
    SDL_Surface* img = images[i].get();
    if (img == nullptr) continue;
    int x = static_cast<int>(i % columns) * colWidth + pad;
    for (const Target& t : targets) {
      int h = rowHeights[i] == img->h ? img->h : std::max(t.h, img->h);
      DrawNine(img, slices[i], scale, sheet.get(), SDL_Rect{x, rowY[i], std::max(t.w, img->w), h});
      x += t.w + pad;
    }
    std::printf("slices %zu: %s\n", i, slices[i].name.c_str());
  }
  return Save(sheet.get(), out) ? 0 : 1;
}

void Usage() {
  std::fputs(
      "usage: sprite_sheet <folder> <out.png> [size]\n"
      "       sprite_sheet --board <sprites-root> <theme|all> <out.png> [cell] [gap]\n"
      "       sprite_sheet --slices <sprites-root> <out.png>\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    Usage();
    return args.empty() ? 2 : 0;
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "sprite_sheet: PNG support unavailable: %s\n", IMG_GetError());
  }
  int rc = 2;
  if (args[0] == "--board") {
    if (args.size() < 4) {
      Usage();
      return 2;
    }
    int cell = ParseInt(args.size() > 4 ? args[4].c_str() : nullptr, 56, 8, 512);
    int gap = ParseInt(args.size() > 5 ? args[5].c_str() : nullptr, 3, 0, 64);
    rc = Board(args[1], args[2], args[3], cell, gap);
  } else if (args[0] == "--slices") {
    if (args.size() < 3) {
      Usage();
      return 2;
    }
    rc = Slices(args[1], args[2]);
  } else {
    if (args.size() < 2) {
      Usage();
      return 2;
    }
    int size = ParseInt(args.size() > 2 ? args[2].c_str() : nullptr, 96, 8, 2048);
    rc = ContactSheet(args[0], args[1], size);
  }
  IMG_Quit();
  return rc;
}
