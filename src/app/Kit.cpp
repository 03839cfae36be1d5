/*
 * Assembles UI pieces, from single pictures and labels up to whole dialogs, by creating child
 * objects in a scene and attaching components to them. The larger builders are layered on the
 * small ones: Rect and Fill place an object, the Add functions give it a graphic, and MakeButton
 * makes that graphic pressable. No state is kept between calls; results are plain pointers to
 * objects created through the scene. Pictures start out ignoring touches, so a builder that needs
 * them switches raycastTarget back on. A background image has to exist before MakeButton runs,
 * because the touch area is set on it.
 */
#include "app/Kit.h"

#include <algorithm>

#include "localization/LocalizedText.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "ui/PopupAnimation.h"

namespace app::kit {

using namespace platform;

// An empty path gives a null sprite without asking the sprite service, so callers can pass an
// optional picture straight through.
Sprite LoadSprite(Scene& scene, std::string_view path) {
  if (path.empty()) return nullptr;
  return scene.GetServices().sprites->Load(path);
}

// Using the anchor as pivot makes `position` the gap between matching edges: anchor::Right with
// {-16, 0} leaves the right edge 16 units inside the parent's right edge.
GameObject* Rect(GameObject* parent, std::string name, Vec2 anchorAt, Vec2 position, Vec2 size) {
  return Rect(parent, std::move(name), anchorAt, anchorAt, position, size);
}

// Pass a separate pivot when `position` should mean another point of the child; the icons below
// use anchor::Left with a centre pivot to give their middle. The scene is reached through
// `parent`, which therefore must not be null.
GameObject* Rect(GameObject* parent, std::string name, Vec2 anchorAt, Vec2 pivot, Vec2 position, Vec2 size) {
  GameObject* o = parent->GetScene().CreateObject(std::move(name), parent);
  o->SetRect(anchorAt, pivot, position, size);
  return o;
}

// Insets are distances inward from each parent edge: 24, 8, 24, 4 in a 200 x 100 parent leaves a
// child of 152 x 88.
GameObject* Fill(GameObject* parent, std::string name, float left, float bottom, float right, float top) {
  GameObject* o = parent->GetScene().CreateObject(std::move(name), parent);
  o->Stretch(left, bottom, right, top);
  return o;
}

// Touches are off by default so that icons and decorations do not catch presses meant for the
// button under them. Builders whose picture must take touches set raycastTarget again on the
// returned image.
Image* AddImage(GameObject* o, std::string_view sprite, Color color) {
  auto* img = o->AddComponent<Image>();
  img->sprite = LoadSprite(o->GetScene(), sprite);
  img->color = color;
  img->raycastTarget = false;
  return img;
}

Image* AddSliced(GameObject* o, std::string_view sprite, Color color, float sliceScale) {
  Image* img = AddImage(o, sprite, color);
  img->type = Image::Type::Sliced;
  img->sliceScale = sliceScale;
  return img;
}

Image* AddSolid(GameObject* o, Color color) {
  auto* img = o->AddComponent<Image>();
  img->color = color;
  img->raycastTarget = false;
  return img;
}

Text* AddText(GameObject* o, std::string text, float size, Color color, bool bold, HAlign halign) {
  auto* t = o->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->minFontSize = size * 0.6f;
  t->color = color;
  t->bold = bold;
  t->halign = halign;
  return t;
}

// The text stays empty here and is left to the LocalizedText component. Its tag is assigned only
// after AddComponent returns, so the component must not wake in between; building inside
// Scene::Construct ensures that.
Text* AddLocalizedText(GameObject* o, std::string tag, float size, Color color, bool bold, HAlign halign) {
  Text* t = AddText(o, {}, size, color, bold, halign);
  auto* lt = o->AddComponent<game::LocalizedText>();
  lt->txtTag = std::move(tag);
  return t;
}

GameObject* Label(GameObject* parent, std::string name, std::string tag, Vec2 anchorAt, Vec2 position, Vec2 size,
                  float fontSize, Color color, bool bold) {
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, size);
  AddLocalizedText(o, std::move(tag), fontSize, color, bold);
  return o;
}

