#include "ui/HelpClassic.h"

#include <algorithm>
#include <string>

#include "core/PlayField.h"
#include "core/Ports.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "save/GameMode.h"
#include "ui/HintsPanel.h"

namespace game {

namespace {
// The layout's world unit in canvas units: the hand rests 0.4 of it below the container.
constexpr float kWorldUnit = 128.f;
}  // namespace

void HelpClassic::Start() {
  // The caption: hidden in the tutorial (its lesson text says what to do), elsewhere over
  // the hints above the board.
  if (caption) {
    const bool tutorial = CurrentMode() == GameMode::TUTORIAL;
    HintsPanel* hints = tutorial ? nullptr : PlayField::Holding(*this).Part<HintsPanel>();
    if (hints && hints->gameObject()->ActiveInHierarchy()) caption->SetWorldPosition(hints->gameObject()->WorldPosition());
    caption->SetActive(!tutorial);
  }
  if (ghost) ghost->SetActive(false);
  Invoke("StartHelp", 1.f, &HelpClassic::StartHelp);
}

void HelpClassic::OnDestroy() {
  // The hand is removed directly, not closed: its name must not stay on top of the stack,
  // where it would keep the back key from reaching the play field.
  if (IScreens* screens = Port<IScreens>()) screens->Forget(gameObject()->Name());
}

platform::Vec2 HelpClassic::FingertipOffset() const {
  // The hand's pivot is its lower-left corner and the fingertip its upper-right corner.
  platform::Vec2 corners[4];
  handRectTransform->GetWorldCorners(corners);
  return corners[2] - handRectTransform->WorldPosition();
}

void HelpClassic::StartHelp() {
  platform::GameObject* hand = handRectTransform;
  platform::GameObject* tray = PlayField::Holding(*this).ShapeTray();
  platform::GameObject* container = tray ? tray->Child(0) : nullptr;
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
  if (CurrentMode() != GameMode::TUTORIAL || !AimAtOpenLine()) {
    const platform::Vec2 world = hand->WorldPosition() + (secondPosition - hand->AnchoredPosition()) * platform::CanvasScaleAt(hand);
    fingertipTarget_ = world + FingertipOffset();
  }
  if (platform::GameObject* shape = PlayField::ShapeOnOffer(container))
    if (auto* canvas = shape->GetComponent<platform::Canvas>()) canvas->sortingOrder = 3;
  AnimateInLoop();
}

bool HelpClassic::AimAtOpenLine() {
  // The anchor (the first block's cell) where the shape lies on open, empty cells, lowest on
  // the board: the shortest glide from the tray.
  PlayField::LowestFit fit;
  if (!PlayField::Holding(*this).FindLowestFit(0, fit)) return false;
  // The ghost's blocks at the board's cell size, laid out from the first block's cell; the
  // fingertip ends on the lowest of them.
  const platform::Rect cellRect = fit.anchorCell;
  const float side = cellRect.w;
  const platform::Vec2 anchorCentre = cellRect.Center();
  platform::Vec2 tip = anchorCentre;
  for (const PlayField::Step& b : fit.blocks) {
    const platform::Vec2 c{anchorCentre.x + static_cast<float>(b.column) * side,
                           anchorCentre.y - static_cast<float>(b.row) * side};
    if (c.y < tip.y) tip = c;
  }
  fingertipTarget_ = tip;
  platform::GameObject* hand = handRectTransform;
  const platform::Vec2 pivot = tip - FingertipOffset();
  secondPosition = hand->AnchoredPosition() + (pivot - hand->WorldPosition()) / platform::CanvasScaleAt(hand);
  if (!ghost) return true;
  // The ghost: one picture per block (made once; the loop only moves it).
  const float scale = platform::CanvasScaleAt(ghost);
  const float sideCanvas = side / scale;
  for (size_t i = 0; i < fit.blocks.size(); ++i) {
    const PlayField::Step& b = fit.blocks[i];
    platform::Image* img = i < ghostBlocks_.size() ? ghostBlocks_[i].Get() : nullptr;
    if (!img) {
      platform::GameObject* o = GetScene().CreateObject("ghost-block", ghost);
      img = o->AddComponent<platform::Image>();
      img->raycastTarget = false;
      ghostBlocks_.emplace_back(img);
    }
    img->SetSprite(fit.blockImage);
    img->color = {1, 1, 1, 0};
    platform::GameObject* o = img->gameObject();
    o->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {static_cast<float>(b.column) * sideCanvas, -static_cast<float>(b.row) * sideCanvas},
               {sideCanvas * 0.94f, sideCanvas * 0.94f});
  }
  // The ghost object's centre is the first block's centre.
  ghostOffset_ = anchorCentre - tip;
  ghost->SetActive(true);
  ghostShown_ = true;
  return true;
}

void HelpClassic::LateUpdate() {
  if (!ghostShown_ || !ghost || !handRectTransform) return;
  const platform::Vec2 tip = handRectTransform->WorldPosition() + FingertipOffset();
  ghost->SetWorldPosition(tip + ghostOffset_);
  // Faint beside the tray, fully there on the board.
  const platform::Vec2 from = firstPosition + FingertipOffset();
  const platform::Vec2 path = fingertipTarget_ - from;
  const float len2 = path.x * path.x + path.y * path.y;
  float t = len2 > 0 ? ((tip.x - from.x) * path.x + (tip.y - from.y) * path.y) / len2 : 1.f;
  t = std::clamp(t, 0.f, 1.f);
  for (platform::Ref<platform::Image>& r : ghostBlocks_)
    if (platform::Image* img = r.Get()) img->SetAlpha(kGhostAlpha * t);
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
