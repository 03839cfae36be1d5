// What one frame draws, produced by the widgets during the render walk and consumed by a
// Renderer. Positions are world space (screen pixels, y up). The list is reused from frame to
// frame (cleared, never shrunk), so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Sprite.h"

namespace platform {

struct Vertex {
  Vec2 pos;
  Vec2 uv;
  Color color;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Text placed in a box. The renderer lays it out (wrapping, shrinking to fit), rasterises it
// once per distinct key and caches the result until the key changes.
inline constexpr int kMaxFitGroups = 15;

struct TextItem {
  const std::string* text = nullptr;  // owned by the widget; valid for the frame
  const std::string* fontFile = nullptr;  // chosen for the text's script (see FontSet); stable
  float pixelSize = 16;               // font size in screen pixels
  float minPixelSize = 0;             // > 0: shrink down to this size until the text fits
  // > 0: texts of the same group in one frame are drawn at one size, the largest that fits
  // every one of them (a row of buttons keeps one type size). Groups 1 to kMaxFitGroups.
  std::uint8_t fitGroup = 0;
  Vec2 boxPixels;                     // box size in screen pixels (unscaled by object scale)
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = true;
  float lineSpacing = 1.f;
  Affine boxToWorld;                  // maps box pixels (origin bottom-left) to world
  Color color;
  Color shadowColor{0, 0, 0, 0};      // alpha 0: no shadow
  Vec2 shadowOffset{0, -2};           // in box pixels
  // Rich text: "<sprite index=0>" tags in the text draw these sprites inline.
  const std::vector<Sprite>* inlineSprites = nullptr;
};

enum class DrawKind : std::uint8_t { Mesh, Text, ClipPush, ClipPop };

struct DrawItem {
  DrawKind kind = DrawKind::Mesh;
  int sortKey = 0;          // draw order between canvases; items with equal keys keep order
  std::uint32_t seq = 0;
  // Mesh: a texture source and vertices [first, first + count) of DrawList::vertices, three
  // per triangle. No sprite and no render texture: solid colour.
  Sprite sprite = nullptr;
  float spritePixels = 0;   // largest side the sprite is drawn at, in pixels (size bucket)
  int renderTexture = -1;
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;
  std::uint32_t textIndex = 0;  // Text: index into DrawList::texts
  Rect clip;                    // ClipPush: world-space clip rectangle
};

struct DrawList {
  std::vector<Vertex> vertices;
  std::vector<DrawItem> items;
  std::vector<TextItem> texts;
  Color background{0.07f, 0.06f, 0.16f, 1};

  void Clear() {
    vertices.clear();
    items.clear();
    texts.clear();
  }
  // Appends a quad (two triangles) with corners bl, tl, tr, br and a UV rectangle.
  void AddQuad(int sortKey, Sprite sprite, float spritePixels, const Vec2 c[4], Rect uv, Color color) {
    DrawItem it;
    it.kind = DrawKind::Mesh;
    it.sortKey = sortKey;
    it.seq = static_cast<std::uint32_t>(items.size());
    it.sprite = sprite;
    it.spritePixels = spritePixels;
    it.firstVertex = static_cast<std::uint32_t>(vertices.size());
    PushQuadVertices(c, uv, color);
    it.vertexCount = 6;
    items.push_back(it);
  }
  // Appends a text item.
  void AddText(int sortKey, TextItem t) {
    DrawItem it;
    it.kind = DrawKind::Text;
    it.sortKey = sortKey;
    it.seq = static_cast<std::uint32_t>(items.size());
    it.textIndex = static_cast<std::uint32_t>(texts.size());
    texts.push_back(std::move(t));
    items.push_back(it);
  }
  void PushQuadVertices(const Vec2 c[4], Rect uv, Color color) {
    // uv y grows downwards in textures; world y grows upwards.
    Vertex bl{c[0], {uv.x, uv.y + uv.h}, color}, tl{c[1], {uv.x, uv.y}, color};
    Vertex tr{c[2], {uv.x + uv.w, uv.y}, color}, br{c[3], {uv.x + uv.w, uv.y + uv.h}, color};
    vertices.push_back(bl);
    vertices.push_back(tl);
    vertices.push_back(tr);
    vertices.push_back(bl);
    vertices.push_back(tr);
    vertices.push_back(br);
  }
};

// The drawing backend. Implementations: the SDL_Renderer one (window and headless software
// rendering) and a null one (--render none).
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Output size in pixels (the game viewport).
  virtual Vec2 OutputSize() const = 0;
  // Draws the list (sorted by sortKey, then seq) and presents it.
  virtual void Submit(const DrawList& list) = 0;
  // The last submitted frame as tightly packed RGBA rows, top row first.
  virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
  // Render textures shown by raw-image widgets: create once, draw into them with a list.
  virtual int CreateRenderTexture(int width, int height) = 0;
  virtual void RenderInto(int renderTexture, const DrawList& list) = 0;
  virtual void DestroyRenderTexture(int renderTexture) = 0;
};

}  // namespace platform
