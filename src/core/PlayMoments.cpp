/*
 * Turns what happens on the play field into labels, tweens, particles and sounds. Start subscribes
 * to the two GamePlay events, one for shown moves and one for bomb counters, while the timed
 * countdown has no event here and is compared with its last value every frame. Without a GamePlay
 * above this object nothing is subscribed and Update returns at once. One move can set off several
 * moments, and the shake is the only effect that runs as a routine and has a position to put back.
 */
#include "core/PlayMoments.h"

#include <cmath>
#include <utility>

#include "core/Block.h"
#include "core/GamePlay.h"
#include "core/NumberText.h"
#include "core/Ports.h"
#include "core/Praise.h"
#include "core/ScoreManager.h"
#include "core/Timer.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Particles.h"
#include "save/GameMode.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
constexpr platform::Color kBestColour = platform::Color::Hex(0xffd54a);
constexpr platform::Color kBlastColour = platform::Color::Hex(0xff7a3c);
// How far a "+N" rises while it fades, in canvas units.
constexpr float kPointsRise = 70.f;
}  // namespace

void PlayMoments::Start() {
  GamePlay* gp = gameObject()->GetComponentInParent<GamePlay>();
  if (!gp) return;
  gamePlay_ = gp;
  shownSub_ = gp->OnMoveShown.Add([this](const Move::Result& r, bool animate) { OnMoveShown(r, animate); }, this);
  countdownSub_ = gp->OnCountdownShown.Add([this](const Move::Result& r) { OnCountdownShown(r); }, this);
  // Read once, so a best score saved later in this game does not move the mark that has to be
  // passed.
  bestAtStart_ = GetScene().GetServices().prefs->GetInt(save::keys::BestScore.With(ModeName(CurrentMode())), 0);
  for (platform::Ref<platform::Text>* l : {&bestLabel, &boardClearLabel})
    if (platform::Text* t = l->Get()) t->gameObject()->SetActive(false);
  // The "+N" labels stay active, hidden at alpha 0 (nothing is drawn for them then): using
  // one changes no object's state, so a move's "+N" costs no allocation.
  for (platform::Ref<platform::Text>& l : pointLabels)
    if (platform::Text* t = l.Get()) t->SetAlpha(0.f);
}

void PlayMoments::OnDestroy() {
  // The reference gives null if the play field went first, and then there is nothing to
  // unsubscribe from.
  if (GamePlay* gp = gamePlay_.Get()) {
    gp->OnMoveShown.Remove(shownSub_);
    gp->OnCountdownShown.Remove(countdownSub_);
  }
}

// Puts the target back in its resting place if this object is disabled in the middle of a shake.
void PlayMoments::OnDisable() { EndShake(); }

void PlayMoments::Play(const platform::AudioClip* clip, float volume) {
  if (!clip) return;
  if (ISoundEffects* sfx = Port<ISoundEffects>()) sfx->PlaySound(clip, volume);
}

// ---- the score and the board ---------------------------------------------------------------

void PlayMoments::OnMoveShown(const Move::Result& r, bool animate) {
  const int after = r.scoreBefore + r.points;
  if (!bestKnown_) {
    // A restored game may already be past the best: its moment has been had.
    bestKnown_ = true;
    bestPassed_ = bestAtStart_ > 0 && r.scoreBefore > bestAtStart_;
  }
  // The best must be beaten, not equalled: with a best of 500, a move from 480 worth 20 points
  // does not pass, one worth 30 does. With no earlier best the moment never comes.
  const bool passes = !bestPassed_ && bestAtStart_ > 0 && after > bestAtStart_;
  // Set before the return below, so a pass during a move that is not animated uses up the moment,
  // and the next move does not announce it late.
  if (passes) bestPassed_ = true;
  if (!animate) return;  // settled at once by an interruption: nothing to celebrate on screen
  const bool cleared = !r.rows.empty() || !r.columns.empty();
  if (cleared && r.points > 0) ShowPoints(r);
  if (r.boardEmptied) {
    ++boardClearMoments_;
    Pop(boardClearLabel.Get(), 1.1f);
    Play(boardClearSound, 0.9f);
    if (platform::ParticleBurst* b = burst.Get()) {
      b->Stop();
      b->Play();
    }
  }
  if (passes) {
    ++bestMoments_;
    Pop(bestLabel.Get(), 1.0f);
    Play(bestPassedSound, 0.9f);
    if (platform::ParticleBurst* b = burst.Get()) {
      // The sparks come from the label's position; without a label the burst plays as it is set
      // up.
      if (platform::Text* t = bestLabel.Get()) b->Emit(t->gameObject()->WorldPosition(), 28, kBestColour);
      else b->Play();
    }
  }
}

