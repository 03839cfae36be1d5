// A fresh installation through the real binary: the tutorial's two lessons, the hand-over to
// a classic game, and the state the protocol reports on the way (the help on screen, the
// tutorial's next step, the closed cells).
#include "e2e/GameProcess.h"

namespace {

using e2e::json;

json Field(e2e::GameProcess& game) { return game.State()["playfield"]; }

bool Place(e2e::GameProcess& game, int container, int row, int column) {
  json a = game.Ask({{"cmd", "drag_shape"}, {"container", container}, {"row", row}, {"column", column}});
  return a.value("placed", false);
}

TEST(TutorialEndToEnd, AFreshInstallationPlaysBothLessonsAndGoesOnInAClassicGame) {
  const e2e::TempDir dir("tutorial");
  e2e::GameProcess game(dir.path(), {"--seed", "5", "--lang", "en"});
  ASSERT_TRUE(game.Started());
  game.Advance(4.5);  // the splash; the lesson text and the board are ready
  json s = game.State();
  ASSERT_EQ(s["ok"], true) << s.dump();
  EXPECT_EQ(s["mode"], "TUTORIAL");
  EXPECT_EQ(s["help"], "Help-Classic");
  EXPECT_EQ(game.Ask({{"cmd", "prefs"}})["prefs"]["IsTutorCompleted"], 1);
  json f = s["playfield"];
  ASSERT_TRUE(f.is_object()) << s.dump();
  EXPECT_EQ(f["tutor_step"], 1);
  EXPECT_EQ(f["closed"].size(), 90u);
  for (const json& rc : f["closed"]) EXPECT_NE(rc[1], 2) << rc.dump();
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "TutorialGamePlay/txt-tutor"}})["text"], "Drag the block into the marked column");
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "tutor-highlight"}})["found"], true);

  ASSERT_TRUE(Place(game, 0, 1, 2));
  game.Advance(0.5);
  EXPECT_EQ(game.State()["help"], nullptr) << "the first press ends the hand demonstration";
  ASSERT_TRUE(Place(game, 0, 6, 2));
  game.Advance(2);
  f = Field(game);
  EXPECT_EQ(f["tutor_step"], 2);
  for (const json& rc : f["closed"]) EXPECT_NE(rc[0], 2) << rc.dump();
  EXPECT_EQ(f["cells"][2][0], 0) << "the row's start cell";

  ASSERT_TRUE(Place(game, 0, 2, 1));
  game.Advance(0.5);
  ASSERT_TRUE(Place(game, 0, 2, 6));
  game.Advance(1);
  s = game.State();
  ASSERT_TRUE(s["alert"].is_object()) << s.dump();
  EXPECT_EQ(s["alert"]["text"], "Well done! Let’s play!");
  game.Advance(3.5);
  s = game.State();
  EXPECT_EQ(s["mode"], "CLASSIC");
  EXPECT_EQ(s["stack"], json::array({"GamePlay"}));
  EXPECT_EQ(s["active"], json::array({"GamePlay"}));
  ASSERT_TRUE(s["playfield"].is_object());
  EXPECT_EQ(s["playfield"]["tutor_step"], nullptr);
  EXPECT_TRUE(s["playfield"]["closed"].empty());
  EXPECT_EQ(s["playfield"]["moves"], 0);
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "TutorialGamePlay"}})["found"], false);

  // The classic game is playable, and the back key reaches its pause screen.
  game.Advance(0.5);
  bool placed = false;
  for (int c = 0; c < 10 && !placed; ++c) placed = Place(game, 0, 0, c);
  EXPECT_TRUE(placed);
  game.Ask({{"cmd", "key"}, {"key", "back"}});
  game.Step(30);
  EXPECT_TRUE(e2e::IsActive(game.State(), "Paused"));
}

}  // namespace

namespace {

// Shapes dropped into the just-cleared column while the lessons change: the second lesson
// still opens with its own three shapes.
TEST(TutorialEndToEnd, TheSecondLessonOpensWithItsOwnThreeShapes) {
  const e2e::TempDir dir("tutorial-change");
  e2e::GameProcess game(dir.path(), {"--seed", "3", "--lang", "en"});
  ASSERT_TRUE(game.Started());
  game.Step(240);
  ASSERT_TRUE(Place(game, 0, 1, 2));
  game.Step(30);
  ASSERT_TRUE(Place(game, 0, 6, 2));
  game.Step(30);
  Place(game, 0, 3, 2);
  game.Advance(3);
  json f = Field(game);
  EXPECT_EQ(f["tutor_step"], 2);
  ASSERT_EQ(f["shapes"].size(), 3u) << f.dump();
  for (const json& id : f["shapes"]) EXPECT_GE(id.get<int>(), 0) << f["shapes"].dump();
  for (const json& rc : f["closed"]) EXPECT_NE(rc[0], 2) << rc.dump();
}

}  // namespace
