#include "core/Extentions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "core/Ports.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"

namespace game {

int Extentions::TryParseInt(std::string_view s, int defaultResult) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b == e) return defaultResult;
  std::string_view t = s.substr(b, e - b);
  bool neg = false;
  if (t.front() == '+' || t.front() == '-') {
    neg = t.front() == '-';
    t.remove_prefix(1);
    if (t.empty()) return defaultResult;
  }
  // One sign at most: from_chars would take a second '-' ("+-5"), and "--5" is no number.
  if (!std::isdigit(static_cast<unsigned char>(t.front()))) return defaultResult;
  long long v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return defaultResult;
  if (neg) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultResult;
  return static_cast<int>(v);
}

std::uint64_t Extentions::NewSeed() {
  platform::Scene* s = platform::Scene::Current();
  if (s && s->HasServices() && s->GetServices().random) return s->GetServices().random->NextSeed();
  return platform::Random::SystemSeed();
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
