/*
 * Describes the current play field as JSON and plays moves on it through pointer events. A move
 * finds the shape by its container, presses it, drags it if asked and releases it, and one engine
 * frame runs after each posted event. Those frames run game code, so a drag looks up the field,
 * the shape and the cell again after the press instead of keeping its first pointers.
 */
#include "app/PlayFieldAutomation.h"

#include <algorithm>

#include "app/AutomationHooks.h"

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GameBoardGenerator.h"
#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "core/ScoreManager.h"
#include "core/ShapeInfo.h"
#include "core/Timer.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace app {

using nlohmann::json;
using platform::Vec2;

namespace {

json Error(const std::string& message) { return json{{"ok", false}, {"error", message}}; }

// A field that is already being destroyed counts as no field, so callers need only one null check.
game::GamePlay* LivePlayField() {
  game::GamePlay* gp = InScene<game::GamePlay>();
  return gp && !gp->IsDestroying() ? gp : nullptr;
}

void PostPointer(platform::Engine& engine, platform::InputEvent::Type type, Vec2 world) {
  const Vec2 screen = engine.GetScene().ScreenSize();
  platform::InputEvent e;
  e.type = type;
  // World y grows upwards and event y downwards, so y is flipped: on a screen 1280 high, world y
  // 1000 is posted as 280.
  e.pos = {world.x, screen.y - world.y};
  engine.Post(e);
}

game::ShapeInfo* ShapeAt(int container) {
  game::GamePlay* gp = LivePlayField();
  game::BlockShapeSpawner* spawner = gp ? game::PlayFieldPart<game::BlockShapeSpawner>(*gp) : nullptr;
  // A negative index must stop here, because the cast to size_t would turn -1 into a huge one.
  if (!spawner || container < 0) return nullptr;
  return spawner->ShapeInContainer(static_cast<size_t>(container));
}

}  // namespace

