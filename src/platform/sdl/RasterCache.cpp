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
// tail byte by byte.
std::uint64_t Checksum(const unsigned char* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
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
  // The surface's size is the rasteriser's (it may differ from the size asked for, which
  // names the entry).
  unsigned char head[kHeader];
  if (std::fread(head, 1, kHeader, f) != kHeader || std::memcmp(head, kMagic, 8) != 0) {
    std::fclose(f);
    return nullptr;
  }
  const std::uint32_t w32 = Get32(&head[8]), h32 = Get32(&head[12]);
  if (w32 == 0 || h32 == 0 || w32 > kMaxSide || h32 > kMaxSide || Get32(&head[20]) != w32 * 4) {
    std::fclose(f);
    return nullptr;
  }
  const int w = static_cast<int>(w32), h = static_cast<int>(h32);
  const std::size_t pitch = static_cast<std::size_t>(w) * 4;
  const std::size_t pixels = pitch * static_cast<std::size_t>(h);
  std::vector<unsigned char> buf(kHeader + pixels + 8 + 1);
  std::memcpy(buf.data(), head, kHeader);
  const std::size_t got = kHeader + std::fread(buf.data() + kHeader, 1, buf.size() - kHeader, f);
  std::fclose(f);
  // Exactly the expected size (one byte more was asked for, to see a longer file).
  if (got != kHeader + pixels + 8) return nullptr;
  std::uint64_t sum;
  std::memcpy(&sum, buf.data() + kHeader + pixels, 8);
  if (Checksum(buf.data(), kHeader + pixels) != sum) return nullptr;
  const Uint32 format = Get32(&buf[16]);
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_FOURCC(format)) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                buf.data() + kHeader + static_cast<std::size_t>(y) * pitch, pitch);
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
  const std::size_t pixels = pitch * static_cast<std::size_t>(s->h);
  std::vector<unsigned char> buf(kHeader + pixels + 8);
  std::memcpy(buf.data(), kMagic, 8);
  Put32(&buf[8], static_cast<std::uint32_t>(s->w));
  Put32(&buf[12], static_cast<std::uint32_t>(s->h));
  Put32(&buf[16], s->format->format);
  Put32(&buf[20], static_cast<std::uint32_t>(pitch));
  for (int y = 0; y < s->h; ++y)
    std::memcpy(buf.data() + kHeader + static_cast<std::size_t>(y) * pitch,
                static_cast<const unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                pitch);
  const std::uint64_t sum = Checksum(buf.data(), kHeader + pixels);
  std::memcpy(buf.data() + kHeader + pixels, &sum, 8);
  // Written beside its place and renamed into it: a reader never sees half an entry.
  const std::string tmp = entry + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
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
