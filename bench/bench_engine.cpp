// Engine core cost: one frame of a scene with 1,000 ticking components, each with a repeating
// scheduled call, a running routine and a looping tween.
#include <benchmark/benchmark.h>

#include "platform/Scene.h"

using namespace platform;

namespace {

struct Busy : Component {
  int counter = 0;
  void Update() override { ++counter; }
};

Routine Loop(Busy* b) {
  for (;;) {
    ++b->counter;
    co_await WaitSeconds{0.05f};
  }
}

void StartPingPong(Scene& scene, GameObject* o, float x) {
  scene.StartTween(o, {TweenProperty::LocalPosition, {x, 0}, 0, 0.5f, 0, Ease::InOutQuad,
                       [&scene, o, x] { StartPingPong(scene, o, -x); }});
}

void BM_Tick1000Components(benchmark::State& state) {
  Scene scene;
  GameObject* root = scene.CreateObject("Root");
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = scene.CreateObject("Obj", root);
    auto* b = o->AddComponent<Busy>();
    b->InvokeRepeating("Tick", 0.1f, 0.1f, [b] { b->counter += 2; });
    b->StartRoutine(Loop(b));
    if (i % 4 == 0) StartPingPong(scene, o, 50);
  }
  for (int i = 0; i < 120; ++i) scene.Tick();  // warm up: vectors reach their steady capacity
  for (auto _ : state) {
    scene.Tick();
  }
  state.SetLabel("1000 components, 1000 scheduled calls, 1000 routines, 250 tweens");
}
BENCHMARK(BM_Tick1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
