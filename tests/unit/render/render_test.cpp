// The SDL renderer and what feeds it: the showcase drawn headless in software, the text cache
// (what re-rasterises and what does not), sprite size buckets, text layout (shrink to fit,
// alignment, wrapping without spaces, inline sprites), glyph coverage of every string table,
// and the nine-slice and fill geometry the widgets put in the draw list.
#include <gtest/gtest.h>

#include <SDL_ttf.h>
#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "unit/render/Showcase.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/render/FontSet.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Particles.h"
#include "platform/ui/UiRender.h"

using namespace platform;

namespace {

const std::vector<std::string> kLanguages = {"en", "fr", "de", "it", "ja", "ko", "pt", "ru", "es", "sv", "tr"};

std::unique_ptr<Engine> MakeEngine(Vec2 size) {
  EngineConfig c;
  c.backend.size = size;
  c.backend.render = RenderBackend::Software;
  c.inMemoryStore = true;
  c.dataDir = (std::filesystem::temp_directory_path() / "bp_render_test").string();
  c.seed = 7;
  auto e = std::make_unique<Engine>(c);
  EXPECT_TRUE(e->Init());
  return e;
}

struct Frame {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  bool Read(Renderer& r) { return r.ReadPixels(px, w, h); }
  const std::uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  bool Same(const Frame& o, int x, int y) const {
    const std::uint8_t *a = At(x, y), *b = o.At(x, y);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }
  // Pixels inside a world rectangle (y up) that differ from `o`, and how many were looked at.
  std::pair<int, int> Diff(const Frame& o, Rect r) const {
    int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(w, static_cast<int>(r.x + r.w));
    int y0 = std::max(0, static_cast<int>(h - (r.y + r.h))), y1 = std::min(h, static_cast<int>(h - r.y));
    int diff = 0, total = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++total) diff += Same(o, x, y) ? 0 : 1;
    return {diff, total};
  }
};

// ---- the showcase, drawn headless --------------------------------------------------------

TEST(RenderShowcase, LabelsAndSpritesDrawWhereTheyStandAndNothingElsewhere) {
  auto engine = MakeEngine({720, 1280});  // scale 1: canvas units are pixels
  Scene& scene = engine->GetScene();
  GameObject* canvas = app::BuildShowcase(scene);
  ASSERT_NE(canvas, nullptr);
  engine->RunLoop(30);
  Renderer* r = engine->GetRenderer();
  ASSERT_NE(r, nullptr);
  Frame full;
  ASSERT_TRUE(full.Read(*r));
  ASSERT_EQ(full.w, 720);
  ASSERT_EQ(full.h, 1280);

  // The same frame with only the background: the reference for "nothing drawn here".
  std::vector<GameObject*> hidden;
  for (GameObject* ch : canvas->Children())
    if (ch->Name() != "Background" && ch->ActiveSelf()) {
      ch->SetActive(false);
      hidden.push_back(ch);
    }
  engine->ForceRedraw();
  engine->Frame();
  Frame bg;
  ASSERT_TRUE(bg.Read(*r));
  for (GameObject* ch : hidden) ch->SetActive(true);

  // The background sprite covers the screen (no clear colour shows through).
  const DrawList& dl = engine->LastDrawList();
  int clearPixels = 0;
  for (int y = 0; y < bg.h; y += 16)
    for (int x = 0; x < bg.w; x += 16) {
      const std::uint8_t* p = bg.At(x, y);
      clearPixels += p[0] == static_cast<int>(dl.background.r * 255 + 0.5f) && p[1] == static_cast<int>(dl.background.g * 255 + 0.5f) &&
                     p[2] == static_cast<int>(dl.background.b * 255 + 0.5f);
    }
  EXPECT_EQ(clearPixels, 0);

  struct Case {
    std::string name;
    double minShare;  // share of the rectangle's pixels that must differ from the background
  };
  std::vector<Case> cases = {{"Title", 0.10}, {"Coins", 0.08}, {"PlayButton", 0.6}, {"Bar", 0.5}, {"Block-bomb", 0.3}};
  for (int i = 1; i <= 9; ++i) cases.push_back({"Block-" + std::to_string(i), 0.6});
  for (const std::string& code : kLanguages) {
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    cases.push_back({"Lang-" + upper, 0.03});
  }
  for (const Case& c : cases) {
    GameObject* o = scene.FindObject(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    auto [diff, total] = full.Diff(bg, o->WorldRect());
    ASSERT_GT(total, 0) << c.name;
    EXPECT_GT(diff, c.minShare * total) << c.name << ": " << diff << " of " << total;
  }

  // The margins left and right of the panel, and the corners beside the button, show only
  // the background.
  for (Rect empty : {Rect{0, 240, 16, 500}, Rect{704, 240, 16, 500}, Rect{0, 0, 70, 220}, Rect{650, 0, 70, 220}}) {
    auto [diff, total] = full.Diff(bg, empty);
    EXPECT_EQ(diff, 0) << "at " << empty.x << "," << empty.y << " (" << total << " pixels)";
  }
}

TEST(RenderShowcase, ClickingThePlayButtonStartsTheBurst) {
  auto engine = MakeEngine({540, 960});
  Scene& scene = engine->GetScene();
  app::BuildShowcase(scene);
  engine->RunLoop(2);
  GameObject* button = scene.FindObject("PlayButton");
  auto* burst = scene.FindObject("Burst")->GetComponent<ParticleBurst>();
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(burst->IsPlaying());
  Vec2 c = button->WorldRect().Center();
  Vec2 window{c.x, scene.ScreenSize().y - c.y};
  engine->Post({InputEvent::Type::PointerDown, window});
  engine->Frame();
  engine->Post({InputEvent::Type::PointerUp, window});
  engine->Frame();
  EXPECT_TRUE(burst->IsPlaying());
}

// ---- the loop's idle time: nothing drawn or presented while nothing changes --------------

TEST(EngineIdle, AQuietScreenIsNotRedrawnAndTheLoopMaySleepUntilTheNextDueCall) {
  auto engine = MakeEngine({200, 300});
  Scene& scene = engine->GetScene();
  GameObject* o = scene.CreateObject("Waiter");
  auto* host = o->AddComponent<Component>();
  host->Invoke("later", 0.5f, [] {});
  engine->Frame();
  EXPECT_EQ(engine->FramesDrawn(), 1u);
  EXPECT_EQ(engine->IdleSeconds(), 0) << "the first frame drew: the next one looks for more changes";
  engine->Frame();
  EXPECT_EQ(engine->FramesDrawn(), 1u) << "nothing changed: nothing drawn";
  EXPECT_NEAR(engine->IdleSeconds(), 0.5 - 2.0 / 60.0, 1e-6);
  for (int i = 0; i < 60; ++i) engine->Frame();
  EXPECT_EQ(engine->FramesDrawn(), 1u) << "an idle screen is never refreshed";
  EXPECT_TRUE(std::isinf(engine->IdleSeconds())) << "nothing is due: only an event wakes the loop";

  o->SetActive(false);  // a change: drawn by the next frame, which is due at once
  EXPECT_EQ(engine->IdleSeconds(), 0);
  engine->Frame();
  EXPECT_EQ(engine->FramesDrawn(), 2u);
  engine->Post({InputEvent::Type::PointerDown, {10, 10}});
  EXPECT_EQ(engine->IdleSeconds(), 0) << "posted input";
  engine->Frame();
  engine->PostToMainThread([] {});
  EXPECT_EQ(engine->IdleSeconds(), 0) << "a posted task";
  engine->Frame();
  EXPECT_TRUE(std::isinf(engine->IdleSeconds()));
}

// ---- the renderer on its own -------------------------------------------------------------

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = MakeBackend(true, RenderBackend::Software);
    ASSERT_NE(backend, nullptr);
    BackendConfig c;
    c.size = {400, 300};
    ASSERT_TRUE(backend->Init(c));
    renderer = dynamic_cast<SdlRenderer*>(backend->GetRenderer());
    ASSERT_NE(renderer, nullptr);
    Resources res;
    if (auto xml = res.LoadText("fonts.xml")) fonts.LoadFromXml(*xml);
    sprites = std::make_unique<SpriteLibrary>(res.AssetDir() + "/sprites");
  }

  TextItem Item(const std::string& text, Vec2 box, float px, float minPx = 0) {
    texts.push_back(std::make_unique<std::string>(text));
    TextItem t;
    t.text = texts.back().get();
    t.fontFile = &fonts.Choose(text, false);
    t.pixelSize = px;
    t.minPixelSize = minPx;
    t.boxPixels = box;
    return t;
  }

  // Draws one text item, white on black, with its box's bottom-left at `origin`.
  void DrawText(TextItem t, Vec2 origin) {
    DrawList list;
    list.background = Color::Black();
    t.boxToWorld = Affine{1, 0, 0, 1, origin.x, origin.y};
    DrawItem it;
    it.kind = DrawKind::Text;
    list.texts.push_back(t);
    list.items.push_back(it);
    renderer->Submit(list);
  }

  // Draws sprite `s` as one size x size square from (10, 10), a frame of its own.
  void DrawSquare(const Sprite& s, float size) {
    DrawList l;
    const Vec2 q[4] = {{10, 10}, {10, 10 + size}, {10 + size, 10 + size}, {10 + size, 10}};
    l.AddQuad(0, s, size, q, {0, 0, 1, 1}, Color::White());
    renderer->Submit(l);
  }

  // Draws a changing scene with `tracked` (damage tracking) and `whole` (every frame whole)
  // and compares every frame.
  void DrawChangingScene(SdlRenderer& tracked, SdlRenderer& whole, int tolerance);

  std::unique_ptr<Backend> backend;
  SdlRenderer* renderer = nullptr;
  FontSet fonts;
  std::unique_ptr<SpriteLibrary> sprites;
  std::vector<std::unique_ptr<std::string>> texts;
};

