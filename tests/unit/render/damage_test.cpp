// Damage tracking on draw lists alone: what counts as a change, how changes become at most 24
// rectangles that do not overlap, when the whole frame is repainted instead, how damage grows
// over draws that depend on their clip, and the bounds of turned and scattered quads. The
// pixels a partial repaint gives are the renderer's tests; these are the rectangles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/Damage.h"

using namespace platform;
using ::testing::Contains;
using ::testing::UnorderedElementsAreArray;

namespace platform {
void PrintTo(const PixelRect& r, std::ostream* os) { *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}"; }
}  // namespace platform

namespace {

constexpr int W = 200, H = 100;  // the target, in pixels
constexpr int M = 2;             // the margin around an item's pixels

// Boxes are given in target pixels (y down); the list holds them in world space (y up).
Rect World(PixelRect p) {
  return {static_cast<float>(p.x), static_cast<float>(H - p.y - p.h), static_cast<float>(p.w), static_cast<float>(p.h)};
}

PixelRect Grown(PixelRect p) { return {p.x - M, p.y - M, p.w + 2 * M, p.h + 2 * M}; }

void AddBox(DrawList& l, PixelRect p, Color c = Color::White(), Sprite sprite = nullptr, float spritePixels = 0) {
  const Rect r = World(p);
  const Vec2 q[4] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
  l.AddQuad(0, sprite, spritePixels, q, {0, 0, 1, 1}, c);
}

// A quad of `size` pixels about (cx, cy) (pixels), turned by `deg`.
void AddTurned(DrawList& l, float cx, float cy, float size, float deg) {
  const float a = deg * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a), e = size / 2;
  auto p = [&](float x, float y) { return Vec2{cx + x * cs - y * sn, static_cast<float>(H) - (cy + x * sn + y * cs)}; };
  const Vec2 q[4] = {p(-e, e), p(-e, -e), p(e, -e), p(e, e)};
  l.AddQuad(0, nullptr, 0, q, {0, 0, 1, 1}, Color::White());
}

void AddClip(DrawList& l, DrawKind kind, PixelRect p = {}) {
  DrawItem it;
  it.kind = kind;
  it.seq = static_cast<std::uint32_t>(l.items.size());
  it.clip = World(p);
  l.items.push_back(it);
}

void AddText(DrawList& l, const std::string* text, PixelRect p, Color c) {
  TextItem t;
  t.text = text;
  t.boxPixels = {static_cast<float>(p.w), static_cast<float>(p.h)};
  t.boxToWorld = Affine{1, 0, 0, 1, static_cast<float>(p.x), static_cast<float>(H - p.y - p.h)};
  t.color = c;
  l.AddText(0, t);
}

// The renderer's part: buckets of 64 and 128 pixels, render texture versions from a table, a
// text touching exactly its box.
struct FakeSource final : DamageTracker::Source {
  std::vector<std::uint64_t> versions;
  int SpriteBucket(float pixels) override { return pixels > 64 ? 128 : 64; }
  std::uint64_t RenderTextureVersion(int id) override {
    return id >= 0 && id < static_cast<int>(versions.size()) ? versions[static_cast<size_t>(id)] : 0;
  }
  const void* MeasureText(const TextItem& t, int targetH, PixelRect& bounds) override {
    const Affine& m = t.boxToWorld;
    bounds = PixelsAround(m.tx, targetH - (m.ty + t.boxPixels.y), m.tx + t.boxPixels.x, targetH - m.ty);
    return t.text;
  }
};

struct Result {
  bool partial = false;
  std::vector<PixelRect> rects;
};

class DamageTest : public ::testing::Test {
 protected:
  // Builds, finds and ends one frame; `draw` sees the signatures while the frame is "drawn".
  Result Frame(const DrawList& l, int w = W, int h = H, const std::function<void(std::vector<ItemSig>&)>& draw = {}) {
    order.resize(l.items.size());
    std::iota(order.begin(), order.end(), 0u);
    tracker.Build(l, order, 0, w, h, source);
    Result r;
    r.partial = tracker.Find(l.background);
    if (r.partial) r.rects.assign(tracker.Rects().begin(), tracker.Rects().end());
    EXPECT_NE(tracker.Drawing(), nullptr);
    if (draw) draw(*tracker.Drawing());
    tracker.EndFrame(l.background);
    EXPECT_EQ(tracker.Drawing(), nullptr);
    return r;
  }
  // The damage of `next` after `first` was drawn.
  Result Change(const DrawList& first, const DrawList& next) {
    Frame(first);
    return Frame(next);
  }

