#include "core/GamePlay.h"

#include <algorithm>
#include <string>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GameBoardGenerator.h"
#include "core/GameStateSaver.h"
#include "core/Ports.h"
#include "core/ScoreManager.h"
#include "core/ShapeInfo.h"
#include "core/Timer.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HitArea.h"
#include "save/GameProgressManager.h"
#include "save/PrefKeys.h"

namespace game {

using platform::GameObject;

// Counts a running clearing routine for as long as its coroutine frame lives (a stopped
// routine's frame is destroyed too, so the count never sticks).
struct GamePlay::ClearingGuard {
  platform::Ref<GamePlay> gp;
  int GamePlay::*counter;
  bool active = true;
  ClearingGuard(GamePlay* g, int GamePlay::*c) : gp(g), counter(c) { ++(g->*counter); }
  ClearingGuard(const ClearingGuard&) = delete;
  ClearingGuard& operator=(const ClearingGuard&) = delete;
  void Release() {
    if (!active) return;
    active = false;
    if (GamePlay* g = gp.Get()) --(g->*counter);
  }
  ~ClearingGuard() { Release(); }
};

namespace {
constexpr float kOfferScale = 0.6f;

GameProgressManager* ProgressOf(GameObject* o) {
  if (auto* p = o->GetComponent<GameProgressManager>()) return p;
  return GameProgressManager::TryInstance();
}
}  // namespace

// ==== start and re-skin =====================================================================

void GamePlay::Start() {
  GameBoardGenerator* gen = gameObject()->GetComponent<GameBoardGenerator>();
  if (!gen) gen = GameBoardGenerator::Instance();
  if (gen) gen->GenerateBoard();
  const size_t cells = blockGrid.size();
  highlightingBlocks.clear();
  highlightingBlocks.reserve(cells);
  rowsScratch_.reserve(64);
  columnsScratch_.reserve(64);
  if (CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->gameObject()->SetActive(true);
  if (GetScene().HasServices() && GetScene().GetServices().prefs)
    countFilledShapes = GetScene().GetServices().prefs->GetInt(save::keys::CountFilledShapes.name,
                                                               save::keys::CountFilledShapes.defaultValue);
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

void GamePlay::OnEnable() { SetSpritesToAllBlocks(); }

void GamePlay::SetSpritesToAllBlocks() {
  BlockShapeSpawner* spawner = BlockShapeSpawner::TryInstance();
  if (!spawner || !spawner->ActiveShapeBlockModule) return;
  if (IBlockSprites* theme = Port<IBlockSprites>())
    for (ShapeBlockSpawn& e : spawner->ActiveShapeBlockModule->ShapeBlocks)
      for (ShapeTemplateBlock& b : e.shapeBlock.blocks) b.sprite = theme->GetBlockSpriteWithTag(b.tag);
  for (Block* b : blockGrid) b->ConvertToFilledBlock(b->blockID);
  spawner->SetSpitesToShapes();
}

GameBoardGenerator* GamePlay::Generator() const {
  GameBoardGenerator* g = generator_.Get();
  if (!g || g->IsDestroying()) {
    g = gameObject()->GetComponent<GameBoardGenerator>();
    generator_ = platform::Ref<GameBoardGenerator>(g);
  }
  return g;
}

int GamePlay::TotalRows() const {
  if (auto* g = Generator()) return g->TotalRows;
  return 0;
}

int GamePlay::TotalColumns() const {
  if (auto* g = Generator()) return g->TotalColumns;
  return 0;
}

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
    if (BlockShapeSpawner* spawner = BlockShapeSpawner::TryInstance())
      for (auto& c : spawner->ShapeContainers)
        if (c.Get() == hit) shape = BlockShapeSpawner::ShapeIn(hit);
  }
  if (!shape || shape->isDiscarded || shape->IsDestroying() || shape->gameObject()->ChildCount() == 0) return;
  currentShape = shape;
  GameObject* so = shape->gameObject();
  GetScene().KillTweens(so);
  const float k = boardAutoScaler ? boardAutoScaler->Size() : 1.f;
  so->localScale = {k, k};
  GetScene().MarkDirty();
  PlayClip(blockSelectSound, 0.8f);
  if (isHelpOnScreen) StopHelp();
}

void GamePlay::OnBeginDrag(platform::PointerEventData& e) {
  if (ShapeInfo* s = currentShape.Get()) s->gameObject()->SetWorldPosition(e.position);
}

Block* GamePlay::CellUnder(platform::Vec2 world) const {
  for (Block* b : blockGrid)
    if (auto* h = b->gameObject()->GetComponent<platform::HitArea>(); h && h->IsActiveAndEnabled() && h->Contains(world))
      return b;
  return nullptr;
}

void GamePlay::OnDrag(platform::PointerEventData& e) {
  ShapeInfo* s = currentShape.Get();
  if (!s) return;
  GameObject* so = s->gameObject();
  platform::Vec2 c[4];
  so->GetWorldCorners(c);
  const float h = (c[1].y - c[0].y) * 0.5f;
  so->SetWorldPosition({e.position.x, e.position.y + h});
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
  for (const ShapeBlock& b : s->ShapeBlocks) {
    Block* cell = CellAt(R + b.rowID - s->startOffsetX, C + b.columnID - s->startOffsetY);
    if (!cell || cell->isFilled || !cell->isAvailable) {
      highlightingBlocks.clear();
      return false;
    }
    AddUnique(cell);
  }
  SetHighLightImage();
  return true;
}

void GamePlay::HighLightPossibleBreaks() {
  if (highlightingBlocks.empty()) return;
  rowsScratch_.clear();
  columnsScratch_.clear();
  for (Block* b : highlightingBlocks) {
    if (std::find(rowsScratch_.begin(), rowsScratch_.end(), b->rowID) == rowsScratch_.end()) rowsScratch_.push_back(b->rowID);
    if (std::find(columnsScratch_.begin(), columnsScratch_.end(), b->columnID) == columnsScratch_.end())
      columnsScratch_.push_back(b->columnID);
  }
  const int rows = TotalRows(), cols = TotalColumns();
  auto complete = [](Block* b) { return b && (b->isFilled || b->isHighlighted); };
  // Decide which lines are kept before any is appended (appending draws them highlighted).
  std::erase_if(rowsScratch_, [&](int r) {
    for (int c = 0; c < cols; ++c)
      if (!complete(CellAt(r, c))) return true;
    return false;
  });
  std::erase_if(columnsScratch_, [&](int c) {
    for (int r = 0; r < rows; ++r)
      if (!complete(CellAt(r, c))) return true;
    return false;
  });
  for (int r : rowsScratch_)
    for (int c = 0; c < cols; ++c) AddUnique(CellAt(r, c));
  for (int c : columnsScratch_)
    for (int r = 0; r < rows; ++r) AddUnique(CellAt(r, c));
  SetHighLightImage();
}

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
    if (BlockShapeSpawner* spawner = BlockShapeSpawner::Instance()) {
      spawner->RotateShape(s);
      SaveAfterMove();  // the turned shape is part of the running game
    }
  GameObject* so = s->gameObject();
  platform::TweenSpec move;
  move.property = platform::TweenProperty::LocalPosition;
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
  currentShape.Reset();
}