TEST_F(RendererTest, TextIsRasterisedOncePerKeyAndTintOrAlphaReuseTheTexture) {
  Scene scene;
  scene.SetScreenSize({400, 300});
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<CanvasScaler>()->referenceResolution = {400, 300};
  GameObject* o = scene.CreateObject("Label", canvas);
  o->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 60});
  Text* label = o->AddComponent<Text>();
  label->text = "Score";
  label->fontSize = 30;
  DrawList list;
  auto draw = [&] {
    RunLayout(scene);
    BuildDrawList(scene, fonts, list);
    renderer->Submit(list);
  };
  draw();
  const auto base = renderer->GetStats().textRasterisations;
  SDL_Texture* tex = renderer->TextTextureFor(list.texts.at(0));
  ASSERT_NE(tex, nullptr);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool rerenders;
  };
  const Step steps[] = {
      {"colour", [&] { label->SetColor({1, 0.5f, 0, 1}); }, false},
      {"alpha", [&] { label->SetAlpha(0.3f); }, false},
      {"scale", [&] { o->localScale = {1.7f, 1.7f}; }, false},
      {"position", [&] { o->SetAnchoredPosition({12.5f, -40}); }, false},
      {"shadow", [&] { label->shadowColor = {0, 0, 0, 0.5f}; }, false},
      {"string", [&] { label->SetText("Best"); }, true},
      {"font size", [&] { label->fontSize = 24; }, true},
      {"alignment", [&] { label->halign = HAlign::Left; }, true},
      {"box", [&] { o->SetSizeDelta({200, 60}); }, true},
  };
  auto expected = base;
  for (const Step& s : steps) {
    s.change();
    draw();
    if (s.rerenders) ++expected;
    EXPECT_EQ(renderer->GetStats().textRasterisations, expected) << s.what;
    if (!s.rerenders) {
      EXPECT_EQ(renderer->TextTextureFor(list.texts.at(0)), tex) << s.what;
    }
    tex = renderer->TextTextureFor(list.texts.at(0));
  }

  // Entries that are no longer drawn are dropped after a while; the live one stays.
  const size_t before = renderer->GetStats().cachedTexts;
  ASSERT_GT(before, 1u);
  for (int i = 0; i < 200; ++i) draw();
  EXPECT_EQ(renderer->GetStats().cachedTexts, 1u);
  EXPECT_EQ(renderer->GetStats().textRasterisations, expected);
}

TEST_F(RendererTest, SpritesRasteriseOncePerPowerOfTwoBucket) {
  Sprite s = sprites->Load("blocks/Theme1_Classic/1");
  ASSERT_NE(s, nullptr);
  auto drawAt = [&](float px) {
    DrawList list;
    const Vec2 q[4] = {{10, 10}, {10, 10 + px}, {10 + px, 10 + px}, {10 + px, 10}};
    list.AddQuad(0, s, px, q, {0, 0, 1, 1}, Color::White());
    renderer->Submit(list);
  };
  struct Step {
    float px;
    int newRasterisations;
  };
  // A scale tween from 40 to 64 pixels stays in bucket 64; 65 needs 128; going back is cached.
  const Step steps[] = {{40, 1}, {48.5f, 0}, {63.9f, 0}, {64, 0}, {65, 1}, {100, 0}, {40, 0}, {2100, 1}};
  for (const Step& st : steps) {
    const auto before = renderer->GetStats().spriteRasterisations;
    drawAt(st.px);
    EXPECT_EQ(renderer->GetStats().spriteRasterisations - before, static_cast<std::uint64_t>(st.newRasterisations)) << st.px;
  }
  EXPECT_EQ(SdlRenderer::SpriteBucket(0), 16);
  EXPECT_EQ(SdlRenderer::SpriteBucket(5000), 2048);
}

