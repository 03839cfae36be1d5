/*
 * Builds a scene of widgets in one pass and hands back its canvas. Small helpers create an object,
 * attach an image or a text and fill in its fields; all objects hang below the canvas, apart from
 * the event system. Texts come from a table reader that lives only as long as the build, so each
 * string is copied into its component. Two components keep the screen moving afterwards: one sets
 * the bar's fill on every update, the other chains tweens, each finished leg starting the next.
 */
#include "unit/render/Showcase.h"

#include <pugixml.hpp>

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Particles.h"

namespace app {

using namespace platform;

namespace {

constexpr Color kTextLight = Color::Hex(0xffffff);
constexpr Color kTextDark = Color::Hex(0x2b2160);
constexpr Color kShadow{0.05f, 0.02f, 0.15f, 0.55f};
constexpr Color kPlaceholder{1, 1, 1, 0.18f};

// The string tables, read directly (the showcase sits below the game's localisation).
class Strings {
 public:
  // `res` is borrowed and may be null: lookups then give empty strings and the language list is
  // empty.
  explicit Strings(const Resources* res) : res_(res) {}

  // Text of `key` in the table of `code` ("EN", "de", ...); empty when missing.
  std::string Get(std::string_view code, std::string_view key) {
    pugi::xml_document& doc = Table(code);
    // A linear scan in which the first entry wins if a name occurs twice. A table that could not
    // be loaded is an empty document, so the loop runs zero times.
    for (pugi::xml_node s : doc.child("Resources").children("string"))
      if (key == s.attribute("name").as_string()) return Unescape(s.attribute("text").as_string());
    return {};
  }

  // (native name, code) of every language, in list order.
  std::vector<std::pair<std::string, std::string>> Languages() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!res_) return out;
    auto text = res_->LoadText("languages.xml");
    if (!text) return out;
    pugi::xml_document doc;
    // A list that does not parse counts as no languages at all, not as the part read so far.
    if (!doc.load_buffer(text->data(), text->size())) return out;
    for (pugi::xml_node l : doc.child("Languages").children("Language"))
      out.emplace_back(l.attribute("name").as_string(), l.attribute("code").as_string());
    return out;
  }

 private:
  static std::string Unescape(std::string s) {
    // The tables spell a line break as two characters, a backslash and an n. The search resumes at
    // the newline just written, which cannot match again, so the loop ends.
    for (size_t p = 0; (p = s.find("\\n", p)) != std::string::npos;) s.replace(p, 2, "\n");
    return s;
  }
  pugi::xml_document& Table(std::string_view code) {
    std::string lower(code);
    // "EN" and "en" must share one cache entry and one file name, strings-en.xml. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [c, doc] : tables_)
      if (c == lower) return *doc;
    auto doc = std::make_unique<pugi::xml_document>();
    if (res_)
      if (auto text = res_->LoadText("strings-" + lower + ".xml")) doc->load_buffer(text->data(), text->size());
    // Stored even when nothing was loaded, so a missing file is asked for once and not on every
    // lookup.
    tables_.emplace_back(lower, std::move(doc));
    return *tables_.back().second;
  }

  const Resources* res_;
  // The documents are held by pointer so that a reference returned by Table stays valid when the
  // vector grows.
  std::vector<std::pair<std::string, std::unique_ptr<pugi::xml_document>>> tables_;
};

// Animates the bar's fill back and forth.
class FillPulse : public Component {
 public:
  Image* fill = nullptr;
  void Update() override {
    // The fill swings between 0.05 and 0.95, never quite empty or full; one cycle takes 2 pi /
    // 1.6, about 3.9 units of clock time.
    if (fill) fill->SetFillAmount(0.5f + 0.45f * std::sin(static_cast<float>(GetScene().GetClock().Time()) * 1.6f));
  }
};

// Moves its object between two anchored positions forever, pulsing its scale.
class PingPong : public Component {
 public:
  // Both must be set before Start runs, as the first leg already reads `to`.
  Vec2 from, to;
  float period = 1.2f;
  void Start() override { Leg(true); }

