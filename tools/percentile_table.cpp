// Generates the score-percentile table (assets/percentile.txt) from simulated classic games.
//
// Each game runs the real play field headless (no rendering, virtual time, a fresh in-memory
// store, its own seed) and is played through pointer drags by a simple player: every legal
// placement of every offered shape is scored — lines it completes, how snugly it sits
// against filled cells and the walls, the holes it leaves — plus noise, and the best one is
// played; now and then a random legal placement is played instead. How much noise and how
// many random moves a game gets is drawn per game, so the games range from careless to
// careful players. A game ends when nothing fits (no rescue is taken); its final score is
// the sample.
//
// The table has one row "p%,s" per threshold s: p is the share of the simulated games whose
// final score is above s, so a final score above s places the player in the top p %. The
// first row is "100%,0". Thresholds are taken at the scores where p crosses 95, 90, 80, ...,
// 0.1 %, as far as the number of games supports (at least 10 games above a threshold).
//
//   percentile_table [--games N] [--seed S] [--jobs J] [--out FILE] [--method FILE]
//
// Defaults: 10000 games, seed 1, 8 jobs, assets/percentile.txt and assets/percentile-method.md
// in the source tree. Games are split over J worker processes; the result depends only on N
// and S. Example: build/release/tools/percentile_table --games 10000 --jobs 8
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/PlayFieldAutomation.h"
#include "app/prefabs/PlayField.h"
#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "save/GameMode.h"
#include "core/GamePlay.h"
#include "core/Ports.h"
#include "core/ScoreManager.h"
#include "core/ShapeInfo.h"
#include "economy/PercentRecordController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "theme/ThemeManager.h"

namespace {

using platform::GameObject;

// Stands in for the overlay: the first ending alert ends the simulated game.
struct EndWatch : platform::Component, game::IPlayFieldOverlay {
  bool ended = false;
  void EnableAlert(game::GameOverReason) override { ended = true; }
  void EnableAlert(std::string_view) override {}
  void ShowRescue(game::GameOverReason) override {}
  game::GameOverReason CurrentGameOverReason() const override { return game::GameOverReason::OUT_OF_MOVES; }
  void HideAlertBackground() override {}
};

// One simulated player's habits.
struct Player {
  double noise = 0;       // standard deviation added to every placement's value
  double randomMove = 0;  // probability of playing a random legal placement
};

struct Placement {
  int container = -1, row = 0, column = 0;
};

class Simulation {
 public:
  Simulation(std::uint64_t seed, Player player) : rng_(seed), player_(player) {
    platform::EngineConfig c;
    c.headless = true;
    c.virtualTime = true;
    c.backend.size = {720, 1280};
    c.backend.render = platform::RenderBackend::None;
    c.inMemoryStore = true;
    c.recordDevices = true;
    c.seed = seed;
    engine_ = std::make_unique<platform::Engine>(c);
    if (!engine_->Init()) throw std::runtime_error("the engine did not start");
    platform::Scene& s = engine_->GetScene();
    app::RegisterPlayFieldPrefab(*s.GetServices().resources);
    game::SetCurrentMode(game::GameMode::CLASSIC);
    GameObject* canvas = s.Construct([&]() -> GameObject* {
      GameObject* ctl = s.CreateObject("Controllers");
      ctl->AddComponent<game::ThemeManager>();
      watch_ = ctl->AddComponent<EndWatch>();
      s.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
      GameObject* cv = s.CreateObject("Canvas");
      cv->AddComponent<platform::CanvasScaler>();
      return cv;
    });
    s.Construct([&]() -> GameObject* {
      GameObject* root = (*s.GetServices().resources->FindPrefab(app::kPlayFieldPrefab))(s);
      root->SetParent(canvas, false);
      return root;
    });
    Frames(60);
  }

  // Plays to the end; the final score, or -1 when the game stalled (a bug, not a sample).
  int Play() {
    int failures = 0;
    for (int moves = 0; moves < 5000; ++moves) {
      if (watch_->ended) return Score();
      Placement p = Choose();
      if (p.container < 0) {
        // Nothing fits: the game's own fit check ends it shortly.
        for (int i = 0; i < 300 && !watch_->ended; ++i) Frames(1);
        return watch_->ended ? Score() : -1;
      }
      nlohmann::json a = app::DragShape(*engine_, p.container, p.row, p.column);
      if (!a.value("placed", false) && ++failures > 20) return -1;
      Settle();
    }
    return Score();  // a player who has made 5000 moves stops here
  }