void GamePlay::PlaceHeldShape() {
  ShapeInfo* s = currentShape.Get();
  GameStateSaver* saver = gameObject()->GetComponent<GameStateSaver>();
  if (!saver) saver = GameStateSaver::TryInstance();
  if (saver) {
    saver->SaveLastShape(s);
    saver->SaveLastPlacedBlocks(highlightingBlocks);
  }
  countFilledShapes += 1;
  if (countFilledShapes == 9) {
    // The countdown waits while the hints help is read; closing the help lets it run again.
    // When the help cannot be shown, nothing would ever resume it, so it keeps running.
    IScreens* screens = Port<IScreens>();
    platform::GameObject* help = screens ? screens->SpawnUIScreen("Help-Hints") : nullptr;
    if (help && CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->PauseTimer();
    countFilledShapes += 1;
  }
  if (GetScene().HasServices() && GetScene().GetServices().prefs)
    GetScene().GetServices().prefs->SetInt(save::keys::CountFilledShapes.name, countFilledShapes);
  SetImageToPlacingBlocks();
  // The drop's cells go to its check; the preview set is free for the next shape.
  std::vector<int> drop;
  drop.reserve(highlightingBlocks.size());
  const int cols = TotalColumns();
  for (Block* b : highlightingBlocks) {
    b->isHighlighted = false;
    drop.push_back(b->rowID * cols + b->columnID);
  }
  pendingDrops_.push_back(std::move(drop));
  highlightingBlocks.clear();
  hittingBlock = nullptr;
  GetScene().Destroy(s->gameObject());
  currentShape.Reset();
  MoveCount += 1;
  OnShapePlaced.Raise();
  Invoke("CheckBoardStatus", 0.1f, &GamePlay::CheckBoardStatus);
}

// ==== board status, clearing and the fit test ===============================================

int GamePlay::LineBonus(int lines) {
  switch (lines) {
    case 0: return 0;
    case 1: return 100;
    case 2: return 300;
    case 3: return 600;
    case 4: return 1000;
    default: return lines > 4 ? 300 * lines : 0;
  }
}

void GamePlay::CheckBoardStatus() {
  if (pendingDrops_.empty()) return;
  std::vector<int> drop = std::move(pendingDrops_.front());
  pendingDrops_.pop_front();
  const int count = static_cast<int>(drop.size());
  std::vector<int> rows, cols;
  for (int i : drop) {
    Block* b = i >= 0 && static_cast<size_t>(i) < blockGrid.size() ? blockGrid[static_cast<size_t>(i)] : nullptr;
    if (!b) continue;
    if (std::find(rows.begin(), rows.end(), b->rowID) == rows.end()) rows.push_back(b->rowID);
    if (std::find(cols.begin(), cols.end(), b->columnID) == cols.end()) cols.push_back(b->columnID);
    if (!b->isHighlighted) b->StopHighlighting();  // cells under a newer preview keep it
  }
  std::vector<Line> breakingRows, breakingColumns;
  for (int r : rows)
    if (Line l = GetEntireRow(r); !l.empty()) breakingRows.push_back(std::move(l));
  for (int c : cols)
    if (Line l = GetEntireColumn(c); !l.empty()) breakingColumns.push_back(std::move(l));
  if (!breakingRows.empty() || !breakingColumns.empty()) {
    StartRoutine(BreakAllCompletedLines(std::move(breakingRows), std::move(breakingColumns), count, true));
  } else {
    if (BlockShapeSpawner* spawner = BlockShapeSpawner::Instance()) spawner->FillShapeContainer();
    if (ScoreManager* score = ScoreManager::TryInstance()) score->AddScore(count * 10, true);
    SaveAfterMove();
  }
  if (CurrentMode() == GameMode::BLAST) Invoke("UpdateBlockCount", 0.5f, &GamePlay::UpdateBlockCount);
}

GamePlay::Line GamePlay::GetEntireRow(int rowID) const {
  Line line;
  const int cols = TotalColumns();
  for (int c = 0; c < cols; ++c) {
    Block* b = CellAt(rowID, c);
    if (!b || !b->isFilled) return {};
    line.push_back(b);
  }
  return line;
}

GamePlay::Line GamePlay::GetEntireColumn(int columnID) const {
  Line line;
  const int rows = TotalRows();
  for (int r = 0; r < rows; ++r) {
    Block* b = CellAt(r, columnID);
    if (!b || !b->isFilled) return {};
    line.push_back(b);
  }
  return line;
}

platform::Routine GamePlay::BreakAllCompletedLines(std::vector<Line> breakingRows, std::vector<Line> breakingColumns,
                                                   int placingShapeBlockCount, bool enabledScore) {
  ClearingGuard guard(this, &GamePlay::clearingWork_);
  const int L = static_cast<int>(breakingRows.size() + breakingColumns.size());
  if (ScoreManager* score = ScoreManager::TryInstance()) {
    if (L >= 1) PlayClip(L == 1 ? lineClear1 : L == 2 ? lineClear2 : L == 3 ? lineClear3 : lineClear4, 1.f);
    if (enabledScore) {
      const int last = score->Score;
      score->Score = last + 10 * placingShapeBlockCount + LineBonus(L);
      score->StartRoutine(score->SetScore(last, score->Score));
    }
  }
  co_await platform::WaitFrame{};
  if (!breakingRows.empty()) {
    OnBreakLine.Raise();
    Vibrate();
    for (Line& row : breakingRows) StartRoutine(BreakThisLine(row));
    co_await platform::WaitSeconds{0.1f};
  }
  if (!breakingColumns.empty()) {
    OnBreakLine.Raise();
    Vibrate();
    for (Line& column : breakingColumns) StartRoutine(BreakThisLine(column));
  }
  if (BlockShapeSpawner* spawner = BlockShapeSpawner::Instance()) spawner->FillShapeContainer();
  if (CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->AddSeconds(5 * L);
  // Every clear of this move (and of any other still running) ends before the move counts
  // as done: the fit test and the save after the move wait for it.
  while (lineBreaks_ > 0) co_await platform::WaitFrame{};
  guard.Release();
  SaveAfterMove();
}

platform::Routine GamePlay::BreakThisLine(Line line) {
  ClearingGuard guard(this, &GamePlay::lineBreaks_);
  GameStateSaver* saver = gameObject()->GetComponent<GameStateSaver>();
  if (saver) saver->SaveClearedBlocks(line);
  for (Block* b : line) {
    b->ClearBlock();
    co_await platform::WaitSeconds{0.02f};
  }
  co_await platform::WaitFrame{};
}

bool GamePlay::CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapes) {
  bool result = false;
  for (ShapeInfo* s : shapes) {
    for (Block* cell : blockGrid) {
      if (cell->isFilled) continue;
      if (CheckShapeCanPlace(cell, s)) {
        result = true;
        break;
      }
    }
  }
  return result;
}

bool GamePlay::CheckShapeCanPlace(Block* placingBlock, ShapeInfo* shape) {
  if (!shape || shape->ShapeBlocks.empty()) return true;
  const int R = placingBlock->rowID, C = placingBlock->columnID;
  for (const ShapeBlock& b : shape->ShapeBlocks) {
    Block* cell = CellAt(R + b.rowID - shape->startOffsetX, C + b.columnID - shape->startOffsetY);
    if (!cell || cell->isFilled) {
      shape->SetInactiveColor();
      return false;
    }
  }
  shape->SetActiveColor();
  return true;
}

void GamePlay::SaveAfterMove() {
  if (HasPendingBoardWork()) return;  // the last move of a quick series saves
  if (GameProgressManager* p = ProgressOf(gameObject()); p && p->isSavingEnabled) p->SaveGame();
}

// ==== endings and rescue ====================================================================

void GamePlay::EndTrigger(GameOverReason reason) {
  IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>();
  if (overlay) overlay->EnableAlert(reason);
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
  if (isFreeRescue) TotalFreeRescueDone += 1;
  else TotalRescueDone += 1;
  if (GameProgressManager* p = ProgressOf(gameObject())) p->isSavingEnabled = true;
  ExecuteRescue();
}

void GamePlay::ExecuteRescue() {
  IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>();
  const GameOverReason reason = overlay ? overlay->CurrentGameOverReason() : GameOverReason::OUT_OF_MOVES;
  if (reason == GameOverReason::OUT_OF_MOVES) {
    const int c0 = static_cast<int>(static_cast<float>(TotalColumns()) * 0.5f - 1.5f);
    const int r0 = static_cast<int>(static_cast<float>(TotalRows()) * 0.5f - 1.5f);
    std::vector<Line> columns, rows;
    for (int c = c0; c < c0 + 3; ++c) columns.push_back(GetEntireColumnForRescue(c));
    for (int r = r0; r < r0 + 3; ++r) rows.push_back(GetEntireRowForRescue(r));
    StartRoutine(BreakAllCompletedLines(std::move(rows), std::move(columns), 0, false));
  }
  if (CurrentMode() == GameMode::BLAST && reason == GameOverReason::BOMB_COUNTER_ZERO) {
    for (Block* b : blockGrid) {
      if (!b->isBomb) continue;
      if (b->bombCounter <= 1) b->SetCounter(b->bombCounter + 4);
      b->DecreaseCounter();
    }
  }
  if (CurrentMode() == GameMode::TIMED && timeSlider) {
    if (reason == GameOverReason::TIME_OVER) timeSlider->AddSeconds(30);
    timeSlider->ResumeTimer();
  }
  // The offer deleted the saved game; the rescued one is written at once, so a crash before
  // the next placement does not lose it (a clearing rescue saves when its lines are gone).
  SaveAfterMove();
}

GamePlay::Line GamePlay::GetEntireRowForRescue(int rowID) const {
  Line line;
  for (Block* b : blockGrid)
    if (b->rowID == rowID) line.push_back(b);
  std::sort(line.begin(), line.end(), [](Block* a, Block* b) { return a->columnID < b->columnID; });
  return line;
}

GamePlay::Line GamePlay::GetEntireColumnForRescue(int columnID) const {
  Line line;
  for (Block* b : blockGrid)
    if (b->columnID == columnID) line.push_back(b);
  std::sort(line.begin(), line.end(), [](Block* a, Block* b) { return a->rowID < b->rowID; });
  return line;
}

void GamePlay::OnRescueDiscarded() {
  platform::Log::Info("GameOver Called..");
  OnGameOver();
}

void GamePlay::OnGameOver() {
  isGameOver = true;
  IScreens* screens = Port<IScreens>();
  if (IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>()) overlay->HideAlertBackground();
  if (screens)
    if (GameObject* alert = screens->GetScreen(IScreens::Screen::Alert)) screens->Close(alert);
  if (screens)
    if (GameObject* over = screens->GetScreen(IScreens::Screen::GameOver)) screens->Open(over);
  if (IAds* ads = Port<IAds>()) {
    ads->OnGameEnded();
    ads->StopLevelAdCoroutine();
  }
  if (IGameOverScreen* over = Port<IGameOverScreen>()) {
    ScoreManager* score = ScoreManager::TryInstance();
    over->SetLevelScore(score ? score->Score : 0, 0);
  }
  // The finished game is gone for good: its document is deleted and nothing writes it again
  // (the app may still go to the background while this board shows).
  if (GameProgressManager* p = ProgressOf(gameObject())) {
    p->isSavingEnabled = false;
    p->ClearProgress();
  }
  if (ISoundEffects* sound = Port<ISoundEffects>()) sound->PlayGameOverSound();
}

// ==== BLAST bombs ===========================================================================

bool GamePlay::BombDueAt(int m) {
  if (m <= 10) return m % 5 == 0;
  if (m <= 30) return m % 4 == 2;
  if (m <= 48) return (m - 30) % 3 == 0;
  return m % 2 == 0;
}

void GamePlay::UpdateBlockCount() {
  for (Block* b : blockGrid)
    if (b->isBomb) b->DecreaseCounter();
  if (BombDueAt(MoveCount)) PlaceAtRandomPlace();
  SaveAfterMove();
}

void GamePlay::PlaceAtRandomPlace() {
  const int rows = TotalRows();
  std::vector<int> preferred;
  for (int r = 0; r < rows; ++r)
    if (CheckRowForBombPlace(r)) preferred.push_back(r);
  int row = preferred.empty() ? Rng().Range(rows) : preferred[static_cast<size_t>(Rng().Range(static_cast<int>(preferred.size())))];
  PlaceBombAtRow(row);
}

bool GamePlay::CheckRowForBombPlace(int rowIndex) const {
  int filled = 0, empty = 0;
  for (int c = 0; c < TotalColumns(); ++c) {
    Block* b = CellAt(rowIndex, c);
    if (!b) continue;
    if (b->isFilled) ++filled;
    else ++empty;
  }
  return filled >= 1 && empty >= 2;
}

void GamePlay::PlaceBombAtRow(int rowIndex) {
  std::vector<Block*> empty;
  for (int c = 0; c < TotalColumns(); ++c)
    if (Block* b = CellAt(rowIndex, c); b && !b->isFilled) empty.push_back(b);
  if (empty.empty()) return;
  empty[static_cast<size_t>(Rng().Range(static_cast<int>(empty.size())))]->ConvertToBomb(9);
}

// ==== helpers ===============================================================================

platform::Random& GamePlay::Rng() {
  if (GetScene().HasServices() && GetScene().GetServices().random) return *GetScene().GetServices().random;
  return fallbackRandom_;
}

void GamePlay::Vibrate() {
  if (IVibration* v = Port<IVibration>()) v->Vibrate();
}

void GamePlay::PlayClip(const platform::AudioClip* clip, float volume) {
  if (!clip) return;
  if (ISoundEffects* sound = Port<ISoundEffects>()) sound->PlaySound(clip, volume);
}

// ==== help and tutorial hooks ===============================================================
// The in-game help (mode pop-ups, the hand demonstration) and the tutorial's lessons are
// added to these steps by their own features; until then they leave the game unchanged.

void GamePlay::CheckForHelp() {}
void GamePlay::StopHelp() { isHelpOnScreen = false; }
void GamePlay::StartTutorial() {}
void GamePlay::TutorNextStep() { tutorStep += 1; }

}  // namespace game
