// Builds the board: TotalRows x TotalColumns cells as children of BoardContent (whose grid
// layout places them in child order), appended row by row to the list it is given (the play
// field's cells), then applies
// a saved game to it. Its start step reads the saved game before the play-field controller's
// start step generates the board (StartOrder), or the saved game would be lost.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Singleton.h"

namespace game {

class Block;
class ICellLooks;
struct PreviousSessionData;

class GameBoardGenerator : public platform::Singleton<GameBoardGenerator> {
 public:
  int TotalRows = 10;
  int TotalColumns = 10;
  platform::GameObject* BoardContent = nullptr;  // a child of the play field; lives with it
  // The scene-object template of one empty cell: builds the cell tree (root with Block, hit
  // area and rectangle; first child the image; its first child the counter label).
  std::function<platform::GameObject*(platform::Scene&)> emptyBlockTemplate;
  std::shared_ptr<PreviousSessionData> previousSessionData;

  int StartOrder() const override { return -10; }
  void Start() override;

  // Appends the new cells, row by row, to `cells`.
  void GenerateBoard(std::vector<Block*>& cells, const ICellLooks* looks);
  platform::GameObject* GenerateNewBlock(int rowIndex, int columnIndex);
  // Applies previousSessionData to the board's `cells` (and score, counters, time), then
  // deletes the stored document. Runs after every generation, with or without a saved game.
  void SetupPreviousSessionBoard(const std::vector<Block*>& cells);
};

}  // namespace game
