// One board cell: its position, whether it is filled (by a placed block or a bomb), its
// picture and, in BLAST mode, its bomb counter. The cell's image is always tinted white; only
// its alpha varies: 0 empty, 0.5 previewed, 1 filled or bomb. Every field change happens in
// the call itself; only the clearing picture animates over the next 0.35 s.
//
// A move settles the cell's state at the drop and shows it later (see Move): ClearState and
// MakeBomb change the state only, ShowClearing and ShowState bring the picture to it.
#pragma once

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

class Block : public platform::Component {
 public:
  static constexpr int kClearParticles = 5;  // particles per cleared cell
  int rowID = 0;
  int columnID = 0;
  bool isFilled = false;
  bool isHighlighted = false;
  bool isAvailable = true;
  platform::Image* blockImage = nullptr;  // first child of the cell; lives with it
  int blockID = -1;
  int bombCounter = 0;
  platform::Text* txtCounter = nullptr;  // first child of the image; BLAST mode only
  bool isBomb = false;
  platform::Sprite originalSprite = nullptr;
  // Optional light over the picture (the cell's "Glow" child, with its rim as first child).
  platform::Image* glowImage = nullptr;
  // Given by the board's generator; the play field that holds it outlives its cells.
  const ICellLooks* looks = nullptr;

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
