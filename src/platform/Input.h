// Platform input as the engine sees it: a queue of events collected from the backend (or
// posted by the automation protocol and tests) and handled in the first step of each frame,
// and the per-frame input state components may poll (back key, whether a touch or the
// primary mouse button is down).
#pragma once

#include <vector>

#include "platform/Math.h"

namespace platform {

struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, Back, Background, Foreground, Quit, Resize };
  Type type = Type::PointerMove;
  Vec2 pos;  // pointer: viewport pixels, origin top-left (as windows report them); resize: new size
};

class InputState {
 public:
  // The back key went down during this frame (Escape on a desktop, the phone's back key).
  bool BackPressed() const { return back_; }
  // A touch is down or the primary mouse button is held.
  bool PointerHeld() const { return held_; }

  void BeginFrame() { back_ = false; }
  void SetBack() { back_ = true; }
  void SetHeld(bool h) { held_ = h; }

 private:
  bool back_ = false;
  bool held_ = false;
};

}  // namespace platform