  DamageTracker tracker;
  FakeSource source;
  std::vector<std::uint32_t> order;
};

TEST_F(DamageTest, OnlyWhatDrawsDifferentlyIsDamaged) {
  static const std::string hello = "hello", other = "other";
  static const SpriteAsset first, second;
  source.versions = {1};
  static constexpr PixelRect box{20, 20, 30, 30}, text{100, 40, 60, 20};
  // A box and a text inside a clip, after a box that never changes.
  struct Scene {
    Sprite sprite = &first;
    float spritePixels = 40;
    Color boxColour = Color::White();
    const std::string* string = &hello;
    Color textColour = Color::White();
    PixelRect clip{10, 10, 150, 80};
    DrawList List() const {
      DrawList l;
      AddBox(l, {0, 0, 10, 10});
      AddClip(l, DrawKind::ClipPush, clip);
      AddBox(l, box, boxColour, sprite, spritePixels);
      AddText(l, string, text, textColour);
      AddClip(l, DrawKind::ClipPop);
      return l;
    }
  };
  const Scene before;
  auto with = [&](auto&& tweak) {
    Scene s = before;
    tweak(s);
    return s;
  };
  struct Case {
    const char* what;
    Scene next;
    std::vector<PixelRect> damage;
  };
  // The text reaches past the clip's right edge (x 160).
  const PixelRect boxPx = Grown(box), textPx{text.x - M, text.y - M, 160 - (text.x - M), text.h + 2 * M};
  const std::vector<Case> cases = {
      {"nothing", before, {}},
      {"another sprite", with([](Scene& s) { s.sprite = &second; }), {boxPx}},
      {"a sprite drawn larger in the same bucket", with([](Scene& s) { s.spritePixels = 50; }), {}},
      {"a sprite in the next bucket", with([](Scene& s) { s.spritePixels = 100; }), {boxPx}},
      {"a vertex colour", with([](Scene& s) { s.boxColour = {1, 1, 1, 0.5f}; }), {boxPx}},
      {"a text's colour", with([](Scene& s) { s.textColour = {1, 0, 0, 1}; }), {textPx}},
      {"a text's string", with([](Scene& s) { s.string = &other; }), {textPx}},
      // What is clipped changes with its clip, though it is drawn the same; the text reaches
      // its new right edge.
      {"the clip", with([](Scene& s) { s.clip.x = 12; }), {boxPx, {textPx.x, textPx.y, textPx.w + 2, textPx.h}}},
  };
  for (const Case& c : cases) {
    tracker.Forget();
    const Result r = Change(before.List(), c.next.List());
    ASSERT_TRUE(r.partial) << c.what;
    EXPECT_THAT(r.rects, UnorderedElementsAreArray(c.damage)) << c.what;
  }

  // A render texture drawn into since: the quad showing it is damaged; an item cut away by
  // its clip damages nothing.
  tracker.Forget();
  auto shown = [](PixelRect p) {
    DrawList l;
    AddBox(l, {150, 60, 20, 20});
    l.items.back().renderTexture = 0;
    AddClip(l, DrawKind::ClipPush, {0, 0, 10, 10});
    AddBox(l, p);
    AddClip(l, DrawKind::ClipPop);
    return l;
  };
  Frame(shown({50, 50, 10, 10}));
  source.versions = {2};
  const Result r = Frame(shown({60, 50, 10, 10}));
  ASSERT_TRUE(r.partial);
  EXPECT_EQ(r.rects, (std::vector<PixelRect>{{148, 58, 24, 24}}));
}

