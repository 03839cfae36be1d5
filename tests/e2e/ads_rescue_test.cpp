// A rescue paid by a rewarded video, through the automation protocol on the real binary: a
// saved classic game on a checkerboard (no line can complete, only single blocks fit) is
// played until it is stuck, the rescue offer's video button opens the demo ad screen, the
// video is watched to the end, and the rescue clears the middle of the board.
#include "e2e/GameProcess.h"

namespace {

using e2e::json;
namespace fs = std::filesystem;
using Game = e2e::GameProcess;

// Builds a 10 by 10 board where cells with an even row plus column hold block 0 and the rest are
// holes (-1). Row 0 reads 0,-1,0,-1 and row 1 reads -1,0,-1,0, so no two holes share a side. The
// shape list 0,-1,-1 offers one single block and leaves two containers empty.
std::string CheckerboardSave() {
  std::string rows;
  for (int r = 0; r < 10; ++r) {
    rows += "<Row>";
    for (int c = 0; c < 10; ++c) rows += std::string(c ? "," : "") + ((r + c) % 2 == 0 ? "0" : "-1");
    rows += "</Row>";
  }
  return "<BoardData><ModeName>CLASSIC</ModeName><BlockData>" + rows +
         "</BlockData><ShapeInfo>0,-1,-1</ShapeInfo><Score>120</Score><TotalRescueDone>0</TotalRescueDone>"
         "<TotalFreeRescueDone>0</TotalFreeRescueDone><PlacedBombs></PlacedBombs><RemainingTime></RemainingTime>"
         "<MovesCount>6</MovesCount></BoardData>";
}

bool Active(const json& state, const std::string& screen) { return e2e::IsActive(state, screen); }

class AdsRescueTest : public ::testing::Test {
 protected:
  // Must stay above dataDir, which binds to the path inside it. The game is local to the test
  // body, so its process ends before this folder is removed.
  e2e::TempDir dir{"ads"};
  const fs::path& dataDir = dir.path();
};

TEST_F(AdsRescueTest, RescuePaidByARewardedVideoClearsTheMiddleOfTheBoard) {
  Game game(dataDir);
  ASSERT_TRUE(game.Started());
  json ads = game.Ask({{"cmd", "ads"}, {"unit", "rewarded"}, {"fill", true}});
  ASSERT_EQ(ads["ok"], true) << ads.dump();

  for (const char* key : {"IsTutorCompleted", "isBasicHelpShown"})
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}})["ok"], true);
  // Stored before the tap on btn-classic, because entering the mode is what brings the saved game
  // back.
  ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "GameProgressCLASSIC"}, {"string", CheckerboardSave()}})["ok"], true);
  // The splash waits 3.5 s and fades for 15 * 0.016 = 0.24 s, so 4 s leaves it behind.
  game.Ask({{"cmd", "advance"}, {"seconds", 4}});  // splash
  ASSERT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-classic"}})["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 1}});

  // Place single blocks into holes until the shapes on offer fit nowhere and the rescue opens.
  json state;
  // Each turn places at most one block, and the cap of 40 ends the test if the rescue never opens.
  for (int turn = 0; turn < 40; ++turn) {
    state = game.Ask({{"cmd", "state"}});
    if (Active(state, "Rescue")) break;
    const json& field = state["playfield"];
    ASSERT_TRUE(field.is_object()) << state.dump();
    bool moved = false;
    for (size_t k = 0; k < field["shapes"].size() && !moved; ++k) {
      // Only shape 0, the single block, can fit a hole here, so other shapes and empty containers
      // are passed over.
      if (field["shapes"][k] != 0) continue;
      for (int r = 0; r < 10 && !moved; ++r)
        for (int c = 0; c < 10 && !moved; ++c)
          if (field["cells"][r][c] == -1) {
            // A refused drop leaves moved false and the scan goes on to the next hole; an accepted
            // one ends all three loops.
            json placed = game.Ask({{"cmd", "drag_shape"}, {"container", k}, {"row", r}, {"column", c}});
            moved = placed.value("placed", false);
          }
    }
    // Runs even when nothing was placed, which gives the game time to notice that it is stuck.
    game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
  }
  ASSERT_TRUE(Active(state, "Rescue")) << "no rescue offered: " << state.dump();
  // Takes the earlier log lines away, so the drain at the end is about the video.
  game.Ask({{"cmd", "drain"}});

  ASSERT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-watch-video"}})["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
  json screen = game.Ask({{"cmd", "find"}, {"name", "AdScreen"}});
  ASSERT_EQ(screen["found"], true);
  EXPECT_EQ(screen["active"], true) << "the video is on screen";
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "AdScreen/txt-advertisement"}})["found"], true);
  // Paired with the check for 1 further down: opening the video must not count as a rescue, only
  // completing it.
  EXPECT_EQ(game.Ask({{"cmd", "state"}})["playfield"]["free_rescues"], 0) << "nothing paid before the reward";

  json done = game.Ask({{"cmd", "ad"}, {"action", "complete"}});
  ASSERT_EQ(done["ok"], true) << done.dump();
  EXPECT_EQ(done["unit"], "rewarded");
  game.Ask({{"cmd", "advance"}, {"seconds", 2}});

  state = game.Ask({{"cmd", "state"}});
  EXPECT_FALSE(Active(state, "Rescue"));
  const json& field = state["playfield"];
  ASSERT_TRUE(field.is_object());
  EXPECT_EQ(field["free_rescues"], 1);
  // Swapping the indices checks rows and columns 3 to 5 in one pass: 30 + 30 cells less the 9
  // shared ones, so 51 different cells must be empty.
  for (int i = 3; i <= 5; ++i)
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(field["cells"][i][j], -1) << "row " << i << " is cleared";
      EXPECT_EQ(field["cells"][j][i], -1) << "column " << i << " is cleared";
    }
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "AdScreen"}})["active"], false) << "the ad screen has gone";
  // A second sign that the ad is over: closing must be refused, not merely find a hidden screen.
  EXPECT_EQ(game.Ask({{"cmd", "ad"}, {"action", "close"}})["error"], "no ad on screen");

  json drained = game.Ask({{"cmd", "drain"}});
  std::vector<std::string> lines;
  for (const json& l : drained["log"]) lines.push_back(l.value("text", ""));
  // The whole line has to match, so a change to the wording or the amount in the game's log fails
  // here.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HandleRewarded event received: amount = 1, type = reward"),
            lines.end());
}

}  // namespace
