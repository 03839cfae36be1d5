#include "core/Block.h"

#include <string>

#include "core/BlockShapeSpawner.h"
#include "core/NumberText.h"
#include "core/PlayFieldParts.h"
#include "platform/GameObject.h"
#include "save/GameMode.h"
#include "platform/Scene.h"
#include "platform/ui/Particles.h"
#include "platform/ui/Graphic.h"

namespace game {

void Block::ShowImage(platform::Sprite sprite, float alpha) {
  if (!blockImage) return;
  blockImage->SetSprite(sprite);
  blockImage->SetColor({1, 1, 1, alpha});
}

// Both tweens are killed, the shrink on the object and the fade on the image. Left running, the
// shrink's completion would wipe the picture drawn next. Alpha is not restored here, so callers
// set it afterwards.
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

void Block::SetLineGlow(bool on, platform::Sprite shapeSprite) {
  // Nothing to do when the state is unchanged, except that a lit cell given a different sprite
  // goes on to swap its picture.
  if (glowing_ == on && (!on || !glowImage || glowImage->sprite == shapeSprite)) return;
  glowing_ = on;
  if (!glowImage) return;
  // The held shape's picture once more over the half-transparent preview: the line shows in
  // the shape's colour, bright, under a light rim.
  if (on) glowImage->SetSprite(shapeSprite);
  glowImage->SetAlpha(on ? 0.7f : 0.f);
  if (platform::GameObject* rim = glowImage->gameObject()->Child(0))
    if (auto* r = rim->GetComponent<platform::Image>()) r->SetAlpha(on ? 1.f : 0.f);
}

void Block::StopHighlighting() {
  SetLineGlow(false);
  if (isBomb) {
    // A bomb keeps its own picture under a preview (it is set without an originalSprite).
    StopClearAnimation();
    ShowImage(BombPicture(), 1.f);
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
  // An unknown id or an empty template gives a null sprite, yet the cell still becomes filled with
  // that id.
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
  ShowImage(BombPicture(), 1.f);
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
    txtCounter->SetText(FormatNumber(counterValue));
  }
  bombCounter = counterValue;
}

bool Block::DecreaseCounter() {
  // A bomb at zero has gone off already (its ending runs or follows): it stays at zero.
  ShowCounter(bombCounter > 0 ? bombCounter - 1 : 0);
  return bombCounter == 0;
}

void Block::ShowCounter(int counterValue) {
  bombCounter = counterValue;
  LookUpCounterLabel();
  if (txtCounter) txtCounter->SetText(FormatNumber(bombCounter));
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
  ClearState();
  ShowClearing();
}

void Block::ClearState() {
  originalSprite = nullptr;
  blockID = -1;
  isFilled = false;
  isBomb = false;
  bombCounter = 0;
}

void Block::MakeBomb(int counterValue) {
  originalSprite = nullptr;
  isFilled = true;
  isBomb = true;
  bombCounter = counterValue;
}

void Block::ShowClearing() {
  SetLineGlow(false);
  if (isFilled) return;  // filled again since its clear: its picture is already right
  if (CurrentMode() == GameMode::BLAST) RemoveCounter();
  if (blockImage && !clearing_ && !isHighlighted) {
    // The cell bursts into a few particles of its block's colour as the clear reaches it.
    if (platform::Sprite shown = blockImage->sprite)
      if (platform::ParticleBurst* burst = looks ? looks->ClearBurst() : nullptr) {
        const platform::Color c = shown == BombPicture() ? platform::Color::Hex(0xffb020) : shown->keyColour;
        burst->Emit(blockImage->gameObject()->WorldPosition(), kClearParticles, c);
      }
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
}

void Block::ShowState() {
  if (isHighlighted) return;  // under a preview: it shows its resting picture when that ends
  StopClearAnimation();
  if (isBomb) {
    ShowImage(BombPicture(), 1.f);
    SetCounter(bombCounter);
    return;
  }
  if (CurrentMode() == GameMode::BLAST && txtCounter) txtCounter->gameObject()->SetActive(false);
  if (isFilled) ShowImage(originalSprite, 1.f);
  else ShowImage(nullptr, 0.f);
}

}  // namespace game