json PlayFieldState() {
  game::GamePlay* gp = LivePlayField();
  if (!gp) return nullptr;
  const int rows = gp->TotalRows(), cols = gp->TotalColumns();
  json bombs = json::array(), closed = json::array();
  // The rows are made at their size (a snapshot follows every move a client makes).
  json::array_t cells;
  // The clamp keeps a negative size from becoming a huge reserve after the cast.
  cells.reserve(static_cast<size_t>(std::max(rows, 0)));
  for (int r = 0; r < rows; ++r) {
    json::array_t row;
    row.reserve(static_cast<size_t>(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c) {
      game::Block* b = gp->CellAt(r, c);
      // -1 marks a place without a cell, so columns keep their positions in the row.
      row.emplace_back(b ? static_cast<int>(b->blockID) : -1);
      if (b && b->isBomb) bombs.push_back({{"row", r}, {"column", c}, {"counter", static_cast<int>(b->bombCounter)}});
      if (b && !b->isAvailable) closed.push_back({r, c});
    }
    cells.emplace_back(std::move(row));
  }
  json shapes = json::array();
  if (game::BlockShapeSpawner* spawner = game::PlayFieldPart<game::BlockShapeSpawner>(*gp))
    for (size_t i = 0; i < spawner->ShapeContainers.size(); ++i) {
      game::ShapeInfo* s = spawner->ShapeInContainer(i);
      // An empty container still adds an entry: shapes 7, none and 3 give [7, -1, 3], so an index
      // here is also the container number for a drag or a tap.
      shapes.push_back(s ? s->ShapeID : -1);
    }
  game::ScoreManager* score = game::PlayFieldPart<game::ScoreManager>(*gp);
  const bool timed = game::CurrentMode() == game::GameMode::TIMED && gp->timeSlider;
  json state{{"rows", rows},
             {"columns", cols},
             {"cells", std::move(cells)},
             {"bombs", std::move(bombs)},
             {"shapes", std::move(shapes)},
             {"score", score ? score->Score : 0},
             {"moves", gp->MoveCount},
             {"free_rescues", gp->TotalFreeRescueDone},
             {"rescues", gp->TotalRescueDone}};
  // Outside a timed game the key is still written, as null, so a client can tell "no timer" from a
  // timer at 0.
  state["time_remaining"] = timed ? json(gp->timeSlider->timeRemaining) : json(nullptr);
  state["timer_running"] = timed ? json(gp->timeSlider->IsRunning()) : json(nullptr);
  state["tutor_step"] = game::CurrentMode() == game::GameMode::TUTORIAL ? json(gp->tutorStep) : json(nullptr);
  state["closed"] = std::move(closed);
  return state;
}

json DragShape(platform::Engine& engine, int container, int row, int column) {
  game::GamePlay* gp = LivePlayField();
  if (!gp) return Error("no play field");
  game::ShapeInfo* shape = ShapeAt(container);
  if (!shape) return Error("no shape in container " + std::to_string(container));
  game::Block* cell = gp->CellAt(row, column);
  if (!cell) return Error("no cell at row " + std::to_string(row) + ", column " + std::to_string(column));
  // Placements heard while the drag runs (the move count stops at its top, so it cannot tell).
  struct Placements {
    explicit Placements(game::GamePlay* gp) : field(gp) {
      gp->OnShapePlaced.Add([this] { ++count; }, this);
    }
    // Runs on every return path, so the field never keeps a listener that points at this dead
    // local. The field is held by a Ref because it may be gone by then.
    ~Placements() {
      if (game::GamePlay* g = field.Get()) g->OnShapePlaced.RemoveOwner(this);
    }
    platform::Ref<game::GamePlay> field;
    int count = 0;
  } placements(gp);
  platform::Ref<game::ShapeInfo> held(shape);
  const Vec2 press = shape->gameObject()->WorldPosition();
  PostPointer(engine, platform::InputEvent::Type::PointerDown, press);
  engine.Frame();
  game::ShapeInfo* s = held.Get();
  gp = LivePlayField();
  cell = gp ? gp->CellAt(row, column) : nullptr;
  // The drag goes on only if the press made this very shape the field's current one. Otherwise the
  // pointer is released where it was pressed, so it doesn't stay down for the next command.
  if (!s || !cell || gp->currentShape.Get() != s || !s->firstBlock.block) {
    PostPointer(engine, platform::InputEvent::Type::PointerUp, press);
    engine.Frame();
    return Error("the shape could not be picked up");
  }
  // Where the pointer must be for the first block to sit on the cell's centre: the drag
  // holds the shape's pivot half its height above the pointer.
  platform::GameObject* so = s->gameObject();
  Vec2 corners[4];
  so->GetWorldCorners(corners);
  const float h = (corners[1].y - corners[0].y) * 0.5f;
  // Measured after the press frame, so it fits the shape as it is while held.
  const Vec2 firstOffset = s->firstBlock.block->WorldPosition() - so->WorldPosition();
  // With the cell's centre at (400, 700), a first block offset of (-60, 40) and h = 80, the
  // pointer must go to (460, 580).
  const Vec2 target = cell->gameObject()->WorldRect().Center() - firstOffset - Vec2{0, h};
  // The first step clears the drag threshold whatever the distance; the rest glide there.
  const float threshold = 30.f * platform::CanvasScaleAt(so);
  const Vec2 start = press + Vec2{0, threshold};
  for (int i = 1; i <= 10; ++i) {
    // Step 1 is the threshold move, step 2 is 1/9 of the way from there, and step 10 is 9/9,
    // exactly the target, so the release happens where the last move ended.
    Vec2 p = i == 1 ? start : Vec2::Lerp(start, target, static_cast<float>(i - 1) / 9.f);
    PostPointer(engine, platform::InputEvent::Type::PointerMove, p);
    engine.Frame();
  }
  PostPointer(engine, platform::InputEvent::Type::PointerUp, target);
  engine.Frame();
  // A drop that places nothing is an answer with false, not an error.
  return json{{"placed", placements.count > 0}};
}

json TapShape(platform::Engine& engine, int container) {
  if (!LivePlayField()) return Error("no play field");
  game::ShapeInfo* shape = ShapeAt(container);
  if (!shape) return Error("no shape in container " + std::to_string(container));
  // The id and position are copied before any frame runs; the shape pointer isn't used after that.
  const int id = shape->ShapeID;
  const Vec2 at = shape->gameObject()->WorldPosition();
  PostPointer(engine, platform::InputEvent::Type::PointerDown, at);
  engine.Frame();
  PostPointer(engine, platform::InputEvent::Type::PointerUp, at);
  engine.Frame();
  return json{{"shape", id}};
}

}  // namespace app
