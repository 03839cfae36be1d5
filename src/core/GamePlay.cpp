// The play-field controller (GamePlay.h): the front end of the board it owns.
//
// Index (each a "// ==== name ====" banner below):
//   start and re-skin            the start step: the board generated with a saved game and
//                                its counters, the first help, the tutorial
//   the move in progress         the moves' timeline, interruptions, a shape sent home, in
//                                play or covered, the steps a move calls back
//   the board and its cells      re-skin of the cells, the board's size, a shape's offsets,
//                                the cell at a position
//   drag, preview and placement  taking a shape, the cell under it, the preview and the lines
//                                it would complete, the drop placed on the board
//   board status, clearing and the fit test
//                                full lines, starting a move and settling its result on the
//                                board, the fit check, saving after a move
//   endings and rescue           the verdicts, the rescue's band and pushed-back bombs, the
//                                game over
//   BLAST bombs                  the countdown outside a move, placing a bomb
//   helpers                      random numbers, vibration, sounds
// The help and the tutorial's steps and lesson board are in GamePlayTutorial.cpp, the saved
// game's snapshot in GamePlaySnapshot.cpp.
#include "core/GamePlay.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GameBoardGenerator.h"
#include "core/GameStateSaver.h"
#include "core/PlayFieldParts.h"
#include "core/Ports.h"
#include "core/ScoreManager.h"
#include "core/ShapeInfo.h"
#include "core/Timer.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HitArea.h"
#include "save/Count.h"
#include "save/GameProgressManager.h"
#include "save/PrefKeys.h"

