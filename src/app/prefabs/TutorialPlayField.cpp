#include "app/prefabs/TutorialPlayField.h"

#include "app/Kit.h"
#include "app/prefabs/PlayField.h"
#include "core/GamePlay.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/GamePlayCanvasFix.h"
#include "ui/MainScreen.h"

namespace app {

using namespace platform;
namespace k = kit;

namespace {

// The board as the play field lays it out: 10 x 10 cells of 68 canvas units.
constexpr float kCell = 68;
constexpr int kSide = 10;
constexpr int kLine = 2;
constexpr float kMarkerMargin = 7;  // the marker picture is 82 x 694: one line and this margin

void Hide(GameObject* root, std::string_view name) {
  if (GameObject* o = root->FindInChildren(name)) o->SetActive(false);
}

GameObject* BuildTutorialPlayField(Scene& scene) {
  GameObject* root = BuildPlayFieldLayout(scene);
  root->SetName("TutorialGamePlay");
  root->AddComponent<CanvasGroup>();  // the hand-over fades the whole field out
  // It is created while the main menu opens, which then moves to the front: the tutorial
  // draws above the ordinary screens on its own (the help pop-ups and the alert above it).
  k::Overlay(root, kTutorialOrder);
  // A first minute without distractions: no pause, coins, best score, hints or effects.
  for (std::string_view name : {"btn-pause", "Coins", "BestScore", "HintsPanel", "RewardFX"}) Hide(root, name);
  auto* gp = root->GetComponent<game::GamePlay>();

  // ---- the lesson text, where the hints would be ------------------------------------------
  GameObject* panel = k::Rect(root, "TutorPanel", k::anchor::Center, {0, 404}, {680, 124});
  k::AddSliced(panel, "ui/panel-dark", Color::White(), 0.8f);
  GameObject* label = k::Fill(panel, "txt-tutor", 26, 12, 26, 12);
  Text* text = k::AddText(label, "", 40, k::colors::TextLight);
  text->minFontSize = 24;
  text->shadowColor = k::colors::Shadow;
  text->shadowOffset = {0, -3};
  gp->tutorText = text;
  if (auto* fix = root->GetComponent<game::GamePlayCanvasFix>()) fix->hints = panel;

  // ---- the line marker over the board --------------------------------------------------------
  // Its pivot is the centre of cell (2, 2), so a quarter turn lays it from column 2 exactly
  // onto row 2.
  GameObject* frame = root->FindInChildren("BoardFrame");
  const float half = kCell * kSide * 0.5f;
  const float lineCentre = -half + (kLine + 0.5f) * kCell;  // x of column 2, and -y of row 2
  const Vec2 size{kCell + 2 * kMarkerMargin, kCell * kSide + 2 * kMarkerMargin};
  const float pivotY = 1.f - (kMarkerMargin + (kLine + 0.5f) * kCell) / size.y;
  GameObject* marker = k::Rect(frame, "tutor-highlight", k::anchor::Center, {0.5f, pivotY}, {lineCentre, -lineCentre}, size);
  gp->tutorHighlight = k::AddImage(marker, "ui/tutor-highlight");
  return root;
}

}  // namespace

void RegisterTutorialPlayFieldPrefab(Resources& resources) {
  resources.RegisterPrefab(game::kTutorialPlayField, BuildTutorialPlayField);
}

}  // namespace app
