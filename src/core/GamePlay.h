// The play-field controller: the board's cells, the held shape and its preview, placement,
// the board status check with line clearing and scoring, the fit test, the game's endings
// and rescues, and the bombs of BLAST mode. Pointer events of every offered shape reach it
// because the shape containers lie inside its object.
//
// The play field owns the game's Board (core/Board.h): the one record of every cell's state.
// A move is applied to it at the drop by the rules (core/Rules.h); the cells (Block) view its
// state and show it.
//
// Invariants: `blockGrid` is row-major (row r, column c at r * TotalColumns + c), cell i shows
// board cell i, and the cells live exactly as long as the play field. `highlightingBlocks` is
// the preview of the shape in hand only: a drop hands its cells to its move and empties it,
// so a new drag while the move is still shown builds a preview of its own and cannot disturb
// the drop.
//
// The move in progress (see Move). A drop settles its result at once (lines emptied, points
// counted, countdown seconds added, bombs counted down and placed, undo recorded) and the game
// is saved then, so a kill at any moment loses no move; the delayed steps (the check 0.1 s
// later, the clearing cascade, the refill, the BLAST countdown 0.6 s later) only show it, and
// run from this component's tick, so a hidden field shows nothing. The rule for anything that
// interrupts a move (hiding the field, pause, home, background, shuffle, undo, a rescue, an
// ending, a restart): it calls Interrupt() first, which ends a drag (the shape goes home) and
// completes every move at once (its animation skipped, its refill and save done). A verdict a
// move leads to (the fit check's "no more moves", a bomb at zero) is taken only while the
// field is in play (IsInPlay): shown, not under the pause screen, a full-screen ad or another
// screen that takes the board's touches, and not already ending; until then it waits. An
// ending runs once; while it runs, the field takes no back key and no pause.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/Board.h"
#include "core/GameBoardGenerator.h"
#include "core/Move.h"
#include "core/Rules.h"
#include "core/Timer.h"
#include "save/GameMode.h"
#include "save/SavedGameSnapshot.h"
#include "platform/Event.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/ui/HitArea.h"
#include "platform/Routine.h"
#include "platform/Singleton.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Pointer.h"

namespace platform {
class HitArea;
class ParticleBurst;
struct AudioClip;
class Image;
class Text;
}  // namespace platform

