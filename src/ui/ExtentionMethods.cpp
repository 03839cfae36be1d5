/*
 * Keeps a screen's visibility, its pop-up animation and its entry on the screen stack in step.
 * Activate and Deactivate change all of these, while the two OnWindow methods only set off
 * animations and leave the stack alone.
 */
#include "ui/ExtentionMethods.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "ui/PopupAnimation.h"
#include "ui/StackManager.h"

namespace game {

void ExtentionMethods::Activate(platform::GameObject* target) {
  if (!target) return;
  // Activated before its animation is started and its name is pushed.
  target->SetActive(true);
  target->SetAsLastSibling();
  if (auto* p = target->GetComponent<PopupAnimation>()) {
    platform::Log::Info("active trans");
    p->OnWindowAdded();
  }
  if (StackManager* s = StackManager::Instance()) s->Push(target->Name());
}

void ExtentionMethods::Deactivate(platform::GameObject* target) {
  if (!target) return;
  // With a PopupAnimation the hiding is left to that component; otherwise the screen is hidden at
  // once.
  if (auto* p = target->GetComponent<PopupAnimation>()) p->OnWindowRemove();
  else target->SetActive(false);
  if (StackManager* s = StackManager::Instance()) s->Pop(target->Name());
}

bool ExtentionMethods::OnWindowActivateLoad(platform::GameObject* target) {
  auto* p = target ? target->GetComponent<PopupAnimation>() : nullptr;
  if (p) p->ShowStartAnimation();
  return p != nullptr;
}

bool ExtentionMethods::OnWindowRemove(platform::GameObject* target) {
  auto* p = target ? target->GetComponent<PopupAnimation>() : nullptr;
  if (!p) return false;
  // True is returned even if this condition fails: the result tells only that the component
  // exists.
  if (p->AnimateOnDestroy && p->WindowContent && p->PopupAnimator) {
    p->PopupAnimator->SetTrigger("Close");
    if (p->UseBackgroundFadeEffect && p->BlackLayFadeAnimator) p->BlackLayFadeAnimator->SetTrigger("FadeOut");
  }
  return true;
}

}  // namespace game