 private:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame();
  }
  int Score() {
    game::ScoreManager* s = game::ScoreManager::Instance();
    return s ? s->Score : -1;
  }
  // Runs until the move's clears, refill and slide-ins are over.
  void Settle() {
    game::GamePlay* gp = game::GamePlay::Instance();
    Frames(24);
    for (int i = 0; i < 240 && !watch_->ended; ++i) {
      if (!gp->HasPendingBoardWork() && ShapesReady()) break;
      Frames(1);
    }
    Frames(6);
  }
  bool ShapesReady() {
    game::BlockShapeSpawner* sp = game::BlockShapeSpawner::Instance();
    bool any = false;
    for (size_t i = 0; i < 3; ++i) {
      game::ShapeInfo* s = sp->ShapeInContainer(i);
      if (!s) continue;
      if (s->ShapeBlocks.empty() || engine_->GetScene().IsTweening(s->gameObject())) return false;
      any = true;
    }
    return any;
  }

  // The board as filled flags, row-major.
  std::vector<char> Board(int& rows, int& cols) {
    game::GamePlay* gp = game::GamePlay::Instance();
    rows = gp->TotalRows();
    cols = gp->TotalColumns();
    std::vector<char> b(static_cast<size_t>(rows * cols), 0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (game::Block* cell = gp->CellAt(r, c)) b[static_cast<size_t>(r * cols + c)] = cell->isFilled ? 1 : 0;
    return b;
  }

  // The value of placing `s` with its first block on (r, c), or false when it does not fit.
  bool Evaluate(const std::vector<char>& board, int rows, int cols, const game::ShapeInfo& s, int r, int c,
                double& value) {
    std::vector<char> b = board;
    int contacts = 0;
    auto filled = [&](int rr, int cc) { return rr < 0 || cc < 0 || rr >= rows || cc >= cols || b[rr * cols + cc]; };
    for (const game::ShapeBlock& k : s.ShapeBlocks) {
      const int rr = r + k.rowID - s.startOffsetX, cc = c + k.columnID - s.startOffsetY;
      if (rr < 0 || cc < 0 || rr >= rows || cc >= cols || b[rr * cols + cc]) return false;
      b[rr * cols + cc] = 2;
    }
    for (const game::ShapeBlock& k : s.ShapeBlocks) {
      const int rr = r + k.rowID - s.startOffsetX, cc = c + k.columnID - s.startOffsetY;
      const int n[4][2] = {{rr - 1, cc}, {rr + 1, cc}, {rr, cc - 1}, {rr, cc + 1}};
      for (auto& q : n)
        if (filled(q[0], q[1]) && !(q[0] >= 0 && q[1] >= 0 && q[0] < rows && q[1] < cols && b[q[0] * cols + q[1]] == 2))
          ++contacts;
    }
    // Completed lines clear.
    std::vector<char> clearRow(rows, 1), clearCol(cols, 1);
    for (int rr = 0; rr < rows; ++rr)
      for (int cc = 0; cc < cols; ++cc)
        if (!b[rr * cols + cc]) clearRow[rr] = clearCol[cc] = 0;
    int lines = 0;
    for (char x : clearRow) lines += x;
    for (char x : clearCol) lines += x;
    for (int rr = 0; rr < rows; ++rr)
      for (int cc = 0; cc < cols; ++cc)
        if (clearRow[rr] || clearCol[cc]) b[rr * cols + cc] = 0;
    // Empty cells walled in on all four sides are hard to use.
    int holes = 0;
    for (int rr = 0; rr < rows; ++rr)
      for (int cc = 0; cc < cols; ++cc)
        if (!b[rr * cols + cc] && filled(rr - 1, cc) && filled(rr + 1, cc) && filled(rr, cc - 1) && filled(rr, cc + 1))
          ++holes;
    value = 100.0 * lines + 4.0 * contacts - 25.0 * holes;
    return true;
  }

  Placement Choose() {
    int rows = 0, cols = 0;
    std::vector<char> board = Board(rows, cols);
    game::BlockShapeSpawner* sp = game::BlockShapeSpawner::Instance();
    std::normal_distribution<double> noise(0, player_.noise > 0 ? player_.noise : 1e-9);
    std::vector<Placement> legal;
    Placement best;
    double bestValue = -1e18;
    for (int i = 0; i < 3; ++i) {
      game::ShapeInfo* s = sp->ShapeInContainer(static_cast<size_t>(i));
      if (!s || s->ShapeBlocks.empty()) continue;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          double v = 0;
          if (!Evaluate(board, rows, cols, *s, r, c, v)) continue;
          legal.push_back({i, r, c});
          v += noise(rng_);
          if (v > bestValue) {
            bestValue = v;
            best = {i, r, c};
          }
        }
    }
    if (legal.empty()) return {};
    if (std::uniform_real_distribution<double>(0, 1)(rng_) < player_.randomMove)
      return legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng_)];
    return best;
  }

  std::mt19937_64 rng_;
  Player player_;
  std::unique_ptr<platform::Engine> engine_;
  EndWatch* watch_ = nullptr;
};

