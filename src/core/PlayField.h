// The play field as the screens above the core see it: the few things a screen asks of a
// play field (end the move in progress, save, a rescue's outcome, the end of a help pop-up,
// a paid hint, its countdown, its saved game, the reward effect), without the controller's
// fields. A PlayField is a handle for the moment it is taken: found, asked and dropped, never
// kept.
#pragma once

#include "core/Ports.h"
#include "platform/GameObject.h"

namespace game {

class GameProgressManager;
class GamePlay;
class Timer;

class PlayField {
 public:
  PlayField() = default;

  // The play field that holds `from` (on its object or a parent's), or none.
  static PlayField Holding(const platform::Component& from);
  // The play field on `object` itself, or none.
  static PlayField On(const platform::GameObject* object);
  // The play field the screen stack has open, or none.
  static PlayField Open();
  // The play-field controller found like any controller (the one registered last), or none.
  static PlayField Current();

  explicit operator bool() const { return gp_ != nullptr; }
  // Its object is being removed (a replaced play field).
  bool IsDestroying() const;
  // An ending is running or the game is over: no pause, no back key.
  bool IsEnding() const;
  // The game-over screen has been shown: this board is never played again.
  bool IsOver() const;

  // Ends a drag and completes every move at once (before anything that changes the board).
  void Interrupt() const;
  void SaveAfterMove() const;
  void OnRescueDone(bool isFreeRescue) const;
  void OnGameOver() const;
  void OnHelpPopupClosed() const;
  // The paid hints: the last placement undone, the offered shapes replaced.
  void UndoState() const;
  void ShuffleShapes() const;

  // The timed mode's countdown (nullptr when the field has none).
  Timer* Countdown() const;
  // Its saved game (nullptr when it has none).
  GameProgressManager* Progress() const;
  // The reward burst on the open play field; nothing when none is open.
  static void PlayRewardFX();

 private:
  explicit PlayField(GamePlay* gp) : gp_(gp) {}
  GamePlay* gp_ = nullptr;
};


// The first T on the play field the screen stack has open, for code outside any play field
// (screens, ads); nullptr when none is open.
template <class T>
T* OpenPlayFieldPart() {
  IScreens* screens = Port<IScreens>();
  platform::GameObject* field = screens ? screens->GamePlayScreen() : nullptr;
  return field && !field->IsDestroying() ? field->GetComponentInChildren<T>(true) : nullptr;
}

}  // namespace game
