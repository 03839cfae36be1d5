#include "core/Extentions.h"

#include "core/Ports.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/IntText.h"

namespace game {

int Extentions::TryParseInt(std::string_view s, int defaultResult) { return save::TryParseInt(s, defaultResult); }

std::uint64_t Extentions::NewSeed() {
  platform::Scene* s = platform::Scene::Current();
  if (s) return s->GetServices().random->NextSeed();
  return platform::Random::SystemSeed();
}

namespace {
platform::Routine Fade(platform::Ref<platform::Text> text, float time, float step) {
  for (int i = 0; i < 40; ++i) {
    platform::Text* t = text.Get();
    if (!t) co_return;
    t->SetAlpha(t->GetAlpha() + step);
    co_await platform::WaitSeconds{time / 40.f};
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
