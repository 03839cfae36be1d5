/*
 * Builds the grid of cells from a template and replays a saved game onto it. The start step
 * fetches the saved document; generation takes its size from that document, creates and attaches
 * the cells, and ends with the restore, which fills cells, sets bombs and passes on score and
 * counters. The restore finds a cell by its position in the list, so the list must start empty and
 * be filled in row-major order.
 */
#include "core/GameBoardGenerator.h"

#include <optional>
#include <string>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/Extentions.h"
#include "core/PlayFieldParts.h"
#include "save/GameMode.h"
#include "core/Board.h"
#include "core/Ports.h"
#include "core/ScoreManager.h"
#include "core/ShapeBlockList.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HitArea.h"
#include "platform/ui/Layout.h"
#include "save/GameProgressManager.h"
#include "save/PreviousSessionData.h"

namespace game {

namespace {
// Parses twice with different defaults: a real number gives the same value both times, while bad
// text gives 0 and 1 and so no value. "-1" yields -1; "" or "x" yields nothing.
std::optional<int> ParseEntry(std::string_view s) {
  int a = Extentions::TryParseInt(s, 0), b = Extentions::TryParseInt(s, 1);
  if (a != b) return std::nullopt;
  return a;
}

// One more than the commas: "3,-1,7" has 3 fields, and an empty row still counts as 1.
size_t CountFields(const std::string& row) {
  size_t n = 1;
  for (char c : row)
    if (c == ',') ++n;
  return n;
}
}  // namespace

void GameBoardGenerator::Start() {
  GameProgressManager* progress = PlayFieldPart<GameProgressManager>(*this);
  previousSessionData = progress ? progress->GetPreviousSessionData() : nullptr;
}

void GameBoardGenerator::GenerateBoard(std::vector<Block*>& cells, const ICellLooks* looks,
                                       const std::shared_ptr<Board>& board, ISessionCounters* counters) {
  // A saved grid overrides the configured size. Only its first row sets the width: extra entries
  // in a longer row find no cell, and a shorter row leaves its last cells empty.
  if (previousSessionData && !previousSessionData->blockGridInfo.empty()) {
    TotalRows = static_cast<int>(previousSessionData->blockGridInfo.size());
    TotalColumns = static_cast<int>(CountFields(previousSessionData->blockGridInfo.front()));
  }
  if (BoardContent)
    if (auto* grid = BoardContent->GetComponent<platform::GridLayoutGroup>()) grid->columnCount = TotalColumns;
  // Must come before the loop, because Index multiplies by the board's column count: with 10
  // columns, row 2, column 3 is cell 23.
  if (board) board->Reset(TotalRows, TotalColumns);
  cells.reserve(cells.size() + static_cast<size_t>(TotalRows * TotalColumns));
  for (int r = 0; r < TotalRows; ++r) {
    for (int c = 0; c < TotalColumns; ++c) {
      platform::GameObject* cell = GenerateNewBlock(r, c);
      if (!cell) continue;
      if (auto* hit = cell->GetComponent<platform::HitArea>()) hit->SetSize(cell->RectSize());
      Block* b = cell->GetComponent<Block>();
      if (!b) continue;
      if (platform::GameObject* first = cell->Child(0)) b->blockImage = first->GetComponent<platform::Image>();
      b->rowID = r;
      b->columnID = c;
      b->looks = looks;
      if (board) b->AttachTo(board, board->Index(r, c));
      cells.push_back(b);
    }
  }
  SetupPreviousSessionBoard(cells, counters);
}

platform::GameObject* GameBoardGenerator::GenerateNewBlock(int rowIndex, int columnIndex) {
  if (!emptyBlockTemplate) {
    platform::Log::Error("GameBoardGenerator has no cell template");
    return nullptr;
  }
  platform::Scene& scene = GetScene();
  platform::GameObject* cell = scene.Construct([&] { return emptyBlockTemplate(scene); });
  if (!cell) return nullptr;
  cell->SetParent(BoardContent, true);
  cell->localScale = {1, 1};
  // Keeps child order equal to creation order, which the grid layout turns into positions.
  cell->SetAsLastSibling();
  cell->SetName("Block-" + std::to_string(rowIndex) + "-" + std::to_string(columnIndex));
  return cell;
}

void GameBoardGenerator::SetupPreviousSessionBoard(const std::vector<Block*>& cells, ISessionCounters* counters) {
  GameProgressManager* progress = PlayFieldPart<GameProgressManager>(*this);
  if (!previousSessionData) {
    if (progress) progress->ClearProgress();
    return;
  }
  const PreviousSessionData& d = *previousSessionData;
  BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this);
  // Without a spawner the list is null, and each saved id of 0 or more is then logged and its cell
  // left empty.
  ShapeBlockList* list = spawner ? spawner->ActiveShapeBlockModule.get() : nullptr;

