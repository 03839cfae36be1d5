// The end of a game through the automation protocol on the real binary: a saved classic game
// whose offered 3 x 3 square fits nowhere on a checkerboard ends at once; the rescue offer is
// turned down and the game-over card opens. Its sound is the fanfare only on a new best score
// (the loss sound otherwise), and the rescue card has left by the first frame of the game-over
// card.
#include "e2e/GameProcess.h"

namespace {

using e2e::json;
namespace fs = std::filesystem;
using Game = e2e::GameProcess;

std::string StuckSave(int score) {
  std::string rows;
  for (int r = 0; r < 10; ++r) {
    rows += "<Row>";
    for (int c = 0; c < 10; ++c) rows += std::string(c ? "," : "") + ((r + c) % 2 == 0 ? "0" : "-1");
    rows += "</Row>";
  }
  return "<BoardData><ModeName>CLASSIC</ModeName><BlockData>" + rows + "</BlockData><ShapeInfo>18,-1,-1</ShapeInfo><Score>" +
         std::to_string(score) +
         "</Score><TotalRescueDone>0</TotalRescueDone><TotalFreeRescueDone>0</TotalFreeRescueDone>"
         "<PlacedBombs></PlacedBombs><RemainingTime></RemainingTime><MovesCount>6</MovesCount></BoardData>";
}

std::vector<std::string> Clips(const json& drained) {
  std::vector<std::string> out;
  for (const json& s : drained["sounds"]) out.push_back(s.value("clip", ""));
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(MomentsEndToEnd, TheGameOverFanfarePlaysOnlyForANewBestAndTheRescueCardLeavesFirst) {
  struct Case {
    const char* what;
    int best;  // -1: none stored
    int score;
    bool fanfare;
  };
  const Case cases[] = {
      {"beats the best", 100, 120, true},
      {"below the best", 500, 120, false},
      {"equals the best", 120, 120, false},
      {"a first score above 0", -1, 120, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    e2e::TempDir dir{"moments"};
    Game game(dir.path());
    ASSERT_TRUE(game.Started());
    for (const char* key : {"IsTutorCompleted", "isBasicHelpShown"})
      ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}})["ok"], true);
    if (k.best >= 0) {
      ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "BestScore_CLASSIC"}, {"int", k.best}})["ok"], true);
    }
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "GameProgressCLASSIC"}, {"string", StuckSave(k.score)}})["ok"], true);
    game.Ask({{"cmd", "advance"}, {"seconds", 4}});  // splash
    ASSERT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-classic"}})["ok"], true);
    json state;
    for (int i = 0; i < 20 && !e2e::IsActive(state, "Rescue"); ++i) {
      game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
      state = game.Ask({{"cmd", "state"}});
    }
    ASSERT_TRUE(e2e::IsActive(state, "Rescue")) << state.dump();
    game.Ask({{"cmd", "advance"}, {"seconds", 1}});
    game.Ask({{"cmd", "drain"}});

    ASSERT_EQ(game.Ask({{"cmd", "tap"}, {"target", "Rescue/btn-close"}})["ok"], true);
    state = game.Ask({{"cmd", "state"}});
    EXPECT_TRUE(e2e::IsActive(state, "GameOver")) << state.dump();
    EXPECT_FALSE(e2e::IsActive(state, "Rescue")) << "the two cards never show together";
    const std::vector<std::string> clips = Clips(game.Ask({{"cmd", "drain"}}));
    EXPECT_EQ(Has(clips, "fanfare"), k.fanfare);
    EXPECT_EQ(Has(clips, "gameOver"), !k.fanfare);
    // The score counts up on the card and ends on the final score.
    game.Ask({{"cmd", "advance"}, {"seconds", 1.5}});
    EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "GameOver/txt-score"}})["text"], std::to_string(k.score));
  }
}

}  // namespace
