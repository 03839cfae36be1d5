#include "core/Block.h"

#include <string>

#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "save/GameMode.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace game {

void Block::ShowImage(platform::Sprite sprite, float alpha) {
  if (!blockImage) return;
  blockImage->SetSprite(sprite);
  blockImage->SetColor({1, 1, 1, alpha});
}

void Block::StopClearAnimation() {
  if (!clearing_ || !blockImage) return;
  clearing_ = false;
  platform::Scene& scene = GetScene();
  scene.KillTweens(blockImage->gameObject());
  scene.KillTweens(blockImage);
  blockImage->gameObject()->localScale = {1, 1};
}

void Block::SetHighlightImage(platform::Sprite sprite) {
  StopClearAnimation();
  ShowImage(sprite, 0.5f);
}

void Block::StopHighlighting() {
  if (isBomb) {
    // A bomb keeps its own picture under a preview (it is set without an originalSprite).
    StopClearAnimation();
    GamePlay* gp = PlayFieldPart<GamePlay>(*this);
    ShowImage(gp ? gp->BombSprite : nullptr, 1.f);
  } else if (originalSprite) {
    StopClearAnimation();
    ShowImage(originalSprite, 1.f);
  } else if (!clearing_) {
    ShowImage(nullptr, 0.f);
  }
}

void Block::SetBlockImage(platform::Sprite sprite, int id) {
  StopClearAnimation();
  originalSprite = sprite;
  ShowImage(sprite, 1.f);
  blockID = id;
  isFilled = true;
}

void Block::ConvertToFilledBlock(int id) {
  if (id == -1) return;
  BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this);
  const ShapeBlockList* list = spawner ? spawner->ActiveShapeBlockModule.get() : nullptr;
  const ShapeBlockSpawn* entry = list ? list->Find(id) : nullptr;
  platform::Sprite sprite = entry && !entry->shapeBlock.blocks.empty() ? entry->shapeBlock.blocks[0].sprite : nullptr;
  StopClearAnimation();
  if (blockImage) {
    blockImage->SetSprite(sprite);
    blockImage->SetAlpha(1.f);
  }
  originalSprite = sprite;
  isFilled = true;
  blockID = id;
}

void Block::ConvertToBomb(int counterValue) {
  StopClearAnimation();
  GamePlay* gp = PlayFieldPart<GamePlay>(*this);
  ShowImage(gp ? gp->BombSprite : nullptr, 1.f);
  isFilled = true;
  isBomb = true;
  SetCounter(counterValue);
}

void Block::LookUpCounterLabel() {
  if (txtCounter || !blockImage) return;
  // The counter label is the image's first child; looked up only when bombs are in play.
  if (platform::GameObject* c = blockImage->gameObject()->Child(0)) txtCounter = c->GetComponent<platform::Text>();
}

void Block::SetCounter(int counterValue) {
  LookUpCounterLabel();
  if (txtCounter) {
    txtCounter->gameObject()->SetActive(true);
    txtCounter->SetText(std::to_string(counterValue));
  }
  bombCounter = counterValue;
}

void Block::DecreaseCounter() {
  bombCounter -= 1;
  LookUpCounterLabel();
  if (txtCounter) txtCounter->SetText(std::to_string(bombCounter));
  if (bombCounter == 0)
    if (GamePlay* gp = PlayFieldPart<GamePlay>(*this)) gp->OnBombCounterOver();
}

void Block::RemoveCounter() {
  LookUpCounterLabel();
  if (txtCounter) {
    txtCounter->SetText("");
    txtCounter->gameObject()->SetActive(false);
  }
  bombCounter = 0;
  isBomb = false;
}

void Block::ClearBlock() {
  originalSprite = nullptr;
  if (blockImage && !clearing_) {
    clearing_ = true;
    platform::Scene& scene = GetScene();
    platform::Ref<Block> self(this);
    platform::TweenSpec shrink;
    shrink.property = platform::TweenProperty::Scale;
    shrink.to = {0, 0};
    shrink.duration = 0.35f;
    shrink.ease = platform::Ease::InBack;
    shrink.onComplete = [self] {
      Block* b = self.Get();
      if (!b || !b->blockImage) return;
      b->clearing_ = false;
      b->blockImage->gameObject()->localScale = {1, 1};
      b->blockImage->SetSprite(nullptr);
    };
    scene.StartTween(blockImage->gameObject(), std::move(shrink));
    platform::TweenSpec fade;
    fade.toValue = 0;
    fade.duration = 0.3f;
    fade.ease = platform::Ease::InQuad;
    scene.StartFade(blockImage, std::move(fade));
  }
  blockID = -1;
  isFilled = false;
  if (CurrentMode() == GameMode::BLAST) RemoveCounter();
}

}  // namespace game
