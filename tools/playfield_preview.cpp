// Plays a few moves of a CLASSIC game headless and writes screenshots, to look at the play
// field at a given screen size: the start, a drag with its preview, the clear cascade, and the
// board after some moves. A small bot picks the move that completes the most lines.
//
//   playfield_preview [--size WxH] [--out DIR] [--seed N] [--moves N]
//       Screenshots go to DIR (default /tmp/playfield-preview) as NN-<what>.png.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameScene.h"
#include "app/PlayFieldAutomation.h"
#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/ShapeInfo.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace fs = std::filesystem;
using platform::Vec2;

namespace {

// A placement: the container index, the board cell for the shape's anchor block, and its score.
// The -1 defaults mean that no move was found, and since a real candidate scores above -1, the
// first one that fits replaces them. main tests container before using a move.
struct Move {
  int container = -1, row = 0, column = 0, value = -1;
};

// The best move: lines completed first, then cells touching filled cells or the border.
Move PickMove() {
  // Tries each container's shape at each board position, and scores those where all blocks land on
  // empty cells. Nothing is placed, so the board is unchanged afterwards.
  Move best;
  game::GamePlay* gp = game::GamePlay::Instance();
  game::BlockShapeSpawner* sp = game::BlockShapeSpawner::Instance();
  if (!gp || !sp) return best;
  const int rows = gp->TotalRows(), cols = gp->TotalColumns();
  for (size_t i = 0; i < sp->ShapeContainers.size(); ++i) {
    game::ShapeInfo* s = sp->ShapeInContainer(i);
    if (!s || s->ShapeBlocks.empty()) continue;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        bool ok = true;
        std::vector<std::pair<int, int>> cells;
        for (auto& b : s->ShapeBlocks) {
          // Rows pair with startOffsetX and columns with startOffsetY, so r and c name the cell
          // for the block at that offset. With r = 4 and startOffsetX = 1, a block with rowID 2
          // lands in row 5.
          int rr = r + b.rowID - s->startOffsetX, cc = c + b.columnID - s->startOffsetY;
          game::Block* cell = gp->CellAt(rr, cc);
          if (!cell || cell->isFilled) { ok = false; break; }
          cells.emplace_back(rr, cc);
        }
        if (!ok) continue;
        // The board as it would be after the move. A missing cell counts as filled, which is how
        // the border earns touch points below.
        auto filled = [&](int rr, int cc) {
          game::Block* b = gp->CellAt(rr, cc);
          if (!b) return true;
          if (b->isFilled) return true;
          for (auto& p : cells) if (p.first == rr && p.second == cc) return true;
          return false;
        };
        // Rows and columns are counted separately, so a move that completes one of each scores two
        // lines.
        int lines = 0;
        for (int rr = 0; rr < rows; ++rr) {
          bool full = true;
          for (int cc = 0; cc < cols && full; ++cc) full = filled(rr, cc);
          lines += full;
        }
        for (int cc = 0; cc < cols; ++cc) {
          bool full = true;
          for (int rr = 0; rr < rows && full; ++rr) full = filled(rr, cc);
          lines += full;
        }
        // The shape's own cells count as neighbours too. A 2x2 square alone on an empty area gets
        // 8 touches and scores 84; in a corner it gets 12 and scores 124.
        int touch = 0;
        for (auto& p : cells) {
          const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
          for (auto& k : d) touch += filled(p.first + k[0], p.second + k[1]) ? 1 : 0;
        }
        // Lines outweigh the rest as long as a shape has at most 24 cells: 24 * 4 * 10 + 24 = 984.
        // main relies on this when it reads 1000 or more as a clearing move.
        int value = lines * 1000 + touch * 10 + static_cast<int>(cells.size());
        // The strict comparison keeps the first of equal moves: lowest container, then row, then
        // column.
        if (value > best.value) best = {static_cast<int>(i), r, c, value};
      }
  }
  return best;
}

void Shot(platform::Engine& e, const fs::path& dir, int& n, const char* what) {
  char name[64];
  // The counter belongs to the caller and goes up with each shot, so file names sort in the order
  // taken: 1 and "start" give 01-start.png.
  std::snprintf(name, sizeof name, "%02d-%s.png", n++, what);
  e.ForceRedraw();
  e.SaveScreenshot((dir / name).string());
  std::printf("wrote %s\n", (dir / name).string().c_str());
}

void Post(platform::Engine& e, platform::InputEvent::Type t, Vec2 world) {
  platform::InputEvent ev;
  ev.type = t;
  // World y grows upwards and pointer y downwards, hence the flip: on a screen 960 high, world y
  // 200 becomes 760.
  ev.pos = {world.x, e.GetScene().ScreenSize().y - world.y};
  e.Post(ev);
}

