// The moments that reward and warn during a game, over the play field: "New best!" the first
// time the score passes a best above 0, a floating "+N" over the lines a move clears, its own
// moment when a move empties the whole board, a tick for each of the last five seconds of the
// timed countdown and a sting when it runs out, a tick when a bomb at three or fewer counts
// down, and the bomb that goes off flashing and bursting while the board shakes.
//
// Looks and sounds only: nothing here changes the score, a timing or the saved game. It keeps
// its labels (the "+N" labels are a small pool used in turn) and allocates nothing per frame.
#pragma once

#include <array>

#include "core/Move.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace platform {
class ParticleBurst;
class Text;
struct AudioClip;
}  // namespace platform

namespace game {

class GamePlay;

class PlayMoments : public platform::Component {
 public:
  static constexpr int kPointLabels = 4;
  static constexpr int kTickFrom = 5;  // the countdown ticks at 5, 4, 3, 2 and 1 seconds left
  static constexpr int kBombTickAt = 3;

  // Layout data: labels under this object, the burst, the object that shakes, the clips.
  platform::Ref<platform::Text> bestLabel;
  platform::Ref<platform::Text> boardClearLabel;
  std::array<platform::Ref<platform::Text>, kPointLabels> pointLabels;
  platform::Ref<platform::ParticleBurst> burst;
  platform::Ref<platform::GameObject> shakeTarget;
  const platform::AudioClip* bestPassedSound = nullptr;
  const platform::AudioClip* boardClearSound = nullptr;
  const platform::AudioClip* tickSound = nullptr;
  const platform::AudioClip* timeUpSound = nullptr;
  const platform::AudioClip* bombSound = nullptr;

  void Start() override;
  void OnDestroy() override;
  void OnDisable() override;
  // Watches the timed countdown for its last seconds.
  void Update() override;

  // The shown result of a drop, and the BLAST counters of one.
  void OnMoveShown(const Move::Result& r, bool animate);
  void OnCountdownShown(const Move::Result& r);

  // The mode's best score when this game started (0: none yet), and whether the moment of
  // passing it has come in this game.
  int BestAtStart() const { return bestAtStart_; }
  bool BestPassed() const { return bestPassed_; }
  // How many times each moment has shown in this game (tests and tools read them).
  int BestMoments() const { return bestMoments_; }
  int BoardClearMoments() const { return boardClearMoments_; }

 private:
  void Play(const platform::AudioClip* clip, float volume);
  // A word that pops in, holds and fades.
  void Pop(platform::Text* label, float hold);
  void ShowPoints(const Move::Result& r);
  platform::Vec2 CentreOf(const Move::Result& r) const;
  platform::Routine Shake();
  void EndShake();

  platform::Ref<GamePlay> gamePlay_;
  platform::Event<const Move::Result&, bool>::Id shownSub_ = 0;
  platform::Event<const Move::Result&>::Id countdownSub_ = 0;
  int bestAtStart_ = 0;
  bool bestPassed_ = false;
  bool bestKnown_ = false;  // the first shown move has said whether a restored score was past it
  int bestMoments_ = 0;
  int boardClearMoments_ = 0;
  int nextPointLabel_ = 0;
  int lastSecond_ = 1 << 30;
  float lastRemaining_ = -1.f;
  bool shaking_ = false;
  platform::Vec2 shakeRest_{0, 0};
};

}  // namespace game