namespace game {

using platform::GameObject;

namespace {
constexpr float kOfferScale = 0.6f;

// The two floats' bits as one number: a compare that sees every change of either.
std::uint64_t Bits(platform::Vec2 v) {
  std::uint64_t b = 0;
  static_assert(sizeof v == sizeof b);
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace

// ==== start and re-skin =====================================================================

void GamePlay::Start() {
  GameBoardGenerator* gen = PlayFieldPart<GameBoardGenerator>(*this);
  if (GameStateSaver* saver = PlayFieldPart<GameStateSaver>(*this)) saver->SetBoard(board_);
  if (gen) gen->GenerateBoard(blockGrid, this, board_, this);
  const size_t cells = blockGrid.size();
  highlightingBlocks.clear();
  highlightingBlocks.reserve(cells);
  rowsScratch_.reserve(64);
  columnsScratch_.reserve(64);
  if (CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->gameObject()->SetActive(true);
  countFilledShapes = save::Bounded(save::Read(*GetScene().GetServices().prefs, save::keys::CountFilledShapes));
  CheckForHelp();
  if (CurrentMode() == GameMode::TUTORIAL) {
    StartTutorial();
    TutorNextStep();
    return;
  }
  if (!isHelpOnScreen)
    if (IRatePrompt* rate = Port<IRatePrompt>()) rate->ShowRateScreen();
  if (IAttempts* attempts = Port<IAttempts>()) attempts->AddAttempt();
}

void GamePlay::RestoreCounters(int moves, int rescues, int freeRescues, int remainingTime) {
  MoveCount = moves;
  TotalRescueDone = rescues;
  TotalFreeRescueDone = freeRescues;
  if (CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->SetTime(remainingTime);
  // A game saved between the drop that brought a bomb to zero and its ending resumes that
  // ending (the alert, then the rescue offer).
  if (CurrentMode() == GameMode::BLAST && AnyBombAtZero()) OnBombReachedZero();
}

void GamePlay::OnEnable() { SetSpritesToAllBlocks(); }

// ==== the move in progress ==================================================================

void GamePlay::Update() {
  if (!moves_.empty()) {
    const double now = GetScene().GetClock().Time();
    // While this flag is set, SettleMove finishes the moves but leaves the list alone, so a settle
    // reached from inside Advance cannot empty moves_ under this loop. The index, unlike an
    // iterator, also stays valid if a move is appended.
    advancing_ = true;
    for (size_t i = 0; i < moves_.size(); ++i) moves_[i]->Advance(*this, now);
    advancing_ = false;
    // Moving a finished move into Recycle leaves a null pointer behind, which the erase below then
    // removes.
    for (std::unique_ptr<Move>& m : moves_)
      if (m->Done()) Recycle(std::move(m));
    std::erase_if(moves_, [](const std::unique_ptr<Move>& m) { return !m; });
  }
  // Both verdicts wait while the pause screen or an advert covers the board and run in the first
  // frame that IsInPlay holds. Each flag is lowered before its call, so one request gives one
  // verdict. The fit check also waits for pending board work, since a refill or clearing still
  // under way could change its answer.
  if ((bombEndingDue_ || fitCheckDeferred_) && IsInPlay()) {
    if (bombEndingDue_) {
      bombEndingDue_ = false;
      fitCheckDeferred_ = false;  // the ending supersedes it
      OnBombCounterOver();
    } else if (!HasPendingBoardWork()) {
      fitCheckDeferred_ = false;
      if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) spawner->CheckOnBoardShapeStatus();
    }
  }
}

// A board that is only hidden is settled, so it has a finished state when shown again.
void GamePlay::OnDisable() {
  if (gameObject()->IsDestroying()) {
    moves_.clear();  // the game is thrown away: nothing more to show or save
    return;
  }
  Interrupt();
}

// Only entering the pause needs work; on return nothing is held or running.
void GamePlay::OnApplicationPause(bool paused) {
  if (paused) Interrupt();
}

void GamePlay::Interrupt() {
  CancelDrag();
  SettleMove();
}

// Ends the running moves now instead of waiting for the clock, then hands them back for reuse.
void GamePlay::SettleMove() {
  for (size_t i = 0; i < moves_.size(); ++i) moves_[i]->Finish(*this);
  if (advancing_) return;  // Update drops them, all done now
  for (std::unique_ptr<Move>& m : moves_) Recycle(std::move(m));
  moves_.clear();
}

// A wobble of the shape's rotation while it slides home (the slide owns its position and
// scale): tipped, then swung back to rest with an elastic ease.
void GamePlay::ShakeHome(GameObject* so) {
  so->localRotation = 20.f;
  platform::TweenSpec t;
  t.property = platform::TweenProperty::Rotation;
  t.toValue = 0.f;
  t.duration = 0.6f;
  t.ease = platform::Ease::OutElastic;
  GetScene().StartTween(so, std::move(t));
}

// A shape that was not placed slides back into its container at its offer size.
void GamePlay::SlideHome(GameObject* so) {
  platform::TweenSpec move;
  move.property = platform::TweenProperty::LocalPosition;
  // The position is local, so zero is the container's own origin and the caller need not say which
  // container it is.
  move.to = {0, 0};
  move.duration = 0.5f;
  move.ease = platform::Ease::OutCubic;
  GetScene().StartTween(so, std::move(move));
  platform::TweenSpec scale;
  scale.property = platform::TweenProperty::Scale;
  scale.to = {kOfferScale, kOfferScale};
  scale.duration = 0.5f;
  scale.ease = platform::Ease::OutCubic;
  GetScene().StartTween(so, std::move(scale));
}

// Safe to call with nothing held. Running tweens are killed first, otherwise they would keep
// driving the shape against the slide home. A shape in an inactive hierarchy is put in place
// directly instead of being animated.
void GamePlay::CancelDrag() {
  ShapeInfo* s = currentShape.Get();
  if (!s) return;
  StopHighlighting();
  currentShape.Reset();
  GameObject* so = s->gameObject();
  GetScene().KillTweens(so);
  if (so->ActiveInHierarchy()) {
    SlideHome(so);
  } else {
    so->SetLocalPosition({0, 0});
    so->localScale = {kOfferScale, kOfferScale};
  }
  GetScene().MarkDirty();
}

bool GamePlay::IsInPlay() {
  if (isGameOver || isEnding || !gameObject()->ActiveInHierarchy()) return false;
  if (IScreens* screens = Port<IScreens>())
    if (GameObject* pause = screens->GetScreen(IScreens::Screen::Pause); pause && pause->ActiveInHierarchy()) return false;
  if (IAds* ads = Port<IAds>(); ads && ads->CoversPlay()) return false;
  return !BoardCovered();
}

bool GamePlay::BoardCovered() {
  // Any screen drawn over the board that takes its touches (the coin shop, the rating
  // prompt, a help pop-up, whatever opens there) leaves the player no way to play: the touch
  // at the middle of the board would reach that screen, not this field.
  const Block* middle = CellAt(TotalRows() / 2, TotalColumns() / 2);
  if (!middle) return false;
  const GameObject* hit = platform::EventSystem::Raycast(GetScene(), middle->gameObject()->WorldRect().Center());
  return hit && hit != gameObject() && !hit->IsChildOf(gameObject());
}

void GamePlay::RefillAfterMove() {
  if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) spawner->FillShapeContainer();
  SaveAfterMove();  // the refilled shapes
}

void GamePlay::PlayLineClearSound(int L) {
  // Zero lines are silent, and five or more share the clip for four.
  if (L >= 1) PlayClip(L == 1 ? lineClear1 : L == 2 ? lineClear2 : L == 3 ? lineClear3 : lineClear4, 1.f);
}

void GamePlay::OnLinesBreak(bool withEffects) {
  OnBreakLine.Raise();
  if (withEffects) Vibrate();
}

// Only notes the ending; Update triggers it once the game is in play, so a bomb running out behind
// an advert does not end the game there.
void GamePlay::OnBombReachedZero() { bombEndingDue_ = true; }

// ==== the board and its cells ===============================================================

void GamePlay::SetSpritesToAllBlocks() {
  BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this);
  if (!spawner || !spawner->ActiveShapeBlockModule) return;
  if (IBlockSprites* theme = Port<IBlockSprites>())
    for (ShapeBlockSpawn& e : spawner->ActiveShapeBlockModule->ShapeBlocks)
      for (ShapeTemplateBlock& b : e.shapeBlock.blocks) b.sprite = theme->GetBlockSpriteWithTag(b.tag);
  for (Block* b : blockGrid) b->ConvertToFilledBlock(b->blockID);
  spawner->SetSpitesToShapes();
}

// The cached reference is looked up again when the generator is gone or on its way out, so callers
// never work with a dying one.
GameBoardGenerator* GamePlay::Generator() const {
  GameBoardGenerator* g = generator_.Get();
  if (!g || g->IsDestroying()) {
    g = gameObject()->GetComponent<GameBoardGenerator>();
    generator_ = platform::Ref<GameBoardGenerator>(g);
  }
  return g;
}

// Without a generator the size is 0, which makes CellAt refuse every position.
int GamePlay::TotalRows() const {
  if (auto* g = Generator()) return g->TotalRows;
  return 0;
}

int GamePlay::TotalColumns() const {
  if (auto* g = Generator()) return g->TotalColumns;
  return 0;
}

std::span<const rules::Offset> GamePlay::OffsetsOf(const ShapeInfo& s) const {
  BlockOffsets(s, offsets_);
  return offsets_;
}

// Returns null outside the board, which lets callers test shapes that stick out over an edge
// without checking bounds themselves. The last test covers a grid holding fewer cells than rows *
// columns.
Block* GamePlay::CellAt(int row, int column) const {
  const int rows = TotalRows(), cols = TotalColumns();
  if (row < 0 || column < 0 || row >= rows || column >= cols) return nullptr;
  size_t i = static_cast<size_t>(row * cols + column);
  return i < blockGrid.size() ? blockGrid[i] : nullptr;
}

// ==== drag, preview and placement ===========================================================

void GamePlay::OnPointerDown(platform::PointerEventData& e) {
  if (currentShape) return;  // one shape at a time
  GameObject* hit = e.pointerCurrentRaycast.Get();
  if (!hit) return;
  ShapeInfo* shape = hit->GetComponent<ShapeInfo>();
  if (!shape) {
    // A press on a container's empty margin takes the shape it offers: small shapes at
    // offer size would otherwise be hard to hit with a finger.
    if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this))
      for (auto& c : spawner->ShapeContainers)
        if (c.Get() == hit) shape = BlockShapeSpawner::ShapeIn(hit);
  }
  if (!shape || shape->isDiscarded || shape->IsDestroying() || shape->gameObject()->ChildCount() == 0) return;
  currentShape = shape;
  GameObject* so = shape->gameObject();
  GetScene().KillTweens(so);
  so->localRotation = 0;  // a turn still being shown ends at once
  const float k = boardAutoScaler ? boardAutoScaler->Size() : 1.f;
  so->localScale = {k, k};
  Lift(so, e.position);
  GetScene().MarkDirty();
  PlayClip(blockSelectSound, 0.8f);
  if (isHelpOnScreen) StopHelp();
}