namespace game {

class GameBoardGenerator;
class IBoardScale;
class ShapeInfo;

class GamePlay : public platform::Singleton<GamePlay>,
                 public platform::IPointerDownHandler,
                 public platform::IBeginDragHandler,
                 public platform::IDragHandler,
                 public platform::IPointerUpHandler,
                 public ISavedGameSource,
                 public ICellLooks,
                 public ICountdownHost,
                 public IFitCheckHost,
                 public ISessionCounters {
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
  // Optional: the burst each cleared cell breaks into, in its block's colour (looks only).
  platform::ParticleBurst* clearFX = nullptr;
  Timer* timeSlider = nullptr;  // a component of the play field; lives with it
  bool isHelpOnScreen = false;
  int countFilledShapes = 0;
  platform::Event<> OnBreakLine;
  // Raised once per scored move with the number of lines it cleared (0: none); looks only.
  platform::Event<int> OnMoveScored;
  platform::Event<> OnShapePlaced;
  // Raised when a drop's result is shown (its points counted up, its lines about to clear),
  // with whether it is animated (false: shown at once, as an interruption settles it); and
  // when a BLAST move's counters are shown. Looks only.
  platform::Event<const Move::Result&, bool> OnMoveShown;
  platform::Event<const Move::Result&> OnCountdownShown;
  // Played in place of the game-over sound when the game ends on a new best score.
  const platform::AudioClip* newBestSound = nullptr;
  // A drop the board refused: the shape shakes on its way home (looks only).
  platform::Event<> OnDropRefused;
  int tutorStep = 0;
  // The lesson whose line is open (1: the column, 2: the row); 0 before the first and while
  // the lessons change, when every cell is closed.
  int tutorLessonOpen = 0;
  platform::Text* tutorText = nullptr;
  platform::Image* tutorHighlight = nullptr;

  void Start() override;
  void OnEnable() override;
  // Shows the moves in progress on their timeline and takes the verdicts that wait for play.
  void Update() override;
  // Hiding the field interrupts the move (see above).
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  // ---- the move in progress ------------------------------------------------------------
  // Ends a drag in progress and completes every move at once.
  void Interrupt();
  void SettleMove();
  void CancelDrag();
  // Shown, not paused, not under a full-screen ad or its announcement or any other screen
  // that covers the board and takes its touches, not ending or over.
  bool IsInPlay();
  bool BoardCovered();
  // Steps of a move, called by Move.
  void RefillAfterMove();
  void PlayLineClearSound(int lines);
  void OnLinesBreak(bool withEffects);
  // A bomb is at zero: its ending starts as soon as the field is in play (after any ending
  // that runs already).
  void OnBombReachedZero();
  bool AnyBombAtZero() const;
  // The fit check found the field out of play or a move still showing: it runs again as soon
  // as the field is in play and every move has been shown.
  void DeferFitCheck() { fitCheckDeferred_ = true; }

  // The running game for the saved-game document (board, shapes on offer, counters).
  void FillSnapshot(SavedGameSnapshot& out) override;
  int MaxRemainingTime() const override;
  // What the cells show (BombSprite, clearFX).
  platform::Sprite BombPicture() const override { return BombSprite; }
  platform::ParticleBurst* ClearBurst() const override { return clearFX; }
  // The countdown it times (timeSlider): held while out of play, the ending when it runs out.
  bool TimeCounts() override { return IsInPlay(); }
  void OnTimeOver() override { OnTimerCounterOver(); }

  // ---- board ---------------------------------------------------------------------------
  int TotalRows() const;
  int TotalColumns() const;
  Block* CellAt(int row, int column) const;
  // The board (core/Rules.h works on it), the one the cells show; the reference stays valid
  // as long as the play field.
  const Board& BoardNow() const override { return *board_; }
  // The shape's blocks relative to its first block, in a buffer kept for its capacity (valid
  // until the next call).
  std::span<const rules::Offset> OffsetsOf(const ShapeInfo& shape) const;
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
  Line GetEntireRow(int rowID) const;     // empty when any cell is not filled
  Line GetEntireColumn(int columnID) const;
  // Starts a move that clears these lines (a drop's completed lines, or a rescue's band):
  // its result is settled now and shown on the move's timeline.
  void BeginMove(std::vector<int> dropCells, std::vector<Line> rows, std::vector<Line> columns, bool isDrop);
  // The same with the lines as row and column numbers (an empty Line above names no line and
  // is left out).
  void BeginMove(std::span<const int> dropCells, std::span<const int> rows, std::span<const int> columns, bool isDrop);
  bool CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapes);
  bool CheckShapeCanPlace(Block* placingBlock, ShapeInfo* placingBlockShape);
  // A move is still being shown (the fit test waits for its refill and its clears).
  bool HasPendingBoardWork() const { return !moves_.empty(); }
  // Points of a move: 10 per cell plus the bonus of its number of lines.
  static int LineBonus(int lines) { return rules::LineBonus(lines); }

  // ---- endings and rescue --------------------------------------------------------------
  void OnUnableToPlaceShape() override;
  // The refill's fit check (see BlockShapeSpawner): judged in play once every move is shown.
  bool MayJudgeBoard() override { return !HasPendingBoardWork() && IsInPlay(); }
  void HoldFitCheck() override { DeferFitCheck(); }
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
  // From an ending's alert until a rescue is taken or the game is over.
  bool isEnding = false;

  // ---- BLAST bombs ---------------------------------------------------------------------
  // The countdown of one placement at the current move count, shown at once (a move counts
  // down within its own result).
  void UpdateBlockCount();
  void PlaceAtRandomPlace();
  // The cell a new bomb goes to (grid index), or -1 when the chosen row has no empty cell.
  int ChooseBombCell();
  bool CheckRowForBombPlace(int rowIndex) const;
  void PlaceBombAtRow(int rowIndex);
  // Whether the bomb schedule places a bomb when the countdown runs at move count m.
  static bool BombDueAt(int m) { return rules::BombDueAt(m); }