TEST_F(RendererTest, NineSlicedPanelHasNoSeamsAtFractionalPlacement) {
  // Solid red behind the panel: a one-pixel gap between slices would let it through.
  Scene scene;
  scene.SetScreenSize({400, 300});
  GameObject* o = scene.CreateObject("Panel");
  o->SetRect({0, 0}, {0, 0}, {20.3f, 30.7f}, {333.4f, 217.9f});
  auto* img = o->AddComponent<Image>();
  img->sprite = sprites->Load("ui/panel");
  ASSERT_NE(img->sprite, nullptr);
  ASSERT_TRUE(img->sprite->HasBorder());
  img->type = Image::Type::Sliced;
  img->sliceScale = 0.37f;
  DrawList list;
  BuildDrawList(scene, fonts, list);
  list.background = {1, 0, 0, 1};
  renderer->Submit(list);
  Frame f;
  ASSERT_TRUE(f.Read(*renderer));
  int red = 0;
  // Inside the panel, away from its rounded corners and soft outer edge.
  for (int y = 300 - 240; y < 300 - 40; ++y)
    for (int x = 32; x < 340; ++x) {
      const std::uint8_t* p = f.At(x, y);
      red += p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
  EXPECT_EQ(red, 0);
}

// Solid quads in a draw list, world space (y up).
void AddBox(DrawList& list, Rect r, Color c, int sortKey = 0, int renderTexture = -1) {
  const Vec2 q[4] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
  list.AddQuad(sortKey, nullptr, 0, q, {0, 0, 1, 1}, c);
  list.items.back().renderTexture = renderTexture;
}
void AddClip(DrawList& list, DrawKind kind, Rect r = {}) {
  DrawItem it;
  it.kind = kind;
  it.seq = static_cast<std::uint32_t>(list.items.size());
  it.clip = r;
  list.items.push_back(it);
}
// Colour at a world point of a 400 x 300 frame.
std::array<int, 3> At(const Frame& f, float x, float y) {
  const std::uint8_t* p = f.At(static_cast<int>(x), f.h - 1 - static_cast<int>(y));
  return {p[0], p[1], p[2]};
}
// Whether two RGBA pixels differ by more than `tolerance` in a channel.
bool Far(const std::uint8_t* a, const std::uint8_t* b, int tolerance) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return true;
  return false;
}
constexpr std::array<int, 3> kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

TEST_F(RendererTest, SortKeysOrderCanvasesAndClipsNestAsIntersections) {
  DrawList list;
  list.background = Color::Black();
  AddBox(list, {0, 0, 400, 300}, {0, 1, 0, 1}, /*sortKey=*/1);  // listed first, drawn on top
  AddBox(list, {0, 0, 400, 300}, {1, 0, 0, 1}, 0);
  AddClip(list, DrawKind::ClipPush, {100, 100, 200, 100});
  AddClip(list, DrawKind::ClipPush, {250, 50, 100, 100});
  AddBox(list, {0, 0, 400, 300}, {0, 0, 1, 1}, 2);
  AddClip(list, DrawKind::ClipPop);
  AddClip(list, DrawKind::ClipPop);
  for (DrawItem& it : list.items)
    if (it.kind != DrawKind::Mesh) it.sortKey = 2;
  renderer->Submit(list);
  Frame f;
  ASSERT_TRUE(f.Read(*renderer));
  EXPECT_EQ(At(f, 10, 10), kGreen);    // key 1 over key 0
  EXPECT_EQ(At(f, 275, 125), kBlue);   // inside both clips
  EXPECT_EQ(At(f, 200, 125), kGreen);  // inside the outer clip only
  EXPECT_EQ(At(f, 275, 75), kGreen);   // inside the inner clip only
}

// A sprite over the whole frame lets the renderer skip what lies under it only when every
// pixel of the sprite is opaque: a glow (transparent corners) shows the red under it, the
// opaque background hides it.
TEST_F(RendererTest, ASpriteOverTheWholeFrameHidesWhatLiesUnderItOnlyWhereItIsOpaque) {
  const Sprite glow = sprites->Load("ui/glow"), bg = sprites->Load("bg/game");
  ASSERT_TRUE(glow && bg);
  const Vec2 whole[4] = {{0, 0}, {0, 300}, {400, 300}, {400, 0}};
  for (const Sprite& over : {glow, bg}) {
    DrawList list;
    list.background = Color::Black();
    AddBox(list, {0, 0, 400, 300}, {1, 0, 0, 1}, 0);
    list.AddQuad(1, over, 400, whole, {0, 0, 1, 1}, Color::White());
    renderer->Submit(list);
    Frame f;
    ASSERT_TRUE(f.Read(*renderer));
    const std::array<int, 3> corner = At(f, 2, 2);
    if (over == glow) EXPECT_EQ(corner, kRed);
    else EXPECT_LT(corner[0], 128) << "the background is drawn over the red";
  }
}

TEST_F(RendererTest, RenderTexturesKeepTheirOrientationAndCanBeReused) {
  const int rt = renderer->CreateRenderTexture(100, 80);
  ASSERT_GE(rt, 0);
  DrawList inner;
  inner.background = {0, 0, 1, 1};
  AddBox(inner, {0, 0, 50, 40}, {1, 0, 0, 1});  // bottom-left quarter
  renderer->RenderInto(rt, inner);
  DrawList outer;
  outer.background = Color::Black();
  AddBox(outer, {100, 100, 200, 160}, Color::White(), 0, rt);
  renderer->Submit(outer);
  Frame f;
  ASSERT_TRUE(f.Read(*renderer));
  EXPECT_EQ(At(f, 150, 130), kRed);
  EXPECT_EQ(At(f, 250, 230), kBlue);
  EXPECT_EQ(At(f, 50, 50), kBlack);

  renderer->DestroyRenderTexture(rt);
  EXPECT_EQ(renderer->CreateRenderTexture(10, 10), rt);  // the slot is reused
  EXPECT_EQ(renderer->CreateRenderTexture(0, 10), -1);
}

