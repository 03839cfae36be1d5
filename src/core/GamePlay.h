// The play-field controller: the board's cells, the held shape and its preview, placement,
// the board status check with line clearing and scoring, the fit test, the game's endings
// and rescues, and the bombs of BLAST mode. Pointer events of every offered shape reach it
// because the shape containers lie inside its object.
//
// Invariants: `blockGrid` is row-major (row r, column c at r * TotalColumns + c) and its cells
// live exactly as long as the play field. `highlightingBlocks` is the preview of the shape in
// hand only: a drop copies it for its board status check 0.1 s later and empties it, so a new
// drag in that interval builds a preview of its own and cannot disturb the drop.
#pragma once

#include <deque>
#include <vector>

#include "core/GameMode.h"
#include "platform/Event.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Singleton.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Pointer.h"

namespace platform {
struct AudioClip;
class Image;
class Text;
}  // namespace platform

namespace game {

class Block;
class GameBoardGenerator;
class IBoardScale;
class ShapeInfo;
class Timer;

class GamePlay : public platform::Singleton<GamePlay>,
                 public platform::IPointerDownHandler,
                 public platform::IBeginDragHandler,
                 public platform::IDragHandler,
                 public platform::IPointerUpHandler {
 public:
  using Line = std::vector<Block*>;

  std::vector<Block*> blockGrid;
  platform::Ref<ShapeInfo> currentShape;
  Block* hittingBlock = nullptr;
  std::vector<Block*> highlightingBlocks;
  const platform::AudioClip* blockPlaceSound = nullptr;
  const platform::AudioClip* blockSelectSound = nullptr;
  IBoardScale* boardAutoScaler = nullptr;  // a component of the board; lives with the play field
  const platform::AudioClip* lineClear1 = nullptr;
  const platform::AudioClip* lineClear2 = nullptr;
  const platform::AudioClip* lineClear3 = nullptr;
  const platform::AudioClip* lineClear4 = nullptr;
  int MaxAllowedVideoWatchRescue = 1;
  int TotalFreeRescueDone = 0;
  int TotalRescueDone = 0;
  int MoveCount = 0;
  platform::Sprite BombSprite = nullptr;
  Timer* timeSlider = nullptr;  // a component of the play field; lives with it
  bool isHelpOnScreen = false;
  int countFilledShapes = 0;
  platform::Event<> OnBreakLine;
  platform::Event<> OnShapePlaced;
  int tutorStep = 0;
  platform::Text* tutorText = nullptr;
  platform::Image* tutorHighlight = nullptr;

  void Start() override;
  void OnEnable() override;

  // ---- board ---------------------------------------------------------------------------
  int TotalRows() const;
  int TotalColumns() const;
  Block* CellAt(int row, int column) const;
  // Re-skin of the templates, the board and the offered shapes (current theme).
  void SetSpritesToAllBlocks();

  // ---- drag, preview and placement -----------------------------------------------------
  void OnPointerDown(platform::PointerEventData& e) override;
  void OnBeginDrag(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  bool CanPlaceShape(Block* currentHittingBlock);
  void HighLightPossibleBreaks();
  void SetHighLightImage();
  void StopHighlighting();
  void SetImageToPlacingBlocks();

  // ---- board status, clearing and the fit test -----------------------------------------
  void CheckBoardStatus();
  Line GetEntireRow(int rowID) const;     // empty when any cell is not filled
  Line GetEntireColumn(int columnID) const;
  platform::Routine BreakAllCompletedLines(std::vector<Line> breakingRows, std::vector<Line> breakingColumns,
                                           int placingShapeBlockCount, bool enabledScore);
  platform::Routine BreakThisLine(Line line);
  bool CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapes);
  bool CheckShapeCanPlace(Block* placingBlock, ShapeInfo* placingBlockShape);
  // A drop waits for its check, or lines of a move are still clearing (the fit test and the
  // save after a move wait for this to end).
  bool HasPendingBoardWork() const { return !pendingDrops_.empty() || clearingWork_ > 0 || lineBreaks_ > 0; }
  // Points of a move: 10 per cell plus the bonus of its number of lines.
  static int LineBonus(int lines);

  // ---- endings and rescue --------------------------------------------------------------
  void OnUnableToPlaceShape();
  void OnBombCounterOver();
  void OnTimerCounterOver();
  void OnRescueDone(bool isFreeRescue);
  void ExecuteRescue();
  Line GetEntireRowForRescue(int rowID) const;
  Line GetEntireColumnForRescue(int columnID) const;
  void OnRescueDiscarded();
  void OnGameOver();
  // Set once the game-over screen has been shown: this board can never be played on again.
  bool isGameOver = false;

  // ---- BLAST bombs ---------------------------------------------------------------------
  void UpdateBlockCount();
  void PlaceAtRandomPlace();
  bool CheckRowForBombPlace(int rowIndex) const;
  void PlaceBombAtRow(int rowIndex);
  // Whether the bomb schedule places a bomb when the countdown runs at move count m.
  static bool BombDueAt(int m);

  // ---- help and tutorial hooks (the in-game help and the tutorial attach here) ---------
  void CheckForHelp();
  void StopHelp();
  void StartTutorial();
  void TutorNextStep();

  // Writes the running game (while saving is enabled) once the board is at rest: after a
  // placement, a rescue or a hint. While lines still clear, the end of their clearing saves.
  void SaveAfterMove();

 private:
  struct ClearingGuard;
  void EndTrigger(GameOverReason reason);
  void PlaceHeldShape();
  void Vibrate();
  void PlayClip(const platform::AudioClip* clip, float volume);
  platform::Random& Rng();
  Block* CellUnder(platform::Vec2 world) const;
  void AddUnique(Block* b);
  // The board generator on this object (its size is the board's), found once and kept.
  GameBoardGenerator* Generator() const;

  std::deque<std::vector<int>> pendingDrops_;  // grid indices of each drop awaiting its check
  int clearingWork_ = 0;                       // moves (or rescues) whose lines still clear
  int lineBreaks_ = 0;                         // single-line clearing routines running
  std::vector<int> rowsScratch_, columnsScratch_;
  platform::Random fallbackRandom_{0x5eed};
  mutable platform::Ref<GameBoardGenerator> generator_;
};

}  // namespace game