// A drag stopped on its way to take a picture of the preview, then released.
void DragWithShot(platform::Engine& e, const Move& m, const fs::path& dir, int& n) {
  // Needs a move that PickMove really found, because the shape and the target cell are used
  // without null checks.
  game::GamePlay* gp = game::GamePlay::Instance();
  game::ShapeInfo* s = game::BlockShapeSpawner::Instance()->ShapeInContainer(static_cast<size_t>(m.container));
  Vec2 press = s->gameObject()->WorldPosition();
  Post(e, platform::InputEvent::Type::PointerDown, press);
  e.Frame();
  Vec2 c[4];
  // Measured after the frame that handles the press, so the height and block offset are those of
  // the shape while held.
  s->gameObject()->GetWorldCorners(c);
  float h = (c[1].y - c[0].y) * 0.5f;
  Vec2 off = s->firstBlock.block->WorldPosition() - s->gameObject()->WorldPosition();
  platform::Rect cell = gp->CellAt(m.row, m.column)->gameObject()->WorldRect();
  // Works back from the landing cell to the pointer: a cell centre of (300, 500), a first block
  // offset of (-40, 20) and a half height of 60 give (340, 420).
  Vec2 target = cell.Center() - off - Vec2{0, h};
  // Stop a little off the landing place, so both the lifted shape and its preview show.
  Vec2 aside = target + Vec2{cell.w * 0.35f, cell.h * 0.3f};
  // Each step gets a frame of its own, so the drag is handled gradually; at i = 12 the factor is 1
  // and the pointer is exactly at aside.
  for (int i = 1; i <= 12; ++i) {
    Post(e, platform::InputEvent::Type::PointerMove, Vec2::Lerp(press, aside, i / 12.f));
    e.Frame();
  }
  Shot(e, dir, n, "dragging");
  // Setting the variable to anything turns this on; it only prints and does not alter the drag.
  if (std::getenv("PREVIEW_DEBUG")) {
    auto* so = s->gameObject();
    std::printf("shape pos %.1f,%.1f scale %.2f parent %s preview %zu held %d\n", so->WorldPosition().x, so->WorldPosition().y,
                so->localScale.x, so->Parent()->Name().c_str(), gp->highlightingBlocks.size(), gp->currentShape.Get() == s);
    for (auto& b : s->ShapeBlocks) {
      auto* img = b.block->GetComponent<platform::Image>();
      std::printf(" block %s at %.1f,%.1f alpha %.2f sprite %p active %d\n", b.block->Name().c_str(), b.block->WorldPosition().x,
                  b.block->WorldPosition().y, img->color.a, (const void*)img->sprite, b.block->ActiveInHierarchy());
    }
    int items = 0;
    for (auto& it : e.LastDrawList().items) items += it.sprite == s->blockImage;
    std::printf(" draw items with the shape's sprite: %d\n", items);
  }
  // The picture was taken off target, so the pointer first moves to the exact place and gets a
  // frame there before the release.
  Post(e, platform::InputEvent::Type::PointerMove, target);
  e.Frame();
  Post(e, platform::InputEvent::Type::PointerUp, target);
  e.Frame();
}

}  // namespace

int main(int argc, char** argv) {
  Vec2 size{540, 960};
  fs::path out = "/tmp/playfield-preview";
  std::uint64_t seed = 7;
  int moves = 12;
  // Options are read as name and value pairs, so a last argument without a partner is not looked
  // at.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--size") {
      int w = 0, h = 0;
      if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "playfield_preview: bad --size %s\n", v.c_str());
        return 2;
      }
      size = {static_cast<float>(w), static_cast<float>(h)};
    } else if (a == "--out") {
      out = v;
    } else if (a == "--seed") {
      seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (a == "--moves") {
      moves = std::atoi(v.c_str());
    } else {
      std::fprintf(stderr, "usage: playfield_preview [--size WxH] [--out DIR] [--seed N] [--moves N]\n");
      return 2;
    }
  }
  fs::create_directories(out);
  platform::EngineConfig cfg;
  cfg.headless = true;
  cfg.virtualTime = true;
  cfg.backend.size = size;
  cfg.backend.render = platform::RenderBackend::Software;
  cfg.inMemoryStore = true;
  cfg.dataDir = (out / "data").string();
  cfg.seed = seed;
  platform::Engine engine(cfg);
  if (!engine.Init()) return 1;
  app::BuildGameScene(engine);
  // Gives the new scene time to settle before the first picture.
  for (int i = 0; i < 50; ++i) engine.Frame();
  int n = 1;
  Shot(engine, out, n, "start");
  bool dragShot = false, cascadeShot = false;
  for (int k = 0; k < moves; ++k) {
    Move m = PickMove();
    // When no shape fits, play ends early, but the final picture and state are still written.
    if (m.container < 0) break;
    bool clears = m.value >= 1000;
    // The one drag picture comes from the first clearing move, or from the third move if neither
    // of the first two clears.
    if (!dragShot && (clears || k == 2)) {
      DragWithShot(engine, m, out, n);
      dragShot = true;
    } else {
      app::DragShape(engine, m.container, m.row, m.column);
    }
    if (clears && !cascadeShot) {
      // Only 16 frames pass here, to catch the cascade midway; the 45 below then let it go on
      // before the next move is picked.
      for (int i = 0; i < 16; ++i) engine.Frame();
      Shot(engine, out, n, "clearing");
      cascadeShot = true;
    }
    for (int i = 0; i < 45; ++i) engine.Frame();
  }
  Shot(engine, out, n, "after-moves");
  std::printf("%s\n", app::PlayFieldState().dump().c_str());
  return 0;
}