TEST_F(DamageTest, OverlappingChangesAreJoinedAndTouchingOnesKeptApart) {
  struct Case {
    const char* what;
    std::vector<PixelRect> boxes;  // appear
    std::vector<PixelRect> damage;
  };
  const std::vector<Case> cases = {
      {"apart", {{10, 10, 10, 10}, {60, 10, 10, 10}}, {{8, 8, 14, 14}, {58, 8, 14, 14}}},
      {"margins touch", {{10, 10, 10, 10}, {24, 10, 10, 10}}, {{8, 8, 14, 14}, {22, 8, 14, 14}}},
      {"margins overlap by a pixel", {{10, 10, 10, 10}, {23, 10, 10, 10}}, {{8, 8, 27, 14}}},
      {"crossing", {{10, 30, 60, 10}, {30, 10, 10, 60}}, {{8, 8, 64, 64}}},
      // Joining the first two makes a rectangle that overlaps the third: all three are one.
      {"a chain", {{10, 10, 10, 10}, {22, 22, 10, 10}, {10, 34, 10, 10}}, {{8, 8, 26, 38}}},
      {"inside another", {{10, 10, 50, 50}, {20, 20, 5, 5}}, {{8, 8, 54, 54}}},
      {"cut by the target's edge", {{-20, 90, 40, 40}}, {{0, 88, 22, 12}}},
  };
  for (const Case& c : cases) {
    tracker.Forget();
    DrawList l;
    for (const PixelRect& b : c.boxes) AddBox(l, b);
    const Result r = Change(DrawList{}, l);
    ASSERT_TRUE(r.partial) << c.what;
    EXPECT_THAT(r.rects, UnorderedElementsAreArray(c.damage)) << c.what;
  }
}

TEST_F(DamageTest, AtMost24RectanglesAndTheOneThatGrowsLeastTakesTheRest) {
  // 24 boxes on a grid of 8 x 3, then one more just right of box 9 (row 1, column 1).
  DrawList l;
  std::vector<PixelRect> cells;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 8; ++col) cells.push_back({5 + col * 24, 5 + row * 30, 6, 6});
  for (const PixelRect& c : cells) AddBox(l, c);
  AddBox(l, {cells[9].x + 10, cells[9].y, 4, 6});
  Result r = Change(DrawList{}, l);
  ASSERT_TRUE(r.partial);
  ASSERT_EQ(r.rects.size(), 24u);
  for (size_t i = 0; i < cells.size(); ++i) {
    const PixelRect want = i == 9 ? PixelRect{cells[9].x - M, cells[9].y - M, 14 + 2 * M, 6 + 2 * M} : Grown(cells[i]);
    EXPECT_THAT(r.rects, Contains(want)) << "box " << i;
  }

  // Sixty scattered changes: still 24 rectangles, none overlapping, covering every change.
  tracker.Forget();
  DrawList many;
  std::vector<PixelRect> boxes;
  for (int k = 0; k < 60; ++k) boxes.push_back({(k * 37) % 190, (k * 53) % 95, 3, 3});
  for (const PixelRect& b : boxes) AddBox(many, b);
  r = Change(DrawList{}, many);
  ASSERT_TRUE(r.partial);
  EXPECT_LE(r.rects.size(), 24u);
  for (size_t a = 0; a < r.rects.size(); ++a)
    for (size_t b = a + 1; b < r.rects.size(); ++b) EXPECT_FALSE(r.rects[a].Overlaps(r.rects[b])) << a << " and " << b;
  for (const PixelRect& b : boxes) {
    PixelRect want;
    ASSERT_TRUE(Grown(b).Intersect({0, 0, W, H}, want));
    bool covered = false;
    for (const PixelRect& d : r.rects) covered = covered || d.Contains(want);
    EXPECT_TRUE(covered) << b.x << "," << b.y;
  }
}

