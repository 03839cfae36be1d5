#include "app/prefabs/HelpScreens.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/Kit.h"
#include "app/prefabs/TutorialPlayField.h"
#include "core/NumberText.h"
#include "ui/HelpClassic.h"
#include "ui/HelpPopup.h"
#include "ui/HintsPanel.h"
#include "core/Ports.h"
#include "ui/Timer_Help.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace app {

using namespace platform;
namespace k = kit;

namespace {

using Cells = std::initializer_list<std::pair<int, int>>;

// The current theme's block picture for a sprite tag.
Sprite BlockSprite(Scene& scene, std::string_view tag) {
  if (game::IBlockSprites* theme = game::Port<game::IBlockSprites>())
    if (Sprite s = theme->GetBlockSpriteWithTag(tag)) return s;
  return k::LoadSprite(scene, "blocks/Theme1_Classic/" + std::string(tag));
}

GameObject* BlockAt(GameObject* parent, std::string_view tag, Vec2 at, float size) {
  GameObject* b = k::Rect(parent, "block", k::anchor::Center, at, {size, size});
  k::AddImage(b, {})->sprite = BlockSprite(parent->GetScene(), tag);
  return b;
}

// A shape of blocks, centred on `centre`.
void ShapeAt(GameObject* parent, std::string_view tag, Cells cells, Vec2 centre, float size) {
  int rows = 0, cols = 0;
  for (auto [r, c] : cells) {
    rows = std::max(rows, r + 1);
    cols = std::max(cols, c + 1);
  }
  for (auto [r, c] : cells)
    BlockAt(parent, tag, {centre.x + (c - (cols - 1) * 0.5f) * size, centre.y - (r - (rows - 1) * 0.5f) * size}, size);
}

// A patch of board: empty wells, and blocks where `filled` says.
GameObject* BoardPatch(GameObject* parent, int rows, int cols, float cell, Vec2 centre) {
  GameObject* patch = k::Rect(parent, "board", k::anchor::Center, centre, {cols * cell + 16, rows * cell + 16});
  k::AddSliced(patch, "board/frame", Color::White(), 0.3f);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      GameObject* well = k::Rect(patch, "cell", k::anchor::Center,
                                 {(c - (cols - 1) * 0.5f) * cell, ((rows - 1) * 0.5f - r) * cell}, {cell, cell});
      k::AddImage(well, "board/cell");
    }
  return patch;
}

Vec2 CellCentre(int rows, int cols, float cell, int r, int c) {
  return {(c - (cols - 1) * 0.5f) * cell, ((rows - 1) * 0.5f - r) * cell};
}

Text* ShadowedText(GameObject* o, std::string text, float size, Color color) {
  Text* t = k::AddText(o, std::move(text), size, color);
  t->wrap = false;
  t->shadowColor = k::colors::Shadow;
  t->shadowOffset = {0, -3};
  return t;
}

// ---- pictures (each inside a 528 x 292 dark panel) -------------------------------------------

void TimedPicture(GameObject* p) {
  // The countdown bar, draining like the real one, and a cleared row that tops it up.
  GameObject* bar = k::Rect(p, "TimeSlider", k::anchor::Center, {24, 82}, {380, 30});
  k::AddSliced(bar, "ui/bar-track", Color::White(), 30.f / 32.f);
  GameObject* fillObj = k::Fill(bar, "Fill", 3, 3, 3, 3);
  Image* fill = k::AddSliced(fillObj, "ui/bar-fill", Color::White(), 24.f / 32.f);
  fill->type = Image::Type::SlicedFilled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillAmount = 0.7f;
  auto* timer = bar->AddComponent<game::Timer_Help>();
  timer->MaxTimeCounter = 60;
  timer->timeRemaining = 42.f;
  timer->imageProgress = fill;
  GameObject* clock = k::Rect(p, "clock", k::anchor::Center, {-204, 84}, {74, 74});
  k::AddImage(clock, "icons/clock")->preserveAspect = true;

  const int cols = 7;
  const float cell = 52;
  GameObject* glow = k::Rect(p, "glow", k::anchor::Center, {-50, -62}, {460, 150});
  k::AddImage(glow, "ui/glow", {1, 0.9f, 0.55f, 0.7f});
  BoardPatch(p, 1, cols, cell, {-50, -62});
  const char* tags[] = {"3", "3", "5", "5", "7", "2", "2"};
  for (int c = 0; c < cols; ++c) BlockAt(p, tags[c], {-50 + CellCentre(1, cols, cell, 0, c).x, -62}, cell);
  GameObject* plus = k::Rect(p, "bonus", k::anchor::Center, {196, -10}, {110, 80});
  ShadowedText(plus, "+5", 58, k::colors::Gold);
  GameObject* arrow = k::Rect(p, "arrow", k::anchor::Center, {196, 40}, {40, 40});
  k::AddImage(arrow, "icons/back", k::colors::Gold)->preserveAspect = true;
  arrow->localRotation = -90.f;  // pointing up, at the bar
}