// A scene that changes in every way a frame can, drawn frame by frame twice: by the backend's
// renderer, which repaints only what changed, and by one that repaints every frame whole. Both
// draw in software into surfaces that keep their pixels, and must agree on every pixel of
// every frame.
// `tolerance`: how far a channel may differ (0: not at all).
void RendererTest::DrawChangingScene(SdlRenderer& tracked, SdlRenderer& whole, int tolerance) {
  constexpr int W = 400, H = 300;
  {
    whole.SetDamageTracking(false);
    const Sprite bg = sprites->Load("bg/game"), block = sprites->Load("blocks/Theme1_Classic/1"),
                 other = sprites->Load("blocks/Theme1_Classic/3"), glow = sprites->Load("ui/glow"),
                 button = sprites->Load("ui/button-blue");
    ASSERT_TRUE(bg && block && other && glow && button);
    SdlRenderer* both[2] = {&tracked, &whole};
    int rt[2];
    for (int k = 0; k < 2; ++k) rt[k] = both[k]->CreateRenderTexture(64, 48);
    ASSERT_GE(rt[0], 0);
    ASSERT_EQ(rt[0], rt[1]);

    // A sprite quad turned by `deg` about its centre; `mirror` flips its texture.
    auto add = [](DrawList& l, Sprite s, Rect r, Color c, float deg = 0, bool mirror = false) {
      const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, a = deg * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
      auto p = [&](float x, float y) { return Vec2{cx + (x - cx) * cs - (y - cy) * sn, cy + (x - cx) * sn + (y - cy) * cs}; };
      const Vec2 q[4] = {p(r.x, r.y), p(r.x, r.y + r.h), p(r.x + r.w, r.y + r.h), p(r.x + r.w, r.y)};
      l.AddQuad(0, s, std::max(r.w, r.h), q, mirror ? Rect{1, 0, -1, 1} : Rect{0, 0, 1, 1}, c);
    };
    TextItem label = Item("Damage 42", {160, 40}, 24), small = Item("clipped text", {120, 24}, 16);
    label.shadowColor = {0, 0, 0, 0.5f};

    // Long enough for the base layer under the moving items to be made, dropped when the
    // background changes for a moment, and made again.
    constexpr int kFrames = 130;
    for (int f = 0; f < kFrames; ++f) {
      DrawList l;
      l.background = {0.1f, 0.1f, 0.2f, 1};
      add(l, bg, {0, 0, W, H}, f == 75 ? Color{0.9f, 0.9f, 1, 1} : Color::White());  // scaled, full screen
      if (f >= 10 && f < 20) AddBox(l, {30, 30, 60, 40}, {0, 1, 0, 0.6f});  // comes and goes
      add(l, block, {20 + f * 3.7f, 40 + f * 1.3f, 50.5f, 50.5f}, Color::White());  // moving, fractional
      // A scaled glow that grows now and then, partly covered by a button sliding over it.
      const float g = 120 + static_cast<float>(f / 8) * 7;
      add(l, glow, {200, 120, g, g * 0.75f}, {1, 0.8f, 0.6f, 0.9f});
      add(l, button, {150 + static_cast<float>(f / 3 % 7) * 6.5f, 150, 90, 40}, Color::White());
      // A clip (moving late on) with a large scaled sprite across its edge and a label inside.
      const float cx = f < 40 ? 150 : 150 + static_cast<float>((f - 40) / 2) * 2.5f;
      AddClip(l, DrawKind::ClipPush, {cx, 60, 140, 110});
      add(l, other, {cx - 30 + static_cast<float>(f / 2) * 0.9f, 40, 95, 95}, {1, 1, 1, f % 9 == 0 ? 0.7f : 1.f});
      small.boxToWorld = Affine{1, 0, 0, 1, cx + 10, 120};
      l.texts.push_back(small);
      {
        DrawItem t;
        t.kind = DrawKind::Text;
        t.seq = static_cast<std::uint32_t>(l.items.size());
        t.textIndex = static_cast<std::uint32_t>(l.texts.size() - 1);
        l.items.push_back(t);
      }
      AddClip(l, DrawKind::ClipPop);
      if ((f / 5) % 2 == 1) add(l, block, {260, 200, 40, 40}, Color::White());  // appears mid-list
      // A fading label, at its raster size or scaled up.
      label.color = {1, 1, 1, 0.3f + 0.07f * static_cast<float>(f % 10)};
      const float sc = (f / 12) % 2 == 0 ? 1.f : 1.3f;
      label.boxToWorld = Affine{sc, 0, 0, sc, 120.4f + f * 0.5f, 230};
      l.texts.push_back(label);
      {
        DrawItem t;
        t.kind = DrawKind::Text;
        t.seq = static_cast<std::uint32_t>(l.items.size());
        t.textIndex = static_cast<std::uint32_t>(l.texts.size() - 1);
        l.items.push_back(t);
      }
      add(l, block, {320, 40, 44, 44}, Color::White(), static_cast<float>(f) * 7);  // turning
      add(l, other, {330, 120, 40, 40}, Color::White(), 0, f % 4 < 2);            // mirrored
      add(l, block, {-20 + (f % 6) * 1.5f, 240, 80, 80}, Color::White());          // across the edge
      {
        // A triangle: drawn as geometry, not as a copy.
        DrawItem t;
        t.kind = DrawKind::Mesh;
        t.seq = static_cast<std::uint32_t>(l.items.size());
        t.sprite = glow;
        t.spritePixels = 64;
        t.firstVertex = static_cast<std::uint32_t>(l.vertices.size());
        t.vertexCount = 3;
        const float x = 60 + (f % 10) * 4.f;
        l.vertices.push_back({{x, 150}, {0, 1}, {1, 1, 1, 1}});
        l.vertices.push_back({{x + 30, 200}, {0.5f, 0}, {1, 0.5f, 0.5f, 1}});
        l.vertices.push_back({{x + 60, 150}, {1, 1}, {0.5f, 0.5f, 1, 1}});
        l.items.push_back(t);
      }
      AddBox(l, {10, 200, 100, 75}, Color::White(), 0, rt[0]);  // a render texture, scaled
      if (f % 6 == 0) {
        DrawList inner;
        inner.background = {0, 0, static_cast<float>(f % 12) / 12.f, 1};
        AddBox(inner, {static_cast<float>(f % 5) * 5, 5, 20, 20}, {1, 0, 0, 1});
        for (SdlRenderer* r : both) r->RenderInto(rt[0], inner);
      }
      Frame a, b;
      tracked.Submit(l);
      whole.Submit(l);
      ASSERT_TRUE(a.Read(tracked));
      ASSERT_TRUE(b.Read(whole));
      ASSERT_EQ(a.px.size(), b.px.size());
      int differ = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (Far(a.At(x, y), b.At(x, y), tolerance) && differ++ == 0) {
            firstX = x;
            firstY = y;
          }
      ASSERT_EQ(differ, 0) << "frame " << f << ", first at " << firstX << "," << firstY;
    }
    const SdlRenderer::Stats st = tracked.GetStats();
    EXPECT_GT(st.partialRepaints, static_cast<std::uint64_t>(kFrames / 2)) << "the frames were repainted in part";
    EXPECT_LT(st.repaintedPixels, static_cast<std::uint64_t>(kFrames) * W * H) << "and less than whole";
  }
}

TEST_F(RendererTest, RepaintingOnlyTheDamageGivesTheSamePixelsAsRepaintingEverything) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  {
    SdlRenderer whole(SDL_CreateSoftwareRenderer(surface), false);
    DrawChangingScene(*renderer, whole, 0);
    EXPECT_GT(renderer->GetStats().scaledCopies, 0u) << "scaled copies went through the kept ones";
    EXPECT_EQ(renderer->GetStats().baseLayersMade, 2u) << "a base layer made, dropped and made again";
    EXPECT_GT(renderer->GetStats().baseRepaints, 20u) << "and repaints started from it";
  }
  SDL_FreeSurface(surface);
}

