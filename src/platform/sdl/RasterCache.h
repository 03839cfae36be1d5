// Rasterised SVG sprites kept on disk between runs, so a start draws its first frame from
// pixels read back instead of rasterising every sprite again.
//
// An entry is one file in the cache folder, named by a hash of the SVG file's bytes, the
// rasteriser's version and the size, holding a small header, the pixels as the rasteriser
// made them and a checksum. A changed SVG or rasteriser is a different name (the old entry is
// just not read again); an entry whose size, header or checksum is wrong is ignored and
// rebuilt. Entries are written to a temporary file and renamed into place, so a run killed
// mid-write leaves no half entry under a real name. The folder holds nothing else: it cannot
// reach the game's store. A folder that cannot be made or written (read-only, full) only
// costs the saving: the sprite is rasterised as without a cache. The folder is kept under a
// size: after a run's first write, the entries least recently used go until it fits (an
// entry read back counts as used).
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

class RasterCache {
 public:
  struct Stats {
    int hits = 0;          // read back from the folder
    int rasterised = 0;    // rasterised (no entry, or a damaged one)
    int stored = 0;        // written to the folder
    int unwritable = 0;    // could not be written
  };

  static constexpr std::uint64_t kDefaultMaxBytes = 64ull << 20;

  // `folder` empty: no cache, every sprite is rasterised.
  explicit RasterCache(std::string folder = {}, std::uint64_t maxBytes = kDefaultMaxBytes)
      : folder_(std::move(folder)), maxBytes_(maxBytes) {}

  // The SVG file at `path` rasterised at w x h (a new surface the caller frees), from the
  // folder when it holds a sound entry, otherwise rasterised and stored. Null when the file
  // cannot be read or rasterised (SDL_GetError says why).
  SDL_Surface* Load(const std::string& path, int w, int h);

  const Stats& GetStats() const { return stats_; }
  // The entry's file for these SVG bytes and size (tests).
  std::string EntryPath(const std::string& svgBytes, int w, int h) const;

 private:
  SDL_Surface* Read(const std::string& entry);
  void Write(const std::string& entry, SDL_Surface* s);
  void Trim(const std::string& keep);

  std::string folder_;
  std::uint64_t maxBytes_;
  bool trimmed_ = false;
  bool folderReady_ = false;
  bool folderBroken_ = false;
  Stats stats_;
};

}  // namespace platform
