#include "platform/sdl/RasterCache.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'B', 'P', 'R', 'A', 'S', 'T', '0', '1'};
constexpr std::size_t kHeader = 8 + 4 * 4;  // magic, width, height, pixel format, pitch
constexpr int kMaxSide = 8192;

// FNV-1a over bytes (the SVG's text: small).
std::uint64_t HashBytes(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The entry's checksum: the same mixing eight bytes at a time (entries are megabytes), the
// tail byte by byte. `h` carries the state over from a preceding block whose length is a
// multiple of eight (the header is), so header and pixels need not lie in one buffer.
constexpr std::uint64_t kChecksumStart = 1469598103934665603ull;
std::uint64_t Checksum(const unsigned char* data, std::size_t n, std::uint64_t h = kChecksumStart) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 29;
  }
  return HashBytes(data + i, n - i, h);
}

void Put32(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, 4); }
std::uint32_t Get32(const unsigned char* at) {
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

SDL_Surface* Rasterise(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

}  // namespace

std::string RasterCache::EntryPath(const std::string& svgBytes, int w, int h) const {
  const SDL_version* v = IMG_Linked_Version();  // another rasteriser may draw other pixels
  std::uint64_t key = HashBytes(svgBytes.data(), svgBytes.size());
  const int version[3] = {v->major, v->minor, v->patch};
  key = HashBytes(version, sizeof version, key);
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(key), w, h);
  return (fs::path(folder_) / name).string();
}

SDL_Surface* RasterCache::Load(const std::string& path, int w, int h) {
  std::string svg;
  if (!ReadWhole(path, svg)) {
    SDL_SetError("cannot read %s", path.c_str());
    return nullptr;
  }
  const bool cached = !folder_.empty() && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
  std::string entry;
  if (cached) {
    entry = EntryPath(svg, w, h);
    if (SDL_Surface* s = Read(entry)) {
      ++stats_.hits;
      std::error_code ec;
      fs::last_write_time(entry, fs::file_time_type::clock::now(), ec);  // used: kept longest
      return s;
    }
  }
  SDL_Surface* s = Rasterise(svg, w, h);
  if (!s) return nullptr;
  ++stats_.rasterised;
  if (cached) Write(entry, s);
  return s;
}

SDL_Surface* RasterCache::Read(const std::string& entry) {
  std::FILE* f = std::fopen(entry.c_str(), "rb");
  if (!f) return nullptr;
  // Read straight into the surface (no second copy of megabytes at start). Its size is the
  // rasteriser's, which may differ from the size asked for (that one names the entry).
  unsigned char head[kHeader];
  SDL_Surface* s = nullptr;
  bool sound = std::fread(head, 1, kHeader, f) == kHeader && std::memcmp(head, kMagic, 8) == 0;
  const std::uint32_t w = sound ? Get32(&head[8]) : 0, h = sound ? Get32(&head[12]) : 0;
  const Uint32 format = sound ? Get32(&head[16]) : 0;
  sound = sound && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && Get32(&head[20]) == w * 4 &&
          SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(format);
  if (sound) s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, format);
  const std::size_t pixels = static_cast<std::size_t>(w) * 4 * h;
  std::uint64_t sum = 0;
  sound = s && static_cast<std::uint32_t>(s->pitch) == w * 4 && std::fread(s->pixels, 1, pixels, f) == pixels &&
          std::fread(&sum, 1, 8, f) == 8 && std::fgetc(f) == EOF &&  // exactly that long
          Checksum(static_cast<const unsigned char*>(s->pixels), pixels, Checksum(head, kHeader)) == sum;
  std::fclose(f);
  if (!sound && s) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  return s;
}

void RasterCache::Write(const std::string& entry, SDL_Surface* s) {
  if (folderBroken_ || s->format->BytesPerPixel != 4) return;
  if (!folderReady_) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    folderReady_ = !ec && fs::is_directory(folder_, ec);
    if (!folderReady_) {
      folderBroken_ = true;  // not tried again this run
      ++stats_.unwritable;
      return;
    }
  }
  const std::size_t pitch = static_cast<std::size_t>(s->w) * 4;
  if (static_cast<std::size_t>(s->pitch) != pitch) return;  // rows not contiguous: not kept
  const std::size_t pixels = pitch * static_cast<std::size_t>(s->h);
  unsigned char head[kHeader];
  std::memcpy(head, kMagic, 8);
  Put32(&head[8], static_cast<std::uint32_t>(s->w));
  Put32(&head[12], static_cast<std::uint32_t>(s->h));
  Put32(&head[16], s->format->format);
  Put32(&head[20], static_cast<std::uint32_t>(pitch));
  const auto* px = static_cast<const unsigned char*>(s->pixels);
  const std::uint64_t sum = Checksum(px, pixels, Checksum(head, kHeader));
  // Written beside its place and renamed into it: a reader never sees half an entry.
  const std::string tmp = entry + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(head, 1, kHeader, f) == kHeader && std::fwrite(px, 1, pixels, f) == pixels &&
            std::fwrite(&sum, 1, 8, f) == 8;
  if (f) ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, entry, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    ++stats_.unwritable;
    return;
  }
  ++stats_.stored;
  if (!trimmed_) Trim(entry);
}

void RasterCache::Trim(const std::string& keep) {
  trimmed_ = true;
  struct File {
    fs::path path;
    fs::file_time_type used;
    std::uint64_t bytes;
  };
  std::vector<File> files;
  std::uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    File f{it->path(), it->last_write_time(e2), it->file_size(e2)};
    if (e2) continue;
    total += f.bytes;
    files.push_back(std::move(f));
  }
  if (total <= maxBytes_) return;
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
  for (const File& f : files) {
    if (total <= maxBytes_) break;
    if (f.path == fs::path(keep)) continue;
    if (fs::remove(f.path, ec)) total -= f.bytes;
  }
}

}  // namespace platform