// The same in windows (hidden): each frame composed in the retained frame texture, by the
// accelerated renderer where there is one. Clipping there does not change how a texture is
// sampled, so the two agree too; a difference of one step per channel is allowed for a
// driver that rounds blending differently under a scissor.
TEST_F(RendererTest, RepaintingOnlyTheDamageInAWindowMatchesRepaintingEverything) {
  SDL_Window* w[2] = {SDL_CreateWindow("a", 0, 0, 400, 300, SDL_WINDOW_HIDDEN),
                      SDL_CreateWindow("b", 0, 0, 400, 300, SDL_WINDOW_HIDDEN)};
  if (!w[0] || !w[1]) GTEST_SKIP() << "no window: " << SDL_GetError();
  {
    SDL_Renderer* r0 = SDL_CreateRenderer(w[0], -1, SDL_RENDERER_ACCELERATED);
    SDL_Renderer* r1 = r0 ? SDL_CreateRenderer(w[1], -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r0) r0 = SDL_CreateRenderer(w[0], -1, SDL_RENDERER_SOFTWARE);
    if (!r1) r1 = SDL_CreateRenderer(w[1], -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(r0 && r1) << SDL_GetError();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r0, &info);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    RecordProperty("renderer", info.name);
    SdlRenderer tracked(r0, true), whole(r1, true);
    DrawChangingScene(tracked, whole, software ? 0 : 1);
  }
  for (SDL_Window* x : w) SDL_DestroyWindow(x);
}


// Rotated and mirrored copies made in the renderer's kept buffers give exactly the pixels of
// the library's own rotated copy: every quarter turn and odd angles, mirrored either way,
// scaled up and down, cropped (a nine-slice piece), tinted and faded, under a clip and
// across the target's edge.
TEST_F(RendererTest, TurnedAndMirroredCopiesMatchTheLibrarysOwn) {
  constexpr int W = 400, H = 300;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  {
    SdlRenderer theirs(SDL_CreateSoftwareRenderer(surface), false);
    theirs.SetOwnTurns(false);
    const Sprite block = sprites->Load("blocks/Theme1_Classic/3"), glow = sprites->Load("ui/glow"),
                 button = sprites->Load("ui/button-blue");
    ASSERT_TRUE(block && glow && button);
    struct Case {
      Sprite s;
      Rect r;
      float deg;
      Rect uv;
      Color c;
    };
    const Rect plain{0, 0, 1, 1}, mirrorX{1, 0, -1, 1}, mirrorY{0, 1, 1, -1}, both{1, 1, -1, -1}, piece{0.1f, 0.2f, 0.5f, 0.6f};
    const Color white = Color::White(), tint{1, 0.4f, 0.7f, 1}, faded{0.8f, 1, 1, 0.45f};
    const std::vector<Case> cases = {
        {block, {20, 20, 50, 50}, 90, plain, white},     {block, {90, 20, 37.5f, 61.25f}, 180, plain, tint},
        {block, {150, 20, 64, 40}, 270, mirrorX, white}, {block, {230, 20, 44.7f, 44.7f}, 7, plain, white},
        {glow, {300, 20, 80, 60}, -33.3f, mirrorY, faded}, {button, {20, 110, 90, 40}, 123.4f, both, tint},
        {button, {130, 110, 70, 30}, 0, mirrorX, faded}, {block, {220, 110, 30, 30}, 45, piece, white},
        {glow, {280, 100, 130, 90}, 200, plain, tint},   {block, {-25, 200, 70, 70}, 12.5f, mirrorX, white},
        {block, {100, 220.6f, 16.3f, 16.3f}, 300, both, faded}, {block, {160, 200, 3, 3}, 33, plain, white},
    };
    for (int clipped = 0; clipped < 2; ++clipped) {
      DrawList l;
      l.background = {0.2f, 0.3f, 0.4f, 1};
      if (clipped) AddClip(l, DrawKind::ClipPush, {40, 60, 250, 190});
      for (const Case& k : cases) {
        const float cx = k.r.x + k.r.w / 2, cy = k.r.y + k.r.h / 2, a = k.deg * 3.14159265f / 180;
        const float cs = std::cos(a), sn = std::sin(a);
        auto p = [&](float x, float y) { return Vec2{cx + (x - cx) * cs - (y - cy) * sn, cy + (x - cx) * sn + (y - cy) * cs}; };
        const Vec2 q[4] = {p(k.r.x, k.r.y), p(k.r.x, k.r.y + k.r.h), p(k.r.x + k.r.w, k.r.y + k.r.h), p(k.r.x + k.r.w, k.r.y)};
        l.AddQuad(0, k.s, std::max(k.r.w, k.r.h), q, k.uv, k.c);
      }
      if (clipped) AddClip(l, DrawKind::ClipPop);
      Frame a, b;
      renderer->Submit(l);
      theirs.Submit(l);
      ASSERT_TRUE(a.Read(*renderer));
      ASSERT_TRUE(b.Read(theirs));
      int differ = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (Far(a.At(x, y), b.At(x, y), 0) && differ++ == 0) {
            firstX = x;
            firstY = y;
          }
      EXPECT_EQ(differ, 0) << (clipped ? "clipped" : "unclipped") << ", first at " << firstX << "," << firstY;
    }
    EXPECT_GE(renderer->GetStats().turnedCopies, 2 * cases.size() - 2) << "drawn from the kept buffers";
    EXPECT_EQ(theirs.GetStats().turnedCopies, 0u);
    EXPECT_GT(renderer->GetStats().directBlits, 0u) << "the tinted and faded ones blended by the renderer";
    EXPECT_EQ(theirs.GetStats().directBlits, 0u);
  }
  SDL_FreeSurface(surface);
}

// Scaled copies kept for the software renderer go with their source, and nothing is kept
// for a frame drawn whole at the same sizes again.
TEST_F(RendererTest, PreScaledCopiesAreReusedAndDroppedWithTheirSource) {
  const Sprite s = sprites->Load("ui/glow");
  ASSERT_NE(s, nullptr);
  renderer->SetDamageTracking(false);  // each frame drawn, changed or not
  auto draw = [&](float size) { DrawSquare(s, size); };
  draw(100);
  EXPECT_EQ(renderer->GetStats().scaledCopies, 0u) << "a size seen once is drawn from a scratch buffer";
  draw(100);
  const auto made = renderer->GetStats().scaledCopies;
  ASSERT_GT(made, 0u) << "and kept when drawn again";
  const size_t bytes = renderer->GetStats().cachedScaledBytes;
  EXPECT_GT(bytes, 0u);
  EXPECT_LE(bytes, size_t{100} * 100 * 4) << "one copy, at most the size it is drawn at";
  for (int i = 0; i < 5; ++i) draw(100);
  EXPECT_EQ(renderer->GetStats().scaledCopies, made) << "the same size again: reused";
  draw(101);
  draw(101);
  EXPECT_EQ(renderer->GetStats().scaledCopies, made + 1);
  // A tiny size (a particle) is never kept, however often it is drawn.
  const auto scratch = renderer->GetStats().scratchCopies;
  for (int i = 0; i < 3; ++i) draw(20);
  EXPECT_EQ(renderer->GetStats().scaledCopies, made + 1);
  EXPECT_EQ(renderer->GetStats().scratchCopies, scratch + 3);
  // Not drawn for a while: dropped, and so are their scaled copies.
  for (int i = 0; i < 2000; ++i) renderer->Submit(DrawList{});
  EXPECT_EQ(renderer->GetStats().cachedScaledBytes, 0u);
  EXPECT_EQ(renderer->GetStats().cachedSprites, 0u);
}

