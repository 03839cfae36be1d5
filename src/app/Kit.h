// The game's visual language: builders for the pieces every screen is made of (canvases,
// panels, labels with string-table tags, buttons with icons, dialogs with pop-up animations).
// Screens and the play field are assembled from these so they look like one game. All sizes
// are canvas units of the 720 x 1280 reference screen; colours match the art in
// assets/sprites (deep indigo backgrounds, light lavender panels, glossy buttons).
//
// Builders create objects under `parent` and return them; call them inside Scene::Construct
// (prefab builders already run there) so components wake only once the tree is complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"

namespace platform {
class Scene;
class Image;
class Text;
class Button;
class Animator;
}  // namespace platform

namespace app::kit {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

// ---- palette -----------------------------------------------------------------------------
namespace colors {
inline constexpr Color Background = Color::Hex(0x1c1452);
inline constexpr Color TextOnPanel = Color::Hex(0x2b2160);   // dark indigo on light panels
inline constexpr Color TextMuted = Color::Hex(0x7a6fa8);     // secondary text on panels
inline constexpr Color TextLight = Color::Hex(0xffffff);     // on dark backgrounds and buttons
inline constexpr Color TextSoft = Color::Hex(0xc9bff5);      // secondary text on dark
inline constexpr Color Gold = Color::Hex(0xffc83d);          // coins, best scores, highlights
inline constexpr Color Good = Color::Hex(0x3fd067);
inline constexpr Color Bad = Color::Hex(0xff5a6e);
inline constexpr Color Dim{0.03f, 0.01f, 0.10f, 0.72f};      // behind dialogs
inline constexpr Color Shadow{0.05f, 0.02f, 0.15f, 0.55f};   // text shadows on dark
}  // namespace colors

// Font sizes in canvas units.
namespace sizes {
inline constexpr float Title = 72;
inline constexpr float Header = 50;
inline constexpr float Button = 38;
inline constexpr float Body = 32;
inline constexpr float Small = 26;
}  // namespace sizes

// The smallest touch area of a button on either side, in canvas units: 48 density-independent
// pixels at 2 canvas units per dp. Smaller art gets a touch area of this size around it.
inline constexpr float kMinTouch = 96;

enum class ButtonStyle { Green, Blue, Orange, Red, Purple, Grey };

// Anchors by name, for readability: Center (0.5, 0.5), Top (0.5, 1), Bottom (0.5, 0), ...
namespace anchor {
inline constexpr Vec2 Center{0.5f, 0.5f};
inline constexpr Vec2 Top{0.5f, 1};
inline constexpr Vec2 Bottom{0.5f, 0};
inline constexpr Vec2 Left{0, 0.5f};
inline constexpr Vec2 Right{1, 0.5f};
inline constexpr Vec2 TopLeft{0, 1};
inline constexpr Vec2 TopRight{1, 1};
inline constexpr Vec2 BottomLeft{0, 0};
inline constexpr Vec2 BottomRight{1, 0};
}  // namespace anchor

// ---- basics ------------------------------------------------------------------------------
platform::Sprite LoadSprite(platform::Scene& scene, std::string_view path);

// A child placed by anchor (pivot = anchor unless given), anchored position and size.
GameObject* Rect(GameObject* parent, std::string name, Vec2 anchorAt, Vec2 position, Vec2 size);
GameObject* Rect(GameObject* parent, std::string name, Vec2 anchorAt, Vec2 pivot, Vec2 position, Vec2 size);
// A child stretched over its parent with insets (left, bottom, right, top).
GameObject* Fill(GameObject* parent, std::string name, float left = 0, float bottom = 0, float right = 0, float top = 0);

platform::Image* AddImage(GameObject* o, std::string_view sprite, Color color = Color::White());
platform::Image* AddSliced(GameObject* o, std::string_view sprite, Color color = Color::White(), float sliceScale = 1.f);
platform::Image* AddSolid(GameObject* o, Color color);

// A text label (shrinks to fit its box down to 60 % of `size`).
platform::Text* AddText(GameObject* o, std::string text, float size, Color color, bool bold = true,
                        platform::HAlign halign = platform::HAlign::Center);
// A label whose text is the string-table entry `tag`; it follows language changes.
platform::Text* AddLocalizedText(GameObject* o, std::string tag, float size, Color color, bool bold = true,
                                 platform::HAlign halign = platform::HAlign::Center);

// Shorthands: a child with a label.
GameObject* Label(GameObject* parent, std::string name, std::string tag, Vec2 anchorAt, Vec2 position, Vec2 size,
                  float fontSize, Color color, bool bold = true);
GameObject* PlainLabel(GameObject* parent, std::string name, std::string text, Vec2 anchorAt, Vec2 position,
                       Vec2 size, float fontSize, Color color, bool bold = true);

// ---- buttons -----------------------------------------------------------------------------
std::string_view ButtonSprite(ButtonStyle style);

// A glossy nine-sliced button with an optional icon at its left and a localized caption.
// The caption object is named "txt-label"; the icon "icon".
GameObject* TextButton(GameObject* parent, std::string name, ButtonStyle style, std::string tag, Vec2 anchorAt,
                       Vec2 position, Vec2 size, std::string_view icon = {});
// A round button showing an icon.
GameObject* IconButton(GameObject* parent, std::string name, std::string_view icon, Vec2 anchorAt, Vec2 position,
                       float diameter, ButtonStyle style = ButtonStyle::Blue);
platform::Button* ButtonOf(GameObject* o);

// ---- dialogs -----------------------------------------------------------------------------
struct Dialog {
  GameObject* root = nullptr;    // the screen object (full screen), named after the screen
  GameObject* dim = nullptr;     // the dimming layer (BlackLayImage)
  GameObject* window = nullptr;  // the window body (WindowContent), animated
  GameObject* body = nullptr;    // content area inside the window, below the title
  GameObject* title = nullptr;   // the title label, or nullptr
  GameObject* close = nullptr;   // "btn-close", or nullptr
};

// A pop-up screen: dim layer with FadeIn/FadeOut, a light panel window with Open/Close, a
// header ribbon with the title tag, and a round close button ("btn-close") at the top right.
// The root starts inactive; open it through the screen stack.
Dialog MakeDialog(platform::Scene& scene, GameObject* parent, std::string screenName, std::string titleTag,
                  Vec2 windowSize, bool closeButton = true);

// The animator clips the pop-ups use: "Open" (scale 0.6 -> 1 with a slight overshoot, alpha
// 0 -> 1), "Close" (scale to 0.8, alpha to 0, 0.18 s), and "FadeIn"/"FadeOut" for the dim.
void AddWindowClips(platform::Animator* a);
void AddFadeClips(platform::Animator* a, float maxAlpha = 1.f);

// A full-screen root for a screen (stretched over the canvas), starting inactive.
GameObject* Screen(platform::Scene& scene, GameObject* parent, std::string name);

// A coin counter pill: coin icon and a label named "txt-coins" (for a coin-label component).
GameObject* CoinPill(GameObject* parent, std::string name, Vec2 anchorAt, Vec2 position, Vec2 size);

// ---- screen helpers ----------------------------------------------------------------------
// Draws (and takes touches) above the ordinary screens whatever its sibling place: for
// screens that are shown directly instead of being brought to the front (pause, alert,
// splash). Higher orders draw on top; ordinary screens are at 0.
void Overlay(GameObject* screen, int sortingOrder);
// Adds `fn` to the click list of the button on `o` (nothing when `o` has no button).
void OnClick(GameObject* o, std::function<void()> fn);

// A switch row for the settings: a rounded light strip (the button, named `name`) with a
// round icon badge at the left ("icon"), the localized caption ("txt-label") and the switch
// picture at the right ("switch", ui/toggle-on / ui/toggle-off).
struct ToggleRowParts {
  GameObject* root = nullptr;
  platform::Image* icon = nullptr;
  platform::Image* toggle = nullptr;
};
ToggleRowParts ToggleRow(GameObject* parent, std::string name, std::string tag, std::string_view icon, Vec2 anchorAt,
                         Vec2 position, Vec2 size);

// A small dark pill with an icon at its left and a plain label ("txt-value"), for numbers
// (best scores, prices).
GameObject* IconPill(GameObject* parent, std::string name, std::string_view icon, std::string text, Vec2 anchorAt,
                     Vec2 position, Vec2 size, Color textColor = colors::Gold, Color iconColor = Color::White());

// Lays out the active children of `o` in a column, centred both ways, `spacing` apart (the
// children keep their own sizes).
void Column(GameObject* o, float spacing);

}  // namespace app::kit