void BombPicture(GameObject* p) {
  // A board with two bombs and their counters; one waits at the end of a nearly full row.
  const int rows = 4, cols = 7;
  const float cell = 54;
  BoardPatch(p, rows, cols, cell, {0, 0});
  auto block = [&](std::string_view tag, int r, int c) { BlockAt(p, tag, CellCentre(rows, cols, cell, r, c), cell); };
  for (auto [r, c] : Cells{{0, 0}, {0, 1}, {1, 0}, {3, 5}, {3, 6}, {1, 6}}) block("6", r, c);
  for (int c = 0; c < 5; ++c) block("2", 2, c);
  auto bomb = [&](int r, int c, const char* counter) {
    GameObject* b = BlockAt(p, "1", CellCentre(rows, cols, cell, r, c), cell);
    b->GetComponent<Image>()->sprite = k::LoadSprite(p->GetScene(), "blocks/bomb");
    GameObject* label = k::Fill(b, "Counter", 0, 2, 0, 0);
    Text* t = ShadowedText(label, counter, 26, Color::White());
    t->shadowOffset = {0, -2.5f};
  };
  bomb(2, 6, "3");
  bomb(0, 4, "7");
}

void AdvancePicture(GameObject* p) {
  // Three of the larger shapes the mode brings.
  const float cell = 40;
  ShapeAt(p, "5", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, {-160, 0}, cell);
  ShapeAt(p, "8", {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}}, {4, 0}, cell);
  ShapeAt(p, "4", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, {168, 0}, cell);
  for (auto [x, y] : {std::pair{-238.f, 110.f}, {90.f, 118.f}, {236.f, -104.f}}) {
    GameObject* spark = k::Rect(p, "spark", k::anchor::Center, {x, y}, {34, 34});
    k::AddImage(spark, "fx/spark");
  }
}

