#include "core/BlockShapeSpawner.h"

#include <optional>
#include <string_view>

#include "core/Extentions.h"
#include "core/GameBoardGenerator.h"
#include "core/PlayFieldParts.h"
#include "save/GameMode.h"
#include "core/GamePlay.h"
#include "core/Ports.h"
#include "core/ShapeBlockID.h"
#include "core/ShapeInfo.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/PreviousSessionData.h"

namespace game {

namespace {
constexpr float kSlideIn = 0.3f;
constexpr float kOfferScale = 0.6f;

// A decimal integer, or nothing when the text is not one.
std::optional<int> ParseEntry(std::string_view s) {
  int a = Extentions::TryParseInt(s, 0), b = Extentions::TryParseInt(s, 1);
  if (a != b) return std::nullopt;
  return a;
}

void SlideTo(platform::GameObject* o, platform::Vec2 to, float duration) {
  platform::TweenSpec t;
  t.property = platform::TweenProperty::LocalPosition;
  t.to = to;
  t.duration = duration;
  t.ease = platform::Ease::OutCubic;
  o->GetScene().StartTween(o, std::move(t));
}
}  // namespace

BlockShapeSpawner::BlockShapeSpawner() {
  const int from[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const int to[] = {0, 2, 1, 4, 6, 3, 5, 7, 9, 8, 11, 10, 13, 12, 15, 17, 14, 16, 18};
  for (size_t i = 0; i < std::size(from); ++i) rotateDict[from[i]] = to[i];
}

namespace {
// Catalogues are shared for the whole process; their pictures are brought to the current
// theme whenever a play field starts using one.
void Reskin(ShapeBlockList* list) {
  if (!list) return;
  IBlockSprites* theme = Port<IBlockSprites>();
  for (ShapeBlockSpawn& e : list->ShapeBlocks)
    for (ShapeTemplateBlock& b : e.shapeBlock.blocks) b.sprite = theme ? theme->GetBlockSpriteWithTag(b.tag) : nullptr;
}
}  // namespace

void BlockShapeSpawner::Awake() {
  switch (CurrentMode()) {
    case GameMode::ADVANCE: ActiveShapeBlockModule = shapeBlockList_Plus; break;
    case GameMode::TUTORIAL: ActiveShapeBlockModule = _tutorList1; break;
    default: ActiveShapeBlockModule = shapeBlockList; break;
  }
  Reskin(ActiveShapeBlockModule.get());
}

void BlockShapeSpawner::Start() {
  if (CurrentMode() == GameMode::BLAST) keepFilledAlways = true;
  Invoke("SetupPreviousSessionShapes", 0.2f, &BlockShapeSpawner::SetupPreviousSessionShapes);
  Invoke("createShapeBlockProbabilityList", 0.5f, &BlockShapeSpawner::createShapeBlockProbabilityList);
  Invoke("FillShapeContainer", 0.5f, [this] {
    FillShapeContainer();
    // A restored game whose stored shape list left containers empty has just been dealt new
    // shapes: they are part of the game now, so they are stored (a kill must not deal again).
    if (GameBoardGenerator* gen = PlayFieldPart<GameBoardGenerator>(*this); gen && gen->previousSessionData)
      if (GamePlay* gp = PlayFieldPart<GamePlay>(*this)) gp->SaveAfterMove();
  });
}

void BlockShapeSpawner::createShapeBlockProbabilityList() {
  shapeBlockProbabilityPool.clear();
  hasPool = true;
  if (ActiveShapeBlockModule)
    for (const ShapeBlockSpawn& e : ActiveShapeBlockModule->ShapeBlocks) AddShapeInProbabilityPool(e.BlockID, e.spawnProbability);
  if (CurrentMode() != GameMode::TUTORIAL) Extentions::Shuffle(shapeBlockProbabilityPool, *GetScene().GetServices().random);
}

void BlockShapeSpawner::AddShapeInProbabilityPool(int blockID, int probability) {
  int n = probability * shapeBlockPoolCount;
  for (int i = 0; i < n; ++i) shapeBlockProbabilityPool.push_back(blockID);
}

ShapeInfo* BlockShapeSpawner::ShapeIn(const platform::GameObject* container) {
  if (!container) return nullptr;
  for (platform::GameObject* c : container->Children()) {
    if (c->IsDestroying()) continue;
    if (auto* s = c->GetComponent<ShapeInfo>(); s && !s->isDiscarded) return s;
  }
  return nullptr;
}

ShapeInfo* BlockShapeSpawner::ShapeInContainer(size_t index) const {
  return index < ShapeContainers.size() ? ShapeIn(ShapeContainers[index].Get()) : nullptr;
}

void BlockShapeSpawner::FillShapeContainer() {
  ReorderShapes();
  bool allEmpty = true;
  for (auto& c : ShapeContainers)
    if (ShapeIn(c.Get())) allEmpty = false;
  if (keepFilledAlways || allEmpty) {
    for (auto& c : ShapeContainers)
      if (platform::GameObject* o = c.Get(); o && !ShapeIn(o)) AddRandomShapeToContainer(o);
  }
  // One fit check 0.3 s after the latest refill: an earlier one still waiting would judge
  // the same board and report the same ending twice.
  CancelInvoke("CheckOnBoardShapeStatus");
  Invoke("CheckOnBoardShapeStatus", 0.3f, &BlockShapeSpawner::CheckOnBoardShapeStatus);
}

platform::GameObject* BlockShapeSpawner::Spawn(platform::GameObject* container, int shapeID) {
  const ShapeBlockSpawn* entry = ActiveShapeBlockModule ? ActiveShapeBlockModule->Find(shapeID) : nullptr;
  if (!entry || !container) {
    platform::Log::Error("No shape template with id " + std::to_string(shapeID) + " in the active shape list");
    return nullptr;
  }
  platform::GameObject* o = entry->shapeBlock.Instantiate(GetScene(), container);
  o->localScale = {kOfferScale, kOfferScale};
  return o;
}

void BlockShapeSpawner::AddRandomShapeToContainer(platform::GameObject* container) {
  if (!hasPool || shapeBlockProbabilityPool.empty()) createShapeBlockProbabilityList();
  if (shapeBlockProbabilityPool.empty()) return;
  int id = shapeBlockProbabilityPool.front();
  shapeBlockProbabilityPool.erase(shapeBlockProbabilityPool.begin());
  CreateShapeWithID(container, id);
}

void BlockShapeSpawner::CreateShapeWithID(platform::GameObject* container, int shapeID) {
  if (platform::GameObject* o = Spawn(container, shapeID)) {
    o->SetLocalPosition({800, 0});
    SlideTo(o, {0, 0}, kSlideIn);
  }
}

void BlockShapeSpawner::ReorderShapes() {
  std::vector<platform::GameObject*>& empty = emptyContainers_;
  empty.clear();
  for (auto& ref : ShapeContainers) {
    platform::GameObject* c = ref.Get();
    if (!c) continue;
    ShapeInfo* s = ShapeIn(c);
    if (!s) {
      empty.push_back(c);
      continue;
    }
    if (empty.empty()) continue;
    platform::GameObject* target = empty.front();
    empty.erase(empty.begin());
    platform::GameObject* so = s->gameObject();
    so->SetParent(target, true);
    // A shape under the finger stays there; its release slides it home.
    GamePlay* gp = PlayFieldPart<GamePlay>(*this);
    if (!gp || gp->currentShape.Get() != s) SlideTo(so, {0, 0}, kSlideIn);
    empty.push_back(c);
  }
}

void BlockShapeSpawner::ShuffleShapes() {
  // The shapes on offer go: a fit check still waiting would judge them. The refill's own
  // check follows it.
  CancelInvoke("CheckOnBoardShapeStatus");
  for (auto& ref : ShapeContainers) {
    ShapeInfo* s = ShapeIn(ref.Get());
    if (!s) continue;
    s->isDiscarded = true;
    platform::GameObject* so = s->gameObject();
    platform::Ref<platform::GameObject> target(so);
    platform::TweenSpec t;
    t.property = platform::TweenProperty::LocalPosition;
    t.to = {0, -800};
    t.duration = 0.3f;
    t.ease = platform::Ease::InQuad;
    t.onComplete = [target] {
      if (platform::GameObject* g = target.Get()) g->GetScene().Destroy(g);
    };
    GetScene().StartTween(so, std::move(t));
  }
  Invoke("FillShapeContainer", 0.4f, &BlockShapeSpawner::FillShapeContainer);
}

void BlockShapeSpawner::RotateShape(ShapeInfo* shape) {
  if (!shape) return;
  auto it = rotateDict.find(shape->ShapeID);
  if (it == rotateDict.end()) return;  // not a turnable figure: configuration error
  platform::GameObject* container = shape->gameObject()->Parent();
  if (platform::GameObject* o = Spawn(container, it->second)) {
    o->SetLocalPosition({800, 0});
    SlideTo(o, {0, 0}, 0.f);
    // Keep the container's order: the turned shape takes the old one's place.
    o->SetSiblingIndex(shape->gameObject()->SiblingIndex());
    // The turn is shown as a quick quarter turn into place; the offer already holds the
    // turned shape, so nothing waits for it (a press ends it at once).
    o->localRotation = 90.f;
    platform::TweenSpec turn;
    turn.property = platform::TweenProperty::Rotation;
    turn.toValue = 0;
    turn.duration = kTurnDuration;
    turn.ease = platform::Ease::OutCubic;
    GetScene().StartTween(o, std::move(turn));
  }
  GetScene().Destroy(shape->gameObject());
}

void BlockShapeSpawner::RespawnShape(ShapeInfo* shape) {
  if (shape) RespawnShape(shape->ShapeID);
}

void BlockShapeSpawner::RespawnShape(int shapeID) {
  platform::GameObject* target = nullptr;
  for (auto& ref : ShapeContainers)
    if (platform::GameObject* c = ref.Get(); c && !ShapeIn(c)) {
      target = c;
      break;
    }
  if (!target && !ShapeContainers.empty()) {
    target = ShapeContainers.front().Get();
    if (ShapeInfo* s = ShapeIn(target)) GetScene().Destroy(s->gameObject());
  }
  if (platform::GameObject* o = Spawn(target, shapeID)) {
    o->SetLocalPosition({0, 100});
    SlideTo(o, {0, 0}, kSlideIn);
  }
}

void BlockShapeSpawner::CheckOnBoardShapeStatus() {
  IFitCheckHost* host = fitHost;
  if (!host) return;
  // The board is judged only in play (shown, not paused, no ad over it, not ending) and after
  // every move so far has been shown; until then the play field holds the check.
  if (!host->MayJudgeBoard()) {
    host->HoldFitCheck();
    return;
  }
  std::vector<ShapeInfo*>& shapes = offered_;
  shapes.clear();
  for (auto& ref : ShapeContainers)
    if (ShapeInfo* s = ShapeIn(ref.Get())) shapes.push_back(s);
  // No shape on offer: a refill is on its way (a shuffle, the last shape placed) and brings
  // its own check. An empty offer is never a reason to end.
  if (shapes.empty()) return;
  // The board answers; the play field is told only of the verdict.
  if (!ShowWhichShapesFit(host->BoardNow(), shapes, offsets_)) host->OnUnableToPlaceShape();
}

void BlockShapeSpawner::SetSpitesToShapes() {
  IBlockSprites* theme = Port<IBlockSprites>();
  if (!theme) return;
  for (auto& ref : ShapeContainers) {
    ShapeInfo* s = ShapeIn(ref.Get());
    if (!s) continue;
    platform::Sprite last = nullptr;
    std::vector<ShapeBlockID*> tags;
    ref.Get()->GetComponentsInChildren<ShapeBlockID>(tags, true);
    for (ShapeBlockID* t : tags)
      if (auto* img = t->gameObject()->GetComponent<platform::Image>()) {
        last = theme->GetBlockSpriteWithTag(t->BlockID);
        img->SetSprite(last);
      }
    s->blockImage = last;
  }
}

std::string BlockShapeSpawner::GetAllOnBoardShapeNames() const {
  // In the first moments of a restored game its shapes are not in their containers yet; a
  // save then (the app sent to the background at once) keeps the restored ones.
  if (IsInvoking("SetupPreviousSessionShapes"))
    if (GameBoardGenerator* gen = PlayFieldPart<GameBoardGenerator>(*this); gen && gen->previousSessionData)
      if (!gen->previousSessionData->shapeInfo.empty()) return gen->previousSessionData->shapeInfo;
  std::string out;
  for (auto& ref : ShapeContainers) {
    ShapeInfo* s = ShapeIn(ref.Get());
    out += s ? std::to_string(s->ShapeID) : std::string("-1");
    out += ',';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

void BlockShapeSpawner::SetupPreviousSessionShapes() {
  GameBoardGenerator* gen = PlayFieldPart<GameBoardGenerator>(*this);
  if (!gen || !gen->previousSessionData) return;
  const std::string& text = gen->previousSessionData->shapeInfo;
  if (text.empty()) return;
  size_t index = 0, start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view entry(text.data() + start, (comma == std::string::npos ? text.size() : comma) - start);
    std::optional<int> id = ParseEntry(entry);
    if (index >= ShapeContainers.size()) {
      platform::Log::Error("Saved game lists more shapes than there are containers; the rest is ignored");
      break;
    }
    if (!id) {
      platform::Log::Error("Saved game shape entry '" + std::string(entry) + "' is not a number; container left empty");
    } else if (*id >= 0) {
      if (ActiveShapeBlockModule && ActiveShapeBlockModule->Find(*id))
        CreateShapeWithID(ShapeContainers[index].Get(), *id);
      else
        platform::Log::Error("Saved game shape " + std::to_string(*id) + " names no template; container left empty");
    }
    ++index;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void BlockShapeSpawner::ChangeTutorShapes() {
  ActiveShapeBlockModule = _tutorList2;
  Reskin(ActiveShapeBlockModule.get());
  createShapeBlockProbabilityList();
  ShuffleShapes();
}

}  // namespace game