void PlayMoments::Pop(platform::Text* text, float hold) { PopWord(GetScene(), text, {0.5f, 0.3f, hold, 0.35f}); }

// The average world position of the cells in the cleared lines, so one full row gives the middle
// of that row.
platform::Vec2 PlayMoments::CentreOf(const Move::Result& r) const {
  GamePlay* gp = gamePlay_.Get();
  platform::Vec2 sum{0, 0};
  int n = 0;
  if (!gp) return sum;
  Move::ForEachLineCell(r, gp->BoardNow(), [&](int i) {
    if (i >= 0 && static_cast<size_t>(i) < gp->blockGrid.size()) {
      sum = sum + gp->blockGrid[static_cast<size_t>(i)]->gameObject()->WorldPosition();
      ++n;
    }
  });
  // With no usable cell the sum is still (0, 0) and is returned undivided, which avoids dividing
  // by zero.
  return n > 0 ? platform::Vec2{sum.x / static_cast<float>(n), sum.y / static_cast<float>(n)} : sum;
}

void PlayMoments::ShowPoints(const Move::Result& r) {
  platform::Text* text = pointLabels[static_cast<size_t>(nextPointLabel_)].Get();
  // The slots go 0, 1, 2, 3, 0, so a fifth "+N" takes over the first label. The index moves on
  // before the null check, so one unset label costs only its own turn.
  nextPointLabel_ = (nextPointLabel_ + 1) % kPointLabels;
  if (!text) return;
  platform::Scene& scene = GetScene();
  platform::GameObject* o = text->gameObject();
  // A reused label may still be rising or fading. Movement and scale run on the object and the
  // fade on the text, so both must be cleared or the old fade would dim the new number.
  scene.KillTweens(o);
  scene.KillTweens(text);
  text->SetText("+" + FormatNumber(r.points));
  text->SetAlpha(1.f);
  const platform::Vec2 at = CentreOf(r);
  o->SetWorldPosition(at);
  o->localScale = {0.7f, 0.7f};
  // The tween works in world positions, so the canvas units are converted: at a scale of 1.5, 70
  // becomes 105.
  const float rise = kPointsRise * platform::CanvasScaleAt(o);
  platform::TweenSpec up;
  up.property = platform::TweenProperty::WorldPosition;
  up.to = {at.x, at.y + rise};
  up.duration = 0.9f;
  up.ease = platform::Ease::OutCubic;
  scene.StartTween(o, std::move(up));
  scene.StartTween(o, platform::ScaleTween({1, 1}, 0.25f, platform::Ease::OutBack));
  // The fade waits 0.55 s and lasts 0.35 s, so it ends together with the 0.9 s rise.
  scene.StartFade(text, platform::FadeTween(0, 0.35f, platform::Ease::InQuad, 0.55f));
}

// ---- bombs -----------------------------------------------------------------------------------