void GamePlay::OnBeginDrag(platform::PointerEventData& e) {
  if (ShapeInfo* s = currentShape.Get()) Lift(s->gameObject(), e.position);
}

void GamePlay::Lift(GameObject* so, platform::Vec2 pointer) {
  platform::Vec2 c[4];
  so->GetWorldCorners(c);
  const float h = (c[1].y - c[0].y) * 0.5f;
  so->SetWorldPosition({pointer.x, pointer.y + h});
}

void GamePlay::RefreshCellHits() const {
  cellReach_.resize(blockGrid.size());
  for (size_t i = 0; i < blockGrid.size(); ++i) {
    const GameObject* cell = blockGrid[i]->gameObject();
    platform::HitArea* h = cellHits_[i].Get();
    // An entry that is gone, being destroyed or on another object is looked up again, as is
    // an empty one (a component comes with a structural change).
    if (!h || h->IsDestroying() || h->gameObject() != cell) {
      h = cell->GetComponent<platform::HitArea>();
      cellHits_[i] = h;
    }
    cellReach_[i].hit = h && h->IsActiveAndEnabled() ? h : nullptr;
  }
  cellHitsVersion_ = GetScene().StructureVersion();
}

Block* GamePlay::CellUnder(platform::Vec2 world) const {
  if (cellHits_.size() != blockGrid.size()) cellHits_.assign(blockGrid.size(), {});
  if (cellReach_.size() != blockGrid.size() || cellHitsVersion_ != GetScene().StructureVersion()) RefreshCellHits();
  // The cells share their parent: its transform and rectangle are worked out once, not once
  // per cell, and so is the point in its space.
  const GameObject* parent = nullptr;
  GameObject::ParentFrame frame;
  platform::Vec2 local;
  for (size_t i = 0; i < blockGrid.size(); ++i) {
    CellReach& e = cellReach_[i];
    const platform::HitArea* h = e.hit;
    if (!h) continue;
    const GameObject* cell = h->gameObject();
    if (cell != blockGrid[i]->gameObject()) {
      // The board's list of cells changed without a structural change: look again.
      RefreshCellHits();
      return CellUnder(world);
    }
    const GameObject* p = cell->Parent();
    if (!p) {
      if (h->Contains(world)) return blockGrid[i];
      continue;
    }
    if (p != parent) {
      parent = p;
      frame = p->FrameForChildren();
      local = frame.toWorld.Inverse().Apply(world);
      CellFrame& f = cellFrame_;
      if (f.parent != p || Bits(f.size) != Bits(frame.size) || Bits(f.rectMin) != Bits(frame.rectMin)) {
        f.parent = p;
        f.size = frame.size;
        f.rectMin = frame.rectMin;
        ++f.count;
      }
    }
    // The reach worked out last time stands while what it came from is the same.
    const std::uint64_t size = Bits(h->Size()), offset = Bits(h->offset), scale = Bits(cell->localScale);
    if (e.frame != cellFrame_.count || e.cell != cell || e.rectVersion != cell->RectVersion() || e.size != size ||
        e.offset != offset || e.scale != scale) {
      e.reach = h->ReachUnder(frame);
      e.frame = cellFrame_.count;
      e.cell = cell;
      e.rectVersion = cell->RectVersion();
      e.size = size;
      e.offset = offset;
      e.scale = scale;
    }
    if (platform::HitArea::OutOfReach(e.reach, local)) continue;
    if (h->ContainsUnder(frame, world)) return blockGrid[i];
  }
  return nullptr;
}

