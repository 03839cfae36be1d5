// The floor for start-up measurements: the least an SDL2 program does to show a frame. It
// opens a window the size of the game's (540 x 960 unless --size WxH), creates a renderer as
// the game does (accelerated with vsync, software when there is none), clears, presents once
// and quits. The game's start-up is compared with this one, run alternately (bench/ratios.py):
// both write the moment of their first present to standard error.
// With SDL_VIDEODRIVER=offscreen it is the floor of the headless start.
//
// --texture also draws one small blended texture over the clear: the least a program that
// shows any picture does. A software OpenGL (Mesa's llvmpipe, as under Xvfb) compiles its
// shaders on the first textured draw and keeps the compiler's code and state in the process,
// which a bare clear never starts; this variant shows that share apart from the game's own.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  int w = 540, h = 960;
  bool texture = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--texture") == 0) {
      texture = true;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "floor: bad --size %s\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "floor: unknown argument %s (--size WxH, --texture)\n", argv[i]);
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(r, 20, 24, 40, 255);
  SDL_RenderClear(r);
  if (texture) {
    // As the game draws its sprites: ARGB, blended, linear filtering, scaled.
    constexpr int kSide = 64;
    std::vector<Uint32> pixels(kSide * kSide, 0xC0FF8040u);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    if (!t || SDL_UpdateTexture(t, nullptr, pixels.data(), kSide * 4) != 0) {
      std::fprintf(stderr, "floor: %s\n", SDL_GetError());
      return 1;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Rect d{w / 4, h / 4, w / 2, w / 2};
    SDL_RenderCopy(r, t, nullptr, &d);
  }
  SDL_RenderPresent(r);
  // When the frame was shown, on the monotonic clock (bench/ratios.py compares it with the
  // moment it started the process), in the game's debug-log form.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "[debug] First frame presented at monotonic %lld ns\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
