// Interruptions through the automation protocol on the real binary: a bomb ending cut off by
// Home, the app sent to the background in the middle of a move, the back key during an
// ending and under a full-screen ad, and the timed countdown under an ad.
#include "e2e/GameProcess.h"

#include <pugixml.hpp>

namespace {

using e2e::GameProcess;
using e2e::IsActive;
using e2e::json;

// A saved game of `mode` whose row 9 lacks only its first cell, with one-block shapes.
std::string AlmostFullRowSave(const std::string& mode, const std::string& bombs = "") {
  std::string rows;
  for (int r = 0; r < 10; ++r) {
    rows += "<Row>";
    for (int c = 0; c < 10; ++c) rows += std::string(c ? "," : "") + (r == 9 && c > 0 ? "3" : "-1");
    rows += "</Row>";
  }
  return "<BoardData><ModeName>" + mode + "</ModeName><BlockData>" + rows +
         "</BlockData><ShapeInfo>0,0,0</ShapeInfo><Score>0</Score><TotalRescueDone>0</TotalRescueDone>"
         "<TotalFreeRescueDone>0</TotalFreeRescueDone><PlacedBombs>" + bombs +
         "</PlacedBombs><RemainingTime>60</RemainingTime><MovesCount>1</MovesCount></BoardData>";
}

void SetPrefs(GameProcess& game, std::initializer_list<const char*> keys) {
  for (const char* key : keys) ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}})["ok"], true) << key;
}

// Past the splash, then into the mode (its saved game, if any, comes back).
void Enter(GameProcess& game, const std::string& button, const std::string& modeName, const std::string& save) {
  SetPrefs(game, {"IsTutorCompleted", "isBasicHelpShown"});
  ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "isHelpShown_" + modeName}, {"int", 1}})["ok"], true);
  if (!save.empty()) {
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "GameProgress" + modeName}, {"string", save}})["ok"], true);
  }
  game.Advance(4);
  ASSERT_EQ(game.Tap(button)["ok"], true);
  game.Advance(1);
}

TEST(InterruptionsEndToEnd, ABombEndingCutOffByHomeOpensNothingOverTheMenuAndComesOnReturn) {
  e2e::TempDir dir("bomb-home");
  GameProcess game(dir.path());
  ASSERT_TRUE(game.Started());
  Enter(game, "btn-blast", "BLAST", AlmostFullRowSave("BLAST", R"(<Bomb rowID="0" columnID="0" bombCounter="1"/>)"));
  json placed = game.Ask({{"cmd", "drag_shape"}, {"container", 1}, {"row", 4}, {"column", 4}});
  ASSERT_EQ(placed["placed"], true) << placed.dump();
  game.Tap("btn-pause");  // 0.35 s after the drop: its countdown step (at 0.6 s) is still to come
  game.Ask({{"cmd", "tap"}, {"target", "btn-home"}});
  game.Advance(5);
  json s = game.State();
  EXPECT_EQ(s["active"], json::array({"MainScreen"})) << s.dump();
  EXPECT_TRUE(s["alert"].is_null()) << s.dump();
  ASSERT_EQ(game.Tap("btn-blast")["ok"], true);
  game.Advance(4);
  s = game.State();
  EXPECT_TRUE(IsActive(s, "Rescue")) << "the ending comes once the field is back: " << s.dump();
}

TEST(InterruptionsEndToEnd, TheBackgroundAtAnyFrameOfAClearingMoveSavesTheSettledBoard) {
  for (int frames : {0, 1, 6, 7, 12, 24}) {
    e2e::TempDir dir("background-" + std::to_string(frames));
    GameProcess game(dir.path());
    ASSERT_TRUE(game.Started());
    Enter(game, "btn-classic", "CLASSIC", AlmostFullRowSave("CLASSIC"));
    ASSERT_EQ(game.Ask({{"cmd", "drag_shape"}, {"container", 0}, {"row", 9}, {"column", 0}})["placed"], true);
    if (frames > 0) game.Step(frames);
    game.Ask({{"cmd", "app"}, {"state", "background"}});
    json prefs = game.Ask({{"cmd", "prefs"}})["prefs"];
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(prefs.value("GameProgressCLASSIC", "").c_str())) << frames;
    pugi::xml_node root = doc.document_element();
    int i = 0;
    std::string row9;
    for (pugi::xml_node n : root.child("BlockData").children("Row"))
      if (i++ == 9) row9 = n.text().as_string();
    EXPECT_EQ(row9, "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1") << frames << " frames after the drop";
    EXPECT_EQ(root.child("Score").text().as_int(), 200) << frames << " frames after the drop";
  }
}

