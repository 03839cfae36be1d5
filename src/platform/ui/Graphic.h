// Drawn widgets: Image (a sprite, tinted, optionally nine-sliced or filled), Text (a label
// with font size, colour, alignment, wrapping and shrink-to-fit, rich-text sprite tags) and
// RawImage (a render texture). Each is a Graphic: it has a colour whose alpha fades it, may
// take pointer hits (raycastTarget), and adds itself to the frame's draw list in hierarchy
// order. Setters mark the scene changed so an idle screen is not redrawn needlessly.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Tween.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"

namespace platform {

class FontSet;

// What a graphic needs while it adds itself to the draw list.
struct DrawContext {
  DrawList* list = nullptr;
  const FontSet* fonts = nullptr;
  int sortKey = 0;
  float alpha = 1;        // product of the opacity groups above
  float canvasScale = 1;  // screen pixels per canvas unit
};

class Graphic : public Component, public Fadeable {
 public:
  Graphic() { AddRole(kRoleGraphic); }
  Color color = Color::White();
  bool raycastTarget = true;
  // The touch area at least this size (local units), grown around the rectangle's centre:
  // small art keeps a finger-sized target. 0: the rectangle itself.
  Vec2 minHitSize{0, 0};

  void SetColor(Color c);
  float GetAlpha() const override { return color.a; }
  void SetAlpha(float a) override;
  // Whether a world-space point lies inside the graphic's touch area (its rectangle, grown
  // to minHitSize).
  bool Contains(Vec2 world) const;
  // The touch area in local and in world space (the bounding box of its corners).
  Rect LocalHitRect() const;
  Rect WorldHitRect() const;
  // Contains for an object whose parent gives `parent` (its FrameForChildren()).
  bool ContainsUnder(const GameObject::ParentFrame& parent, Vec2 world) const;
  virtual void Populate(DrawContext& ctx) = 0;
};

class Image : public Graphic {
 public:
  // SlicedFilled: nine-sliced, drawn over the first fillAmount of the rectangle's width (or
  // height), so a rounded bar keeps its caps as it empties.
  enum class Type { Simple, Sliced, Filled, SlicedFilled };
  enum class FillMethod { Horizontal, Vertical };

  Sprite sprite = nullptr;  // none: a solid rectangle in `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillFromEnd = false;  // fill from the right (or top) instead of the left (or bottom)
  float fillAmount = 1;
  bool preserveAspect = false;
  float sliceScale = 1;  // canvas units per sprite unit for the nine-slice borders

  void SetSprite(Sprite s);
  void SetFillAmount(float f);
  void Populate(DrawContext& ctx) override;
};

class Text : public Graphic {
 public:
  // The smallest type that stays legible on a phone, in canvas units: about 11
  // density-independent pixels on the 720-unit-wide reference canvas (a phone is about 360 dp
  // wide). A label that shrinks to fit never goes below it; it wraps instead.
  static constexpr float kLegibleSize = 22;

  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 36;     // canvas units
  bool bold = false;
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = true;
  // > 0: shrink down to this size, but never below kLegibleSize, until the text fits its box;
  // a one-line label that still does not fit wraps where its box has room for more lines.
  float minFontSize = 0;
  // Labels that share a group (1 to 15) are drawn at one size, the largest that fits all of
  // them: the captions of one row of buttons. 0: the label fits on its own.
  std::uint8_t fitGroup = 0;
  float lineSpacing = 1;
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0, -3};  // canvas units
  // Sprites drawn for "<sprite index=N>" tags (rich text).
  std::vector<Sprite> inlineSprites;

  void SetText(std::string t);
  const std::string& GetText() const { return text; }
  void Populate(DrawContext& ctx) override;
};

class RawImage : public Graphic {
 public:
  int renderTexture = -1;
  void Populate(DrawContext& ctx) override;
};

}  // namespace platform