TEST_F(RendererTest, AScaledCopyGivenUpIsFilledAgainForTheNextSizeWithTheSamePixels) {
  const Sprite s = sprites->Load("ui/glow");
  ASSERT_NE(s, nullptr);
  renderer->SetDamageTracking(false);
  auto draw = [&](float size) { DrawSquare(s, size); };
  draw(40);
  draw(40);  // kept
  for (int i = 0; i < 200; ++i) renderer->Submit(DrawList{});  // not drawn: given up
  EXPECT_EQ(renderer->GetStats().cachedScaledBytes, 0u);
  const auto before = renderer->GetStats();
  draw(36);  // first seen: from the scratch buffer
  Frame once;
  ASSERT_TRUE(once.Read(*renderer));
  draw(36);  // kept, in the texture the 40 had
  Frame kept;
  ASSERT_TRUE(kept.Read(*renderer));
  const auto after = renderer->GetStats();
  EXPECT_EQ(after.scaledCopies, before.scaledCopies + 1);
  EXPECT_EQ(after.spareCopies, before.spareCopies + 1);
  EXPECT_EQ(kept.px, once.px);
  // A size larger than every spare gets a texture of its own.
  draw(90);
  draw(90);
  EXPECT_EQ(renderer->GetStats().spareCopies, after.spareCopies);
  EXPECT_EQ(renderer->GetStats().scaledCopies, after.scaledCopies + 1);
}

TEST_F(RendererTest, SparesWaitForRareSizesUpToAFloorAndAgeOutBeyondIt) {
  const Sprite s = sprites->Load("ui/glow");
  ASSERT_NE(s, nullptr);
  renderer->SetDamageTracking(false);
  auto draw = [&](float size) { DrawSquare(s, size); };
  auto idle = [&](int frames) {
    for (int i = 0; i < frames; ++i) renderer->Submit(DrawList{});
  };
  // Two large copies given up, then a small one, one after another: more than the floor in
  // spares.
  for (float size : {400.f, 450.f, 40.f}) {
    draw(size);
    draw(size);
    idle(200);
  }
  const size_t all = renderer->GetStats().spareBytes;
  ASSERT_GT(all, size_t{1} << 20);
  // Long unused: the oldest go until the rest is within the floor; the rest stay for good.
  idle(4000);
  const size_t kept = renderer->GetStats().spareBytes;
  EXPECT_LT(kept, all);
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, size_t{1} << 20);
  idle(4000);
  EXPECT_EQ(renderer->GetStats().spareBytes, kept);
  // A rare size much later is drawn into a kept spare, not a texture of its own.
  const auto before = renderer->GetStats();
  draw(36);
  draw(36);
  EXPECT_EQ(renderer->GetStats().spareCopies, before.spareCopies + 1);
}

// ---- text layout -------------------------------------------------------------------------

TEST_F(RendererTest, ShrinkToFitStaysInsideTheBox) {
  struct Case {
    const char* what;
    std::string text;
    Vec2 box;
    float px, minPx;
    bool wrap;
    bool fitsAtMin;
  };
  const Case cases[] = {
      {"German sentence", "Ziehe die Form auf das Spielfeld und fülle ganze Reihen, um Punkte zu sammeln!", {220, 70}, 40, 10, true, true},
      {"Russian sentence", "Перетащите фигуру на поле и заполняйте ряды целиком, чтобы набрать очки!", {220, 70}, 40, 10, true, true},
      {"one long German word", "Bestenlistenplatzierungsübersicht", {150, 60}, 40, 8, true, true},
      {"single line, no wrap", "Einstellungen für Musik und Vibration", {180, 40}, 36, 8, false, true},
      {"too long even at the minimum", "Сыграть ещё раз? Перетащите фигуру на поле и заполняйте ряды целиком. Ещё раз!", {120, 40}, 30, 14,
       true, false},
  };
  for (const Case& c : cases) {
    TextItem t = Item(c.text, c.box, c.px, c.minPx);
    t.wrap = c.wrap;
    SdlRenderer::TextMetrics m;
    ASSERT_TRUE(renderer->MeasureText(t, m)) << c.what;
    EXPECT_LT(m.pixelSize, c.px) << c.what;
    EXPECT_GE(m.pixelSize, c.minPx) << c.what;
    EXPECT_EQ(m.fits, c.fitsAtMin) << c.what;
    if (!c.fitsAtMin) {
      EXPECT_EQ(m.pixelSize, c.minPx) << c.what;
    }
    // Never outside the box, even when it does not fit.
    EXPECT_GE(m.block.x, 0) << c.what;
    EXPECT_GE(m.block.y, 0) << c.what;
    EXPECT_LE(m.block.x + m.block.w, c.box.x + 0.5f) << c.what;
    EXPECT_LE(m.block.y + m.block.h, c.box.y + 0.5f) << c.what;

    // And the pixels agree: nothing lit outside the box.
    const Vec2 origin{100, 100};
    DrawText(t, origin);
    Frame f;
    ASSERT_TRUE(f.Read(*renderer));
    int inside = 0, outside = 0;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        if (f.At(x, y)[0] < 40) continue;
        const float wx = x + 0.5f, wy = f.h - y - 0.5f;
        (wx >= origin.x && wx <= origin.x + c.box.x && wy >= origin.y && wy <= origin.y + c.box.y ? inside : outside)++;
      }
    EXPECT_GT(inside, 50) << c.what;
    EXPECT_EQ(outside, 0) << c.what;
  }
}