GameObject* PlainLabel(GameObject* parent, std::string name, std::string text, Vec2 anchorAt, Vec2 position,
                       Vec2 size, float fontSize, Color color, bool bold) {
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, size);
  AddText(o, std::move(text), fontSize, color, bold);
  return o;
}

std::string_view ButtonSprite(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::Green: return "ui/button-green";
    case ButtonStyle::Blue: return "ui/button-blue";
    case ButtonStyle::Orange: return "ui/button-orange";
    case ButtonStyle::Red: return "ui/button-red";
    case ButtonStyle::Purple: return "ui/button-purple";
    case ButtonStyle::Grey: return "ui/button-grey";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. With no default case
  // in the switch, compilers can still warn when a new style is not handled.
  return "ui/button-blue";
}

namespace {
// Call this after the background image is added: without an Image on `o` the minimum touch area is
// silently skipped, though the Button is still created.
Button* MakeButton(GameObject* o) {
  // The graphic that takes the button's touches gets a finger-sized area.
  if (auto* g = o->GetComponent<Image>()) g->minHitSize = {kMinTouch, kMinTouch};
  auto* b = o->AddComponent<Button>();
  b->pressedColor = {0.86f, 0.86f, 0.9f, 1};
  return b;
}
}  // namespace

GameObject* TextButton(GameObject* parent, std::string name, ButtonStyle style, std::string tag, Vec2 anchorAt,
                       Vec2 position, Vec2 size, std::string_view icon) {
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, size);
  // Buttons lower than 110 units get a proportionally smaller slice scale, so one 88 high uses
  // 0.8; taller ones stay at 1.
  Image* bg = AddSliced(o, ButtonSprite(style), Color::White(), std::min(1.f, size.y / 110.f));
  bg->raycastTarget = true;
  MakeButton(o);
  float iconSize = size.y * 0.56f;
  float textLeft = 24;
  if (!icon.empty()) {
    // For a button 100 high the icon is 56 wide and centred at x = 54, so it covers 26 to 82; the
    // caption then starts at 92, leaving a gap of 10.
    GameObject* ic = Rect(o, "icon", anchor::Left, anchor::Center, {26 + iconSize * 0.5f, 3}, {iconSize, iconSize});
    AddImage(ic, icon)->preserveAspect = true;
    textLeft = 26 + iconSize + 10;
  }
  GameObject* label = Fill(o, "txt-label", textLeft, 8, 24, 4);
  // The font follows the button height until it reaches the standard size: 80 high gives 33.6,
  // while anything above about 90 is held at 38.
  Text* t = AddLocalizedText(label, std::move(tag), std::min(sizes::Button, size.y * 0.42f), colors::TextLight);
  t->shadowColor = colors::Shadow;
  t->shadowOffset = {0, -2};
  t->wrap = false;
  return o;
}

GameObject* IconButton(GameObject* parent, std::string name, std::string_view icon, Vec2 anchorAt, Vec2 position,
                       float diameter, ButtonStyle style) {
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, {diameter, diameter});
  // Blue has its own round picture, drawn whole; the other styles reuse the text-button art,
  // sliced with a scale that follows the diameter (84 gives about 0.66).
  Image* bg = style == ButtonStyle::Blue ? AddImage(o, "ui/button-round")
                                         : AddSliced(o, ButtonSprite(style), Color::White(), diameter / 128.f);
  bg->raycastTarget = true;
  MakeButton(o);
  GameObject* ic = Rect(o, "icon", anchor::Center, {0, diameter * 0.03f}, {diameter * 0.55f, diameter * 0.55f});
  AddImage(ic, icon)->preserveAspect = true;
  return o;
}

// Accepts null, so null means either no object or no button on it.
Button* ButtonOf(GameObject* o) { return o ? o->GetComponent<Button>() : nullptr; }

