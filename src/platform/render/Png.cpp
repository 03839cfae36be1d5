/*
 * Wraps the caller's pixels in a temporary SDL surface and has SDL_image write it as a PNG,
 * returning false on failure.
 */
#include "platform/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/Log.h"

namespace platform {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
  // The surface borrows rgba's memory without copying, so the vector must outlive it;
  // SDL_FreeSurface leaves those pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error(std::string("Screenshot: ") + SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::Error("Screenshot: cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace platform