// A label may shrink to fit, but never below the legible size: at a phone's 0.75 canvas
// scale a one-line caption that does not fit at that size takes two lines instead, and an
// inline icon goes with the number after it.
TEST(TextWidget, ALabelNeverShrinksBelowTheLegibleSizeAndWrapsInstead) {
  auto engine = MakeEngine({540, 960});
  Scene& scene = engine->GetScene();
  GameObject* canvas = scene.CreateObject("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {720, 1280};
  scaler->matchWidthOrHeight = 1;
  struct Case {
    const char* text;
    Vec2 box;  // canvas units
    int lines;
  };
  const Case cases[] = {
      {"Entschärfe die Bomben rechtzeitig", {300, 60}, 2},
      {"Freischalten <sprite index=0> 120", {212, 64}, 2},
      {"Tryck på en form", {300, 60}, 1},
  };
  for (const Case& c : cases) {
    GameObject* o = scene.CreateObject(c.text, canvas);
    o->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, c.box);
    auto* t = o->AddComponent<Text>();
    t->text = c.text;
    t->fontSize = 30;
    t->minFontSize = 12;  // asks for less than is legible
    t->wrap = false;
    t->bold = true;
    t->inlineSprites = {nullptr};
  }
  engine->RunLoop(2);
  auto* r = dynamic_cast<SdlRenderer*>(engine->GetRenderer());
  ASSERT_NE(r, nullptr);
  const int legiblePx = static_cast<int>(std::lround(Text::kLegibleSize * 0.75f));
  ASSERT_EQ(engine->LastDrawList().texts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TextItem& item = engine->LastDrawList().texts[i];
    SdlRenderer::TextMetrics m;
    ASSERT_TRUE(r->MeasureText(item, m)) << cases[i].text;
    EXPECT_GE(m.pixelSize, legiblePx) << cases[i].text;
    EXPECT_EQ(m.lines, cases[i].lines) << cases[i].text;
    EXPECT_TRUE(m.fits) << cases[i].text;
  }
  // The wrapped price breaks before the icon: laid out like its two lines given by hand.
  TextItem byHand = engine->LastDrawList().texts[1];
  const std::string twoLines = "Freischalten\n<sprite index=0> 120";
  byHand.text = &twoLines;
  SdlRenderer::TextMetrics wrapped, expected;
  ASSERT_TRUE(r->MeasureText(engine->LastDrawList().texts[1], wrapped));
  byHand.pixelSize = static_cast<float>(wrapped.pixelSize);
  byHand.minPixelSize = 0;
  ASSERT_TRUE(r->MeasureText(byHand, expected));
  EXPECT_EQ(wrapped.block.w, expected.block.w);
  EXPECT_EQ(wrapped.lines, expected.lines);
}

TEST_F(RendererTest, AlignmentPlacesTheBlockInTheBox) {
  struct Case {
    HAlign h;
    VAlign v;
  };
  const Vec2 box{300, 120};
  for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle}, Case{HAlign::Right, VAlign::Bottom}}) {
    TextItem t = Item("Play", box, 30);
    t.halign = c.h;
    t.valign = c.v;
    SdlRenderer::TextMetrics m;
    ASSERT_TRUE(renderer->MeasureText(t, m));
    const Rect& b = m.block;
    ASSERT_GT(b.w, 10);
    ASSERT_LT(b.w, box.x);
    switch (c.h) {
      case HAlign::Left: EXPECT_EQ(b.x, 0); break;
      case HAlign::Center: EXPECT_NEAR(b.x + b.w * 0.5f, box.x * 0.5f, 1); break;
      case HAlign::Right: EXPECT_NEAR(b.x + b.w, box.x, 0.5f); break;
    }
    switch (c.v) {
      case VAlign::Top: EXPECT_NEAR(b.y + b.h, box.y, 0.5f); break;
      case VAlign::Middle: EXPECT_NEAR(b.y + b.h * 0.5f, box.y * 0.5f, 1); break;
      case VAlign::Bottom: EXPECT_EQ(b.y, 0); break;
    }
  }
}

TEST_F(RendererTest, LinesBreakAtNewlinesAndBetweenJapaneseCharacters) {
  SdlRenderer::TextMetrics one, two, ja;
  ASSERT_TRUE(renderer->MeasureText(Item("Score", {300, 200}, 30), one));
  ASSERT_TRUE(renderer->MeasureText(Item("Score\nBest", {300, 200}, 30), two));
  EXPECT_EQ(one.lines, 1);
  EXPECT_EQ(two.lines, 2);
  EXPECT_GT(two.block.h, one.block.h * 1.6f);

  // No spaces at all: the line still breaks, and every line keeps to the width.
  TextItem t = Item("ブロックをドラッグして盤面に置き、列をそろえて消しましょう。", {160, 300}, 24);
  ASSERT_TRUE(renderer->MeasureText(t, ja));
  EXPECT_GE(ja.lines, 3);
  EXPECT_TRUE(ja.fits);
  EXPECT_LE(ja.block.w, 160);
}

TEST_F(RendererTest, SpriteTagsDrawAnIconInsteadOfTheirText) {
  Sprite coin = sprites->Load("icons/coin");
  ASSERT_NE(coin, nullptr);
  std::vector<Sprite> icons{coin};
  TextItem plain = Item("150", {300, 60}, 30);
  TextItem rich = Item("<sprite index=0> 150", {300, 60}, 30);
  rich.inlineSprites = &icons;
  SdlRenderer::TextMetrics pm, rm;
  ASSERT_TRUE(renderer->MeasureText(plain, pm));
  ASSERT_TRUE(renderer->MeasureText(rich, rm));
  // Wider by about one line height (the icon) plus a space, far less than the tag's text.
  EXPECT_GT(rm.block.w - pm.block.w, 25);
  EXPECT_LT(rm.block.w - pm.block.w, 60);
}

TEST_F(RendererTest, CharactersTheChosenFontLacksComeFromAFallbackFont) {
  // The Japanese font has no Latin digits: drawn from it alone, "1" and "7" would both be
  // the same empty box.
  const std::string& ja = fonts.Choose("スコア", false);
  ASSERT_NE(ja, fonts.Choose("Score", false));
  auto draw = [&](const std::string& s) {
    TextItem t = Item(s, {300, 60}, 32);
    t.fontFile = &ja;
    DrawText(t, {20, 100});
    Frame f;
    EXPECT_TRUE(f.Read(*renderer));
    return f;
  };
  Frame one = draw("スコア 1"), seven = draw("スコア 7");
  auto [diff, total] = one.Diff(seven, {20, 100, 300, 60});
  EXPECT_GT(diff, 20) << "of " << total;
}

// ---- glyph coverage ----------------------------------------------------------------------

TEST(RenderGlyphs, EveryStringOfEveryLanguageHasAGlyphForEachCharacter) {
  ASSERT_EQ(TTF_Init(), 0);
  Resources res;
  FontSet fonts;
  auto xml = res.LoadText("fonts.xml");
  ASSERT_TRUE(xml);
  fonts.LoadFromXml(*xml);
  ASSERT_FALSE(fonts.Families().empty());
  std::map<std::string, TTF_Font*> open;
  auto font = [&](const std::string& file) {
    auto& f = open[file];
    if (!f) f = TTF_OpenFont(file.c_str(), 20);
    return f;
  };
  for (const std::string& code : kLanguages) {
    auto table = res.LoadText("strings-" + code + ".xml");
    ASSERT_TRUE(table) << code;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(table->data(), table->size())) << code;
    int strings = 0;
    for (pugi::xml_node s : doc.child("Resources").children("string")) {
      const std::string text = s.attribute("text").as_string();
      ++strings;
      for (bool bold : {false, true}) {
        TTF_Font* chosen = font(fonts.Choose(text, bold));
        ASSERT_NE(chosen, nullptr) << fonts.Choose(text, bold);
        for (size_t i = 0; i < text.size();) {
          const char32_t cp = NextCodePoint(text, i);
          if (cp <= ' ') continue;
          // The chosen font, or the fallback the renderer takes for a character it lacks
          // (the families in fonts.xml order, same weight).
          bool provided = TTF_GlyphIsProvided32(chosen, cp) != 0;
          for (size_t k = 0; !provided && k < fonts.Families().size(); ++k) {
            const auto& fam = fonts.Families()[k];
            provided = TTF_GlyphIsProvided32(font(bold ? fam.bold : fam.regular), cp) != 0;
          }
          EXPECT_TRUE(provided) << code << " " << s.attribute("name").as_string() << ": U+" << std::hex << static_cast<unsigned>(cp);
        }
      }
    }
    EXPECT_GT(strings, 50) << code;
  }
  for (auto& [file, f] : open)
    if (f) TTF_CloseFont(f);
  TTF_Quit();
}

