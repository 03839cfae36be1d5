// Records the scene keeps for scheduled calls and tweens, shared by the files that implement
// Scene (Scene.cpp, SceneRoutines.cpp, SceneTweens.cpp). Not part of the engine's interface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Scene.h"

namespace platform {

// Slack for comparing clock times, so a call due "now" is not missed by rounding.
inline constexpr double kTimeEpsilon = 1e-6;

struct Scene::Scheduled {
  Ref<Component> comp;
  const Component* key = nullptr;
  std::string name;
  double due = 0;
  double period = -1;  // < 0: runs once
  std::uint64_t seq = 0;
  std::uint64_t frame = 0;  // frame in which it was (re)scheduled; never runs in that frame
  bool cancelled = false;
  Callback fn;
};

struct Scene::TweenState {
  TweenId id = 0;
  Ref<GameObject> object;
  Ref<Component> component;
  Fadeable* fade = nullptr;
  TweenSpec spec;
  Vec2 from{};
  float fromValue = 0;
  float elapsed = 0;
  std::uint64_t createdFrame = 0;
  bool started = false;
  bool finished = false;
};

}  // namespace platform