TEST(InterruptionsEndToEnd, TheBackKeyDuringAnEndingLeavesThePlayFieldAlone) {
  e2e::TempDir dir("ending-back");
  GameProcess game(dir.path());
  ASSERT_TRUE(game.Started());
  std::string save = AlmostFullRowSave("TIMED");
  save.replace(save.find("<RemainingTime>60"), 17, "<RemainingTime>1");
  Enter(game, "btn-timed", "TIMED", save);
  game.Advance(0.6);  // the time is up; the alert darkens
  json s = game.State();
  ASSERT_FALSE(s["alert"].is_null()) << s.dump();
  game.Ask({{"cmd", "key"}, {"key", "back"}});
  game.Step(20);
  s = game.State();
  EXPECT_FALSE(IsActive(s, "Paused")) << s.dump();
  game.Advance(4);
  s = game.State();
  EXPECT_TRUE(IsActive(s, "Rescue")) << s.dump();
  EXPECT_FALSE(IsActive(s, "Paused")) << s.dump();
  EXPECT_FALSE(game.Ask({{"cmd", "prefs"}})["prefs"].contains("GameProgressTIMED"));
}

TEST(InterruptionsEndToEnd, AFullScreenAdKeepsTheBackKeyAndHoldsTheCountdown) {
  e2e::TempDir dir("ad-back");
  GameProcess game(dir.path());
  ASSERT_TRUE(game.Started());
  SetPrefs(game, {"AllowInters", "IsTutorCompleted"});  // no tutorial at the first frame
  game.Advance(62);  // past the interstitials' interval
  Enter(game, "btn-timed", "TIMED", "");
  json s = game.State();
  ASSERT_TRUE(IsActive(s, "AdScreen")) << "the entry interstitial, listed among the active screens: " << s.dump();
  const double left = s["playfield"]["time_remaining"].get<double>();
  game.Advance(3);
  s = game.State();
  ASSERT_TRUE(IsActive(s, "AdScreen"));
  EXPECT_EQ(s["playfield"]["time_remaining"].get<double>(), left) << "the countdown ran under the ad";
  game.Ask({{"cmd", "key"}, {"key", "back"}});
  game.Step(20);
  s = game.State();
  EXPECT_TRUE(IsActive(s, "AdScreen")) << s.dump();
  EXPECT_FALSE(IsActive(s, "Paused")) << "the back key reached the play field under the ad: " << s.dump();
  game.Ask({{"cmd", "ad"}, {"action", "close"}});
  game.Advance(1);
  s = game.State();
  EXPECT_LT(s["playfield"]["time_remaining"].get<double>(), left) << "the countdown runs again";

  // Pause, then Home after the interval: the interstitial opens over the menu, and the back
  // key does not quit the app under it.
  game.Ask({{"cmd", "tap"}, {"target", "btn-pause"}});
  game.Advance(61);
  game.Ask({{"cmd", "tap"}, {"target", "btn-home"}});
  game.Step(10);
  s = game.State();
  ASSERT_TRUE(IsActive(s, "AdScreen")) << s.dump();
  game.Ask({{"cmd", "key"}, {"key", "back"}});
  s = game.State();
  ASSERT_EQ(s["ok"], true) << "the back key under the ad quit the app";
  EXPECT_TRUE(IsActive(s, "AdScreen"));
  EXPECT_TRUE(IsActive(s, "MainScreen"));
}

