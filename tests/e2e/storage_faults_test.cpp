// Storage faults through the real binary: a disk that is full when the game starts, a data
// folder that is read-only, a store replaced by garbage or cut in half. A fault never costs
// the player what is stored: the intact store is read and kept, the running game comes back,
// the player is told once that progress cannot be saved, and only a damaged file is moved
// aside (kept, never deleted). The mounted cases need root and are skipped otherwise.
#include <fstream>
#include <iterator>

#include "e2e/GameProcess.h"
#include "e2e/Tmpfs.h"

namespace {

using e2e::GameProcess;
using e2e::json;
namespace fs = std::filesystem;

class Game : public GameProcess {
 public:
  explicit Game(const fs::path& dataDir) : GameProcess(dataDir, {"--seed", "3", "--lang", "en"}) {}
};

bool Ok(const json& a) { return a.value("ok", false); }

// Past the splash and the first-time helps, into a classic game (a stored one comes back).
void EnterClassic(Game& game) {
  for (const char* key : {"IsTutorCompleted", "isBasicHelpShown"}) game.Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}});
  game.Advance(4);
  ASSERT_TRUE(Ok(game.Tap("btn-classic")));
  game.Advance(1);
}

// Places the first shape that fits somewhere; the board afterwards.
json PlaceOne(Game& game) {
  json pf = game.State()["playfield"];
  for (int container = 0; container < 3 && pf.is_object(); ++container) {
    if (pf["shapes"][container] == -1) continue;
    for (int row = 0; row < pf["rows"].get<int>(); ++row)
      for (int column = 0; column < pf["columns"].get<int>(); ++column) {
        if (pf["cells"][row][column] != -1) continue;
        if (game.Ask({{"cmd", "drag_shape"}, {"container", container}, {"row", row}, {"column", column}}).value("placed", false)) {
          game.Advance(1);
          return game.State()["playfield"];
        }
      }
  }
  ADD_FAILURE() << "nothing could be placed: " << pf.dump();
  return nullptr;
}

json Board(const json& pf) {
  return {{"cells", pf["cells"]}, {"shapes", pf["shapes"]}, {"score", pf["score"]}, {"moves", pf["moves"]}};
}

// A first session: coins set to 77, a classic game with three moves, sent to the background
// and ended by end of input. Returns the board that was left.
json PlayAndLeave(const fs::path& dir) {
  Game game(dir);
  EXPECT_TRUE(game.Started());
  EXPECT_TRUE(Ok(game.Ask({{"cmd", "set_pref"}, {"key", "coinBalance"}, {"int", 77}})));
  EnterClassic(game);
  json pf;
  for (int i = 0; i < 3; ++i) pf = PlaceOne(game);
  game.Ask({{"cmd", "app"}, {"state", "background"}});
  game.CloseInput();
  EXPECT_EQ(game.WaitForExit(), 0);
  return Board(pf);
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
  return out;
}

// The notice shows within the first frames of trouble and goes again by itself.
void ExpectNotice(Game& game) {
  EXPECT_TRUE(e2e::IsActive(game.State(), "SaveNotice")) << game.State()["active"].dump();
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "SaveNotice/txt-save-failed"}})["text"], "Progress can't be saved right now");
}