void GamePlay::OnDrag(platform::PointerEventData& e) {
  ShapeInfo* s = currentShape.Get();
  if (!s) return;
  GameObject* so = s->gameObject();
  Lift(so, e.position);
  GameObject* first = s->firstBlock.block.Get();
  Block* cell = first ? CellUnder(first->WorldPosition()) : nullptr;
  if (cell) {
    hittingBlock = cell;
    CanPlaceShape(cell);
    HighLightPossibleBreaks();
  } else {
    StopHighlighting();
  }
}

void GamePlay::AddUnique(Block* b) {
  if (std::find(highlightingBlocks.begin(), highlightingBlocks.end(), b) == highlightingBlocks.end())
    highlightingBlocks.push_back(b);
}

bool GamePlay::CanPlaceShape(Block* anchor) {
  if (!anchor) return false;
  const int R = anchor->rowID, C = anchor->columnID;
  StopHighlighting();
  hittingBlock = anchor;
  ShapeInfo* s = currentShape.Get();
  if (!s || s->ShapeBlocks.empty()) return false;
  if (!rules::LandingCells(*board_, OffsetsOf(*s), R, C, rules::Closed::Block, lineCells_)) {
    highlightingBlocks.clear();
    return false;
  }
  for (int i : lineCells_) AddUnique(blockGrid[static_cast<size_t>(i)]);
  SetHighLightImage();
  return true;
}

