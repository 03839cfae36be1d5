// One board cell as the play field shows it: its position, its picture and a view of its
// state (filled by a placed block or a bomb, open to a drop, block id and, in BLAST mode, its
// bomb counter). The state itself is the play field's Board: the view's fields read and write
// the board's cell, so the board is the one record of the game and the cells only show it.
// A cell on no board (before the play field attaches it) keeps a state of its own. The
// cell's image is always tinted white; only its alpha varies: 0 empty, 0.5 previewed, 1
// filled or bomb. Every field change happens in the call itself; only the clearing picture
// animates over the next 0.35 s.
//
// A move settles the cell's state at the drop and shows it later (see Move): ClearState and
// MakeBomb change the state only, ShowClearing and ShowState bring the picture to it.
#pragma once

#include <memory>

#include "core/Board.h"
#include "platform/Component.h"
#include "platform/render/Sprite.h"

namespace platform {
class Image;
class ParticleBurst;
class Text;
}  // namespace platform

namespace game {

// What every cell shows that the play field holds: the bomb's picture and the burst a cleared
// cell breaks into (null: none).
class ICellLooks {
 public:
  virtual platform::Sprite BombPicture() const = 0;
  virtual platform::ParticleBurst* ClearBurst() const = 0;

 protected:
  ~ICellLooks() = default;
};

// Where a cell's state lives: a cell of a board (shared with the play field that owns it, so
// a cell that outlives its play field still reads a live board), or the cell's own.
class CellSlot {
 public:
  BoardCell& State() { return board_ ? (*board_)[index_] : own_; }
  const BoardCell& State() const { return board_ ? (*board_)[index_] : own_; }
  void Attach(std::shared_ptr<Board> board, int index) {
    board_ = std::move(board);
    index_ = index;
  }

 private:
  std::shared_ptr<Board> board_;
  int index_ = 0;
  BoardCell own_;
};

// One field of the cell's state, read and written where the state lives. It converts to its
// value and takes a value like the plain field it stands for; it is never copied.
template <class T, T BoardCell::*Member>
class CellField {
 public:
  explicit CellField(CellSlot& slot) : slot_(slot) {}
  CellField(const CellField&) = delete;
  CellField& operator=(const CellField& other) { return *this = static_cast<T>(other); }
  operator T() const { return slot_.State().*Member; }
  CellField& operator=(T value) {
    slot_.State().*Member = value;
    return *this;
  }

 private:
  CellSlot& slot_;
};

class Block : public platform::Component {
  CellSlot slot_;  // before the fields that view it

 public:
  static constexpr int kClearParticles = 5;  // particles per cleared cell
  int rowID = 0;
  int columnID = 0;
  CellField<bool, &BoardCell::filled> isFilled{slot_};
  bool isHighlighted = false;
  CellField<bool, &BoardCell::open> isAvailable{slot_};
  platform::Image* blockImage = nullptr;  // first child of the cell; lives with it
  CellField<int, &BoardCell::blockId> blockID{slot_};
  CellField<int, &BoardCell::counter> bombCounter{slot_};
  platform::Text* txtCounter = nullptr;  // first child of the image; BLAST mode only
  CellField<bool, &BoardCell::bomb> isBomb{slot_};
  platform::Sprite originalSprite = nullptr;
  // Optional light over the picture (the cell's "Glow" child, with its rim as first child).
  platform::Image* glowImage = nullptr;
  // Given by the board's generator; the play field that holds it outlives its cells.
  const ICellLooks* looks = nullptr;

  // The cell's state becomes cell `index` of `board` (the board's state holds from then on).
  void AttachTo(std::shared_ptr<Board> board, int index) { slot_.Attach(std::move(board), index); }

  // Preview picture at alpha 0.5; nothing else changes.
  void SetHighlightImage(platform::Sprite sprite);
  // Back to the underlying state's picture.
  void StopHighlighting();
  void SetBlockImage(platform::Sprite sprite, int id);
  // Fills the cell with the picture of template `id` of the active catalogue (-1: nothing).
  void ConvertToFilledBlock(int id);
  void ConvertToBomb(int counterValue);
  void SetCounter(int counterValue);
  // One placement passed: counter - 1 (state and label); true when it has reached exactly 0
  // (the caller raises the bomb ending).
  bool DecreaseCounter();
  // The counter takes this value (state and label); the label's visibility stays.
  void ShowCounter(int counterValue);
  void RemoveCounter();
  // Lights (or unlights) the cell as part of a line the held shape would complete; a look
  // only, cleared with the preview and when the cell clears.
  void SetLineGlow(bool on, platform::Sprite shapeSprite = nullptr);
  bool HasLineGlow() const { return glowing_; }
  // Empties the cell at once; its picture shrinks and fades out.
  void ClearBlock();

  // ---- state first, picture later ---------------------------------------------------------
  // Empties the cell's state (no block, no bomb); the picture and the counter label stay.
  void ClearState();
  // A bomb with this counter in the cell's state; the picture stays.
  void MakeBomb(int counterValue);
  // The clearing animation of an emptied cell (nothing when the cell is filled again).
  void ShowClearing();
  // The picture and counter label follow the state at once (no animation).
  void ShowState();

 private:
  // Stops a running clear animation and restores the image's scale (the cell is drawn again).
  void StopClearAnimation();
  void ShowImage(platform::Sprite sprite, float alpha);
  platform::Sprite BombPicture() const { return looks ? looks->BombPicture() : nullptr; }
  void LookUpCounterLabel();
  bool clearing_ = false;
  bool glowing_ = false;
};

}  // namespace game
