#include "core/HelpClassic.h"

#include "core/BlockShapeSpawner.h"
#include "core/PlayFieldParts.h"
#include "core/Ports.h"
#include "core/ShapeInfo.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
// The layout's world unit in canvas units: the hand rests 0.4 of it below the container.
constexpr float kWorldUnit = 128.f;
}  // namespace

void HelpClassic::Start() { Invoke("StartHelp", 1.f, &HelpClassic::StartHelp); }

void HelpClassic::OnDestroy() {
  // The hand is removed directly, not closed: its name must not stay on top of the stack,
  // where it would keep the back key from reaching the play field.
  if (IScreens* screens = Port<IScreens>()) screens->Forget(gameObject()->Name());
}

void HelpClassic::StartHelp() {
  platform::GameObject* hand = handRectTransform;
  BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this);
  platform::GameObject* container = spawner ? spawner->gameObject()->Child(0) : nullptr;
  if (!hand || !container) return;
  platform::Vec2 corners[4];
  hand->GetWorldCorners(corners);
  const platform::Vec2 at = container->WorldPosition();
  const float unit = kWorldUnit * platform::CanvasScaleAt(hand);
  firstPosition = {at.x + corners[0].x - corners[2].x, at.y - 0.4f * unit};
  hand->SetActive(true);
  if (handImage) handImage->SetEnabled(true);
  hand->SetWorldPosition(firstPosition);
  hand->depth = 0;
  secondPosition = {30, 20};
  if (ShapeInfo* shape = BlockShapeSpawner::ShapeIn(container))
    if (auto* canvas = shape->gameObject()->GetComponent<platform::Canvas>()) canvas->sortingOrder = 3;
  AnimateInLoop();
}

void HelpClassic::AnimateInLoop() {
  platform::GameObject* hand = handRectTransform;
  if (!hand || IsDestroying()) return;
  hand->SetWorldPosition(firstPosition);
  platform::Ref<HelpClassic> self(this);
  platform::TweenSpec toBoard;
  toBoard.property = platform::TweenProperty::AnchoredPosition;
  toBoard.to = secondPosition;
  toBoard.delay = 1.f;
  toBoard.duration = 1.f;
  toBoard.ease = platform::Ease::InOutQuad;
  toBoard.onComplete = [self] {
    HelpClassic* h = self.Get();
    if (!h || !h->handRectTransform) return;
    platform::TweenSpec back;
    back.property = platform::TweenProperty::WorldPosition;
    back.to = h->firstPosition;
    back.delay = 1.f;
    back.duration = 0.5f;
    back.ease = platform::Ease::InOutQuad;
    back.onComplete = [self] {
      if (HelpClassic* again = self.Get()) again->AnimateInLoop();
    };
    h->GetScene().StartTween(h->handRectTransform, std::move(back));
  };
  GetScene().StartTween(hand, std::move(toBoard));
}

}  // namespace game