// ---- widget geometry in the draw list ----------------------------------------------------

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    asset.path = "test/slice";
    asset.size = {100, 80};
    asset.border[0] = 20;  // left
    asset.border[1] = 10;  // bottom
    asset.border[2] = 30;  // right
    asset.border[3] = 16;  // top
    scene.SetScreenSize({800, 600});
    obj = scene.CreateObject("Image");
    image = obj->AddComponent<Image>();
    image->sprite = &asset;
  }
  // The quads of the only draw item: {x, y, w, h} in world space and their UV rectangles.
  struct Quad {
    Rect pos, uv;
  };
  std::vector<Quad> Quads() {
    BuildDrawList(scene, fonts, list);
    std::vector<Quad> out;
    if (list.items.size() != 1) return out;
    const DrawItem& it = list.items[0];
    for (std::uint32_t k = it.firstVertex; k + 6 <= it.firstVertex + it.vertexCount; k += 6) {
      const Vertex& bl = list.vertices[k];
      const Vertex& tr = list.vertices[k + 2];
      out.push_back({{bl.pos.x, bl.pos.y, tr.pos.x - bl.pos.x, tr.pos.y - bl.pos.y},
                     {bl.uv.x, tr.uv.y, tr.uv.x - bl.uv.x, bl.uv.y - tr.uv.y}});
    }
    return out;
  }
  static void ExpectRect(const Rect& a, Rect b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.w, b.w, 1e-3) << what;
    EXPECT_NEAR(a.h, b.h, 1e-3) << what;
  }
  SpriteAsset asset;
  Scene scene;
  FontSet fonts;
  DrawList list;
  GameObject* obj = nullptr;
  Image* image = nullptr;
};

TEST_F(GeometryTest, NineSliceKeepsBordersAndStretchesTheMiddle) {
  obj->SetRect({0, 0}, {0, 0}, {100, 50}, {300, 200});
  image->type = Image::Type::Sliced;
  auto q = Quads();
  ASSERT_EQ(q.size(), 9u);
  // Rows bottom to top, columns left to right.
  ExpectRect(q[0].pos, {100, 50, 20, 10}, "bottom-left corner");
  ExpectRect(q[0].uv, {0, 1 - 10.f / 80, 0.2f, 10.f / 80}, "bottom-left uv");
  ExpectRect(q[4].pos, {120, 60, 250, 174}, "centre");
  ExpectRect(q[4].uv, {0.2f, 16.f / 80, 0.5f, 1 - 26.f / 80}, "centre uv");
  ExpectRect(q[8].pos, {370, 234, 30, 16}, "top-right corner");
  ExpectRect(q[8].uv, {0.7f, 0, 0.3f, 16.f / 80}, "top-right uv");
  EXPECT_FLOAT_EQ(list.items[0].spritePixels, 100);

  // Smaller than its borders: the borders shrink together and the middle vanishes.
  obj->SetRect({0, 0}, {0, 0}, {0, 0}, {25, 13});
  q = Quads();
  ASSERT_EQ(q.size(), 4u);
  ExpectRect(q[0].pos, {0, 0, 10, 5}, "shrunk bottom-left");
  ExpectRect(q[3].pos, {10, 5, 15, 8}, "shrunk top-right");
  EXPECT_FLOAT_EQ(list.items[0].spritePixels, 50);
}

TEST_F(GeometryTest, FillCutsTheQuadAndItsTexture) {
  obj->SetRect({0, 0}, {0, 0}, {0, 0}, {200, 40});
  image->type = Image::Type::Filled;
  struct Case {
    const char* what;
    Image::FillMethod method;
    bool fromEnd;
    float amount;
    Rect pos, uv;
  };
  using M = Image::FillMethod;
  const Case cases[] = {
      {"horizontal", M::Horizontal, false, 0.25f, {0, 0, 50, 40}, {0, 0, 0.25f, 1}},
      {"horizontal from the right", M::Horizontal, true, 0.25f, {150, 0, 50, 40}, {0.75f, 0, 0.25f, 1}},
      {"vertical", M::Vertical, false, 0.5f, {0, 0, 200, 20}, {0, 0.5f, 1, 0.5f}},
      {"vertical from the top", M::Vertical, true, 0.5f, {0, 20, 200, 20}, {0, 0, 1, 0.5f}},
      {"full", M::Horizontal, false, 1.f, {0, 0, 200, 40}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillFromEnd = c.fromEnd;
    image->fillAmount = c.amount;
    auto q = Quads();
    ASSERT_EQ(q.size(), 1u) << c.what;
    ExpectRect(q[0].pos, c.pos, c.what);
    ExpectRect(q[0].uv, c.uv, c.what);
    // The bucket is the size of the whole sprite, so a running fill never re-rasterises.
    EXPECT_FLOAT_EQ(list.items[0].spritePixels, 200) << c.what;
  }
  image->fillAmount = 0;
  EXPECT_TRUE(Quads().empty());
  EXPECT_TRUE(list.items.empty());
}

}  // namespace

// Each byte sequence decodes to these code points; anything that is not a character gives one
// U+FFFD and the decoder goes on at the next byte it did not take.
TEST(Utf8Decoder, CharactersDecodeAndInvalidBytesGiveTheReplacementCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> points;
  } cases[] = {
      {"ASCII", "A", {U'A'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x80\x99", {0x2019}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"the last character", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
      {"lead F5", "\xF5\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"lead F7", "\xF7\xBF\xBF\xBF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"lead FF", "\xFF" "A", {0xFFFD, U'A'}},
      {"overlong two bytes", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {0xFFFD}},
      {"a surrogate", "\xED\xA0\x80", {0xFFFD}},
      {"a stray continuation", "\x80" "A", {0xFFFD, U'A'}},
      {"cut short", "\xE2\x80", {0xFFFD}},
      {"cut by a character", "\xE2" "A", {0xFFFD, U'A'}},
  };
  for (const Case& k : cases) {
    std::vector<char32_t> got;
    for (size_t i = 0; i < k.bytes.size();) got.push_back(NextCodePoint(k.bytes, i));
    EXPECT_EQ(got, k.points) << k.what;
  }
}