// The coin shop (opened by a hint the player cannot pay for) and the rating prompt cover the
// board: the countdown holds under them and runs again once they are closed.
TEST(InterruptionsEndToEnd, TheShopAndTheRatingPromptHoldTheCountdown) {
  struct Case {
    const char* screen;
    int taps;  // of the clear-field hint in play: the second finds 5 of its 10 coins
  } cases[] = {{"Shop", 2}, {"RateScreen", 0}};
  for (const Case& c : cases) {
    e2e::TempDir dir(std::string("cover-") + c.screen);
    if (c.taps == 0) {
      // A run that passes the quarter hour of play: the prompt opens at the next game start.
      GameProcess first(dir.path());
      ASSERT_EQ(first.Ask({{"cmd", "set_pref"}, {"key", "timeInApp"}, {"int", 899}})["ok"], true);
      first.Advance(2);
      first.Ask({{"cmd", "app"}, {"state", "quit"}});
      ASSERT_EQ(first.WaitForExit(), 0);
    }
    GameProcess game(dir.path());
    ASSERT_TRUE(game.Started());
    Enter(game, "btn-timed", "TIMED", "");
    for (int i = 0; i < c.taps; ++i) ASSERT_EQ(game.Tap("btn-clear-field")["ok"], true);
    game.Advance(1);  // the pop-up's opening
    json s = game.State();
    ASSERT_TRUE(IsActive(s, c.screen)) << s.dump();
    const double left = s["playfield"]["time_remaining"].get<double>();
    game.Advance(20);
    s = game.State();
    EXPECT_EQ(s["playfield"]["time_remaining"].get<double>(), left) << "the countdown ran under " << c.screen;
    ASSERT_EQ(game.Tap(std::string(c.screen) + "/btn-close")["ok"], true);
    game.Advance(1);
    s = game.State();
    EXPECT_FALSE(IsActive(s, c.screen)) << s.dump();
    EXPECT_LT(s["playfield"]["time_remaining"].get<double>(), left - 0.5) << "the countdown runs again";
  }
}

// Time in the background is not the game's: the countdown, the play time and the ad level
// timer hold while the app is away, and a game left there stays saved.
TEST(InterruptionsEndToEnd, TheBackgroundHoldsTheCountdownThePlayTimeAndTheAdTimer) {
  e2e::TempDir dir("background-hold");
  {
    GameProcess game(dir.path());
    ASSERT_TRUE(game.Started());
    Enter(game, "btn-timed", "TIMED", "");
    game.Advance(30);
    json s = game.State();
    ASSERT_TRUE(IsActive(s, "GamePlay")) << s.dump();
    const double left = s["playfield"]["time_remaining"].get<double>();
    game.Ask({{"cmd", "app"}, {"state", "background"}});
    game.Advance(65);
    s = game.State();
    EXPECT_EQ(s["playfield"]["time_remaining"].get<double>(), left) << "the countdown ran in the background";
    EXPECT_FALSE(IsActive(s, "Rescue")) << s.dump();
    EXPECT_TRUE(game.Ask({{"cmd", "prefs"}})["prefs"].contains("GameProgressTIMED")) << "the saved game is gone";
    game.Ask({{"cmd", "app"}, {"state", "foreground"}});
    game.Advance(1);
    EXPECT_LT(game.State()["playfield"]["time_remaining"].get<double>(), left) << "the countdown runs again";
    game.Ask({{"cmd", "app"}, {"state", "quit"}});
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  GameProcess again(dir.path());
  ASSERT_TRUE(again.Started());
  const int played = again.Ask({{"cmd", "prefs"}})["prefs"].value("timeInApp", -1);
  EXPECT_GE(played, 34);
  EXPECT_LT(played, 60) << "the background counted as play time";

  // The level timer: 30 s of play, 340 s away, then the rest of the 6 minutes.
  SetPrefs(again, {"AllowInters"});
  again.Advance(62);  // past the interstitials' interval, so only the level timer decides
  ASSERT_EQ(again.Tap("btn-classic")["ok"], true);
  again.Advance(30);
  again.Ask({{"cmd", "app"}, {"state", "background"}});
  again.Advance(340);
  again.Ask({{"cmd", "app"}, {"state", "foreground"}});
  again.Advance(1);
  json s = again.State();
  EXPECT_FALSE(IsActive(s, "AdOverlay") || IsActive(s, "AdScreen")) << "the background counted towards the level timer";
  again.Advance(330);
  EXPECT_TRUE(IsActive(again.State(), "AdOverlay")) << "six minutes in the app announce the ad";
}

}  // namespace