// The habits of game `g`: drawn from the game's own seed, so a game plays the same wherever
// it runs.
Player PlayerFor(std::uint64_t seed) {
  std::mt19937_64 r(seed ^ 0x9e3779b97f4a7c15ull);
  std::uniform_real_distribution<double> u(0, 1);
  Player p;
  p.noise = 120.0 * u(r) * u(r);   // mostly careful, some careless
  p.randomMove = 0.25 * u(r) * u(r);
  return p;
}

int PlayOne(std::uint64_t seed) {
  try {
    Simulation sim(seed, PlayerFor(seed));
    return sim.Play();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game %llu: %s\n", static_cast<unsigned long long>(seed), e.what());
    return -1;
  }
}

struct Row {
  double percent;
  int score;
};

// Thresholds where the share of games above them crosses each target percentage.
std::vector<Row> BuildTable(std::vector<int> scores) {
  std::sort(scores.begin(), scores.end());
  const double n = static_cast<double>(scores.size());
  auto above = [&](int s) {
    return static_cast<double>(scores.end() - std::upper_bound(scores.begin(), scores.end(), s));
  };
  std::vector<Row> rows{{100, 0}};
  const double targets[] = {95, 90, 80, 70, 60, 50, 40, 30, 25, 20, 15, 10, 7.5, 5, 4, 3, 2, 1.5, 1, 0.5, 0.3, 0.2, 0.1};
  for (double t : targets) {
    if (n * t / 100 < 10) break;  // too few games above it to say
    // The smallest score with at most t % of the games above it.
    int s = -1;
    for (int v : scores)
      if (above(v) * 100 / n <= t) {
        s = v;
        break;
      }
    if (s <= rows.back().score) continue;
    const double p = above(s) * 100 / n;
    rows.push_back({p, s});
  }
  return rows;
}

std::string FormatPercent(double p) {
  // Two significant digits, as the game writes numbers ("90", "7.5", "0.3"); 100 stays 100.
  char buf[32];
  std::snprintf(buf, sizeof buf, p >= 99.5 ? "%.0f" : "%.2g", p);
  float f = std::strtof(buf, nullptr);
  return game::PercentRecordController::FormatFloat(f);
}

}  // namespace