  // ---- help and tutorial hooks (the in-game help and the tutorial attach here) ---------
  // (GamePlayTutorial.cpp)
  void CheckForHelp();
  void ShowBasicHelp();
  void OnHelpPopupClosed();
  void StopHelp();
  void StartTutorial();
  void TutorNextStep();
  void ChangeTutorText();
  // The lessons' board: lesson `lesson` (1: the column, 2: the row) opens one line (a column
  // when `column`, else a row) and closes every other cell, all of them empty but the line's
  // first, which holds the one-block template; CloseLessonCells closes every cell (lesson 0).
  void OpenLessonLine(int lesson, bool column, int index);
  void CloseLessonCells();

  // Writes the running game (while saving is enabled): at a drop, a refill, a rescue or a
  // hint. The state is always settled (a move's result is in it from the drop on).
  void SaveAfterMove();

  // A saved game's counters, taken when the board is generated; a bomb at zero resumes its
  // ending.
  void RestoreCounters(int moves, int rescues, int freeRescues, int remainingTime) override;

 private:
  void SlideHome(platform::GameObject* shape);
  // Holds the held shape clear above the pointer, so the finger never hides it.
  void Lift(platform::GameObject* shape, platform::Vec2 pointer);
  void ShakeHome(platform::GameObject* shape);
  void EndTrigger(GameOverReason reason);
  void PlaceHeldShape();
  void Vibrate();
  void PlayClip(const platform::AudioClip* clip, float volume);
  platform::Random& Rng();
  Block* CellUnder(platform::Vec2 world) const;
  void RefreshCellHits() const;
  void AddUnique(Block* b);
  // The board generator on this object (its size is the board's), found once and kept.
  GameBoardGenerator* Generator() const;

  // A kept move (or a new one) for the next move, its result empty.
  std::unique_ptr<Move> NextMove();
  void Recycle(std::unique_ptr<Move> m);
  // Settles the move's result on the board (cleared cells, score, countdown, bombs), starts
  // showing it and saves the game.
  void Launch(std::unique_ptr<Move> move, bool isDrop);

  // Being shown, oldest first. Each move stays where it is while a step of it runs (a step may
  // start or settle moves through the events it raises).
  std::vector<std::unique_ptr<Move>> moves_;
  bool advancing_ = false;  // Update is running the moves' steps
  bool fitCheckDeferred_ = false;
  bool bombEndingDue_ = false;
  std::vector<int> rowsScratch_, columnsScratch_;
  // Kept for their capacity: finished moves, the rows and columns a drop touches, the cells
  // a move clears.
  std::vector<std::unique_ptr<Move>> spareMoves_;
  std::vector<int> dropRows_, dropColumns_;
  mutable std::vector<int> lineCells_;
  std::vector<int> cleared_;
  // Shared with the cells that show it, so a cell that outlives the controller (the
  // tutorial's hand-over removes it first) never reads a freed board.
  std::shared_ptr<Board> board_ = std::make_shared<Board>();
  mutable std::vector<rules::Offset> offsets_;
  mutable platform::Ref<GameBoardGenerator> generator_;
  // The hit area of each cell of blockGrid, as weak handles. An entry that is gone, being
  // destroyed or on another object is looked up again; an empty one (a cell without a hit
  // area) after a structural change, which is how a component comes (cellHitsVersion_).
  mutable std::vector<platform::Ref<platform::HitArea>> cellHits_;
  mutable std::uint64_t cellHitsVersion_ = ~0ull;
  // Per cell, as of cellHitsVersion_: its hit area if that is active and enabled (nothing
  // makes it otherwise, or destroys it, without a structural change); and the area's reach in
  // its parent's space with what that was worked out from (kept across structural changes:
  // the object and its rectangle version name its rectangle).
  struct CellReach {
    const platform::HitArea* hit = nullptr;
    const platform::GameObject* cell = nullptr;
    platform::HitArea::Reach reach{};
    std::uint64_t rectVersion = 0;
    std::uint64_t frame = 0;  // cellFrame_'s count when worked out; 0: never
    std::uint64_t size = 0, offset = 0, scale = 0;  // the area's size and offset, the cell's scale, bit for bit
  };
  mutable std::vector<CellReach> cellReach_;
  // The parent's size and rectangle corner the reaches were last worked out from, and a count
  // of their changes (reaches worked out from other values are worked out again).
  struct CellFrame {
    const platform::GameObject* parent = nullptr;
    platform::Vec2 size{}, rectMin{};
    std::uint64_t count = 0;
  };
  mutable CellFrame cellFrame_;
};

}  // namespace game
