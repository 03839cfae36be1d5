// The hand demonstration on the "Help-Classic" screen: one second after the screen starts,
// the hand appears beside the first shape container and then, in a loop, glides onto the
// board and back, showing the drag a new player has to make. The loop ends with the screen.
//
// On the classic board the hand glides to the layout's place on the board. In the tutorial it
// ends on the lesson's open line instead, where the first shape on offer fits, with a faint
// ghost of that shape travelling with it; the lesson's own text is the only instruction there,
// so the demonstration's caption stays hidden. Elsewhere the caption sits where the hints
// are, above the board, so it never covers the board's bottom row.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class Image;
}

namespace game {

class HelpClassic : public platform::Component {
 public:
  platform::Image* handImage = nullptr;               // the hand picture (layout data)
  platform::GameObject* handRectTransform = nullptr;  // its layout rectangle
  platform::GameObject* caption = nullptr;            // the demonstration's text (layout data)
  platform::GameObject* ghost = nullptr;              // holds the ghost's blocks (layout data)
  platform::Vec2 firstPosition{0, 0};   // world position beside the first container
  platform::Vec2 secondPosition{0, 0};  // anchored position on the board
  static constexpr float kGhostAlpha = 0.45f;

  void Start() override;
  void OnDestroy() override;
  // Keeps the ghost under the hand's fingertip, fading in as the hand nears the board.
  void LateUpdate() override;
  void StartHelp();
  void AnimateInLoop();

  // Where the fingertip ends its glide, in world coordinates (tests read it).
  platform::Vec2 FingertipTarget() const { return fingertipTarget_; }

 private:
  // In the tutorial: points the glide at the open line and builds the ghost; false when no
  // open cells take the first shape (the layout's place is kept).
  bool AimAtOpenLine();
  platform::Vec2 FingertipOffset() const;

  platform::Vec2 fingertipTarget_{0, 0};
  platform::Vec2 ghostOffset_{0, 0};  // the ghost's position from the fingertip
  std::vector<platform::Ref<platform::Image>> ghostBlocks_;
  bool ghostShown_ = false;
};

}  // namespace game