void RotatePicture(GameObject* p) {
  // A shape, a quarter-turn arrow, and the same shape turned; a finger taps the first.
  const float cell = 46;
  ShapeAt(p, "4", {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {-150, 6}, cell);
  GameObject* arrow = k::Rect(p, "arrow", k::anchor::Center, {4, 20}, {136, 136});
  k::AddImage(arrow, "ui/turn-arrow")->preserveAspect = true;
  ShapeAt(p, "4", {{0, 0}, {0, 1}, {0, 2}, {1, 0}}, {156, 6}, cell);
  GameObject* hand = k::Rect(p, "hand", k::anchor::Center, {0, 0}, {-140, -132}, {100, 100});
  k::AddImage(hand, "icons/hand")->preserveAspect = true;
}

// The play field's hint captions are group 1; the picture's names share a group of their own.
constexpr std::uint8_t kHintPictureGroup = 2;

void HintsPicture(GameObject* p) {
  // The three paid hints as the play field shows them: icon, name and price.
  struct Hint {
    const char* icon;
    const char* tag;
    int price;
  };
  const Hint hints[] = {{"icons/undo", "txt-undo", game::HintsPanel::kUndoPrice},
                        {"icons/shuffle", "txt-shuffle", game::HintsPanel::kShufflePrice},
                        {"icons/clear-field", "txt-clear", game::HintsPanel::kClearFieldPrice}};
  for (int i = 0; i < 3; ++i) {
    // Wide enough for Russian "Перемешать" at the legible size.
    GameObject* tile = k::Rect(p, hints[i].tag, k::anchor::Center, {(i - 1) * 176.f, 0}, {172, 236});
    k::AddSliced(tile, k::ButtonSprite(k::ButtonStyle::Purple), Color::White(), 0.7f);
    GameObject* icon = k::Rect(tile, "icon", k::anchor::Top, {0, -22}, {84, 84});
    k::AddImage(icon, hints[i].icon)->preserveAspect = true;
    GameObject* caption = k::Rect(tile, "txt-label", k::anchor::Top, {0, -116}, {170, 40});
    Text* ct = k::AddLocalizedText(caption, hints[i].tag, 26, k::colors::TextLight);
    ct->wrap = false;
    ct->minFontSize = Text::kLegibleSize;
    ct->fitGroup = kHintPictureGroup;  // the three names share one size
    ct->shadowColor = k::colors::Shadow;
    ct->shadowOffset = {0, -2};
    GameObject* price = k::IconPill(tile, "price", "icons/coin", game::FormatNumber(hints[i].price), k::anchor::Bottom,
                                    {0, 24}, {110, 48});
    (void)price;
  }
}

// One help pop-up: title, picture, text, "Got it!" and the round close button.
GameObject* BuildHelpPopup(Scene& scene, const char* name, const char* titleTag, const char* textTag,
                           void (*picture)(GameObject*)) {
  k::Dialog d = k::MakeDialog(scene, nullptr, name, titleTag, {600, 750});
  k::Overlay(d.root, kTutorialOrder);  // over the tutorial's play field too
  auto* popup = d.root->AddComponent<game::HelpPopup>();
  Ref<game::HelpPopup> self(popup);
  auto close = [self] {
    if (game::HelpPopup* h = self.Get()) h->OnCloseButtonPressed();
  };
  k::OnClick(d.close, close);
  GameObject* pic = k::Rect(d.body, "picture", k::anchor::Top, {0, -12}, {540, 292});
  k::AddSliced(pic, "ui/panel-dark", Color::White(), 0.6f);
  picture(pic);
  GameObject* text = k::Label(d.body, "txt-help", textTag, k::anchor::Top, {0, -314}, {528, 180}, k::sizes::Body + 2,
                              k::colors::TextOnPanel);
  text->GetComponent<Text>()->minFontSize = 22;
  GameObject* ok = k::TextButton(d.body, "btn-got-it", k::ButtonStyle::Green, "txt-got-it", k::anchor::Bottom, {0, 4},
                                 {330, 104});
  k::OnClick(ok, close);
  return d.root;
}

GameObject* BuildHandDemonstration(Scene& scene) {
  GameObject* root = scene.CreateObject("Help-Classic");
  root->Stretch();
  root->SetActive(false);
  auto* help = root->AddComponent<game::HelpClassic>();
  // The caption: placed over the hints, above the board, by the demonstration's start (hidden
  // until then, and in the tutorial); it takes no touch, so the buttons under it still work.
  // An opaque panel as wide as the hints row, so the buttons do not show through.
  GameObject* caption = k::Rect(root, "caption", k::anchor::Center, {0, 412}, {690, 96});
  k::AddSliced(caption, "ui/panel-dark", Color::White(), 0.8f)->raycastTarget = false;
  GameObject* label = k::Fill(caption, "txt-help-classic", 24, 8, 24, 8);
  Text* t = k::AddLocalizedText(label, "txt-help-classic", 32, k::colors::TextLight);
  t->wrap = false;
  t->minFontSize = 18;
  t->shadowColor = k::colors::Shadow;
  t->shadowOffset = {0, -2};
  t->raycastTarget = false;
  caption->SetActive(false);
  help->caption = caption;
  // The ghost of the first shape that travels with the hand in the tutorial (its blocks are
  // made by the demonstration), under the hand.
  GameObject* ghost = k::Rect(root, "help-ghost", k::anchor::Center, {0, 0}, {10, 10});
  ghost->SetActive(false);
  help->ghost = ghost;
  // The hand: its lower-left corner is its pivot and the fingertip its upper-right corner.
  GameObject* hand = k::Rect(root, "help-hand", k::anchor::Center, {0, 0}, {30, 20}, {112, 112});
  help->handImage = k::AddImage(hand, "icons/hand-drag");
  help->handImage->preserveAspect = true;
  help->handRectTransform = hand;
  hand->SetActive(false);  // shown by the demonstration's start, a second after the screen
  return root;
}

}  // namespace

void RegisterHelpScreenPrefabs(Resources& resources) {
  struct Popup {
    const char* name;
    const char* title;
    const char* text;
    void (*picture)(GameObject*);
  };
  static constexpr Popup kPopups[] = {
      {"Help-TimeMode", "txt-mode-timed", "txt-help-timed", TimedPicture},
      {"Help-Bomb-Mode", "txt-mode-blast", "txt-help-blast", BombPicture},
      {"Help-Advance-Mode", "txt-mode-advance", "txt-help-advance", AdvancePicture},
      {"Help-Rotate-Mode", "txt-mode-rotate", "txt-help-rotate", RotatePicture},
      {"Help-Hints", "txt-help-hints-title", "txt-help-hints", HintsPicture},
  };
  for (const Popup& p : kPopups)
    resources.RegisterPrefab(std::string("Prefabs/UIScreens/") + p.name,
                             [p](Scene& scene) { return BuildHelpPopup(scene, p.name, p.title, p.text, p.picture); });
  resources.RegisterPrefab("Prefabs/UIScreens/Help-Classic", BuildHandDemonstration);
}

}  // namespace app
