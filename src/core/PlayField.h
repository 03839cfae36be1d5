// The play field as the screens above the core see it: the few things a screen asks of a
// play field (end the move in progress, save, a rescue's outcome, the end of a help pop-up,
// a paid hint, its countdown), without the controller's fields and parts. A PlayField is a
// handle for the moment it is taken: found, asked and dropped, never kept.
#pragma once

namespace platform {
class Component;
class GameObject;
}  // namespace platform

namespace game {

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

 private:
  explicit PlayField(GamePlay* gp) : gp_(gp) {}
  GamePlay* gp_ = nullptr;
};

}  // namespace game
