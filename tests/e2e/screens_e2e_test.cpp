// The screens through the real binary and the automation protocol: launch, splash, a classic
// game, a hint paid from the coin label, pause, home, the same game again, the back key.
#include "e2e/GameProcess.h"

namespace {

using e2e::json;
namespace fs = std::filesystem;

// The game with the seed and language this walk expects.
class Game : public e2e::GameProcess {
 public:
  explicit Game(const fs::path& dataDir) : GameProcess(dataDir, {"--seed", "11", "--lang", "en"}) {
    if (Started()) SkipFirstLaunch();
  }
};

using Names = std::vector<std::string>;

// Past the splash, into a game of the mode behind `button`, with one shape placed.
void StartWithOneMove(Game& game, const std::string& button) {
  game.Advance(4);
  ASSERT_EQ(game.Tap(button)["ok"], true);
  game.Advance(1);
  ASSERT_EQ(game.Ask({{"cmd", "drag_shape"}, {"container", 0}, {"row", 0}, {"column", 0}})["placed"], true);
}

TEST(ScreensEndToEnd, SplashClassicPauseHomeSameBoardBackKey) {
  const e2e::TempDir dir("screens");
  Game game(dir.path());
  json s = game.State();
  ASSERT_EQ(s["ok"], true) << s.dump();
  ASSERT_TRUE(s["stack"].is_array()) << s.dump();

  game.Ask({{"cmd", "step"}, {"frames", 60}});
  s = game.State();
  EXPECT_EQ(s["splash"], true);
  EXPECT_EQ(s["stack"], Names{"MainScreen"});
  EXPECT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-classic"}})["ok"], true);
  game.Ask({{"cmd", "step"}, {"frames", 20}});
  EXPECT_EQ(game.State()["stack"], Names{"MainScreen"}) << "the splash takes every touch";

  game.Ask({{"cmd", "advance"}, {"seconds", 3.5}});
  s = game.State();
  ASSERT_EQ(s["splash"], false);
  EXPECT_EQ(s["language"], "EN");
  EXPECT_EQ(s["sound"], true);

  ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 1}});
  s = game.State();
  EXPECT_EQ(s["mode"], "CLASSIC");
  EXPECT_EQ(s["stack"], Names{"GamePlay"});
  ASSERT_TRUE(s["playfield"].is_object()) << s.dump();
  // One move, so the board is not the empty one a new game would show.
  json moved = game.Ask({{"cmd", "drag_shape"}, {"container", 0}, {"row", 0}, {"column", 0}});
  game.Ask({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(moved["placed"], true) << moved.dump();
  // The play field's coin label follows the balance a hint is paid from.
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "GamePlay/Coins/txt-coins"}})["text"], "15");
  ASSERT_EQ(game.Tap("btn-shuffle")["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(game.State()["coins"], 10);
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "GamePlay/Coins/txt-coins"}})["text"], "10");
  const json board = game.State()["playfield"];

  ASSERT_EQ(game.Tap("btn-pause")["ok"], true);
  s = game.State();
  EXPECT_EQ(s["stack"], Names{"GamePlay"});  // shown directly: not pushed
  ASSERT_EQ(game.Tap("Paused/btn-home")["ok"], true);
  s = game.State();
  EXPECT_EQ(s["stack"], (Names{"GamePlay", "MainScreen"}));

  ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
  s = game.State();
  EXPECT_EQ(s["stack"], Names{"GamePlay"});
  EXPECT_EQ(s["playfield"]["cells"], board["cells"]);  // the same game goes on
  EXPECT_EQ(s["playfield"]["score"], board["score"]);

  game.Ask({{"cmd", "key"}, {"key", "back"}});
  game.Ask({{"cmd", "step"}, {"frames", 30}});
  s = game.State();
  EXPECT_EQ(s["stack"], (Names{"GamePlay", "Paused"}));
  const Names active = s["active"].get<Names>();
  ASSERT_FALSE(active.empty());
  EXPECT_EQ(active.back(), "Paused");
}

// Restart on the pause screen throws the running game away, although every placement has
// saved it: the new play field must not restore it.
TEST(ScreensEndToEnd, RestartFromThePauseScreenStartsAFreshGame) {
  const e2e::TempDir dir("restart");
  Game game(dir.path());
  StartWithOneMove(game, "btn-classic");
  game.Advance(1);
  ASSERT_EQ(game.State()["playfield"]["moves"], 1);
  ASSERT_EQ(game.Tap("btn-pause")["ok"], true);
  ASSERT_EQ(game.Tap("Paused/btn-restart")["ok"], true);
  game.Advance(1);
  const json s = game.State();
  EXPECT_EQ(s["stack"], Names{"GamePlay"});
  EXPECT_EQ(s["playfield"]["moves"], 0) << s.dump();
  EXPECT_EQ(s["playfield"]["score"], 0);
  for (const json& row : s["playfield"]["cells"])
    for (const json& cell : row) EXPECT_EQ(cell, -1);
}

// The back key on the game-over screen keeps the finished play field under the menu; the
// same mode then starts a new game rather than showing the finished board again.
TEST(ScreensEndToEnd, AfterGameOverAndTheBackKeyTheSameModeStartsAFreshGame) {
  const e2e::TempDir dir("over");
  Game game(dir.path());
  StartWithOneMove(game, "btn-timed");
  game.Advance(66);  // the countdown runs out: the alert, then the rescue offer
  json s = game.State();
  ASSERT_EQ(s["stack"], (Names{"GamePlay", "Rescue"})) << s.dump();
  ASSERT_EQ(game.Tap("Rescue/btn-close")["ok"], true);
  game.Advance(1);
  ASSERT_EQ(game.State()["stack"], (Names{"GamePlay", "GameOver"}));
  game.Ask({{"cmd", "key"}, {"key", "back"}});
  game.Advance(1);
  ASSERT_EQ(game.State()["stack"], (Names{"GamePlay", "MainScreen"}));

  ASSERT_EQ(game.Tap("btn-timed")["ok"], true);
  game.Advance(1.5);
  s = game.State();
  EXPECT_EQ(s["stack"], Names{"GamePlay"});
  const json& field = s["playfield"];
  ASSERT_TRUE(field.is_object()) << s.dump();
  EXPECT_EQ(field["score"], 0);
  EXPECT_EQ(field["moves"], 0);
  EXPECT_EQ(field["timer_running"], true);
  EXPECT_GT(field["time_remaining"].get<double>(), 55.0);
}

}  // namespace

// Every number is grouped by the language's own separator: the mode card's best score in three
// languages that group differently.
TEST(ScreensEndToEnd, NumbersAreGroupedByTheLanguagesSeparator) {
  const struct {
    const char* lang;
    const char* shown;
  } cases[] = {{"en", "12,345"}, {"de", "12.345"}, {"ru", "12\u00a0345"}};
  for (const auto& k : cases) {
    const e2e::TempDir dir(std::string("numbers-") + k.lang);
    e2e::GameProcess game(dir.path(), {"--seed", "11", "--lang", k.lang});
    ASSERT_TRUE(game.Started());
    game.SkipFirstLaunch();
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "BestScore_CLASSIC"}, {"int", 12345}})["ok"], true);
    game.Advance(4);
    const json found = game.Ask({{"cmd", "find"}, {"name", "btn-classic/txt-value"}});
    EXPECT_EQ(found["text"], k.shown) << k.lang;
  }
}