 private:
  void Leg(bool out) {
    GameObject* o = gameObject();
    Scene& s = GetScene();
    // Only this tween carries the callback. If the scale tween had one too, each leg would start
    // two more and their number would keep doubling.
    s.StartTween(o, {TweenProperty::AnchoredPosition, out ? to : from, 0, period, 0, Ease::InOutQuad, [this, out] { Leg(!out); }});
    s.StartTween(o, {TweenProperty::Scale, out ? Vec2{1.5f, 1.5f} : Vec2{0.7f, 0.7f}, 0, period, 0, Ease::InOutQuad, {}});
  }
};

GameObject* Node(Scene& s, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* o = s.CreateObject(name, parent);
  o->SetRect(anchor, {0.5f, 0.5f}, pos, size);
  return o;
}

Sprite LoadSprite(Scene& s, std::string_view path) {
  return s.GetServices().sprites->Load(path);
}

Image* AddImage(Scene& s, GameObject* o, std::string_view sprite, Image::Type type = Image::Type::Simple) {
  auto* img = o->AddComponent<Image>();
  img->sprite = LoadSprite(s, sprite);
  img->type = type;
  // Images ignore the pointer unless the caller turns this back on, as the button does; its icon
  // therefore does not take the click.
  img->raycastTarget = false;
  if (!img->sprite) img->color = kPlaceholder;
  return img;
}

Text* AddText(GameObject* o, std::string text, float size, Color color, HAlign h = HAlign::Center) {
  auto* t = o->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = color;
  t->halign = h;
  return t;
}

}  // namespace