  // Restored cells copy their pictures from the templates: bring those to the theme first.
  if (IBlockSprites* theme = Port<IBlockSprites>(); theme && list)
    for (ShapeBlockSpawn& e : list->ShapeBlocks)
      for (ShapeTemplateBlock& b : e.shapeBlock.blocks) b.sprite = theme->GetBlockSpriteWithTag(b.tag);

  auto cellAt = [&](int r, int c) -> Block* {
    // Each axis is checked by itself: in a 10-wide grid, row 0, column 10 would otherwise give
    // index 10, the first cell of row 1.
    if (r < 0 || c < 0 || r >= TotalRows || c >= TotalColumns) return nullptr;
    size_t i = static_cast<size_t>(r * TotalColumns + c);
    return i < cells.size() ? cells[i] : nullptr;
  };

  for (size_t r = 0; r < d.blockGridInfo.size(); ++r) {
    const std::string& row = d.blockGridInfo[r];
    size_t start = 0;
    int c = 0;
    // For "3,-1,7" start takes the values 0, 2 and 5. The test includes row.size() so that an
    // empty field after a last comma is still read, and reported.
    while (start <= row.size()) {
      size_t comma = row.find(',', start);
      std::string_view entry(row.data() + start, (comma == std::string::npos ? row.size() : comma) - start);
      std::optional<int> id = ParseEntry(entry);
      if (!id) {
        platform::Log::Error("Saved game cell " + std::to_string(r) + "," + std::to_string(c) + " is not a number ('" +
                             std::string(entry) + "'); left empty");
      } else if (*id >= 0) {
        if (Block* cell = cellAt(static_cast<int>(r), c)) {
          // Negative ids never get here: they mean an empty cell and are passed over without a
          // message.
          if (list && list->Find(*id))
            cell->ConvertToFilledBlock(*id);
          else
            platform::Log::Error("Saved game block id " + std::to_string(*id) + " names no shape template; cell left empty");
        }
      }
      // Advances after a bad entry too, so the entries behind it keep their own columns.
      ++c;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  if (CurrentMode() == GameMode::BLAST) {
    for (const PlacedBomb& bomb : d.placedBombInfo) {
      if (Block* cell = cellAt(bomb.rowID, bomb.columnID))
        cell->ConvertToBomb(bomb.bombCounter);
      else
        platform::Log::Error("Saved bomb at " + std::to_string(bomb.rowID) + "," + std::to_string(bomb.columnID) +
                             " matches no cell; skipped");
    }
  }

  if (ScoreManager* score = PlayFieldPart<ScoreManager>(*this)) score->AddScore(d.score, false);
  // Follows the bombs because, in BLAST mode, the play field answers this call by searching the
  // board for a bomb at zero, whose ending it then resumes.
  if (counters) counters->RestoreCounters(d.movesCount, d.totalRescueDone, d.totalFreeRescueDone, d.remainingTime);
  // The document stays stored until a newer state replaces it or the game ends, so a kill
  // before the next move loses nothing; only the restore-in-progress mark goes.
  if (progress) progress->RestoreFinished();
}

}  // namespace game
