// A blast game survives the app being sent to the background and killed: a new process on the
// same data folder, blast chosen again, shows the same board, bombs, shapes and score.
#include "e2e/GameProcess.h"

namespace {

using e2e::GameProcess;
using e2e::json;

// Skips the splash and starts (or resumes) a blast game.
void EnterBlast(GameProcess& game) {
  for (const char* key : {"IsTutorCompleted", "isBasicHelpShown", "isHelpShown_BLAST"})
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}})["ok"], true);
  game.Advance(4);
  ASSERT_EQ(game.Tap("btn-blast")["ok"], true);
  game.Advance(1.5);
}

// Places one offered shape somewhere on the board; false when none could be placed.
bool PlaceSomething(GameProcess& game) {
  json pf = game.State()["playfield"];
  if (!pf.is_object()) return false;
  for (int container = 0; container < 3; ++container) {
    if (pf["shapes"][container] == -1) continue;
    for (int row = 0; row < pf["rows"].get<int>(); ++row)
      for (int column = 0; column < pf["columns"].get<int>(); ++column) {
        if (pf["cells"][row][column] != -1) continue;
        json a = game.Ask({{"cmd", "drag_shape"}, {"container", container}, {"row", row}, {"column", column}});
        if (a.value("placed", false)) {
          game.Advance(1);  // the check, the clears, the refill and the bomb step
          return true;
        }
      }
  }
  return false;
}

json Snapshot(const json& pf) {
  return {{"cells", pf["cells"]}, {"bombs", pf["bombs"]}, {"shapes", pf["shapes"]},
          {"score", pf["score"]}, {"moves", pf["moves"]}, {"rows", pf["rows"]}, {"columns", pf["columns"]}};
}

TEST(BlastResume, TheSameGameComesBackInANewProcess) {
  e2e::TempDir dir("blast");
  json before;
  {
    GameProcess game(dir.path(), {"--seed", "5", "--lang", "en"});
    ASSERT_TRUE(game.Started());
    EnterBlast(game);
    json s = game.State();
    ASSERT_EQ(s["mode"], "BLAST") << s.dump();
    for (int move = 0; move < 7; ++move) ASSERT_TRUE(PlaceSomething(game)) << "move " << move;
    json pf = game.State()["playfield"];
    ASSERT_GE(pf["bombs"].size(), 1u) << "a bomb comes after the fifth placement: " << pf.dump();
    before = Snapshot(pf);
    ASSERT_EQ(game.Ask({{"cmd", "app"}, {"state", "background"}})["ok"], true);
    // The process is killed while in the background (the destructor kills it).
  }
  GameProcess again(dir.path(), {"--seed", "99", "--lang", "en"});
  ASSERT_TRUE(again.Started());
  EnterBlast(again);
  json pf = again.State()["playfield"];
  ASSERT_TRUE(pf.is_object());
  EXPECT_EQ(Snapshot(pf), before);
}

}  // namespace