GameObject* BuildShowcase(Scene& scene) {
  return scene.Construct([&scene]() -> GameObject* {
    Strings strings(scene.GetServices().resources);
    const std::string lang = "en";

    GameObject* canvas = scene.CreateObject("Showcase");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // The positions and sizes below are laid out for this canvas, though the real one may be
    // narrower.
    scaler->referenceResolution = {720, 1280};
    scaler->matchWidthOrHeight = 0.5f;
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();

    GameObject* bg = scene.CreateObject("Background", canvas);
    bg->Stretch();
    AddImage(scene, bg, "bg/menu");

    // Title and a rich-text coin counter.
    GameObject* title = Node(scene, "Title", canvas, {0.5f, 1}, {0, -95}, {640, 110});
    Text* tt = AddText(title, strings.Get(lang, "txt-game-title"), 76, kTextLight);
    tt->bold = true;
    tt->minFontSize = 40;
    tt->shadowColor = kShadow;
    tt->shadowOffset = {0, -4};

    GameObject* coins = Node(scene, "Coins", canvas, {1, 1}, {-110, -190}, {180, 50});
    Text* ct = AddText(coins, "<sprite index=0> 150", 36, Color::Hex(0xffc83d), HAlign::Right);
    ct->bold = true;
    // The tag's index 0 means the first entry here; the list stays empty when the sprite is
    // missing.
    if (Sprite coin = LoadSprite(scene, "icons/coin")) ct->inlineSprites.push_back(coin);

    // Block sprites of the classic theme and the bomb.
    GameObject* blocks = Node(scene, "Blocks", canvas, {0.5f, 1}, {0, -332}, {620, 214});
    auto* grid = blocks->AddComponent<GridLayoutGroup>();
    // Five columns take 5 x 100 + 4 x 14 = 556 of the 620 width, and two rows take 2 x 100 + 14 =
    // 214, exactly the height of the object.
    grid->cellSize = {100, 100};
    grid->spacing = {14, 14};
    grid->columnCount = 5;
    // Numbers 1 to 9 are the theme's blocks and 10 is the bomb, which fills two rows of five.
    for (int i = 1; i <= 10; ++i) {
      std::string name = i <= 9 ? "Block-" + std::to_string(i) : std::string("Block-bomb");
      GameObject* b = scene.CreateObject(name, blocks);
      Image* img = AddImage(scene, b, i <= 9 ? "blocks/Theme1_Classic/" + std::to_string(i) : std::string("blocks/bomb"));
      img->preserveAspect = true;
    }

    // The tweening object, in its own strip below the blocks.
    GameObject* tw = Node(scene, "Tweener", canvas, {0.5f, 1}, {-240, -490}, {52, 52});
    Image* star = AddImage(scene, tw, "icons/star");
    star->preserveAspect = true;
    auto* pp = tw->AddComponent<PingPong>();
    // Same as the position the object was created at, so the first leg starts there. At its
    // largest scale, 1.5, the star is 78 high and reaches up to -451, clear of the blocks, which
    // end at -439.
    pp->from = {-240, -490};
    pp->to = {240, -490};

    // Nine-sliced panel with one label per language.
    GameObject* panel = Node(scene, "Panel", canvas, {0.5f, 0.5f}, {0, -155}, {660, 520});
    // As wide as the canvas allows (tall phones have a narrower canvas than 720).
    panel->SetAnchorMin({0, 0.5f});
    panel->SetAnchorMax({1, 0.5f});
    // With the anchors spread across the parent, the width is relative: 40 less than the canvas,
    // or 680 on 720. The height stays 520 because both anchors share the same y.
    panel->SetSizeDelta({-40, 520});
    AddImage(scene, panel, "ui/panel", Image::Type::Sliced);
    GameObject* list = scene.CreateObject("Languages", panel);
    list->Stretch(34, 28, 34, 28);
    auto* vl = list->AddComponent<VerticalLayoutGroup>();
    // Eleven rows of 40 with ten gaps of 2 need 460, which just fits the 464 left inside the
    // panel's insets. Another language or a taller row would not fit.
    vl->spacing = 2;
    for (auto& [name, code] : strings.Languages()) {
      // The name keeps the code as the list spells it, while the table lookup below lowers its
      // case.
      GameObject* row = scene.CreateObject("Lang-" + code, list);
      row->SetSizeDelta({0, 40});
      std::string sample = strings.Get(code, "txt-help-classic");
      Text* t = AddText(row, name + ": " + sample, 26, kTextDark, HAlign::Left);
      t->minFontSize = 16;
      t->wrap = false;
    }

    // Fill bar.
    GameObject* bar = Node(scene, "Bar", canvas, {0.5f, 0}, {0, 190}, {560, 30});
    AddImage(scene, bar, "ui/bar-track", Image::Type::Sliced);
    GameObject* fillObj = scene.CreateObject("BarFill", bar);
    fillObj->Stretch(4, 4, 4, 4);
    Image* fill = AddImage(scene, fillObj, "ui/bar-fill", Image::Type::Filled);
    // Matches what the pulse gives at time zero, so the bar does not jump.
    fill->fillAmount = 0.5f;
    bar->AddComponent<FillPulse>()->fill = fill;

    // Button with an icon and a label; a click fires the burst.
    GameObject* button = Node(scene, "PlayButton", canvas, {0.5f, 0}, {0, 100}, {440, 112});
    Image* bimg = AddImage(scene, button, "ui/button-green", Image::Type::Sliced);
    bimg->raycastTarget = true;
    auto* btn = button->AddComponent<Button>();
    GameObject* icon = Node(scene, "Icon", button, {0, 0.5f}, {78, 4}, {64, 64});
    AddImage(scene, icon, "icons/play")->preserveAspect = true;
    GameObject* label = scene.CreateObject("Label", button);
    // The icon covers 46 to 110 from the button's left edge, so the label starts at 120.
    label->Stretch(120, 12, 30, 12);
    Text* lt = AddText(label, strings.Get(lang, "txt-replay"), 44, kTextLight);
    lt->bold = true;
    lt->minFontSize = 24;
    lt->shadowColor = kShadow;

    // Same anchor and position as the button, so the burst is centred on it.
    GameObject* burstObj = Node(scene, "Burst", canvas, {0.5f, 0}, {0, 100}, {10, 10});
    auto* burst = burstObj->AddComponent<ParticleBurst>();
    burst->sprite = LoadSprite(scene, "icons/star");
    burst->count = 48;
    burst->palette = {Color::Hex(0xffc83d), Color::Hex(0x3fd067), Color::Hex(0x5ab8ff), Color::Hex(0xff5a6e)};
    // The click handler outlives this function, so it keeps its own copy of the reference and
    // tests it before playing.
    Ref<ParticleBurst> burstRef(burst);
    btn->onClick.Add([burstRef] {
      if (burstRef) burstRef->Play();
    });
    return canvas;
  });
}

}  // namespace app