TEST(StorageFaults, AFullDiskAtStartKeepsTheStoreAndTheGame) {
  e2e::Tmpfs disk("full", 512 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const json left = PlayAndLeave(disk.path());
  disk.Fill();
  {
    Game game(disk.path());
    ASSERT_TRUE(game.Started());
    // Writes fail and say so; the running game reads what they kept.
    json a = game.Ask({{"cmd", "set_pref"}, {"key", "big"}, {"string", std::string(200000, 'b')}});
    EXPECT_FALSE(Ok(a)) << a.dump();
    game.Step(2);
    ExpectNotice(game);
    EXPECT_EQ(game.Ask({{"cmd", "prefs"}})["prefs"]["coinBalance"], 77);
    EnterClassic(game);
    EXPECT_EQ(Board(game.State()["playfield"]), left) << "the stored game comes back";
    EXPECT_FALSE(e2e::IsActive(game.State(), "SaveNotice")) << "the notice goes by itself";
    disk.Free();
    EXPECT_TRUE(Ok(game.Ask({{"cmd", "set_pref"}, {"key", "after"}, {"int", 1}}))) << "room again: the write goes through";
  }
  EXPECT_TRUE(MovedAside(disk.path()).empty());
  Game again(disk.path());
  json prefs = again.Ask({{"cmd", "prefs"}})["prefs"];
  EXPECT_EQ(prefs["coinBalance"], 77);
  EXPECT_EQ(prefs["big"], std::string(200000, 'b')) << "kept in memory, written when there was room";
  EXPECT_EQ(prefs["after"], 1);
}

// The disk fills in the middle of a game, after a healthy start: the moves' saves fail and
// say so (the notice, a refused write), play goes on from memory, and once there is room the
// game as it then stands is written and comes back in the next process.
TEST(StorageFaults, ADiskThatFillsMidGameIsToldAndTheGameIsWrittenOnceThereIsRoom) {
  e2e::Tmpfs disk("midgame", 512 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  json left;
  {
    Game game(disk.path());
    ASSERT_TRUE(game.Started());
    EnterClassic(game);
    PlaceOne(game);
    game.Step(2);
    ASSERT_FALSE(e2e::IsActive(game.State(), "SaveNotice")) << "a healthy store: nothing to tell";
    disk.Fill();
    const json during = PlaceOne(game);  // its save fails
    game.Step(2);
    ExpectNotice(game);
    EXPECT_FALSE(Ok(game.Ask({{"cmd", "set_pref"}, {"key", "big"}, {"string", std::string(200000, 'b')}})));
    EXPECT_EQ(game.State()["playfield"]["moves"], during["moves"]) << "play goes on from memory";
    disk.Free();
    left = Board(PlaceOne(game));
    game.CloseInput();
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  EXPECT_TRUE(MovedAside(disk.path()).empty());
  Game again(disk.path());
  EnterClassic(again);
  EXPECT_EQ(Board(again.State()["playfield"]), left) << "the game as it stood when there was room again";
  EXPECT_EQ(again.Ask({{"cmd", "prefs"}})["prefs"]["big"], std::string(200000, 'b')) << "kept in memory, written later";
}

TEST(StorageFaults, AReadOnlyFolderIsPlayedFromAndLeftAsItIs) {
  e2e::Tmpfs disk("ro", 512 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const json left = PlayAndLeave(disk.path());
  ASSERT_TRUE(disk.SetReadOnly(true));
  {
    Game game(disk.path());
    ASSERT_TRUE(game.Started());
    game.Step(2);
    ExpectNotice(game);
    EXPECT_EQ(game.Ask({{"cmd", "prefs"}})["prefs"]["coinBalance"], 77);
    json a = game.Ask({{"cmd", "set_pref"}, {"key", "coinBalance"}, {"int", 5}});
    EXPECT_FALSE(Ok(a)) << a.dump();
    EXPECT_NE(a.value("error", "").find("could not save"), std::string::npos) << a.dump();
    EnterClassic(game);
    EXPECT_EQ(Board(game.State()["playfield"]), left) << "the stored game comes back";
    PlaceOne(game);  // play goes on from memory
  }
  ASSERT_TRUE(disk.SetReadOnly(false));
  EXPECT_TRUE(MovedAside(disk.path()).empty());
  Game again(disk.path());
  EnterClassic(again);
  EXPECT_EQ(Board(again.State()["playfield"]), left) << "nothing was written while the folder was read-only";
}

TEST(StorageFaults, GarbageOrAStoreCutInHalfIsMovedAsideAndKept) {
  for (const char* damage : {"garbage", "cut in half"}) {
    SCOPED_TRACE(damage);
    e2e::TempDir dir(std::string("damage-") + (damage[0] == 'g' ? "g" : "c"));
    const fs::path store = dir.path() / "prefs.db";
    if (damage[0] == 'g') {
      std::ofstream(store, std::ios::binary) << std::string(8192, '\x5a');
    } else {
      {
        Game game(dir.path());
        for (int i = 0; i < 60; ++i) game.Ask({{"cmd", "set_pref"}, {"key", "k" + std::to_string(i)}, {"string", std::string(2000, 'v')}});
      }  // killed: the values sit in the write-ahead log
      Game tidy(dir.path());  // a clean start and end folds them into the file
      tidy.CloseInput();
      ASSERT_EQ(tidy.WaitForExit(), 0);
      fs::resize_file(store, fs::file_size(store) / 2);
    }
    std::ifstream in(store, std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Game game(dir.path());
    json prefs = game.Ask({{"cmd", "prefs"}});
    ASSERT_TRUE(Ok(prefs));
    EXPECT_FALSE(prefs["prefs"].contains("k1"));
    EXPECT_TRUE(Ok(game.Ask({{"cmd", "set_pref"}, {"key", "coinBalance"}, {"int", 9}}))) << "a fresh store takes writes";
    game.Step(2);
    EXPECT_FALSE(e2e::IsActive(game.State(), "SaveNotice")) << "a fresh store saves fine: nothing to tell";
    // The player is told once that the game started afresh; the notice goes by itself.
    EXPECT_TRUE(e2e::IsActive(game.State(), "DamageNotice")) << game.State()["active"].dump();
    EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "DamageNotice/txt-save-damaged"}})["text"],
              "Your saved progress was damaged, so the game started afresh. A copy was kept.");
    game.Advance(8);
    EXPECT_FALSE(e2e::IsActive(game.State(), "DamageNotice"));
    auto aside = MovedAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), before);
    game.CloseInput();
    ASSERT_EQ(game.WaitForExit(), 0);
    Game later(dir.path());
    later.Step(2);
    EXPECT_FALSE(e2e::IsActive(later.State(), "DamageNotice")) << "told again at a later start";
  }
}

}  // namespace
