// Builds the board: sizes the play field's Board to TotalRows x TotalColumns, makes one cell
// per board cell as a child of BoardContent (whose grid layout places them in child order),
// each showing its board cell, appended row by row to the list it is given (the play field's
// cells), then applies a saved game to the board and hands its counters to the play field. Its start step reads the saved game before the play-field controller's
// start step generates the board (StartOrder), or the saved game would be lost.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Singleton.h"

namespace game {

class Block;
class Board;
class ICellLooks;
struct PreviousSessionData;

// What a saved game restores beside the board: the play field takes its counters (moves,
// rescues, the countdown's time) and resumes what they call for.
class ISessionCounters {
 public:
  virtual void RestoreCounters(int moves, int rescues, int freeRescues, int remainingTime) = 0;

 protected:
  ~ISessionCounters() = default;
};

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

  // Sizes `board` (every cell empty), appends the new cells, row by row, to `cells`, each
  // showing its cell of `board`, and applies the saved game (see SetupPreviousSessionBoard).
  void GenerateBoard(std::vector<Block*>& cells, const ICellLooks* looks, const std::shared_ptr<Board>& board,
                     ISessionCounters* counters);
  platform::GameObject* GenerateNewBlock(int rowIndex, int columnIndex);
  // Applies previousSessionData to the board's `cells` (and the score), gives its counters to
  // `counters`, then clears the restore-in-progress mark. Runs after every generation, with
  // or without a saved game (without one, the stored document is deleted).
  void SetupPreviousSessionBoard(const std::vector<Block*>& cells, ISessionCounters* counters);
};

}  // namespace game