int main(int argc, char** argv) {
  int games = 10000, jobs = 8;
  std::uint64_t seed = 1;
  std::string src = BP_ASSET_DIR;
  std::string out = src + "/percentile.txt", method = src + "/percentile-method.md";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "percentile_table: %s needs a value\n", a.c_str());
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--games") games = std::max(1, std::atoi(v.c_str()));
    else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--jobs") jobs = std::clamp(std::atoi(v.c_str()), 1, 64);
    else if (a == "--out") out = v;
    else if (a == "--method") method = v;
    else {
      std::fprintf(stderr, "percentile_table: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  platform::Log::SetEchoToStderr(false);
  const std::time_t started = std::time(nullptr);

  // Workers play games g = j, j + J, j + 2J, ... and write "g score" lines to a pipe.
  std::vector<int> scores(static_cast<size_t>(games), -1);
  std::vector<std::pair<pid_t, FILE*>> workers;
  for (int j = 0; j < jobs; ++j) {
    int fd[2];
    if (pipe(fd) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
      close(fd[0]);
      FILE* w = fdopen(fd[1], "w");
      for (int g = j; g < games; g += jobs) {
        std::fprintf(w, "%d %d\n", g, PlayOne(seed + static_cast<std::uint64_t>(g)));
        std::fflush(w);
      }
      std::fclose(w);
      _exit(0);
    }
    close(fd[1]);
    workers.emplace_back(pid, fdopen(fd[0], "r"));
  }
  int done = 0;
  for (auto& [pid, r] : workers) {
    int g = 0, s = 0;
    while (std::fscanf(r, "%d %d", &g, &s) == 2)
      if (g >= 0 && g < games) {
        scores[static_cast<size_t>(g)] = s;
        if (++done % 100 == 0) std::fprintf(stderr, "%d games\n", done);
      }
    std::fclose(r);
    waitpid(pid, nullptr, 0);
  }
  std::vector<int> valid;
  int stalled = 0;
  for (int s : scores) (s >= 0 ? valid.push_back(s) : void(++stalled));
  if (valid.size() < 100) {
    std::fprintf(stderr, "percentile_table: only %zu games finished\n", valid.size());
    return 1;
  }
  std::vector<Row> table = BuildTable(valid);

  std::ofstream t(out, std::ios::binary);
  for (const Row& r : table) t << FormatPercent(r.percent) << "%," << r.score << "\n";
  if (!t) return 1;

  std::sort(valid.begin(), valid.end());
  auto q = [&](double f) { return valid[static_cast<size_t>(f * (valid.size() - 1))]; };
  double mean = 0;
  for (int s : valid) mean += s;
  mean /= valid.size();
  std::ostringstream m;
  m << "# How the score-percentile table was made\n\n"
    << "`percentile.txt` maps final scores of classic games to the share of players they place the\n"
    << "player among (\"you're in the top p %\"). It was generated by `tools/percentile_table.cpp`,\n"
    << "never written by hand; run it again after a change to the rules, the shapes or the scoring:\n\n"
    << "    build/release/tools/percentile_table --games " << games << " --seed " << seed << "\n\n"
    << "## Method\n\n"
    << "- " << games << " classic games (seeds " << seed << " to " << seed + games - 1 << "), each on the real play\n"
    << "  field run headless with virtual time and a fresh store, played through pointer drags.\n"
    << "- The player scores every legal placement of every offered shape: 100 per line it\n"
    << "  completes, 4 per side of a placed block touching a filled cell or the wall, minus 25 per\n"
    << "  empty cell left walled in on all four sides; plus normal noise. It plays the best one, or\n"
    << "  with some probability a random legal placement instead.\n"
    << "- Each game draws its player's habits from its seed: noise 0 to 120 (the product of two\n"
    << "  uniform draws times 120, so most players are careful) and a random-move probability 0\n"
    << "  to 25 % (likewise). This spreads the games from careless to careful play.\n"
    << "- A game ends when no offered shape fits (no rescue is taken), or after 5000 moves. Its\n"
    << "  final score is one sample.\n"
    << "- Row `p%,s`: p is the share of the games whose final score is above s (two significant\n"
    << "  digits), so a final score above s is in the top p %. The first row is `100%,0`.\n"
    << "  Thresholds sit where p crosses\n"
    << "  95, 90, 80, 70, 60, 50, 40, 30, 25, 20, 15, 10, 7.5, 5, 4, 3, 2, 1.5, 1, 0.5, 0.3, 0.2\n"
    << "  and 0.1 %, as long as at least 10 games lie above the threshold.\n\n"
    << "## This table\n\n"
    << "- Games finished: " << valid.size() << " (stalled and left out: " << stalled << ").\n"
    << "- Final scores: minimum " << valid.front() << ", median " << q(0.5) << ", mean "
    << static_cast<int>(mean + 0.5) << ", 90th percentile " << q(0.9) << ", maximum " << valid.back() << ".\n"
    << "- Rows: " << table.size() << ".\n\n"
    << "Simulated players are not people: the table is a stand-in until scores of real players can\n"
    << "be collected, and its top rows rest on few games.\n";
  std::ofstream mf(method, std::ios::binary);
  mf << m.str();
  std::fprintf(stderr, "wrote %s (%zu rows) and %s in %lds\n", out.c_str(), table.size(), method.c_str(),
               static_cast<long>(std::time(nullptr) - started));
  return mf ? 0 : 1;
}