void PlayMoments::OnCountdownShown(const Move::Result& r) {
  GamePlay* gp = gamePlay_.Get();
  if (!gp || !r.countsDown) return;
  bool close = false;
  for (int i : r.bombs) {
    if (i < 0 || static_cast<size_t>(i) >= gp->blockGrid.size()) continue;
    Block* b = gp->blockGrid[static_cast<size_t>(i)];
    // A listed cell may not hold a bomb by now; its counter then means nothing here.
    if (!b->isBomb) continue;
    // Counters of 3, 2 and 1 ask for the tick. A counter of 0 does not: it goes on to the blast
    // below.
    if (b->bombCounter > 0 && b->bombCounter <= kBombTickAt) close = true;
    if (b->bombCounter != 0) continue;
    // The one that goes off: it flashes, bursts, and the board shakes.
    platform::GameObject* cell = b->gameObject();
    if (platform::ParticleBurst* fx = burst.Get()) fx->Emit(cell->WorldPosition(), 36, kBlastColour);
    if (b->blockImage) {
      platform::GameObject* img = b->blockImage->gameObject();
      GetScene().KillTweens(img);
      img->localScale = {1.5f, 1.5f};
      GetScene().StartTween(img, platform::ScaleTween({1, 1}, 0.5f, platform::Ease::OutElastic));
    }
  }
  // One sound for the whole move: if one bomb reaches 0 while another stands at 2, only the blast
  // is heard.
  if (r.bombAtZero) {
    Play(bombSound, 1.f);
    // A second shake started during the first would record a displaced position as the resting
    // place.
    if (!shaking_) StartRoutine(Shake());
  } else if (close) {
    Play(tickSound, 0.7f);
  }
}

platform::Routine PlayMoments::Shake() {
  platform::GameObject* target = shakeTarget.Get();
  if (!target) co_return;
  shaking_ = true;
  shakeRest_ = target->AnchoredPosition();
  // Eight frames each way, dying out: about a quarter of a second.
  static constexpr float kSwing[] = {14, -12, 10, -8, 6, -4, 3, -2, 1};
  for (float dx : kSwing) {
    // Fetched again on every pass, because the target can be destroyed while the routine waits.
    platform::GameObject* t = shakeTarget.Get();
    if (!t) co_return;
    // Each offset is measured from the resting place, not from the previous step, so nothing adds
    // up: 14 gives (+14, +4.9), then -12 gives (-12, -4.2).
    t->SetAnchoredPosition({shakeRest_.x + dx, shakeRest_.y + dx * 0.35f});
    GetScene().MarkDirty();
    co_await platform::WaitSeconds{1.f / 30.f};
  }
  EndShake();
}

void PlayMoments::EndShake() {
  // Without a shake under way shakeRest_ is unset or out of date, and applying it would move the
  // board.
  if (!shaking_) return;
  shaking_ = false;
  if (platform::GameObject* t = shakeTarget.Get()) {
    t->SetAnchoredPosition(shakeRest_);
    GetScene().MarkDirty();
  }
}

// ---- the timed countdown ---------------------------------------------------------------------

void PlayMoments::Update() {
  GamePlay* gp = gamePlay_.Get();
  if (!gp || CurrentMode() != GameMode::TIMED || !gp->timeSlider) return;
  const float remaining = gp->timeSlider->timeRemaining;
  if (remaining == lastRemaining_) return;
  // lastRemaining_ starts at -1, so the first reading never counts as a fall and makes no sound.
  const bool falling = lastRemaining_ >= 0 && remaining < lastRemaining_;
  // Needing the previous value above 0 makes the sting sound once, on the frame that reaches zero.
  if (falling && remaining <= 0.f && lastRemaining_ > 0.f) Play(timeUpSound, 1.f);
  // The whole seconds left, rounded up: a tick each time it falls to 5, 4, 3, 2 or 1.
  const int second = static_cast<int>(std::ceil(remaining - 1e-3f));
  // Going from 5.1 to 4.9 s takes the second from 6 to 5 and ticks; 4.8 is still 5 and stays
  // silent. If time is added, lastSecond_ rises with it, so those seconds can tick again.
  if (falling && second < lastSecond_ && second >= 1 && second <= kTickFrom) Play(tickSound, 0.6f);
  lastSecond_ = second;
  lastRemaining_ = remaining;
}

}  // namespace game
