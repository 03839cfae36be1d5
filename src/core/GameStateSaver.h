// The undo recorder: the last placed shape's id, the cells it filled, and every cell cleared
// since (with what it held). One step deep; an undo consumes it, a placement replaces it, and
// a line clear without a placement (a rescue band) re-arms it with its cells appended. Undo
// never touches a cell that holds a bomb: no block is restored under a bomb.
#pragma once

#include <utility>
#include <vector>

#include "platform/Singleton.h"

namespace game {

class Block;
class ShapeInfo;

class GameStateSaver : public platform::Singleton<GameStateSaver> {
 public:
  int lastShapeID = -1;  // the shape itself is gone once placed; only its id is used
  std::vector<Block*> lastPlacedBlocks;  // board cells live as long as the play field
  std::vector<Block*> lastClearedBlocks;
  std::vector<int> lastClearedBlocksBeforeClear;
  bool isUndoExecuted = false;

  void SaveLastShape(const ShapeInfo* shape);
  // Keeps only the cells that are still empty: the ones the shape is about to fill.
  void SaveLastPlacedBlocks(const std::vector<Block*>& placedBlocks);
  void SaveClearedBlocks(const std::vector<Block*>& blocks);
  void UndoState();

 private:
  // A drop paints the filled cells of the lines it completes with its own shape before they
  // clear; undo gives them back what they held before the drop.
  std::vector<std::pair<Block*, int>> beforeDrop_;
};

}  // namespace game
