// Play time across launches through the real binary: a rating prompt that becomes due in one
// run opens at the next game start of the next run; every regular way of quitting writes the
// quit-time keys (a kill loses them); the milestone events land in analytics.jsonl.
#include "e2e/GameProcess.h"

#include <fstream>

namespace {

using e2e::json;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Every test here lets one process change the data folder and a later one read it back, so each
// earlier Game sits in its own block and has exited before the next opens the same folder. SetPref
// puts a counter just short of a threshold, Advance or a tapped button carries it over, and the
// protocol's replies show what the running game believes. Prefs shows what is stored, and the two
// differ until a regular quit. The fixed language matters because one test compares the English
// thank-you text.
class Game : public e2e::GameProcess {
 public:
  explicit Game(const fs::path& dataDir) : GameProcess(dataDir, {"--seed", "5", "--lang", "en"}) {}
  json Prefs() { return Ask({{"cmd", "prefs"}})["prefs"]; }
  // ASSERT_EQ needs a void function and on failure leaves only SetPref: the calling test carries
  // on without the preference.
  void SetPref(const std::string& key, int value) {
    ASSERT_EQ(Ask({{"cmd", "set_pref"}, {"key", key}, {"int", value}})["ok"], true) << key;
  }
  // No tutorial and no hand demonstration: either keeps the prompt back at a game start.
  void SkipFirstRunHelp() {
    SetPref("IsTutorCompleted", 1);
    SetPref("isBasicHelpShown", 1);
  }
  json Find(const std::string& name) { return Ask({{"cmd", "find"}, {"name", name}}); }
};

TEST(RatePromptEndToEnd, DueInOneRunItOpensAtTheNextGameStartOfTheNext) {
  const e2e::TempDir dir("rate");
  {
    Game game(dir.path());
    game.SkipFirstRunHelp();
    // One second short of the 900 s point, so the two seconds advanced below cross it.
    game.SetPref("timeInApp", 899);
    json s = game.State();
    EXPECT_EQ(s["time_in_app"], 899.0);
    EXPECT_EQ(s["rate_due"], false);
    game.Advance(2);
    s = game.State();
    EXPECT_NEAR(s["time_in_app"].get<double>(), 902.0, 0.05);  // 899 + 2 s + the point's second
    EXPECT_EQ(s["rate_due"], true);
    EXPECT_EQ(game.Ask({{"cmd", "drain"}})["analytics"], json::array());  // 900 s reports nothing
    json p = game.Prefs();
    EXPECT_EQ(p["timeInApp"], 899);  // written only at the quit
    EXPECT_FALSE(p.contains("currRateInterval"));
    EXPECT_EQ(game.Ask({{"cmd", "app"}, {"state", "quit"}})["ok"], true);
    // Waiting lets the quit finish writing before the next launch opens the folder.
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  {
    // The help flags set in the first run are still in this folder, so they need no second
    // SkipFirstRunHelp.
    Game game(dir.path());
    json p = game.Prefs();
    // The total was within 0.05 of 902; cut to whole seconds, 901.97 reads 901 and 902.01 reads
    // 902.
    EXPECT_GE(p["timeInApp"].get<int>(), 901);
    EXPECT_LE(p["timeInApp"].get<int>(), 902);
    EXPECT_EQ(p["currRateInterval"], 3600);
    EXPECT_EQ(p["isRateScreenReady"], 1);
    EXPECT_FALSE(p.contains("isRated"));
    EXPECT_FALSE(p.contains("attempts"));
    // The total is already past 900 here, so the prompt is due because of the stored flag and not
    // through a new crossing.
    EXPECT_EQ(game.State()["rate_due"], true);

    game.Advance(4);
    EXPECT_FALSE(e2e::IsActive(game.State(), "RateScreen"));  // the menu is no occasion
    ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
    game.Advance(1);
    json s = game.State();
    EXPECT_TRUE(e2e::IsActive(s, "RateScreen")) << s.dump();
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(s["stack"], (Names{"GamePlay", "RateScreen"}));
    EXPECT_EQ(s["rate_due"], false);
    EXPECT_EQ(s["attempts"], 1);
    // Unlike the play time, the attempt count is stored while the game is still running.
    EXPECT_EQ(game.Prefs()["attempts"], 1);

    ASSERT_EQ(game.Tap("RateScreen/star-4")["ok"], true);
    ASSERT_EQ(game.Tap("RateScreen/btn-confirm")["ok"], true);
    EXPECT_EQ(game.Find("RateScreen/txt-thanks")["text"], "Thank you for your rating!");
    EXPECT_EQ(game.Find("RateScreen/btn-confirm")["active"], false);  // hidden with the stars
    json d = game.Ask({{"cmd", "drain"}});
    // Asserted first: with no URL, element 0 would be null and get<std::string> would throw.
    ASSERT_EQ(d["urls"].size(), 1u) << d.dump();
    EXPECT_NE(d["urls"][0].get<std::string>().find("review"), std::string::npos);
    EXPECT_EQ(game.Prefs()["isRated"], 1);  // at once
    ASSERT_EQ(game.Tap("RateScreen/btn-ok")["ok"], true);
    EXPECT_EQ(game.State()["stack"], Names{"GamePlay"});
    game.CloseInput();
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  // A third launch shows that the ready flag, 1 after the first run, was stored as 0 once the
  // prompt had been shown.
  Game game(dir.path());
  json p = game.Prefs();
  EXPECT_EQ(p["isRateScreenReady"], 0);
  EXPECT_EQ(p["isRated"], 1);
}

TEST(RatePromptEndToEnd, EveryRegularQuitWritesThePlayTimeAndAKillLosesIt) {
  struct Case {
    const char* what;
    std::function<void(Game&)> quit;
    // Chooses the expectations: exit code 0 and fresh keys, or the old total with the other two
    // keys absent.
    bool regular;
  };
  const std::vector<Case> cases = {
      {"app quit", [](Game& g) { g.Ask({{"cmd", "app"}, {"state", "quit"}}); }, true},
      {"end of input", [](Game& g) { g.CloseInput(); }, true},
      {"SIGTERM", [](Game& g) { g.Signal(SIGTERM); }, true},
      {"SIGINT", [](Game& g) { g.Signal(SIGINT); }, true},
      {"SIGKILL", [](Game& g) { g.Signal(SIGKILL); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index comes from the element's address, so c must stay a reference into the vector. It
    // gives quit-0 to quit-4, a new folder per case, so keys left by one case cannot satisfy the
    // next.
    const e2e::TempDir dir(std::string("quit-") + std::to_string(&c - cases.data()));
    {
      Game game(dir.path());
      game.SetPref("timeInApp", 899);
      game.Advance(3);
      c.quit(game);
      // The kill is waited for as well, so the first process is gone before the second starts.
      std::optional<int> code = game.WaitForExit();
      if (c.regular) {
        EXPECT_EQ(code, 0);
      }
    }
    Game game(dir.path());
    json p = game.Prefs();
    if (c.regular) {
      // 899 + 3 s + the point's second is about 903, which may be cut to 902.
      EXPECT_GE(p["timeInApp"].get<int>(), 902);
      EXPECT_EQ(p["currRateInterval"], 3600);
      EXPECT_EQ(p["isRateScreenReady"], 1);
    } else {
      // The 899 survives the kill because set_pref had stored it; only the time played since is
      // lost.
      EXPECT_EQ(p["timeInApp"], 899);
      EXPECT_FALSE(p.contains("currRateInterval"));
      EXPECT_FALSE(p.contains("isRateScreenReady"));
    }
  }
}

TEST(RatePromptEndToEnd, MilestoneEventsLandInTheAnalyticsFileAtTheirTriggers) {
  const e2e::TempDir dir("analytics");
  // The tenth game started reports once, the eleventh nothing.
  {
    Game game(dir.path());
    game.SkipFirstRunHelp();
    // With nine stored, the tap on btn-classic starts the tenth game and the restart the eleventh.
    game.SetPref("attempts", 9);
    game.Advance(4);
    ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
    game.Advance(1);
    EXPECT_EQ(game.Ask({{"cmd", "drain"}})["analytics"], Names{"attempts_10"});
    ASSERT_EQ(game.Tap("btn-pause")["ok"], true);
    ASSERT_EQ(game.Tap("Paused/btn-restart")["ok"], true);
    game.Advance(1);
    EXPECT_EQ(game.State()["attempts"], 11);
    // The earlier drain emptied the list, so attempts_10 does not come back here.
    EXPECT_EQ(game.Ask({{"cmd", "drain"}})["analytics"], json::array());
    game.CloseInput();
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  // Each run resumes the total just before a point and plays past it.
  struct Run {
    int storedSeconds;
    Names expected;
  };
  // Ten seconds carry each total over its point: 895 passes 900 and 5395 passes 5400 without an
  // event, while 3600, 10800 and 21600 s are 1, 3 and 6 hours and report.
  const std::vector<Run> runs = {
      {895, {}}, {3595, {"time_1"}}, {5395, {}}, {10795, {"time_3"}}, {21595, {"time_6"}}};
  for (const Run& r : runs) {
    Game game(dir.path());
    game.SetPref("timeInApp", r.storedSeconds);
    game.Advance(10);
    EXPECT_EQ(game.Ask({{"cmd", "drain"}})["analytics"], r.expected) << r.storedSeconds;
    game.CloseInput();
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  std::ifstream file(dir.path() / "analytics.jsonl");
  Names events;
  for (std::string line; std::getline(file, line);) {
    // With exceptions turned off, a broken line parses to a discarded value, which the next check
    // reports together with the line.
    json e = json::parse(line, nullptr, false);
    ASSERT_TRUE(e.is_object()) << line;
    EXPECT_TRUE(e["time"].is_number_integer()) << line;
    events.push_back(e["event"].get<std::string>());
  }
  // The file gathers the events of all the runs in order, each once; draining them over the
  // protocol did not take them out.
  EXPECT_EQ(events, (Names{"attempts_10", "time_1", "time_3", "time_6"}));
}

}  // namespace
