#include "app/prefabs/PlayField.h"

#include "app/Kit.h"
#include "app/screens/PlayFieldOverlay.h"
#include "ads/YandexBanner.h"
#include "audio/SoundLibrary.h"
#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/FXManager.h"
#include "core/GameBoardGenerator.h"
#include "core/GamePlay.h"
#include "core/GameStateSaver.h"
#include "core/NumberText.h"
#include "ui/HintsPanel.h"
#include "core/ScoreManager.h"
#include "core/ShapeBlockList.h"
#include "core/PlayMoments.h"
#include "core/Praise.h"
#include "core/Timer.h"
#include "core/TurnMarks.h"
#include "core/WarningPulse.h"
#include "economy/CoinBalance.h"
#include "economy/PriceTag.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HitArea.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Particles.h"
#include "save/GameProgressManager.h"
#include "theme/UIColorTag.h"
#include "ui/BlockAutoScaler.h"
#include "ui/BoardAutoScaler.h"
#include "ui/BoardScaler.h"
#include "ui/GamePlayCanvasFix.h"
#include "ui/iPhoneNotchSupport.h"

namespace app {

using namespace platform;
namespace k = kit;

namespace {

// Layout data of the play field (canvas units of the 720 x 1280 reference screen).
constexpr int kBoardSide = 10;
constexpr float kBoardWidth = 680;   // BoardAutoScaler.maxSize
constexpr float kBoardMargin = 20;   // BoardAutoScaler.minPadding
constexpr float kFrameBorder = 12;
constexpr int kContainers = 3;
constexpr float kContainerWidth = 226, kContainerHeight = 182;

constexpr Color kScoreColor = Color::Hex(0xffffff);
// The hint buttons: wide enough that every language's caption keeps the legible size on one
// line.
constexpr float kHintWidth = 222;
constexpr std::uint8_t kHintCaptionGroup = 1;
constexpr Color kCounterShadow{0.08f, 0.02f, 0.12f, 0.9f};
// The board's neutral rim and wells take the theme's "board" and "cell" colours; these are
// the classic theme's, for a scene without themes.
constexpr Color kBoardTint = Color::Hex(0x5a49b8);
constexpr Color kCellTint = Color::Hex(0x5f4be8);

// The widget on `o` follows the current theme's colour for `tag`.
void ThemeTint(GameObject* o, const char* tag) { o->AddComponent<game::UIImageColor>()->UIColorTag = tag; }
void ThemeFont(GameObject* o, const char* tag) { o->AddComponent<game::UIFontColor>()->UIColorTag = tag; }

// One empty cell: the cell well ("board/cell") under the block picture; the picture's first
// child is the bomb counter.
GameObject* BuildCell(Scene& scene) {
  GameObject* cell = scene.CreateObject("Block");
  cell->SetRect({0, 1}, {0.5f, 0.5f}, {0, 0}, {kBoardWidth / kBoardSide, kBoardWidth / kBoardSide});
  k::AddImage(cell, "board/cell-tint", kCellTint);
  ThemeTint(cell, "cell");
  cell->AddComponent<game::Block>();
  auto* hit = cell->AddComponent<HitArea>();
  auto* fit = cell->AddComponent<game::BlockAutoScaler>();
  fit->boxCollider2D = hit;
  fit->rectTransform = cell;
  GameObject* image = k::Fill(cell, "Image");
  Image* img = k::AddImage(image, {});
  img->color = {1, 1, 1, 0};
  GameObject* counter = k::Fill(image, "Counter", 0, 2, 0, 0);
  Text* t = k::AddText(counter, "", 30, Color::White(), true);
  t->wrap = false;
  t->shadowColor = kCounterShadow;
  t->shadowOffset = {0, -2.5f};
  counter->AddComponent<game::BombCounterPulse>();
  counter->SetActive(false);
  // Lit when the cell belongs to a line the held shape would complete.
  GameObject* glow = k::Fill(cell, "Glow");
  Image* g = k::AddImage(glow, {});
  g->color = {1, 1, 1, 0};
  g->raycastTarget = false;
  Image* rim = k::AddImage(k::Fill(glow, "Rim"), "board/cell-glow");
  rim->color = {1, 1, 1, 0};
  rim->raycastTarget = false;
  cell->GetComponent<game::Block>()->glowImage = g;
  return cell;
}

// The play field's buttons wear the theme's "hud" colour: a neutral face tinted with it, on a
// child, since a button sets its own graphic's colour when pressed. The button's own graphic
// is clear and takes the touches (a finger-sized area); a press shrinks the button a little.
constexpr Color kHudTint = Color::Hex(0xb27cff);

GameObject* ThemedButton(GameObject* parent, const char* name, Vec2 anchorAt, Vec2 position, Vec2 size, bool round) {
  GameObject* b = k::Rect(parent, name, anchorAt, position, size);
  Image* touch = k::AddSolid(b, Color::Clear());
  touch->raycastTarget = true;
  touch->minHitSize = {k::kMinTouch, k::kMinTouch};
  b->AddComponent<Button>()->pressedScale = 0.93f;
  GameObject* face = k::Fill(b, "face");
  if (round) k::AddImage(face, "ui/button-round-tint", kHudTint);
  else k::AddSliced(face, "ui/button-tint", kHudTint, size.y / 128.f);
  ThemeTint(face, "hud");
  return b;
}

// A hint button: icon on the left, caption and price (coin icon and amount) on the right.
GameObject* HintButton(GameObject* parent, const char* name, const char* icon, const char* captionTag, int price) {
  GameObject* b = ThemedButton(parent, name, k::anchor::Center, {0, 0}, {kHintWidth, 84}, false);
  // The caption gets all the width the icon leaves: Russian "Перемешать" needs about 170
  // canvas units at the legible size.
  constexpr float kTextLeft = 47;
  GameObject* ic = k::Rect(b, "icon", k::anchor::Left, {6, 3}, {38, 38});
  k::AddImage(ic, icon)->preserveAspect = true;
  GameObject* caption = k::Rect(b, captionTag, k::anchor::TopLeft, {kTextLeft, -6}, {kHintWidth - kTextLeft - 4, 37});
  Text* ct = k::AddLocalizedText(caption, captionTag, 26, k::colors::TextLight, true, HAlign::Left);
  ct->shadowColor = k::colors::Shadow;
  ct->shadowOffset = {0, -2};
  ct->wrap = false;
  ct->minFontSize = Text::kLegibleSize;
  ct->fitGroup = kHintCaptionGroup;  // the three captions share one size
  GameObject* coin = k::Rect(b, "coin", k::anchor::BottomLeft, {kTextLeft, 12}, {28, 28});
  k::AddImage(coin, "icons/coin")->preserveAspect = true;
  GameObject* amount = k::Rect(b, "txt-price", k::anchor::BottomLeft, {kTextLeft + 34, 8}, {kHintWidth - kTextLeft - 42, 34});
  Text* pt = k::AddText(amount, game::FormatNumber(price), 30, k::colors::Gold, true, HAlign::Left);
  pt->shadowColor = k::colors::Shadow;
  pt->shadowOffset = {0, -2};
  pt->wrap = false;
  // Dimmed as a whole while the balance is short of the price (a tap still opens the shop).
  auto* tag = b->AddComponent<game::PriceTag>();
  tag->price = price;
  tag->button = b->AddComponent<CanvasGroup>();
  tag->amount = pt;
  tag->affordableColor = k::colors::Gold;
  tag->coinIcon = coin->GetComponent<Image>();
  return b;
}

GameObject* BuildPlayField(Scene& scene) {
  GameObject* root = scene.CreateObject("GamePlay");
  // The banner strip keeps the bottom of the screen: the play field lays out above it, and a
  // backdrop reaches under the strip so no gap shows beside it.
  const float banner = game::YandexBanner::kStripHeight;
  root->Stretch(0, banner, 0, 0);
  // The root takes every press, so touches never reach what lies behind the field.
  k::AddSolid(root, Color::Clear())->raycastTarget = true;
  GameObject* backdrop = k::Fill(root, "Backdrop", 0, -banner, 0, 0);
  k::AddImage(backdrop, "bg/game");
  // A veil of the theme's "background" colour over the backdrop (clear in the classic theme).
  GameObject* veil = k::Fill(backdrop, "ThemeVeil");
  k::AddSolid(veil, Color::Clear())->raycastTarget = false;
  ThemeTint(veil, "background");
  auto* gp = root->AddComponent<game::GamePlay>();
  auto* gen = root->AddComponent<game::GameBoardGenerator>();
  root->AddComponent<game::GameProgressManager>();
  root->AddComponent<game::GameStateSaver>();
  root->AddComponent<game::iPhoneNotchSupport>();
  auto* fix = root->AddComponent<game::GamePlayCanvasFix>();

  gp->MaxAllowedVideoWatchRescue = 1;
  gp->BombSprite = k::LoadSprite(scene, "blocks/bomb");
  const game::SoundLibrary& sounds = game::SoundLibrary::Get();
  gp->blockSelectSound = &sounds.BlockSelect();
  gp->blockPlaceSound = &sounds.BlockPlace();
  gp->lineClear1 = &sounds.LineClear(1);
  gp->lineClear2 = &sounds.LineClear(2);
  gp->lineClear3 = &sounds.LineClear(3);
  gp->lineClear4 = &sounds.LineClear(4);
  gp->newBestSound = &sounds.Fanfare();

  // ---- top bar: pause, score, best score, coins ----------------------------------------
  GameObject* top = k::Rect(root, "TopBar", k::anchor::Top, {0, -8}, {720, 120});
  auto* score = top->AddComponent<game::ScoreManager>();
  // Bound by the overlay controller, attached below.
  GameObject* pause = ThemedButton(top, "btn-pause", k::anchor::Left, {26, 0}, {84, 84}, true);
  GameObject* pauseIcon = k::Rect(pause, "icon", k::anchor::Center, {0, 84 * 0.03f}, {84 * 0.55f, 84 * 0.55f});
  k::AddImage(pauseIcon, "icons/pause")->preserveAspect = true;
  GameObject* glow = k::Rect(top, "ScoreGlow", k::anchor::Center, {0, -2}, {340, 150});
  k::AddImage(glow, "ui/glow", {1, 1, 1, 0.55f});
  ThemeTint(glow, "glow");
  glow->SetActive(false);
  GameObject* scoreLabel = k::PlainLabel(top, "txt-score", "0", k::anchor::Center, {0, -2}, {330, 100}, 84, kScoreColor);
  Text* st = scoreLabel->GetComponent<Text>();
  ThemeFont(scoreLabel, "score");
  st->wrap = false;
  st->shadowColor = k::colors::Shadow;
  st->shadowOffset = {0, -4};
  // On the right the best score and, under it, the coin balance the hints are paid from (a
  // tap opens the coin shop).
  GameObject* best = k::Rect(top, "BestScore", k::anchor::Right, {-22, 29}, {176, 54});
  k::AddSliced(best, "ui/badge", Color::White(), 54.f / 128.f);
  GameObject* crown = k::Rect(best, "icon", k::anchor::Left, {8, 2}, {42, 42});
  k::AddImage(crown, "icons/crown")->preserveAspect = true;
  GameObject* bestLabel = k::Fill(best, "txt-best-score", 54, 4, 16, 4);
  Text* bt = k::AddText(bestLabel, "0", 29, k::colors::Gold, true);
  bt->wrap = false;
  bt->shadowColor = k::colors::Shadow;
  bt->shadowOffset = {0, -2};
  GameObject* coins = k::CoinPill(top, "Coins", k::anchor::Right, {-22, -29}, {176, 54});
  auto* balance = coins->AddComponent<game::CoinBalance>();
  balance->txtCoinBalance = coins->FindChild("txt-coins")->GetComponent<Text>();
  balance->txtCoinBalance->fontSize = bt->fontSize;
  balance->txtCoinBalance->bold = true;
  balance->txtCoinBalance->shadowColor = k::colors::Shadow;
  balance->txtCoinBalance->shadowOffset = {0, -2};
  coins->GetComponent<Image>()->minHitSize = {k::kMinTouch, k::kMinTouch};
  coins->AddComponent<Button>()->onClick.Add([balance] { balance->OnBalanceClicked(); });
  score->txtScore = st;
  score->txtBestScore = bt;
  score->scoreAnimator = glow;

  // ---- hints ------------------------------------------------------------------------------
  // The hints, the countdown, the board and the shapes form one block around the centre; on
  // a tall screen the top bar keeps to the top and GamePlayCanvasFix spreads the block.
  GameObject* hints = k::Rect(root, "HintsPanel", k::anchor::Center, {0, 412}, {kBoardWidth, 88});
  auto* hintGrid = hints->AddComponent<GridLayoutGroup>();
  hintGrid->cellSize = {kHintWidth, 84};
  hintGrid->spacing = {(kBoardWidth - 3 * kHintWidth) / 2, 0};  // as wide as the board
  hintGrid->columnCount = 3;
  hints->AddComponent<game::BoardScaler>();
  auto* panel = hints->AddComponent<game::HintsPanel>();
  GameObject* undo = HintButton(hints, "btn-undo", "icons/undo", "txt-undo", game::HintsPanel::kUndoPrice);
  GameObject* shuffle = HintButton(hints, "btn-shuffle", "icons/shuffle", "txt-shuffle", game::HintsPanel::kShufflePrice);
  GameObject* clear = HintButton(hints, "btn-clear-field", "icons/clear-field", "txt-clear", game::HintsPanel::kClearFieldPrice);
  k::ButtonOf(undo)->onClick.Add([panel] { panel->Undo(); });
  k::ButtonOf(shuffle)->onClick.Add([panel] { panel->ShuffleShapes(); });
  k::ButtonOf(clear)->onClick.Add([panel] { panel->ClearGameField(); });

  // ---- countdown (shown only in TIMED) --------------------------------------------------
  GameObject* timerObj = k::Rect(root, "TimeSlider", k::anchor::Center, {18, 350}, {600, 28});
  k::AddSliced(timerObj, "ui/bar-track", Color::White(), 28.f / 32.f);
  GameObject* fillObj = k::Fill(timerObj, "Fill", 3, 3, 3, 3);
  Image* fill = k::AddSliced(fillObj, "ui/bar-fill", Color::White(), 22.f / 32.f);
  fill->type = Image::Type::SlicedFilled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  GameObject* clock = k::Rect(timerObj, "icon", k::anchor::Left, {-46, 0}, {42, 42});
  k::AddImage(clock, "icons/clock")->preserveAspect = true;
  auto* timer = timerObj->AddComponent<game::Timer>();
  timer->MaxTimeCounter = 60;
  timer->timeRemaining = 60.f;
  timer->imageProgress = fill;
  auto* warn = timerObj->AddComponent<game::TimerWarning>();
  warn->fill = fill;
  warn->restSprite = fill->sprite;
  warn->warnSprite = k::LoadSprite(scene, "ui/bar-fill-warn");
  timerObj->SetActive(false);
  gp->timeSlider = timer;
  timer->host = gp;

  // ---- board ------------------------------------------------------------------------------
  const float frameSide = kBoardWidth + 2 * kFrameBorder;
  GameObject* frame = k::Rect(root, "BoardFrame", k::anchor::Center, {0, -20}, {frameSide, frameSide});
  k::AddSliced(frame, "board/frame-tint", kBoardTint, 0.5f);
  ThemeTint(frame, "board");
  GameObject* board = k::Rect(frame, "Board", k::anchor::Center, {0, 0}, {kBoardWidth, kBoardWidth});
  auto* grid = board->AddComponent<GridLayoutGroup>();
  grid->cellSize = {kBoardWidth / kBoardSide, kBoardWidth / kBoardSide};
  grid->columnCount = kBoardSide;
  auto* scaler = board->AddComponent<game::BoardAutoScaler>();
  scaler->maxSize = kBoardWidth;
  scaler->minPadding = kBoardMargin;
  scaler->spacing = 0;
  scaler->cellAmount = kBoardSide;
  scaler->gridLayout = grid;
  gp->boardAutoScaler = scaler;
  gen->TotalRows = kBoardSide;
  gen->TotalColumns = kBoardSide;
  gen->BoardContent = board;
  gen->emptyBlockTemplate = BuildCell;

  // ---- the bursts of cleared cells, over the board ---------------------------------------
  GameObject* clearFxObj = k::Rect(frame, "ClearFX", k::anchor::Center, {0, 0}, {10, 10});
  auto* clearFx = clearFxObj->AddComponent<ParticleBurst>();
  clearFx->sprite = k::LoadSprite(scene, "fx/square");
  clearFx->lifetime = 0.55f;
  clearFx->speedMin = 140;
  clearFx->speedMax = 420;
  clearFx->gravity = -1000;
  clearFx->sizeMin = 9;
  clearFx->sizeMax = 19;
  clearFx->Reserve(400);  // four full lines at once, five particles a cell, with room to spare
  gp->clearFX = clearFx;

  // ---- praise for a good move, over the board --------------------------------------------
  GameObject* praiseObj = k::Rect(frame, "Praise", k::anchor::Center, {0, 40}, {kBoardWidth, 170});
  auto* praise = praiseObj->AddComponent<game::Praise>();
  GameObject* praiseText = k::Fill(praiseObj, "txt-praise");
  Text* pt = k::AddText(praiseText, "", 92, k::colors::Gold, true);
  pt->wrap = false;
  pt->minFontSize = 48;
  pt->shadowColor = Color::Hex(0x3a1060, 0.85f);
  pt->shadowOffset = {0, -6};
  praise->label = pt;
  praise->scoreLabel = scoreLabel;
  praise->sound = &sounds.PraiseWord();

  // ---- the moments of a game over the board: new best, "+N", board clear, bombs ----------
  GameObject* momentsObj = k::Rect(frame, "Moments", k::anchor::Center, {0, 0}, {kBoardWidth, kBoardWidth});
  auto* moments = momentsObj->AddComponent<game::PlayMoments>();
  auto word = [&](const char* name, const char* tag, float y, Color colour) {
    // Narrower than the board, so a long word keeps a margin to its edges.
    GameObject* o = k::Rect(momentsObj, name, k::anchor::Center, {0, y}, {kBoardWidth - 80, 130});
    Text* t = k::AddLocalizedText(o, tag, 76, colour, true);
    t->raycastTarget = false;
    t->wrap = false;
    t->minFontSize = 40;
    t->shadowColor = Color::Hex(0x3a1060, 0.85f);
    t->shadowOffset = {0, -5};
    return t;
  };
  moments->bestLabel = word("txt-best-passed", "txt-best-passed", 230, k::colors::Gold);
  moments->boardClearLabel = word("txt-board-clear", "txt-board-clear", -100, Color::Hex(0x9ff5ff));
  for (int i = 0; i < game::PlayMoments::kPointLabels; ++i) {
    GameObject* o = k::Rect(momentsObj, "txt-points-" + std::to_string(i), k::anchor::Center, {0, 0}, {300, 80});
    Text* t = k::AddText(o, "", 54, Color::White(), true);
    t->raycastTarget = false;
    t->wrap = false;
    t->shadowColor = Color::Hex(0x3a1060, 0.9f);
    t->shadowOffset = {0, -4};
    moments->pointLabels[static_cast<size_t>(i)] = t;
  }
  GameObject* momentsFx = k::Rect(momentsObj, "MomentsFX", k::anchor::Center, {0, 0}, {10, 10});
  auto* momentsBurst = momentsFx->AddComponent<ParticleBurst>();
  momentsBurst->sprite = k::LoadSprite(scene, "fx/star");
  momentsBurst->palette = {k::colors::Gold, Color::White(), Color::Hex(0x9ff5ff)};
  momentsBurst->count = 60;
  momentsBurst->lifetime = 0.9f;
  momentsBurst->Reserve(160);
  moments->burst = momentsBurst;
  moments->shakeTarget = frame;
  moments->bestPassedSound = &sounds.BestPassed();
  moments->boardClearSound = &sounds.BoardClear();
  moments->tickSound = &sounds.Tick();
  moments->timeUpSound = &sounds.TimeUp();
  moments->bombSound = &sounds.BombBlast();

  // ---- shape containers (drawn last, so a lifted shape passes over everything) -------------
  GameObject* shapes = k::Rect(root, "ShapesPanel", k::anchor::Center, {0, -480}, {720, kContainerHeight + 8});
  auto* spawner = shapes->AddComponent<game::BlockShapeSpawner>();
  spawner->fitHost = gp;
  Resources& res = *scene.GetServices().resources;
  spawner->shapeBlockList = game::ShapeBlockList::Load(res, "shapes/standard.xml");
  spawner->shapeBlockList_Plus = game::ShapeBlockList::Load(res, "shapes/extended.xml");
  spawner->_tutorList1 = game::ShapeBlockList::Load(res, "shapes/tutorial1.xml");
  spawner->_tutorList2 = game::ShapeBlockList::Load(res, "shapes/tutorial2.xml");
  // The rotate mode's turn marks, first under the panel so the shapes draw over them.
  auto* turnMarks = shapes->AddComponent<game::TurnMarks>();
  turnMarks->spawner = spawner;
  for (int i = 0; i < kContainers; ++i) {
    GameObject* m = k::Rect(shapes, "TurnMark-" + std::to_string(i), k::anchor::Center,
                            {(i - 1) * (kContainerWidth + 6) + kContainerWidth / 2 - 30, -kContainerHeight / 2 + 30},
                            {38, 38});
    k::AddImage(m, "icons/turn")->raycastTarget = false;
    m->SetActive(false);
    turnMarks->marks[static_cast<size_t>(i)] = m;
  }
  for (int i = 0; i < kContainers; ++i) {
    GameObject* c = k::Rect(shapes, "ShapeContainer-" + std::to_string(i), k::anchor::Center,
                            {(i - 1) * (kContainerWidth + 6), 0}, {kContainerWidth, kContainerHeight});
    Image* touch = c->AddComponent<Image>();  // the container's whole slot takes the press
    touch->color = Color::Clear();
    spawner->ShapeContainers.emplace_back(c);
  }
  fix->hints = hints;
  fix->shapesPanel = shapes;

  GameObject* fx = k::Rect(root, "RewardFX", k::anchor::Center, {0, 0}, {10, 10});
  auto* burst = fx->AddComponent<ParticleBurst>();
  burst->sprite = k::LoadSprite(scene, "fx/star");
  burst->palette = {k::colors::Gold, Color::White(), Color::Hex(0xff9de2)};
  fx->AddComponent<game::FXManager>()->rewardFX = burst;
  AttachPlayFieldOverlay(root);
  return root;
}

}  // namespace

GameObject* BuildPlayFieldLayout(Scene& scene) { return BuildPlayField(scene); }

void RegisterPlayFieldPrefab(Resources& resources) { resources.RegisterPrefab(kPlayFieldPrefab, BuildPlayField); }

}  // namespace app
