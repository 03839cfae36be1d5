// A quiet "busy" sign for the splash: a row of dots whose opacity ripples from left to right.
// Driven by the frame tick; allocates nothing while it runs.
#pragma once

#include <vector>

#include "platform/Component.h"

namespace platform {
class Image;
}

namespace game {

class LoadingIndicator : public platform::Component {
 public:
  std::vector<platform::Image*> dots;  // layout data, left to right
  float period = 1.2f;                 // seconds for one ripple
  float minAlpha = 0.25f;

  void Update() override;

 private:
  float time_ = 0;
};

}  // namespace game