void GamePlay::HighLightPossibleBreaks() {
  if (highlightingBlocks.empty()) return;
  const int rows = TotalRows(), cols = TotalColumns();
  // The lines the landing cells would complete, decided before any is appended (appending
  // draws them highlighted).
  lineCells_.clear();
  for (Block* b : highlightingBlocks) lineCells_.push_back(b->rowID * cols + b->columnID);
  rules::CompletedLines(*board_, lineCells_, lineCells_, rowsScratch_, columnsScratch_);
  for (int r : rowsScratch_)
    for (int c = 0; c < cols; ++c) AddUnique(CellAt(r, c));
  for (int c : columnsScratch_)
    for (int r = 0; r < rows; ++r) AddUnique(CellAt(r, c));
  SetHighLightImage();
  // The lines about to clear are lit over their preview.
  ShapeInfo* held = currentShape.Get();
  platform::Sprite sprite = held ? held->blockImage : nullptr;
  for (int r : rowsScratch_)
    for (int c = 0; c < cols; ++c)
      if (Block* b = CellAt(r, c)) b->SetLineGlow(true, sprite);
  for (int c : columnsScratch_)
    for (int r = 0; r < rows; ++r)
      if (Block* b = CellAt(r, c)) b->SetLineGlow(true, sprite);
}

// The flag set here is what HighLightPossibleBreaks counts as filled, so CanPlaceShape has to run
// before it.
void GamePlay::SetHighLightImage() {
  ShapeInfo* s = currentShape.Get();
  platform::Sprite sprite = s ? s->blockImage : nullptr;
  for (Block* b : highlightingBlocks) {
    b->isHighlighted = true;
    b->SetHighlightImage(sprite);
  }
}

void GamePlay::StopHighlighting() {
  for (Block* b : highlightingBlocks) {
    b->isHighlighted = false;
    b->StopHighlighting();
  }
  hittingBlock = nullptr;
  highlightingBlocks.clear();
}

// Acts on the whole preview set, so cells of lines about to clear also take on the held shape's
// picture and id.
void GamePlay::SetImageToPlacingBlocks() {
  ShapeInfo* s = currentShape.Get();
  if (!s) return;
  for (Block* b : highlightingBlocks) b->SetBlockImage(s->blockImage, s->ShapeID);
  PlayClip(blockPlaceSound, 1.f);
}

void GamePlay::OnPointerUp(platform::PointerEventData& e) {
  ShapeInfo* s = currentShape.Get();
  if (!s) {
    currentShape.Reset();
    return;
  }
  if (!highlightingBlocks.empty()) {
    PlaceHeldShape();
    return;
  }
  if (CurrentMode() == GameMode::ROTATE && !e.dragging)
    if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) {
      spawner->RotateShape(s);
      SaveAfterMove();  // the turned shape is part of the running game
    }
  // Let go over the board where it does not fit (a closed, filled or start cell under it):
  // the shape shakes as it slides home, so the refusal is seen.
  const bool refused = e.dragging && hittingBlock != nullptr;
  hittingBlock = nullptr;
  SlideHome(s->gameObject());
  if (refused) {
    ShakeHome(s->gameObject());
    OnDropRefused.Raise();
  }
  currentShape.Reset();
}

