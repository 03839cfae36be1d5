#include "core/Tutorial.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/Extentions.h"
#include "core/FXManager.h"
#include "core/GameBoardGenerator.h"
#include "core/GamePlay.h"
#include "core/GameStateSaver.h"
#include "core/Ports.h"
#include "core/ScoreManager.h"
#include "core/ShapeInfo.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "save/GameProgressManager.h"

namespace game::tutorial {

using platform::GameObject;
using platform::Ref;

namespace {

// Closed cells are drawn a little darker, so the open line stands out under its marker: a
// veil over the cell (its own look, which the theme decides, is left as it is).
constexpr platform::Color kClosedCellVeil{0.04f, 0.02f, 0.12f, 0.38f};
constexpr std::string_view kVeilName = "tutor-closed";
// The hand-over's cross-fade: 39 steps of 7/255, one every 0.02 s.
constexpr int kCrossFadeSteps = 39;
constexpr float kCrossFadeStep = 7.f / 255.f;
constexpr double kCrossFadeInterval = 0.02;

void SetTutorText(platform::Text* text, std::string_view tag) {
  if (text) text->SetText(LocalizedTextOf(tag));
}

// The cell shows nothing (the board has emptied it).
void ShowEmpty(Block* b) {
  b->originalSprite = nullptr;
  if (b->blockImage) b->blockImage->SetColor({0, 0, 0, 0});
}

// The veil is created the first time a cell closes and is then only switched on and off. A cell
// that is open from the start gets none until it closes.
void ShadeClosed(Block* b, bool closed) {
  GameObject* cell = b->gameObject();
  GameObject* veil = cell->FindChild(kVeilName);
  if (!veil && closed) {
    veil = cell->GetScene().CreateObject(std::string(kVeilName), cell);  // the last child: over the cell
    veil->Stretch();
    auto* img = veil->AddComponent<platform::Image>();
    img->color = kClosedCellVeil;
    // Without this the veil, lying on top, would take the pointer hits meant for the cell.
    img->raycastTarget = false;
  }
  if (veil) veil->SetActive(closed);
}

// Blocks as (row, column) offsets from the shape's first block.
using Offsets = std::vector<rules::Offset>;

Offsets OffsetsOf(const ShapeTemplate& t) {
  Offsets out;
  if (t.blocks.empty()) return out;
  for (const ShapeTemplateBlock& b : t.blocks) out.push_back({b.row - t.blocks[0].row, b.column - t.blocks[0].column});
  return out;
}

// Whether the shape can land on open, empty cells somewhere.
bool FitsOpenCells(const GamePlay& gp, std::span<const rules::Offset> blocks) {
  return !blocks.empty() && rules::FitsAnywhere(gp.BoardNow(), blocks, rules::Closed::Block);
}

// Destroys the component when there is one (nullptr-safe).
void DestroyComponent(platform::Component* c) {
  if (c && !c->IsDestroying()) c->GetScene().Destroy(c);
}

template <class T>
T* OnField(GameObject* root) {
  return root->GetComponentInChildren<T>(true);
}

// The overlay is found by its interface, so each component on the root itself is tested with a
// cast; children are not searched.
IPlayFieldOverlay* OverlayOn(GameObject* root) {
  for (auto& c : root->Components())
    if (auto* o = dynamic_cast<IPlayFieldOverlay*>(c.get())) return o;
  return nullptr;
}

platform::CanvasGroup* OpacityGroupOf(GameObject* o) {
  if (!o) return nullptr;
  if (auto* g = o->GetComponent<platform::CanvasGroup>()) return g;
  return o->AddComponent<platform::CanvasGroup>();
}

}  // namespace

platform::Component* RoutineHost(GamePlay& gp) {
  IRoutineHost* host = Port<IRoutineHost>();
  platform::Component* c = host ? host->Host() : nullptr;
  return c ? c : &gp;
}

void OpenLine(GamePlay& gp, bool column, int index) {
  gp.OpenLessonLine(column ? 1 : 2, column, index);
  for (Block* b : gp.blockGrid) {
    ShowEmpty(b);
    ShadeClosed(b, !b->isAvailable);
  }
  Block* start = column ? gp.CellAt(0, index) : gp.CellAt(index, 0);
  if (!start) return;
  IBlockSprites* theme = Port<IBlockSprites>();
  platform::Sprite sprite = theme ? theme->GetBlockSpriteWithTag("1") : nullptr;
  if (start->blockImage) {
    start->blockImage->SetSprite(sprite);
    start->blockImage->SetColor({1, 1, 1, 1});
  }
  start->originalSprite = sprite;  // the one-block template's, whose sprite tag is "1"
  gp.GetScene().MarkDirty();
}

platform::Routine InitTutorLine(Ref<GamePlay> gp) {
  GamePlay* g = gp.Get();
  if (!g) co_return;
  // The label has its own weak handle, so it is checked separately from the play field after the
  // wait.
  Ref<platform::Text> text(g->tutorText);
  Extentions::FadeOutText(text.Get(), 0.5f);
  co_await platform::WaitSeconds{0.5f};
  SetTutorText(text.Get(), "txt-placeblock");
  Extentions::FadeInText(text.Get(), 0.5f);
  if (GamePlay* field = gp.Get()) OpenLine(*field, true, kLessonLine);
}

platform::Routine ChangeTutorTextRoutine(Ref<GamePlay> gp) {
  GamePlay* g = gp.Get();
  if (!g) co_return;
  Ref<platform::Text> text(g->tutorText);
  Extentions::FadeOutText(text.Get(), 0.5f);
  co_await platform::WaitSeconds{0.5f};
  SetTutorText(text.Get(), "txt-completeline");
  Extentions::FadeInText(text.Get(), 0.5f);
}

platform::Routine ChangeTutorLine(Ref<GamePlay> gp) {
  co_await platform::WaitSeconds{1.f};
  GamePlay* g = gp.Get();
  if (!g) co_return;
  Ref<platform::Text> text(g->tutorText);
  // The new shapes are requested before the text fades, but the row opens only half a second
  // later. In between, the board still has the first lesson's flags.
  if (BlockShapeSpawner* spawner = OnField<BlockShapeSpawner>(g->gameObject())) spawner->ChangeTutorShapes();
  Extentions::FadeOutText(text.Get(), 0.5f);
  co_await platform::WaitSeconds{0.5f};
  // The pointer taken before the wait may dangle by now, so it is resolved again.
  g = gp.Get();
  if (!g) co_return;
  // The turn is relative, so this step must run once for each tutorial; a second run would turn
  // the marker off the row.
  if (g->tutorHighlight) g->tutorHighlight->gameObject()->localRotation += 90.f;  // from the column onto the row
  SetTutorText(text.Get(), "txt-tryoncemore");
  Extentions::FadeInText(text.Get(), 0.5f);
  OpenLine(*g, false, kLessonLine);
}

platform::Routine EndTutorial(Ref<GamePlay> gp) {
  co_await platform::WaitSeconds{0.5f};
  GamePlay* g = gp.Get();
  if (!g) co_return;
  GameObject* root = g->gameObject();
  // The cross-fade keeps the clock of the scene the tutorial lives in (which outlives this
  // routine, as it runs on that scene).
  platform::Scene& scene = root->GetScene();
  Ref<GameObject> tutorial(root);
  IPlayFieldOverlay* overlay = OverlayOn(root);
  if (overlay) overlay->EnableAlert(std::string_view("txt-startfun"));
  Ref<platform::CanvasGroup> oldGroup(OpacityGroupOf(root));
  Extentions::FadeOutText(g->tutorText, 0.5f);
  // Nothing of the tutorial is saved or reacts any more; its controllers also must not
  // stand in the way of the classic play field's own (one live instance per class).
  DestroyComponent(g);
  DestroyComponent(OnField<GameBoardGenerator>(root));
  DestroyComponent(OnField<GameProgressManager>(root));
  DestroyComponent(OnField<BlockShapeSpawner>(root));
  DestroyComponent(dynamic_cast<platform::Component*>(overlay));
  DestroyComponent(OnField<ScoreManager>(root));
  DestroyComponent(OnField<GameStateSaver>(root));
  DestroyComponent(OnField<FXManager>(root));
  if (auto* group = oldGroup.Get()) group->blocksRaycasts = false;
  co_await platform::WaitSeconds{0.1f};

  SetCurrentMode(GameMode::CLASSIC);
  IScreens* screens = Port<IScreens>();
  Ref<platform::CanvasGroup> newGroup;
  if (screens) {
    screens->DeactivateGamePlay();
    screens->ActivateGamePlay();
    if (GameObject* menu = screens->GetScreen(IScreens::Screen::MainMenu); menu && menu->ActiveSelf()) screens->Close(menu);
    newGroup = Ref<platform::CanvasGroup>(OpacityGroupOf(screens->GamePlayScreen()));
    if (auto* group = newGroup.Get()) group->SetAlpha(0.f);
  }
  co_await platform::WaitSeconds{2.f};

  // The steps keep their own schedule, whatever the frame rate.
  const double start = scene.GetClock().Time();
  for (int step = 0; step < kCrossFadeSteps;) {
    const double now = scene.GetClock().Time();
    while (step < kCrossFadeSteps && now + 1e-9 >= start + step * kCrossFadeInterval) {
      if (auto* group = oldGroup.Get()) group->SetAlpha(std::max(0.f, group->GetAlpha() - kCrossFadeStep));
      if (auto* group = newGroup.Get()) group->SetAlpha(std::min(1.f, group->GetAlpha() + kCrossFadeStep));
      ++step;
    }
    if (step < kCrossFadeSteps) co_await platform::WaitFrame{};
  }
  if (screens)
    if (GameObject* alert = screens->GetScreen(IScreens::Screen::Alert)) screens->Close(alert);
  if (GameObject* t = tutorial.Get()) t->GetScene().Destroy(t);
}

void CloseAllCells(GamePlay& gp) { gp.CloseLessonCells(); }

void KeepLineCompletable(Ref<GamePlay> gp) {
  GamePlay* g = gp.Get();
  // Only within a lesson whose line is open: while the lessons change the board still shows
  // the last one, and its line says nothing about the next lesson's shapes.
  if (!g || g->tutorStep < 1 || g->tutorLessonOpen != g->tutorStep) return;
  BlockShapeSpawner* spawner = OnField<BlockShapeSpawner>(g->gameObject());
  if (!spawner || !spawner->ActiveShapeBlockModule) return;
  // Judge the board only once the move has settled (clears done, containers refilled).
  if (g->HasPendingBoardWork() || spawner->IsInvoking("FillShapeContainer")) {
    g->Invoke("KeepLineCompletable", 0.2f, [gp] { KeepLineCompletable(gp); });
    return;
  }
  const std::vector<BoardCell>& cells = g->BoardNow().Cells();
  if (std::none_of(cells.begin(), cells.end(), [](const BoardCell& c) { return c.open && !c.filled; })) return;
  std::vector<ShapeInfo*> offered;
  for (size_t i = 0; i < spawner->ShapeContainers.size(); ++i)
    if (ShapeInfo* s = spawner->ShapeInContainer(i)) offered.push_back(s);
  for (ShapeInfo* s : offered)
    if (s->ShapeBlocks.empty()) {  // a shape that has just come has not built its blocks yet
      g->Invoke("KeepLineCompletable", 0.2f, [gp] { KeepLineCompletable(gp); });
      return;
    }
  for (ShapeInfo* s : offered)
    if (FitsOpenCells(*g, g->OffsetsOf(*s))) return;
  std::vector<int> fitting;
  for (const ShapeBlockSpawn& e : spawner->ActiveShapeBlockModule->ShapeBlocks)
    if (FitsOpenCells(*g, OffsetsOf(e.shapeBlock)) &&
        std::find(fitting.begin(), fitting.end(), e.BlockID) == fitting.end())
      fitting.push_back(e.BlockID);
  if (fitting.empty()) return;
  for (ShapeInfo* s : offered) {
    s->isDiscarded = true;
    g->GetScene().Destroy(s->gameObject());
  }
  for (size_t i = 0; i < spawner->ShapeContainers.size() && i < fitting.size(); ++i)
    spawner->CreateShapeWithID(spawner->ShapeContainers[i].Get(), fitting[i]);
}

}  // namespace game::tutorial