// Scale keys use the pair of vectors and alpha keys the pair of floats. The Open keys state where
// they start, while the Close keys give only an end value. Clips are stored by name, so adding
// them again replaces the earlier ones.
void AddWindowClips(Animator* a) {
  AnimClip open;
  open.keys.push_back({TweenProperty::Scale, true, {0.6f, 0.6f}, {1, 1}, 0, 0, 0.32f, 0, Ease::OutBack});
  open.keys.push_back({TweenProperty::Alpha, true, {}, {}, 0, 1, 0.2f, 0, Ease::OutQuad});
  AnimClip close;
  close.keys.push_back({TweenProperty::Scale, false, {}, {0.8f, 0.8f}, 0, 0, 0.18f, 0, Ease::InQuad});
  close.keys.push_back({TweenProperty::Alpha, false, {}, {}, 0, 0, 0.18f, 0, Ease::InQuad});
  a->clips["Open"] = open;
  a->clips["Close"] = close;
}

// `maxAlpha` is where the fade-in ends. MakeDialog passes the dim colour's own alpha, 0.72, so the
// layer stays translucent instead of fading up to solid.
void AddFadeClips(Animator* a, float maxAlpha) {
  AnimClip in;
  in.keys.push_back({TweenProperty::Alpha, true, {}, {}, 0, maxAlpha, 0.25f, 0, Ease::OutQuad});
  AnimClip out;
  out.keys.push_back({TweenProperty::Alpha, false, {}, {}, 0, 0, 0.18f, 0, Ease::InQuad});
  a->clips["FadeIn"] = in;
  a->clips["FadeOut"] = out;
}

GameObject* Screen(Scene& scene, GameObject* parent, std::string name) {
  GameObject* o = scene.CreateObject(std::move(name), parent);
  o->Stretch();
  o->SetActive(false);
  return o;
}

Dialog MakeDialog(Scene& scene, GameObject* parent, std::string screenName, std::string titleTag, Vec2 windowSize,
                  bool closeButton) {
  Dialog d;
  d.root = Screen(scene, parent, std::move(screenName));
  d.dim = Fill(d.root, "BlackLay");
  Image* dimImage = AddSolid(d.dim, colors::Dim);
  dimImage->raycastTarget = true;  // a dialog blocks touches to what lies behind it
  AddFadeClips(d.dim->AddComponent<Animator>(), colors::Dim.a);
  d.window = Rect(d.root, "Window", anchor::Center, {0, 20}, windowSize);
  d.window->AddComponent<CanvasGroup>();
  AddWindowClips(d.window->AddComponent<Animator>());
  Image* panel = AddSliced(d.window, "ui/panel");
  panel->raycastTarget = true;
  // The header hangs from the window's top edge, shifted up by 34; being 104 high, it reaches 70
  // units down into the window. The body's top inset of 96 therefore leaves 26 units below it,
  // while a window without a title needs only 40.
  float top = 40;
  if (!titleTag.empty()) {
    GameObject* header = Rect(d.window, "Header", anchor::Top, {0, 34}, {windowSize.x * 0.78f, 104});
    AddSliced(header, "ui/panel-header");
    d.title = Fill(header, "txt-title", 30, 14, 30, 8);
    Text* t = AddLocalizedText(d.title, std::move(titleTag), sizes::Header, colors::TextLight);
    t->shadowColor = colors::Shadow;
    t->wrap = false;
    top = 96;
  }
  d.body = Fill(d.window, "Body", 36, 36, 36, top);
  if (closeButton) {
    d.close = IconButton(d.window, "btn-close", "icons/close", anchor::TopRight, {-6, -6}, 84, ButtonStyle::Red);
    // With a centre pivot the button scales about its middle. The position set next puts that
    // middle 24 units in from the corner, so the 84-unit button sticks out 18 units past both
    // edges.
    d.close->SetPivot({0.5f, 0.5f});
    d.close->SetAnchoredPosition({-24, -24});
  }
  auto* pop = d.root->AddComponent<game::PopupAnimation>();
  pop->BlackLayImage = dimImage;
  pop->WindowContent = d.window;
  return d;
}

// The pill takes touches but gets no Button here, so OnClick has no effect on it until a caller
// adds one. Its parts scale with the height: at 64 the coin is centred at x = 36 and the label
// starts at 70.
GameObject* CoinPill(GameObject* parent, std::string name, Vec2 anchorAt, Vec2 position, Vec2 size) {
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, size);
  AddSliced(o, "ui/badge", Color::White(), size.y / 128.f)->raycastTarget = true;
  GameObject* coin = Rect(o, "icon", anchor::Left, anchor::Center, {size.y * 0.5f + 4, 0}, {size.y * 0.78f, size.y * 0.78f});
  AddImage(coin, "icons/coin")->preserveAspect = true;
  GameObject* label = Fill(o, "txt-coins", size.y + 6, 4, 18, 4);
  Text* t = AddText(label, "0", size.y * 0.5f, colors::TextLight);
  t->wrap = false;
  return o;
}