TEST_F(DamageTest, TheWholeFrameIsRepaintedPastFiftyFivePerCentOrWithNothingToBuildOn) {
  // On 200 x 100 the bound is 11000 pixels; a box of the full height n pixels wide from the
  // left edge damages (n + 2) x 100.
  struct Case {
    const char* what;
    std::vector<PixelRect> boxes;
    bool partial;
  };
  const std::vector<Case> cases = {
      {"exactly 55 %", {{0, 0, 108, 100}}, true},
      {"one column more", {{0, 0, 109, 100}}, false},
      {"two under the share that add up to more", {{0, 0, 58, 100}, {130, 0, 70, 100}}, false},
  };
  for (const Case& c : cases) {
    tracker.Forget();
    DrawList l;
    for (const PixelRect& b : c.boxes) AddBox(l, b);
    EXPECT_EQ(Change(DrawList{}, l).partial, c.partial) << c.what;
  }

  DrawList one;
  AddBox(one, {10, 10, 10, 10});
  tracker.Forget();
  EXPECT_FALSE(Frame(one).partial) << "the first frame";
  EXPECT_TRUE(Frame(one).partial) << "a steady frame";
  EXPECT_TRUE(Frame(one).rects.empty()) << "repaints nothing";
  EXPECT_FALSE(Frame(one, W, H + 1).partial) << "another size";
  DrawList dark = one;
  dark.background = Color::Black();
  EXPECT_FALSE(Frame(dark, W, H + 1).partial) << "another background";
  tracker.Forget();
  EXPECT_FALSE(Frame(dark, W, H + 1).partial) << "forgotten";
}

TEST_F(DamageTest, DamageGrowsOverADrawThatDependsOnItsClip) {
  const PixelRect big{20, 20, 60, 60}, small{70, 70, 20, 20};
  DrawList first, next;
  AddBox(first, big);
  AddBox(next, big);
  AddBox(next, small);
  struct Case {
    const char* what;
    bool sensitive;
    std::vector<PixelRect> damage;
  };
  const std::vector<Case> cases = {
      {"a plain draw is cut", false, {Grown(small)}},
      {"a clip-sensitive draw is covered whole", true, {Grown(big).Join(Grown(small))}},
  };
  for (const Case& c : cases) {
    tracker.Forget();
    // Marked while the first frame is drawn; the next frame's matching item inherits it.
    Frame(first, W, H, [&](std::vector<ItemSig>& s) { s[0].clipSensitive = c.sensitive; });
    const Result r = Frame(next);
    ASSERT_TRUE(r.partial) << c.what;
    EXPECT_THAT(r.rects, UnorderedElementsAreArray(c.damage)) << c.what;
  }

  // Growing over one joins it with another rectangle, which may then touch a third
  // sensitive draw: it grows until nothing changes.
  tracker.Forget();
  DrawList chainFirst, chainNext;
  const PixelRect left{10, 10, 40, 40}, right{60, 10, 40, 40}, far{150, 10, 10, 10};
  for (DrawList* l : {&chainFirst, &chainNext}) {
    AddBox(*l, left);
    AddBox(*l, right);
  }
  AddBox(chainNext, {45, 45, 20, 20});  // across both
  AddBox(chainNext, far);
  Frame(chainFirst, W, H, [](std::vector<ItemSig>& s) { s[0].clipSensitive = s[1].clipSensitive = true; });
  const Result r = Frame(chainNext);
  ASSERT_TRUE(r.partial);
  const PixelRect joined = Grown(left).Join(Grown(right)).Join(Grown({45, 45, 20, 20}));
  EXPECT_THAT(r.rects, UnorderedElementsAreArray(std::vector<PixelRect>{joined, Grown(far)}));
}