void GamePlay::PlaceHeldShape() {
  ShapeInfo* s = currentShape.Get();
  // The drop's cells go to its move; the preview set is free for the next shape.
  std::unique_ptr<Move> move = NextMove();
  Move::Result& r = move->Edit();
  const int cols = TotalColumns();
  for (Block* b : highlightingBlocks) r.dropCells.push_back(b->rowID * cols + b->columnID);
  if (GameStateSaver* saver = PlayFieldPart<GameStateSaver>(*this)) saver->SaveDrop(*board_, s->ShapeID, r.dropCells);
  countFilledShapes = save::SaturatingAdd(countFilledShapes, 1);
  if (countFilledShapes == 9) {
    // The countdown waits while the hints help is read; closing the help lets it run again.
    // When the help cannot be shown, nothing would ever resume it, so it keeps running.
    IScreens* screens = Port<IScreens>();
    platform::GameObject* help = screens ? screens->SpawnUIScreen("Help-Hints") : nullptr;
    if (help && CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->PauseTimer();
    countFilledShapes = save::SaturatingAdd(countFilledShapes, 1);
  }
  save::Write(*GetScene().GetServices().prefs, save::keys::CountFilledShapes, countFilledShapes);
  // The drop on the board, then its cells show the shape's picture.
  rules::Place(*board_, r.dropCells, s->ShapeID);
  SetImageToPlacingBlocks();
  for (Block* b : highlightingBlocks) b->isHighlighted = false;
  highlightingBlocks.clear();
  hittingBlock = nullptr;
  GetScene().Destroy(s->gameObject());
  currentShape.Reset();
  MoveCount = save::SaturatingAdd(MoveCount, 1);
  OnShapePlaced.Raise();
  // The completed lines, rows then columns, in the order the drop's cells reach them.
  const Board& board = *board_;
  rules::CompletedLines(board, r.dropCells, {}, r.rows, r.columns);
  Launch(std::move(move), true);
}

// ==== board status, clearing and the fit test ===============================================

GamePlay::Line GamePlay::GetEntireRow(int rowID) const {
  Line line;
  if (!rules::RowFull(*board_, rowID)) return line;
  for (int c = 0; c < TotalColumns(); ++c) line.push_back(CellAt(rowID, c));
  return line;
}

GamePlay::Line GamePlay::GetEntireColumn(int columnID) const {
  Line line;
  if (!rules::ColumnFull(*board_, columnID)) return line;
  for (int r = 0; r < TotalRows(); ++r) line.push_back(CellAt(r, columnID));
  return line;
}

// Reuses a finished move when one is spare. Recycle clears moves before storing them, so the
// caller gets an empty result either way.
std::unique_ptr<Move> GamePlay::NextMove() {
  if (spareMoves_.empty()) return std::make_unique<Move>();
  std::unique_ptr<Move> m = std::move(spareMoves_.back());
  spareMoves_.pop_back();
  return m;
}

void GamePlay::Recycle(std::unique_ptr<Move> m) {
  if (!m) return;
  m->Clear();
  spareMoves_.push_back(std::move(m));
}

void GamePlay::BeginMove(std::vector<int> dropCells, std::vector<Line> rows, std::vector<Line> columns, bool isDrop) {
  dropRows_.clear();
  dropColumns_.clear();
  for (const Line& l : rows)
    if (!l.empty()) dropRows_.push_back(l.front()->rowID);
  for (const Line& l : columns)
    if (!l.empty()) dropColumns_.push_back(l.front()->columnID);
  BeginMove(dropCells, dropRows_, dropColumns_, isDrop);
}

void GamePlay::BeginMove(std::span<const int> dropCells, std::span<const int> rows, std::span<const int> columns,
                         bool isDrop) {
  std::unique_ptr<Move> move = NextMove();
  Move::Result& r = move->Edit();
  r.rows.assign(rows.begin(), rows.end());
  r.columns.assign(columns.begin(), columns.end());
  r.dropCells.assign(dropCells.begin(), dropCells.end());
  Launch(std::move(move), isDrop);
}

void GamePlay::Launch(std::unique_ptr<Move> move, bool isDrop) {
  Move::Result& r = move->Edit();
  const int L = static_cast<int>(r.rows.size() + r.columns.size());
  // Every cleared cell once (a row and a column cross), recorded for undo before it empties.
  rules::ClearedCells(*board_, r.rows, r.columns, cleared_);
  if (!cleared_.empty()) {
    GameStateSaver* saver = gameObject()->GetComponent<GameStateSaver>();
    if (saver) saver->SaveCleared(*board_, cleared_);
  }
  // The lines empty on the board now; the cells keep their pictures until the move shows
  // the clear.
  rules::Clear(*board_, cleared_);
  for (int i : cleared_) blockGrid[static_cast<size_t>(i)]->originalSprite = nullptr;
  if (ScoreManager* score = PlayFieldPart<ScoreManager>(*this)) {
    r.scoreBefore = score->Score;
    if (isDrop) r.points = rules::MovePoints(static_cast<int>(r.dropCells.size()), L);
    score->Score = save::SaturatingAdd(score->Score, r.points);
  }
  // (The tutorial's lessons empty their one line every time: no moment there.)
  if (L > 0 && isDrop && CurrentMode() != GameMode::TUTORIAL)
    r.boardEmptied = !rules::AnyFilled(*board_);
  if (CurrentMode() == GameMode::TIMED && timeSlider && L > 0) timeSlider->AddSeconds(5 * L);
  if (isDrop && CurrentMode() == GameMode::BLAST) {
    r.countsDown = true;
    // The counters change on the board now; their labels follow when the move shows its
    // countdown.
    r.bombAtZero = rules::CountDown(*board_, &r.bombs);
    if (BombDueAt(MoveCount)) {
      r.newBomb = ChooseBombCell();
      if (r.newBomb >= 0) blockGrid[static_cast<size_t>(r.newBomb)]->MakeBomb(rules::kNewBombCounter);
    }
  }
  move->Restart(GetScene().GetClock().Time(), isDrop);
  moves_.push_back(std::move(move));
  SaveAfterMove();
}

bool GamePlay::CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapes) {
  return ShowWhichShapesFit(*board_, shapes, offsets_);
}