// An existing Canvas is reused, so calling this again just changes the order.
void Overlay(GameObject* screen, int sortingOrder) {
  auto* c = screen->GetComponent<Canvas>();
  if (!c) c = screen->AddComponent<Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = sortingOrder;
}

// Handlers accumulate: a second call adds another function and keeps the first.
void OnClick(GameObject* o, std::function<void()> fn) {
  if (Button* b = ButtonOf(o)) b->onClick.Add(std::move(fn));
}

ToggleRowParts ToggleRow(GameObject* parent, std::string name, std::string tag, std::string_view icon, Vec2 anchorAt,
                         Vec2 position, Vec2 size) {
  ToggleRowParts parts;
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, size);
  Image* strip = AddSliced(o, "ui/panel", Color::Hex(0xe2d9ff), std::min(1.f, size.y / 128.f));
  strip->raycastTarget = true;
  // The row is wide, so even a small shrink is visible when it is pressed.
  MakeButton(o)->pressedScale = 0.98f;
  const float badge = size.y * 0.72f;
  GameObject* b = Rect(o, "badge", anchor::Left, anchor::Center, {16 + badge * 0.5f, 2}, {badge, badge});
  AddImage(b, "ui/button-round");
  GameObject* ic = Rect(b, "icon", anchor::Center, {0, badge * 0.03f}, {badge * 0.56f, badge * 0.56f});
  parts.icon = AddImage(ic, icon);
  parts.icon->preserveAspect = true;
  // In a row 100 high the switch is 110 x 55 and sits 16 from the right edge. The badge covers 16
  // to 88 at the left, so the caption gets insets of 106 and 142 and clears both.
  const float switchW = size.y * 1.1f;
  GameObject* sw = Rect(o, "switch", anchor::Right, anchor::Center, {-16 - switchW * 0.5f, 0}, {switchW, switchW * 0.5f});
  // The "on" picture is only a starting value; nothing here reads a setting or swaps it on a
  // click. The caller does that through the returned `toggle`.
  parts.toggle = AddImage(sw, "ui/toggle-on");
  parts.toggle->preserveAspect = true;
  GameObject* label = Fill(o, "txt-label", 16 + badge + 18, 6, 16 + switchW + 16, 6);
  Text* t = AddLocalizedText(label, std::move(tag), sizes::Body + 2, colors::TextOnPanel, true, HAlign::Left);
  t->wrap = false;
  parts.root = o;
  return parts;
}

// Unlike CoinPill, this leaves touches off on its background. At 50 high the icon is 39 wide and
// covers 7.5 to 46.5, with the text starting at 54.
GameObject* IconPill(GameObject* parent, std::string name, std::string_view icon, std::string text, Vec2 anchorAt,
                     Vec2 position, Vec2 size, Color textColor, Color iconColor) {
  GameObject* o = Rect(parent, std::move(name), anchorAt, position, size);
  AddSliced(o, "ui/badge", Color::White(), size.y / 128.f);
  const float ic = size.y * 0.78f;
  GameObject* i = Rect(o, "icon", anchor::Left, anchor::Center, {size.y * 0.5f + 2, 0}, {ic, ic});
  AddImage(i, icon, iconColor)->preserveAspect = true;
  GameObject* label = Fill(o, "txt-value", size.y + 4, 2, size.y * 0.4f, 2);
  Text* t = AddText(label, std::move(text), size.y * 0.52f, textColor);
  t->wrap = false;
  return o;
}

// Adds a new layout group on each call, without looking for an existing one as Overlay does, so
// call it once per object.
void Column(GameObject* o, float spacing) {
  auto* column = o->AddComponent<VerticalLayoutGroup>();
  column->spacing = spacing;
  column->controlChildWidth = false;
  column->centerVertically = true;
}

}  // namespace app::kit
