// A short word of praise over the board for a good move: a clear of two or more lines, or a
// clear on consecutive moves ("Great!", "Excellent!", "Amazing!" as the lines or the run
// grow), with a brief pulse of the score. A single line on its own stays modest: no word.
// Looks only: nothing here changes the score or a timing.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace platform {
class Scene;
class Text;
struct AudioClip;
}

namespace game {

// How a word pops over the board: it grows from `fromScale` to full size in `popSeconds`,
// stays `holdSeconds`, then fades out in `fadeSeconds` and is switched off.
struct WordPop {
  float fromScale, popSeconds, holdSeconds, fadeSeconds;
};
// Pops `text` (already set) as `look` says; any tween it had is stopped first.
void PopWord(platform::Scene& scene, platform::Text* text, const WordPop& look);

class GamePlay;

class Praise : public platform::Component {
 public:
  platform::Ref<platform::Text> label;             // a child of this object, over the board
  platform::Ref<platform::GameObject> scoreLabel;  // pulses with the word
  const platform::AudioClip* sound = nullptr;      // under the word, louder as it climbs

  void Start() override;
  void OnDestroy() override;
  // One scored move with `lines` cleared lines (0: none).
  void OnMoveScored(int lines);
  // The praise level of the last move: 0 none, 1 great, 2 excellent, 3 amazing.
  int LastLevel() const { return lastLevel_; }
  int Streak() const { return streak_; }
  static const char* TagFor(int level);

 private:
  void Show(int level);
  platform::Ref<GamePlay> gamePlay_;
  platform::Event<int>::Id sub_ = 0;
  int streak_ = 0;
  int lastLevel_ = 0;
};

}  // namespace game