bool GamePlay::CheckShapeCanPlace(Block* placingBlock, ShapeInfo* shape) {
  if (!shape || shape->ShapeBlocks.empty()) return true;
  const bool fits =
      rules::FitsAt(*board_, OffsetsOf(*shape), placingBlock->rowID, placingBlock->columnID, rules::Closed::Ignore);
  if (fits) shape->SetActiveColor();
  else shape->SetInactiveColor();
  return fits;
}

void GamePlay::SaveAfterMove() {
  if (gameObject()->IsDestroying()) return;  // a thrown-away game (a restart) is not written again
  // isSavingEnabled is the gate: OnGameOver closes it so that a finished game is not stored again,
  // and OnRescueDone opens it.
  if (GameProgressManager* p = PlayFieldPart<GameProgressManager>(*this); p && p->isSavingEnabled) p->SaveGame();
}

// ==== endings and rescue ====================================================================

void GamePlay::EndTrigger(GameOverReason reason) {
  // One ending at a time: a second verdict while the first runs (a tick of the countdown, a
  // later check) changes nothing.
  if (isEnding || isGameOver) return;
  // Runs before the flags below are cleared, so a deferred check or bomb ending noted while moves
  // finish is dropped too.
  Interrupt();
  isEnding = true;
  fitCheckDeferred_ = false;
  bombEndingDue_ = false;
  IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>();
  if (overlay) overlay->EnableAlert(reason);
  // A negative limit means unlimited rescues. With a limit of 1, the first ending offers one;
  // after a free rescue 1 < 1 fails and the game ends 3.5 seconds later, which leaves the alert
  // time to show.
  if (TotalFreeRescueDone < MaxAllowedVideoWatchRescue || MaxAllowedVideoWatchRescue < 0) {
    if (overlay) overlay->ShowRescue(reason);
  } else {
    Invoke("OnGameOver", 3.5f, &GamePlay::OnGameOver);
  }
}

void GamePlay::OnUnableToPlaceShape() { EndTrigger(GameOverReason::OUT_OF_MOVES); }
void GamePlay::OnBombCounterOver() { EndTrigger(GameOverReason::BOMB_COUNTER_ZERO); }
void GamePlay::OnTimerCounterOver() { EndTrigger(GameOverReason::TIME_OVER); }

void GamePlay::OnRescueDone(bool isFreeRescue) {
  Interrupt();
  isEnding = false;
  if (isFreeRescue) TotalFreeRescueDone = save::SaturatingAdd(TotalFreeRescueDone, 1);
  else TotalRescueDone = save::SaturatingAdd(TotalRescueDone, 1);
  if (GameProgressManager* p = PlayFieldPart<GameProgressManager>(*this)) p->isSavingEnabled = true;
  ExecuteRescue();
}

void GamePlay::ExecuteRescue() {
  IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>();
  const GameOverReason reason = overlay ? overlay->CurrentGameOverReason() : GameOverReason::OUT_OF_MOVES;
  if (reason == GameOverReason::OUT_OF_MOVES) {
    const rules::RescueBand band = rules::RescueBandOf(*board_);
    int rows[rules::RescueBand::kWidth], columns[rules::RescueBand::kWidth];
    for (int k = 0; k < rules::RescueBand::kWidth; ++k) {
      rows[k] = band.firstRow + k;
      columns[k] = band.firstColumn + k;
    }
    BeginMove({}, rows, columns, false);
  }
  if (CurrentMode() == GameMode::BLAST && reason == GameOverReason::BOMB_COUNTER_ZERO) {
    rules::PushBackBombs(*board_);  // at least 4 left: never an ending
    for (Block* b : blockGrid)
      if (b->isBomb) b->SetCounter(b->bombCounter);
  }
  if (CurrentMode() == GameMode::TIMED && timeSlider) {
    if (reason == GameOverReason::TIME_OVER) timeSlider->AddSeconds(30);
    timeSlider->ResumeTimer();
  }
  // A bomb that reached zero while another ending ran, and that this rescue neither cleared
  // nor pushed back, goes off now.
  if (CurrentMode() == GameMode::BLAST && AnyBombAtZero()) OnBombReachedZero();
  // The offer deleted the saved game; the rescued one is written at once, so a crash before
  // the next placement does not lose it.
  SaveAfterMove();
}

