#include "core/Extentions.h"

#include <algorithm>

#include "core/Ports.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "save/IntText.h"

namespace game {

int Extentions::TryParseInt(std::string_view s, int defaultResult) { return save::TryParseInt(s, defaultResult); }

std::string Extentions::ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  if (what.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    pos += with.size();
  }
  return text;
}

namespace {
// Forty steps of `step` spread over `time` game seconds, following the clock: a wait per step
// would round each up to a whole frame and stretch the fade.
platform::Routine Fade(platform::Ref<platform::Text> text, float time, float step) {
  platform::Text* t = text.Get();
  if (!t) co_return;
  const float from = t->GetAlpha();
  const double start = t->GetScene().GetClock().Time();
  for (;;) {
    t = text.Get();
    if (!t) co_return;
    const float done = time > 0 ? std::min(static_cast<float>(t->GetScene().GetClock().Time() - start) / time, 1.f) : 1.f;
    t->SetAlpha(from + step * 40.f * done);
    if (done >= 1.f) co_return;
    co_await platform::WaitFrame{};
  }
}

void StartFade(platform::Text* text, float time, float step) {
  if (!text) return;
  IRoutineHost* host = Port<IRoutineHost>();
  platform::Component* c = host ? host->Host() : nullptr;
  if (!c) c = text;  // no persistent host: run on the label itself
  c->StartRoutine(Fade(platform::Ref<platform::Text>(text), time, step));
}
}  // namespace

void Extentions::FadeInText(platform::Text* text, float time) { StartFade(text, time, 0.025f); }
void Extentions::FadeOutText(platform::Text* text, float time) { StartFade(text, time, -0.025f); }

}  // namespace game
