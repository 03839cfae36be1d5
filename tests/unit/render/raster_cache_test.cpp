// The on-disk cache of rasterised sprites: an entry read back gives the pixels the rasteriser
// gave; a changed SVG is rasterised anew; a damaged entry is ignored and rebuilt; a folder
// that cannot be written only means rasterising every time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
#include <string>

#include "platform/sdl/RasterCache.h"

using platform::RasterCache;
namespace fs = std::filesystem;

namespace {

std::string Svg(const char* fill) {
  return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 40 20'>") +
         "<rect x='2' y='2' width='30' height='14' rx='5' fill='" + fill + "'/>" +
         "<circle cx='30' cy='10' r='8' fill='#ffffff' fill-opacity='0.5'/></svg>";
}

class RasterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("raster-cache-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    svgPath_ = (root_ / "shape.svg").string();
    WriteSvg(Svg("#3080f0"));
    folder_ = (root_ / "cache").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  void WriteSvg(const std::string& text) { std::ofstream(svgPath_, std::ios::binary) << text; }

  // Pixels of a surface as one string, row by row (w * 4 bytes each).
  static std::string Pixels(SDL_Surface* s) {
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    std::string out;
    for (int y = 0; y < s->h; ++y)
      out.append(static_cast<const char*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
    out += std::to_string(s->format->format);
    SDL_FreeSurface(s);
    return out;
  }
  std::string Fresh(int w, int h) { return Pixels(RasterCache().Load(svgPath_, w, h)); }
  std::size_t Files() const {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); ++it) ++n;
    return n;
  }

  fs::path root_;
  std::string svgPath_, folder_;
};

TEST_F(RasterCacheTest, AnEntryReadBackGivesTheRasterisersPixelsAndAChangedSvgIsRasterisedAnew) {
  const std::string want = Fresh(64, 32);
  {
    RasterCache first(folder_);
    EXPECT_EQ(Pixels(first.Load(svgPath_, 64, 32)), want);
    EXPECT_EQ(first.GetStats().rasterised, 1);
    EXPECT_EQ(first.GetStats().stored, 1);
  }
  RasterCache second(folder_);  // a later run
  EXPECT_EQ(Pixels(second.Load(svgPath_, 64, 32)), want);
  EXPECT_EQ(second.GetStats().hits, 1);
  EXPECT_EQ(second.GetStats().rasterised, 0);
  // Another size is another entry.
  EXPECT_EQ(Pixels(second.Load(svgPath_, 128, 64)), Fresh(128, 64));
  EXPECT_EQ(second.GetStats().rasterised, 1);

  WriteSvg(Svg("#e04020"));
  const std::string changed = Fresh(64, 32);
  ASSERT_NE(changed, want);
  RasterCache third(folder_);
  EXPECT_EQ(Pixels(third.Load(svgPath_, 64, 32)), changed) << "the old SVG's entry is not read";
  EXPECT_EQ(third.GetStats().hits, 0);
}

TEST_F(RasterCacheTest, ADamagedEntryIsIgnoredAndRebuilt) {
  const std::string want = Fresh(64, 32);
  std::string svgBytes;
  {
    std::ifstream in(svgPath_, std::ios::binary);
    svgBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string entry = RasterCache(folder_).EntryPath(svgBytes, 64, 32);
  const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
      {"one byte more", [](std::string& b) { b += '\0'; }},
      {"a pixel changed", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
      {"the checksum changed", [](std::string& b) { b.back() ^= 0x01; }},
      {"another width in the header", [](std::string& b) { b[8] = 32; }},
      {"not an entry", [](std::string& b) { b.replace(0, 8, "GARBAGE!"); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    Pixels(RasterCache(folder_).Load(svgPath_, 64, 32));  // make sure a sound entry is there
    std::string bytes;
    {
      std::ifstream in(entry, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 64u * 32u * 4u);
    damage(bytes);
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;

    RasterCache after(folder_);
    EXPECT_EQ(Pixels(after.Load(svgPath_, 64, 32)), want);
    EXPECT_EQ(after.GetStats().hits, 0);
    EXPECT_EQ(after.GetStats().stored, 1) << "rebuilt";
    RasterCache next(folder_);
    EXPECT_EQ(Pixels(next.Load(svgPath_, 64, 32)), want);
    EXPECT_EQ(next.GetStats().hits, 1);
  }
}

TEST_F(RasterCacheTest, TheFolderIsKeptUnderItsSizeDroppingTheLeastRecentlyUsed) {
  const std::uint64_t entry = 128 * 64 * 4 + 32;  // one 128 x 64 entry
  {
    RasterCache fill(folder_, 1ull << 30);
    for (int w : {128, 130, 132, 134}) Pixels(fill.Load(svgPath_, w, w / 2));
  }
  // Read one old entry back in a later run: it counts as used.
  auto older = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& e : fs::directory_iterator(folder_)) fs::last_write_time(e.path(), older);
  RasterCache later(folder_, 3 * entry);
  Pixels(later.Load(svgPath_, 128, 64));
  EXPECT_EQ(later.GetStats().hits, 1);
  Pixels(later.Load(svgPath_, 136, 68));  // a write: the folder is trimmed
  std::uint64_t total = 0;
  for (const auto& e : fs::directory_iterator(folder_)) total += fs::file_size(e.path());
  EXPECT_LE(total, 3 * entry);
  EXPECT_GT(total, entry) << "only what had to go went";
  RasterCache next(folder_, 3 * entry);
  Pixels(next.Load(svgPath_, 128, 64));
  Pixels(next.Load(svgPath_, 136, 68));
  EXPECT_EQ(next.GetStats().hits, 2) << "the entries used last are the ones kept";
}

TEST_F(RasterCacheTest, AFolderThatCannotBeWrittenMeansRasterisingEveryTime) {
  const std::string want = Fresh(64, 32);
  // The folder cannot be made: a file stands where its parent would be.
  std::ofstream(root_ / "blocked") << "a file";
  const std::size_t before = Files();
  RasterCache blocked((root_ / "blocked" / "cache").string());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Pixels(blocked.Load(svgPath_, 64, 32)), want);
  EXPECT_EQ(blocked.GetStats().rasterised, 2);
  EXPECT_EQ(blocked.GetStats().stored, 0);
  EXPECT_EQ(Files(), before) << "nothing was written";

  // The folder exists but the entry cannot be put in place (a folder is in the way).
  std::string svgBytes;
  {
    std::ifstream in(svgPath_, std::ios::binary);
    svgBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  RasterCache cache(folder_);
  fs::create_directories(cache.EntryPath(svgBytes, 64, 32));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Pixels(cache.Load(svgPath_, 64, 32)), want);
  EXPECT_EQ(cache.GetStats().stored, 0);
  EXPECT_EQ(cache.GetStats().unwritable, 2);
  for (const auto& e : fs::directory_iterator(folder_))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left";

  // A file that cannot be read is an error, not an entry.
  EXPECT_EQ(cache.Load((root_ / "missing.svg").string(), 64, 32), nullptr);
}

}  // namespace