GamePlay::Line GamePlay::GetEntireRowForRescue(int rowID) const {
  Line line;
  rules::RowCells(*board_, rowID, lineCells_);
  for (int i : lineCells_) line.push_back(blockGrid[static_cast<size_t>(i)]);
  return line;
}

GamePlay::Line GamePlay::GetEntireColumnForRescue(int columnID) const {
  Line line;
  rules::ColumnCells(*board_, columnID, lineCells_);
  for (int i : lineCells_) line.push_back(blockGrid[static_cast<size_t>(i)]);
  return line;
}

void GamePlay::OnRescueDiscarded() {
  platform::Log::Info("GameOver Called..");
  OnGameOver();
}

void GamePlay::OnGameOver() {
  if (isGameOver) return;
  Interrupt();
  isGameOver = true;
  isEnding = false;
  IScreens* screens = Port<IScreens>();
  // The rescue card leaves at once, so it never shows beside the game-over card.
  if (screens)
    if (GameObject* rescue = screens->GetScreen(IScreens::Screen::Rescue); rescue && rescue->ActiveSelf()) {
      screens->Close(rescue);
      rescue->SetActive(false);
    }
  if (IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>()) overlay->HideAlertBackground();
  if (screens)
    if (GameObject* alert = screens->GetScreen(IScreens::Screen::Alert)) screens->Close(alert);
  if (screens)
    if (GameObject* over = screens->GetScreen(IScreens::Screen::GameOver)) screens->Open(over);
  if (IAds* ads = Port<IAds>()) {
    ads->OnGameEnded();
    ads->StopLevelAdCoroutine();
  }
  bool newBest = false;
  if (IGameOverScreen* over = Port<IGameOverScreen>()) {
    ScoreManager* score = PlayFieldPart<ScoreManager>(*this);
    over->SetLevelScore(score ? score->Score : 0, 0);
    newBest = over->IsNewBest();
  }
  // The finished game is gone for good: its document is deleted and nothing writes it again
  // (the app may still go to the background while this board shows).
  if (GameProgressManager* p = PlayFieldPart<GameProgressManager>(*this)) {
    p->isSavingEnabled = false;
    p->ClearProgress();
  }
  if (newBest && newBestSound) PlayClip(newBestSound, 1.f);
  else if (ISoundEffects* sound = Port<ISoundEffects>()) sound->PlayGameOverSound();
}

// ==== BLAST bombs ===========================================================================

void GamePlay::UpdateBlockCount() {
  const bool zero = rules::CountDown(*board_);
  for (Block* b : blockGrid)
    if (b->isBomb) b->ShowCounter(b->bombCounter);
  if (BombDueAt(MoveCount)) PlaceAtRandomPlace();
  SaveAfterMove();
  if (zero) OnBombReachedZero();
}

bool GamePlay::AnyBombAtZero() const { return rules::AnyBombAtZero(*board_); }

int GamePlay::ChooseBombCell() {
  return rules::ChooseBombCell(*board_, [this](int n) { return Rng().Range(n); });
}

void GamePlay::PlaceAtRandomPlace() {
  if (int i = ChooseBombCell(); i >= 0) blockGrid[static_cast<size_t>(i)]->ConvertToBomb(rules::kNewBombCounter);
}

bool GamePlay::CheckRowForBombPlace(int rowIndex) const { return rules::RowTakesBomb(*board_, rowIndex); }

void GamePlay::PlaceBombAtRow(int rowIndex) {
  const int i = rules::ChooseEmptyCellInRow(*board_, rowIndex, [this](int n) { return Rng().Range(n); });
  if (i >= 0) blockGrid[static_cast<size_t>(i)]->ConvertToBomb(rules::kNewBombCounter);
}

// ==== helpers ===============================================================================

platform::Random& GamePlay::Rng() { return *GetScene().GetServices().random; }

void GamePlay::Vibrate() {
  if (IVibration* v = Port<IVibration>()) v->Vibrate();
}

void GamePlay::PlayClip(const platform::AudioClip* clip, float volume) {
  // An unset clip is simply silent, so callers pass their clip fields unchecked.
  if (!clip) return;
  if (ISoundEffects* sound = Port<ISoundEffects>()) sound->PlaySound(clip, volume);
}

}  // namespace game