TEST_F(DamageTest, TurnedAndScatteredQuadsDamageTheirOwnPixels) {
  // Turned 45 degrees, a 20-pixel square about (50, 50) reaches 10 * sqrt(2) = 14.14 from its
  // centre: pixels 35 to 65, and the margin.
  DrawList upright, turned;
  AddTurned(upright, 50, 50, 20, 0);
  AddTurned(turned, 50, 50, 20, 45);
  Result r = Change(upright, turned);
  ASSERT_TRUE(r.partial);
  EXPECT_EQ(r.rects, (std::vector<PixelRect>{{33, 33, 34, 34}})) << "the upright square lies inside the turned one";
  // Moved away and turned to 30 degrees, it reaches 10 * (cos 30 + sin 30) = 13.66: its old
  // place and its new one.
  DrawList moved;
  AddTurned(moved, 150, 50, 20, 30);
  r = Frame(moved);
  ASSERT_TRUE(r.partial);
  EXPECT_THAT(r.rects, UnorderedElementsAreArray(std::vector<PixelRect>{{33, 33, 34, 34}, {134, 34, 32, 32}}));

  // Particles: a mesh of quads far apart that goes damages each quad, not the span between
  // them. (While it changes it is repainted whole: a draw not seen before counts as one
  // that depends on its clip.)
  DrawList burst, after;
  AddBox(burst, {10, 10, 6, 6});
  AddBox(after, {10, 10, 6, 6});
  AddBox(burst, {100, 50, 6, 6});
  const Vec2 q[4] = {{180, 44}, {180, 50}, {186, 50}, {186, 44}};
  burst.PushQuadVertices(q, {0, 0, 1, 1}, Color::White());
  burst.items.back().vertexCount = 12;
  tracker.Forget();
  r = Change(burst, after);
  ASSERT_TRUE(r.partial);
  EXPECT_THAT(r.rects, UnorderedElementsAreArray(std::vector<PixelRect>{{98, 48, 10, 10}, {178, 48, 10, 10}}));
}

TEST_F(DamageTest, AnInsertionDamagesItselfAndTheItemsAfterItStayMatched) {
  auto row = [](bool inserted) {
    DrawList l;
    for (int k = 0; k < 20; ++k) {
      if (inserted && k == 5) AddBox(l, {90, 80, 10, 10});
      AddBox(l, {k * 10, 0, 8, 8});
    }
    return l;
  };
  Result r = Change(row(false), row(true));
  ASSERT_TRUE(r.partial);
  EXPECT_EQ(r.rects, (std::vector<PixelRect>{{88, 78, 14, 14}}));
  r = Frame(row(false));
  ASSERT_TRUE(r.partial);
  EXPECT_EQ(r.rects, (std::vector<PixelRect>{{88, 78, 14, 14}})) << "and a removal";
}

TEST_F(DamageTest, OutlinesAreRepaintedWithTheNextChangeAndStayWhileNothingChanges) {
  DrawList a, b, c;
  AddBox(a, {10, 10, 10, 10});
  AddBox(b, {12, 10, 10, 10});
  AddBox(c, {12, 10, 10, 10});
  AddBox(c, {150, 50, 10, 10});
  auto frame = [&](const DrawList& l, std::vector<PixelRect>& outlined) {
    order.resize(l.items.size());
    std::iota(order.begin(), order.end(), 0u);
    tracker.Build(l, order, 0, W, H, source);
    const bool partial = tracker.Find(l.background);
    const std::vector<PixelRect> rects(tracker.Rects().begin(), tracker.Rects().end());
    const auto o = tracker.Outline(!partial);
    outlined.assign(o.begin(), o.end());
    tracker.EndFrame(l.background);
    return partial ? rects : std::vector<PixelRect>{{0, 0, W, H}};
  };
  std::vector<PixelRect> outlined;
  EXPECT_EQ(frame(a, outlined), (std::vector<PixelRect>{{0, 0, W, H}}));
  EXPECT_EQ(outlined, (std::vector<PixelRect>{{0, 0, W, H}}));
  // The whole frame's outline is its border: the next change repaints the four strips.
  EXPECT_THAT(frame(b, outlined), UnorderedElementsAreArray(std::vector<PixelRect>{
                                      {0, 0, W, 2}, {0, 98, W, 2}, {0, 2, 2, 96}, {198, 2, 2, 96}, {8, 8, 16, 14}}));
  EXPECT_EQ(outlined, (std::vector<PixelRect>{{8, 8, 16, 14}})) << "only what changed is outlined";
  EXPECT_EQ(frame(b, outlined), std::vector<PixelRect>{});
  EXPECT_TRUE(outlined.empty()) << "nothing new to outline; the last outline stays drawn";
  EXPECT_THAT(frame(c, outlined), UnorderedElementsAreArray(std::vector<PixelRect>{{8, 8, 16, 14}, {148, 48, 14, 14}}));
  EXPECT_EQ(outlined, (std::vector<PixelRect>{{148, 48, 14, 14}}));
}

}  // namespace
