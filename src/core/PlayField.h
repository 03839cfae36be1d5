// The play field as the screens above the core see it: the few things a screen asks of a
// play field (end the move in progress, save, a rescue's outcome, the end of a help pop-up,
// a paid hint, its countdown, its saved game, the reward effect, the tray and the cell the
// hand demonstration aims at), without the controller's fields. A PlayField is a handle for
// the moment it is taken: found, asked and dropped, never kept.
#pragma once

#include <cstddef>
#include <vector>

#include "core/Ports.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/render/Sprite.h"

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

  // The play field's root object (its parts are it and everything under it), or nullptr.
  platform::GameObject* Root() const;
  // The first T on this play field (inactive objects included), or nullptr.
  template <class T>
  T* Part() const {
    platform::GameObject* root = Root();
    return root ? root->GetComponentInChildren<T>(true) : nullptr;
  }
  // The countdown stopped and let run again (nothing when the field has none).
  void PauseCountdown() const;
  void ResumeCountdown() const;

  // The tray of offered shapes (its children are the shape containers), or nullptr.
  platform::GameObject* ShapeTray() const;
  // The object of the shape on offer in `container` (a thrown-away shape is not), or nullptr.
  static platform::GameObject* ShapeOnOffer(const platform::GameObject* container);

  // Where the shape on offer in container `index` would lie lowest on the board's open, empty
  // cells: the cell under its first block and each block's step from that cell.
  struct Step {
    int row = 0;     // rows down from the first block
    int column = 0;  // columns right of it
  };
  struct LowestFit {
    platform::Rect anchorCell;        // the world rectangle of the first block's cell
    std::vector<Step> blocks;         // every block, in the shape's order
    platform::Sprite blockImage = nullptr;  // the picture its blocks show
  };
  // False (and `out` untouched) when there is no such shape, it has no blocks yet, or it fits
  // nowhere; of the fitting cells in the lowest row, the leftmost.
  bool FindLowestFit(size_t index, LowestFit& out) const;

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
