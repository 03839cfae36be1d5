/*
 * Rewards strong moves with a word, a sound and a bump of the score label. Every scored move
 * updates a streak of clearing moves, and the streak and the move's line count together choose a
 * level from 0 to 3, where 0 shows nothing. The word animation is a free function that needs only
 * a scene and a text, so other code can share it.
 */
#include "core/Praise.h"

#include <algorithm>
#include <utility>

#include "core/GamePlay.h"
#include "core/Ports.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/ui/Graphic.h"

namespace game {

void PopWord(platform::Scene& scene, platform::Text* text, const WordPop& look) {
  if (!text) return;
  platform::GameObject* o = text->gameObject();
  // Tweens left from an earlier pop must go first, or the old fade would dim or hide the new word.
  scene.KillTweens(o);
  scene.KillTweens(text);
  text->SetAlpha(1.f);
  o->SetActive(true);
  o->localScale = {look.fromScale, look.fromScale};
  scene.StartTween(o, platform::ScaleTween({1, 1}, look.popSeconds, platform::Ease::OutBack));
  platform::TweenSpec fade = platform::FadeTween(0, look.fadeSeconds, platform::Ease::InQuad, look.holdSeconds);
  // The fade ends later, when the object may be gone, so the callback holds a reference and checks
  // it.
  platform::Ref<platform::GameObject> self(o);
  fade.onComplete = [self] {
    if (platform::GameObject* g = self.Get()) g->SetActive(false);
  };
  scene.StartFade(text, std::move(fade));
}

const char* Praise::TagFor(int level) {
  switch (level) {
    case 1: return "txt-praise-great";
    case 2: return "txt-praise-excellent";
    case 3: return "txt-praise-amazing";
    default: return nullptr;
  }
}

void Praise::Start() {
  GamePlay* gp = gameObject()->GetComponentInParent<GamePlay>();
  if (!gp) return;
  gamePlay_ = gp;
  sub_ = gp->OnMoveScored.Add([this](int lines) { OnMoveScored(lines); }, this);
  if (platform::Text* t = label.Get()) t->gameObject()->SetActive(false);
}

void Praise::OnDestroy() {
  if (GamePlay* gp = gamePlay_.Get()) gp->OnMoveScored.Remove(sub_);
}

void Praise::OnMoveScored(int lines) {
  // A move that clears nothing ends the streak.
  streak_ = lines > 0 ? streak_ + 1 : 0;
  // Two lines at once, or a second clear in a row, earn the first word; each more climbs.
  const int strength = std::max(lines, streak_);
  // Three single-line clears in a row give levels 0, 1 and 2. A first clear of three lines gives
  // level 2 at once, and anything stronger than 4 stays at 3.
  lastLevel_ = strength >= 2 ? std::min(strength - 1, 3) : 0;
  if (lastLevel_ > 0) Show(lastLevel_);
}

void Praise::Show(int level) {
  platform::Scene& scene = GetScene();
  // The volume climbs with the level: 0.7, 0.85, then 1.0.
  if (sound)
    if (ISoundEffects* sfx = Port<ISoundEffects>()) sfx->PlaySound(sound, 0.55f + 0.15f * static_cast<float>(level));
  if (platform::Text* text = label.Get()) {
    // Only levels 1 to 3 get here, so TagFor does not return nullptr.
    text->SetText(LocalizedTextOf(TagFor(level)));
    PopWord(scene, text, {0.55f, 0.28f, 0.75f, 0.3f});
  }
  if (platform::GameObject* scoreObj = scoreLabel.Get()) {
    scene.KillTweens(scoreObj);
    platform::TweenSpec up;
    up.property = platform::TweenProperty::Scale;
    // Fixed targets, 1.18 and then 1, keep repeated bumps from making the label grow.
    up.to = {1.18f, 1.18f};
    up.duration = 0.1f;
    up.ease = platform::Ease::OutQuad;
    platform::Ref<platform::GameObject> score(scoreObj);
    up.onComplete = [score] {
      platform::GameObject* s = score.Get();
      if (!s) return;
      platform::TweenSpec down;
      down.property = platform::TweenProperty::Scale;
      down.to = {1, 1};
      down.duration = 0.18f;
      down.ease = platform::Ease::OutQuad;
      s->GetScene().StartTween(s, std::move(down));
    };
    scene.StartTween(scoreObj, std::move(up));
  }
}

}  // namespace game
