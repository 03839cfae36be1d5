// The saved running game: the document's exact form, restoring it, the save after every
// move, and what happens to stored texts that cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "PlayFieldFixture.h"
#include "core/Extentions.h"
#include "app/PlayFieldAutomation.h"
#include "ui/HintsPanel.h"
#include "core/Timer.h"
#include "platform/PreferenceStore.h"
#include "save/GameProgressManager.h"
#include "save/PreviousSessionData.h"

using namespace testing_game;
using game::GameMode;
namespace fs = std::filesystem;

namespace {

// Joins ids as the saved text holds them: Row({5, -1, -1}) gives "5,-1,-1". The empty-string test
// leaves out the comma before the first id.
std::string Row(std::initializer_list<int> ids) {
  std::string s;
  for (int id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
  return s;
}

// EmptyRows(2, 3) gives "<Row>-1,-1,-1</Row>" twice, with no whitespace between. An id of -1
// stands for a cell without a block.
std::string EmptyRows(int rows, int cols) {
  std::string out;
  std::string row;
  for (int c = 0; c < cols; ++c) row += (c ? ",-1" : "-1");
  for (int r = 0; r < rows; ++r) out += "<Row>" + row + "</Row>";
  return out;
}

// The score of 120, the two rescue counts of 1 and the 47 moves are fixed, and tests below check
// for these very numbers. `extra` goes in before MovesCount and carries bombs or a remaining time.
// Without it those elements are absent, which a usable document may be.
std::string Doc(const std::string& mode, const std::string& rows, const std::string& shapes, const std::string& extra = "") {
  return "<BoardData><ModeName>" + mode + "</ModeName><BlockData>" + rows + "</BlockData><ShapeInfo>" + shapes +
         "</ShapeInfo><Score>120</Score><TotalRescueDone>1</TotalRescueDone><TotalFreeRescueDone>1</TotalFreeRescueDone>" +
         extra + "<MovesCount>47</MovesCount></BoardData>";
}

game::GameProgressManager* Progress(Field& f) { return f.gp()->gameObject()->GetComponent<game::GameProgressManager>(); }

std::vector<fs::path> CorruptFiles(Field& f) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code passed in, a folder that was never created gives an empty list instead of
  // an exception.
  for (auto& e : fs::directory_iterator(fs::path(f.engine().DataDir()) / "corrupt-saves", ec)) out.push_back(e.path());
  return out;
}

}  // namespace

TEST(GameSaved, DocumentHasTheFixedForm) {
  Field f;
  f.SetShapes({12, -1, 7});
  f.cell(0, 0)->ConvertToFilledBlock(3);
  f.cell(0, 9)->ConvertToFilledBlock(18);
  f.cell(5, 5)->ConvertToBomb(4);  // bombs are written only in BLAST
  f.gp()->MoveCount = 6;
  f.score()->Score = 250;
  std::string rows = "    <Row>3,-1,-1,-1,-1,-1,-1,-1,-1,18</Row>\n";
  // Row 5 is expected to be all -1 although it holds a bomb, so in CLASSIC the bomb leaves no
  // trace in the rows or in PlacedBombs.
  for (int r = 1; r < 10; ++r) rows += "    <Row>-1,-1,-1,-1,-1,-1,-1,-1,-1,-1</Row>\n";
  const std::string expected =
      "<BoardData>\n  <ModeName>CLASSIC</ModeName>\n  <BlockData>\n" + rows +
      "  </BlockData>\n  <ShapeInfo>12,-1,7</ShapeInfo>\n  <Score>250</Score>\n  <TotalRescueDone>0</TotalRescueDone>\n"
      "  <TotalFreeRescueDone>0</TotalFreeRescueDone>\n  <PlacedBombs />\n  <RemainingTime />\n  <MovesCount>6</MovesCount>\n"
      "</BoardData>\n";
  // Going to the background is what triggers this save, since no move has been made. The frame
  // after it lets the event be handled before the store is read.
  f.engine().Post({platform::InputEvent::Type::Background, {}});
  f.Frames(1);
  EXPECT_EQ(f.prefs().GetString("GameProgressCLASSIC"), expected);
}

TEST(GameSaved, BombsOnlyInBlastAndWholeSecondsOnlyInTimed) {
  {
    Field f({.mode = GameMode::BLAST});
    f.cell(2, 3)->ConvertToBomb(7);
    f.cell(8, 1)->ConvertToBomb(2);
    std::string doc = Progress(f)->BuildDocument();
    // Bombs come out in row order, and the match includes the line breaks and indentation, so a
    // change of layout fails here too.
    EXPECT_NE(doc.find("<PlacedBombs>\n    <Bomb rowID=\"2\" columnID=\"3\" bombCounter=\"7\" />\n"
                       "    <Bomb rowID=\"8\" columnID=\"1\" bombCounter=\"2\" />\n  </PlacedBombs>"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<RemainingTime />"), std::string::npos);
  }
  {
    Field f({.mode = GameMode::TIMED});
    // The fraction is cut off, not rounded: 37.8 must be written as 37.
    f.gp()->timeSlider->timeRemaining = 37.8f;
    std::string doc = Progress(f)->BuildDocument();
    EXPECT_NE(doc.find("<RemainingTime>37</RemainingTime>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<PlacedBombs />"), std::string::npos);
  }
}

TEST(GameSaved, RestoresBoardShapesBombsCountersAndKeepsTheDocument) {
  std::string rows = "<Row>" + Row({-1, 4, -1, -1, -1, -1, -1, -1, -1, -1}) + "</Row>" + EmptyRows(9, 10);
  std::string doc = Doc("BLAST", rows, "12,-1,7", "<PlacedBombs><Bomb rowID=\"0\" columnID=\"0\" bombCounter=\"5\"/><Bomb rowID=\"9\" columnID=\"9\" bombCounter=\"2\"/></PlacedBombs>");
  // The `prefs` callback fills the store before the play field starts, so the game finds the
  // document as if left by an earlier run. Settling is turned off so that the checks see the field
  // straight after the restore.
  Field f({.mode = GameMode::BLAST, .settle = false, .prefs = [&](platform::PreferenceStore& p) { p.SetString("GameProgressBLAST", doc); }});
  // The restored game stays stored (a kill before the next move loses nothing); the mark of
  // a restore in progress is gone once the board is rebuilt.
  EXPECT_EQ(f.prefs().GetString("GameProgressBLAST"), doc);
  EXPECT_FALSE(f.prefs().HasKey("restoreInProgress_BLAST"));
  EXPECT_EQ(f.cell(0, 1)->blockID, 4);
  EXPECT_TRUE(f.cell(0, 0)->isBomb);
  EXPECT_EQ(f.cell(0, 0)->bombCounter, 5);
  // A bomb's cell carries no block id. The row text says -1 for it, and the bomb comes from
  // PlacedBombs alone.
  EXPECT_EQ(f.cell(0, 0)->blockID, -1);
  EXPECT_EQ(f.cell(9, 9)->bombCounter, 2);
  EXPECT_EQ(f.score()->Score, 120);
  EXPECT_EQ(f.gp()->MoveCount, 47);
  EXPECT_EQ(f.gp()->TotalRescueDone, 1);
  EXPECT_EQ(f.gp()->TotalFreeRescueDone, 1);
  // Shapes return 0.2 s after the start, later than the board, so they can be read only after this
  // wait.
  f.Seconds(0.25f);
  std::vector<int> shapes = f.Shapes();
  EXPECT_EQ(shapes[0], 12);
  EXPECT_EQ(shapes[2], 7);
  EXPECT_EQ(shapes[1], -1) << "container 1 stays empty until the first fill";
  // A video rescue counter restored as 1 has used up a limit of 1.
  f.gp()->OnUnableToPlaceShape();
  EXPECT_FALSE(f.fakes()->Logged("rescue:0"));
}

// A kill in the very moment of a restore leaves one unfinished restore behind: the next start
// restores the game again (and the mark goes); only a second unfinished one sets it aside.
TEST(GameSaved, OneUnfinishedRestoreIsTriedAgain) {
  std::string doc = Doc("CLASSIC", "<Row>" + Row({5, -1, -1}) + "</Row>" + EmptyRows(2, 3), "");
  Field f({.settle = false, .prefs = [&](platform::PreferenceStore& p) {
             p.SetString("GameProgressCLASSIC", doc);
             // The mark counts unfinished restores. At 1 the document is still tried, while at 2,
             // as in the test of unusable texts, it is set aside.
             p.SetInt("restoreInProgress_CLASSIC", 1);
           }});
  EXPECT_EQ(f.cell(0, 0)->blockID, 5);
  EXPECT_EQ(f.gp()->MoveCount, 47);
  EXPECT_EQ(f.prefs().GetString("GameProgressCLASSIC"), doc);
  EXPECT_FALSE(f.prefs().HasKey("restoreInProgress_CLASSIC"));
}

TEST(GameSaved, ASavedBoardKeepsItsOwnSizeAndTimeIsRestored) {
  std::string doc = Doc("TIMED", EmptyRows(9, 9), "-1,-1,-1", "<RemainingTime>37</RemainingTime>");
  FieldOptions o{.mode = GameMode::TIMED, .settle = false, .prefs = [&](platform::PreferenceStore& p) { p.SetString("GameProgressTIMED", doc); }};
  o.configure = [](platform::GameObject* root) {
    auto* gen = root->GetComponent<game::GameBoardGenerator>();
    // The generator is set to 8 x 8 to differ from the saved 9 x 9. The saved size must win,
    // giving 81 cells and not 64.
    gen->TotalRows = gen->TotalColumns = 8;
  };
  Field f(o);
  EXPECT_EQ(f.gp()->TotalRows(), 9);
  EXPECT_EQ(f.gp()->TotalColumns(), 9);
  EXPECT_EQ(f.gp()->blockGrid.size(), 81u);
  EXPECT_FLOAT_EQ(f.gp()->timeSlider->timeRemaining, 37.f);
}

TEST(GameSaved, SavedAfterEachMoveOnlyWhileSavingIsEnabled) {
  Field f;
  // Two shapes are needed because the test drags twice: once while saving is on, and once after
  // the rescue offer has turned it off.
  f.SetShapes({0, 0, -1});
  ASSERT_TRUE(f.Drag(0, 3, 3));
  std::string doc = f.prefs().GetString("GameProgressCLASSIC");
  // Id 0 is a real block, so the 0 at row 3, column 3 marks a filled cell. Code that took 0 for
  // empty would lose this block.
  EXPECT_NE(doc.find("<Row>-1,-1,-1,0,-1,-1,-1,-1,-1,-1</Row>"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<MovesCount>1</MovesCount>"), std::string::npos);
  // A rescue offer stops saving and deletes the document; a pause then writes nothing.
  f.gp()->OnUnableToPlaceShape();
  EXPECT_FALSE(f.prefs().HasKey("GameProgressCLASSIC"));
  f.engine().Post({platform::InputEvent::Type::Background, {}});
  f.Frames(1);
  f.engine().Post({platform::InputEvent::Type::Foreground, {}});
  ASSERT_TRUE(f.Drag(0, 6, 6));
  EXPECT_FALSE(f.prefs().HasKey("GameProgressCLASSIC"));
  // A paid rescue enables saving again; the game over deletes the document.
  f.gp()->OnRescueDone(false);
  f.Seconds(1.5f);
  EXPECT_TRUE(f.prefs().HasKey("GameProgressCLASSIC"));
  f.gp()->OnGameOver();
  EXPECT_FALSE(f.prefs().HasKey("GameProgressCLASSIC"));
  // A finished game is never written again, not even when the app goes to the background
  // while the game-over screen (or the menu over the finished board) shows.
  f.engine().Post({platform::InputEvent::Type::Background, {}});
  f.Frames(1);
  f.engine().Post({platform::InputEvent::Type::Foreground, {}});
  f.Frames(1);
  EXPECT_FALSE(f.prefs().HasKey("GameProgressCLASSIC"));
}

TEST(GameSaved, RescuesAndPaidHintsAreWrittenAtOnce) {
  struct Case {
    const char* what;
    GameMode mode;
    // Each action changes the running game without a drop on the board, so the save made after a
    // move cannot cover it. The action has to cause a save of its own.
    std::function<void(Field&)> act;
  } cases[] = {
      {"undo", GameMode::CLASSIC, [](Field& f) { f.scene().FindObjectOfType<game::HintsPanel>()->Undo(); }},
      {"shuffle", GameMode::CLASSIC, [](Field& f) { f.scene().FindObjectOfType<game::HintsPanel>()->ShuffleShapes(); }},
      {"a turn in the rotate mode", GameMode::ROTATE,
       [](Field& f) {
         // Replaces the shapes left after the first drag. The tap must turn shape 3 into shape 4,
         // and the assert makes sure something changed before the save is judged.
         f.SetShapes({3, 0, -1});
         app::TapShape(f.engine(), 0);
         f.Frames(2);
         ASSERT_EQ(f.Shapes()[0], 4);
       }},
      {"a time rescue after the offer deleted the save", GameMode::TIMED,
       [](Field& f) {
         // Leaves 0.05 s on the clock, so it runs out within the 0.2 s that follow. The offer then
         // deletes the document, and the rescue has to write it anew.
         f.gp()->timeSlider->timeRemaining = 0.05f;
         f.Seconds(0.2f);
         ASSERT_FALSE(f.prefs().HasKey("GameProgressTIMED"));
         f.gp()->OnRescueDone(true);
       }},
  };
  for (const Case& k : cases) {
    Field f({.mode = k.mode});
    const std::string key = "GameProgress" + std::string(game::ModeName(k.mode));
    f.SetShapes({0, 0, -1});
    ASSERT_TRUE(f.Drag(0, 3, 3)) << k.what;
    // The text stored by the drag serves as the baseline. Comparing with it later shows that the
    // action wrote something new and did not merely leave the old document in place.
    const std::string before = f.prefs().GetString(key);
    f.Seconds(0.3f);  // past the input gate
    k.act(f);
    f.Seconds(0.6f);
    ASSERT_TRUE(f.prefs().HasKey(key)) << k.what;
    const std::string after = f.prefs().GetString(key);
    EXPECT_NE(after, before) << k.what;
    if (k.mode == GameMode::TIMED) {
      EXPECT_NE(after.find("<RemainingTime>29</RemainingTime>"), std::string::npos) << after;
      // The clock goes on running after the save, so a document built now may hold another time.
      // Only the text up to RemainingTime is compared.
      EXPECT_EQ(after.substr(0, after.find("<RemainingTime>")), Progress(f)->BuildDocument().substr(0, after.find("<RemainingTime>")));
    } else {
      EXPECT_EQ(after, Progress(f)->BuildDocument()) << k.what;
    }
  }
}

TEST(GameSaved, ARestoredGameSavedBeforeItsShapesAreBackKeepsThem) {
  std::string doc = Doc("CLASSIC", "<Row>" + Row({5, -1, -1, -1, -1, -1, -1, -1, -1, -1}) + "</Row>" + EmptyRows(9, 10), "12,-1,7");
  Field f({.settle = false, .prefs = [&](platform::PreferenceStore& p) { p.SetString("GameProgressCLASSIC", doc); }});
  // Three frames are too few for the shapes to be back, so the containers are still empty when the
  // save comes. Writing what they show would store "-1,-1,-1" and lose both shapes.
  f.Frames(3);  // the shapes come back 0.2 s after the start
  f.engine().Post({platform::InputEvent::Type::Background, {}});
  f.Frames(1);
  EXPECT_NE(f.prefs().GetString("GameProgressCLASSIC").find("<ShapeInfo>12,-1,7</ShapeInfo>"), std::string::npos)
      << f.prefs().GetString("GameProgressCLASSIC");
  f.engine().Post({platform::InputEvent::Type::Foreground, {}});
  f.Seconds(1.f);
  // Once the shapes are back the gap closes: the 7 moves from the third place to the second. The
  // empty place is not refilled while shapes remain.
  EXPECT_EQ(f.Shapes(), (std::vector<int>{12, 7, -1}));
}

// A game stored right after its last shape was placed comes back with empty containers; the
// shapes dealt to them are stored at once, so a kill before the next move deals no others.
TEST(GameSaved, ShapesDealtToARestoredGameAreStored) {
  std::string doc = Doc("CLASSIC", "<Row>" + Row({5, -1, -1, -1, -1, -1, -1, -1, -1, -1}) + "</Row>" + EmptyRows(9, 10), "-1,-1,-1");
  Field f({.settle = false, .prefs = [&](platform::PreferenceStore& p) { p.SetString("GameProgressCLASSIC", doc); }});
  f.Seconds(0.7f);
  std::vector<int> shown = f.Shapes();
  // Guards the comparison below. If nothing had been dealt, the document's old "-1,-1,-1" would
  // match and the test would prove nothing.
  ASSERT_NE(shown[0], -1);
  const std::string stored = f.prefs().GetString("GameProgressCLASSIC");
  EXPECT_NE(stored.find("<ShapeInfo>" + Row({shown[0], shown[1], shown[2]}) + "</ShapeInfo>"), std::string::npos) << stored;
  EXPECT_NE(stored.find("<MovesCount>47</MovesCount>"), std::string::npos) << "the rest of the game as it was";
}

TEST(GameSaved, UnusableTextsAreKeptAsFilesAndTheGameStartsFresh) {
  // Counters out of reach of any game: each would overflow, never go off or end the next game.
  auto withValue = [](const std::string& mode, const char* element, const std::string& value, const std::string& extra = "") {
    // Replaces the text between an element's opening tag and the next '<'. With Score and "-5",
    // "<Score>120</Score>" becomes "<Score>-5</Score>". The element must occur in Doc's output in
    // just this form, since a failed search is not handled.
    std::string d = Doc(mode, EmptyRows(3, 3), "", extra);
    const std::string open = std::string("<") + element + ">";
    const size_t at = d.find(open);
    const size_t end = d.find('<', at + open.size());
    return d.substr(0, at + open.size()) + value + d.substr(end);
  };
  struct Case {
    const char* what;
    std::string text;
    GameMode mode = GameMode::CLASSIC;
    // Marks the one case whose text is sound. It is refused only because two earlier restores are
    // recorded as unfinished.
    bool markSet = false;
  } cases[] = {
      {"not well-formed", "<BoardData><Score>5</Score>"},
      {"too few rows", Doc("CLASSIC", EmptyRows(2, 10), "")},
      {"too many columns", Doc("CLASSIC", EmptyRows(10, 21), "")},
      {"too many rows", Doc("CLASSIC", EmptyRows(400, 3), "")},
      {"rows of unequal length", Doc("CLASSIC", EmptyRows(9, 10) + "<Row>-1,-1</Row>", "")},
      {"a score with no room for the next move", withValue("CLASSIC", "Score", "2147483647")},
      {"a negative score", withValue("CLASSIC", "Score", "-5")},
      {"a move count with no room for the next move", withValue("CLASSIC", "MovesCount", "2147483647")},
      {"a negative rescue count", withValue("CLASSIC", "TotalFreeRescueDone", "-1")},
      {"a bomb counter that never goes off",
       Doc("BLAST", EmptyRows(3, 3), "", "<PlacedBombs><Bomb rowID=\"1\" columnID=\"1\" bombCounter=\"-2147483648\"/></PlacedBombs>"),
       GameMode::BLAST},
      {"a bomb counter above a new bomb's",
       Doc("BLAST", EmptyRows(3, 3), "", "<PlacedBombs><Bomb rowID=\"1\" columnID=\"1\" bombCounter=\"10\"/></PlacedBombs>"),
       GameMode::BLAST},
      {"a remaining time over the countdown's maximum",
       Doc("TIMED", EmptyRows(3, 3), "", "<RemainingTime>2147483647</RemainingTime>"), GameMode::TIMED},
      {"a sound document whose last two restores did not finish", Doc("CLASSIC", EmptyRows(3, 3), ""), GameMode::CLASSIC, true},
  };
  for (const Case& k : cases) {
    // Created before the field, because the document is read, and its error logged, while the
    // field is being built.
    ErrorLog errors;
    const std::string key = "GameProgress" + std::string(game::ModeName(k.mode));
    const std::string mark = "restoreInProgress_" + std::string(game::ModeName(k.mode));
    Field f({.mode = k.mode, .settle = false, .prefs = [&](platform::PreferenceStore& p) {
               p.SetString(key, k.text);
               if (k.markSet) p.SetInt(mark, 2);
             }});
    EXPECT_FALSE(f.prefs().HasKey(key)) << k.what;
    EXPECT_FALSE(f.prefs().HasKey(mark)) << k.what;
    // The normal 10 x 10 board is expected even where the refused text held 3 x 3, so nothing of
    // its size may leak into the fresh game. The same goes for its score of 120 and its 47 moves.
    EXPECT_EQ(f.gp()->blockGrid.size(), 100u) << k.what;
    EXPECT_EQ(f.gp()->blockGrid.size(), 100u) << k.what;
    EXPECT_EQ(f.score()->Score, 0) << k.what;
    EXPECT_EQ(f.gp()->MoveCount, 0) << k.what;
    EXPECT_TRUE(errors.Contains("cannot be used")) << k.what;
    auto files = CorruptFiles(f);
    ASSERT_FALSE(files.empty()) << k.what;
    bool kept = false;
    for (auto& p : files) {
      // Binary mode keeps line ends as they are, as the comparison is byte for byte.
      std::ifstream in(p, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      // One file must satisfy both conditions: the exact stored text, and a name that starts with
      // the key and a dash, which tells the modes apart.
      kept = kept || (ss.str() == k.text && p.filename().string().rfind(key + "-", 0) == 0);
    }
    EXPECT_TRUE(kept) << k.what;
    std::error_code ec;
    // Clears the folder so that a file left by this case cannot satisfy the next one.
    fs::remove_all(fs::path(f.engine().DataDir()) / "corrupt-saves", ec);
  }
}

TEST(GameSaved, DefectiveEntriesAreSkippedEachWithOneErrorLine) {
  struct Case {
    const char* what;
    GameMode mode;
    std::string doc;
    const char* error;
    // Looks at what survives next to the defect. The point of each case is that one bad entry
    // costs only itself and not the whole game.
    std::function<void(Field&)> check;
  } cases[] = {
      {"unknown mode name", GameMode::CLASSIC, Doc("SPEED", "<Row>" + Row({5, -1, -1}) + "</Row>" + EmptyRows(2, 3), ""),
       "is not a mode", [](Field& f) { EXPECT_EQ(f.cell(0, 0)->blockID, 5); }},
      {"a row entry that is not a number", GameMode::CLASSIC,
       Doc("CLASSIC", "<Row>x,4,-1</Row>" + EmptyRows(2, 3), ""), "is not a number",
       [](Field& f) {
         // The entry "x" becomes an empty cell but keeps its place, so the 4 after it still lands
         // in column 1.
         EXPECT_EQ(f.cell(0, 0)->blockID, -1);
         EXPECT_EQ(f.cell(0, 1)->blockID, 4);
       }},
      {"a block id of no template", GameMode::CLASSIC, Doc("CLASSIC", "<Row>99,4,-1</Row>" + EmptyRows(2, 3), ""),
       "names no shape template", [](Field& f) { EXPECT_FALSE(f.cell(0, 0)->isFilled); }},
      {"a bomb on no cell", GameMode::BLAST,
       Doc("BLAST", EmptyRows(3, 3), "", "<PlacedBombs><Bomb rowID=\"7\" columnID=\"0\" bombCounter=\"3\"/><Bomb rowID=\"1\" columnID=\"1\" bombCounter=\"3\"/></PlacedBombs>"),
       "matches no cell", [](Field& f) { EXPECT_TRUE(f.cell(1, 1)->isBomb); }},
      {"shape entries that are no number or beyond the containers", GameMode::CLASSIC,
       Doc("CLASSIC", EmptyRows(3, 3), "3,x,5,7"), "",
       [](Field& f) {
         f.Seconds(0.25f);
         // From "3,x,5,7" the "x" leaves the second container empty without moving the 5 forward,
         // and the 7 is dropped because there are only three containers.
         EXPECT_EQ(f.Shapes(), (std::vector<int>{3, -1, 5}));
       }},
  };
  for (const Case& k : cases) {
    ErrorLog errors;
    const std::string key = "GameProgress" + std::string(game::ModeName(k.mode));
    Field f({.mode = k.mode, .settle = false, .prefs = [&](platform::PreferenceStore& p) { p.SetString(key, k.doc); }});
    k.check(f);
    if (*k.error) {
      EXPECT_TRUE(errors.Contains(k.error)) << k.what;
      int n = 0;
      // Adds 1 for each logged line that holds the message. The total must be exactly 1, so an
      // entry reported twice fails as well.
      for (auto& l : errors.Lines()) n += l.find(k.error) != std::string::npos;
      EXPECT_EQ(n, 1) << k.what;
    } else {
      // This document has two different defects, a text that is no number and a fourth shape, and
      // each must be reported in its own words.
      EXPECT_TRUE(errors.Contains("is not a number") && errors.Contains("more shapes than there are containers")) << k.what;
    }
    EXPECT_EQ(f.prefs().GetString(key), k.doc) << k.what << ": a usable document stays stored";
  }
}

// The integer reader of saved text: one optional sign, digits, surrounding blanks; anything
// else reads as the default.
TEST(GameSavedText, TheIntegerReaderTakesOneSignAtMost) {
  // The default of 7 is the expected value of no readable text here, so a 7 means the text was
  // refused. 2147483648 is one above the largest int and is refused, while -2147483648 is the
  // smallest int and is read.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"5", 5}, {" -5 ", -5}, {"+5", 5}, {"--5", 7}, {"+-5", 7}, {"-+5", 7}, {"++5", 7},
               {"-", 7},  {"", 7},      {"5x", 7}, {"2147483648", 7}, {"-2147483648", -2147483647 - 1}};
  for (const Case& k : cases) EXPECT_EQ(game::Extentions::TryParseInt(k.text, 7), k.expected) << "'" << k.text << "'";
}

namespace {

// The document as a filled XML tree writes it: the skeleton parsed, its elements filled in
// (appended where missing), written indented by two spaces. The saved-game writer must give
// this text byte for byte, so stored games and the text of earlier versions stay the same.
struct TreeWriter : pugi::xml_writer {
  // The library may hand over the text in several pieces, so each call appends.
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Serves as the reference the real writers are compared with. It fills the elements in a fixed
// order, and that order matters: a missing element is appended when its turn comes, so moving a
// call would move the element in the expected text.
std::string FilledTree(std::string_view skeleton, const game::PreviousSessionData& d, GameMode mode) {
  pugi::xml_document doc;
  // A text that does not parse, or has no root element, is replaced by the built-in skeleton, as
  // with "not a document <<".
  if (!doc.load_buffer(skeleton.data(), skeleton.size()) || !doc.document_element()) {
    const std::string_view builtIn =
        "<BoardData><ModeName/><BlockData/><ShapeInfo/><Score/><TotalRescueDone/><TotalFreeRescueDone/>"
        "<PlacedBombs/><RemainingTime/><MovesCount/></BoardData>";
    doc.load_buffer(builtIn.data(), builtIn.size());
  }
  pugi::xml_node root = doc.document_element();
  auto child = [&](const char* name) {
    // Takes the first element of that name. With two Score elements the first is filled, and the
    // second keeps its 9.
    pugi::xml_node n = root.child(name);
    return n ? n : root.append_child(name);
  };
  auto set = [&](const char* name, const std::string& value) { child(name).text().set(value.c_str()); };
  set("ModeName", std::string(game::ModeName(d.currentMode)));
  pugi::xml_node rows = child("BlockData");
  // Rows are added after whatever the list already holds, so a skeleton with "old" inside
  // BlockData keeps that text in front of the rows.
  for (const std::string& r : d.blockGridInfo) rows.append_child("Row").text().set(r.c_str());
  set("ShapeInfo", d.shapeInfo);
  set("Score", std::to_string(d.score));
  set("TotalRescueDone", std::to_string(d.totalRescueDone));
  set("TotalFreeRescueDone", std::to_string(d.totalFreeRescueDone));
  // In other modes the element is not touched at all: it keeps the skeleton's content, or stays
  // absent if the skeleton lacks it. In BLAST it is created even when there are no bombs.
  if (mode == GameMode::BLAST) {
    pugi::xml_node placed = child("PlacedBombs");
    for (const game::PlacedBomb& b : d.placedBombInfo) {
      pugi::xml_node n = placed.append_child("Bomb");
      n.append_attribute("rowID") = b.rowID;
      n.append_attribute("columnID") = b.columnID;
      n.append_attribute("bombCounter") = b.bombCounter;
    }
  }
  // Outside TIMED the skeleton's own text stays, so " 60 " with its blanks must come through
  // unchanged.
  if (mode == GameMode::TIMED) set("RemainingTime", std::to_string(d.remainingTime));
  set("MovesCount", std::to_string(d.movesCount));
  TreeWriter w;
  // No declaration is written, and the parser's default options drop the comment in front of the
  // root, so neither reaches the expected text.
  doc.save(w, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return w.out;
}

}  // namespace

// Every skeleton form (the shipped one, the built-in one, elements missing, repeated, out of
// order, with their own text; and forms only a tree can write: attributes, nesting, CDATA, text
// in a list) and every mode, with text that needs escaping: the writer gives the tree's text.
TEST(GameSavedText, TheWriterGivesTheTextOfTheFilledTree) {
  const std::string shipped = [] {
    std::ifstream in(std::string(BP_ASSET_DIR) + "/BoardTemplate.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A file that could not be opened would give an empty string, and the built-in skeleton would
  // then quietly be tested twice. This check stops the test instead.
  ASSERT_NE(shipped.find("<MovesCount>"), std::string::npos);
  const std::string skeletons[] = {
      shipped,
      "<BoardData><ModeName/><BlockData/><ShapeInfo/><Score/><TotalRescueDone/><TotalFreeRescueDone/>"
      "<PlacedBombs/><RemainingTime/><MovesCount/></BoardData>",
      "<BoardData/>",
      "<Game><Score>5</Score><Note>a &amp; b</Note><RemainingTime> 60 </RemainingTime><Score>9</Score></Game>",
      "<?xml version=\"1.0\"?><!-- kept out --><BoardData><MovesCount/><ModeName>x</ModeName></BoardData>",
      "<BoardData version=\"2\"><ModeName/></BoardData>",
      "<BoardData><Meta><Inner/></Meta><BlockData/></BoardData>",
      "<BoardData><ShapeInfo><![CDATA[a<b]]></ShapeInfo></BoardData>",
      "<BoardData><BlockData>old</BlockData><PlacedBombs/></BoardData>",
      "<BoardData><Score kind=\"int\"/></BoardData>",
      "not a document <<",
  };
  game::PreviousSessionData d;
  d.blockGridInfo = {"3,-1,18", "-1,-1,-1"};
  d.shapeInfo = "12,-1,7";
  d.score = 2147000000;
  d.totalRescueDone = 1;
  d.totalFreeRescueDone = 2;
  d.placedBombInfo = {{0, 1, 9}, {1, 2, 1}};
  d.remainingTime = 37;
  d.movesCount = 48;
  std::string every;  // every byte from 1 to 127 and a few of UTF-8
  for (int c = 1; c < 128; ++c) every += static_cast<char>(c);
  // Adds a two-byte and a three-byte character, which must pass through unescaped and whole.
  every += "\xc3\xa9\xe2\x82\xac";
  game::PreviousSessionData odd = d;
  // Rows are plain strings at this level, so they may hold control characters, nothing at all, or
  // the characters that XML has to escape.
  odd.blockGridInfo = {every, "", "a&b<c>\"'"};
  odd.shapeInfo = every;
  odd.placedBombInfo.clear();
  game::PreviousSessionData bare;
  bare.shapeInfo.clear();
  for (const std::string& skeleton : skeletons)
    for (GameMode mode : {GameMode::CLASSIC, GameMode::BLAST, GameMode::TIMED})
      for (const game::PreviousSessionData* data : {&d, &odd, &bare}) {
        // A copy is used because the mode is part of the data as well as an argument, and both
        // must agree for each round of the loop.
        game::PreviousSessionData named = *data;
        named.currentMode = mode;
        EXPECT_EQ(game::GameProgressManager::WriteDocument(named, mode, skeleton), FilledTree(skeleton, named, mode))
            << skeleton << " in " << game::ModeName(mode);
        // The running game's writer: the same rows given as block ids.
        if (data == &odd) continue;
        // The odd data is skipped before this point because its rows are free text, which a list
        // of block ids cannot express.
        game::SavedGameSnapshot snap;
        snap.mode = mode;
        // Without rows there is no board, and the writer must then give an empty list even though
        // block ids are filled in below.
        snap.hasBoard = !data->blockGridInfo.empty();
        snap.rows = snap.hasBoard ? 2 : 0;
        snap.columns = snap.hasBoard ? 3 : 0;
        // Two rows of three need six ids and only five are given. The sixth cell is written as -1,
        // which makes the second row "-1,-1,-1" as in the data compared.
        snap.blockIds = {3, -1, 18, -1, -1};  // one id short: the writer gives -1
        snap.shapeInfo = data->shapeInfo;
        snap.score = data->score;
        snap.totalRescueDone = data->totalRescueDone;
        snap.totalFreeRescueDone = data->totalFreeRescueDone;
        snap.placedBombs = data->placedBombInfo;
        snap.remainingTime = data->remainingTime;
        snap.movesCount = data->movesCount;
        EXPECT_EQ(game::GameProgressManager::BuildDocument(snap, skeleton), FilledTree(skeleton, named, mode))
            << skeleton << " in " << game::ModeName(mode);
      }
}

// The drop that brings a bomb to zero is written at once, before its ending shows: a kill in
// that moment leaves a document with a counter of 0, which the next start restores and whose
// ending it resumes (the alert, then the rescue offer).
TEST(GameSaved, AGameSavedAsItsBombReachesZeroResumesItsEnding) {
  std::string doc;
  {
    Field f({.mode = GameMode::BLAST});
    // A counter of 1 means that a single drop brings the bomb to zero.
    f.cell(0, 0)->ConvertToBomb(1);
    f.SetShapes({0, -1, -1});
    ASSERT_TRUE(f.Drag(0, 5, 5, false));
    // One frame is enough for the save but too short for the ending to show. A longer wait would
    // miss the moment this test is about.
    f.Frames(1);
    doc = f.prefs().GetString("GameProgressBLAST");
    ASSERT_NE(doc.find("bombCounter=\"0\""), std::string::npos) << doc;
    EXPECT_FALSE(f.fakes()->Logged("alert:1")) << "the ending shows later";
  }
  ErrorLog errors;
  Field g({.mode = GameMode::BLAST, .settle = false, .prefs = [&](platform::PreferenceStore& p) { p.SetString("GameProgressBLAST", doc); }});
  // Zero lies at the edge of the allowed bomb counters: it must be accepted, although a large
  // negative one and one of 10 are refused.
  EXPECT_FALSE(errors.Contains("cannot be used"));
  EXPECT_TRUE(CorruptFiles(g).empty());
  EXPECT_TRUE(g.cell(0, 0)->isBomb);
  EXPECT_EQ(g.cell(0, 0)->bombCounter, 0);
  EXPECT_EQ(g.cell(5, 5)->blockID, 0);
  g.Seconds(1.f);
  // Counted exactly, so that an ending resumed twice would fail.
  EXPECT_EQ(g.fakes()->Count("alert:1"), 1);
  EXPECT_TRUE(g.fakes()->Logged("rescue:1"));
  EXPECT_EQ(g.cell(0, 0)->bombCounter, 0) << "no countdown runs under the ending";
}

// Counts at the top of their range: the next moves and rescues saturate there (the bomb
// cadence keeps running on a count that never turns negative), and what the game then writes
// restores.
TEST(GameSaved, CountsAtTheTopSaturateAndTheirDocumentStillRestores) {
  const std::string top = std::to_string(save::kMaxCount);
  // Written out by hand because Doc has fixed counters. The score starts 5 below the top and the
  // move count 1 below, so the first move reaches the top count and the next two must stay there.
  std::string doc = "<BoardData><ModeName>BLAST</ModeName><BlockData>" + EmptyRows(10, 10) +
                    "</BlockData><ShapeInfo>0,0,0</ShapeInfo><Score>" + std::to_string(save::kMaxCount - 5) +
                    "</Score><TotalRescueDone>" + top + "</TotalRescueDone><TotalFreeRescueDone>" + top +
                    "</TotalFreeRescueDone><PlacedBombs/><MovesCount>" + std::to_string(save::kMaxCount - 1) +
                    "</MovesCount></BoardData>";
  ErrorLog errors;
  Field f({.mode = GameMode::BLAST, .prefs = [&](platform::PreferenceStore& p) {
             p.SetString("GameProgressBLAST", doc);
             // Starts above the top value, since a count of INT32_MAX is refused elsewhere while
             // kMaxCount is accepted. It must come back down to kMaxCount and not wrap to a
             // negative number.
             p.SetInt("countFilledShapes", INT32_MAX);
           }});
  EXPECT_EQ(f.gp()->MoveCount, save::kMaxCount - 1);
  for (int move = 0; move < 3; ++move) {
    f.SetShapes({0, -1, -1});
    // Steps of 11 on a board ten cells wide go down the diagonal: 0, 11 and 22 are (0,0), (1,1)
    // and (2,2). No two of them share a row or column, so the three drops complete no line.
    int free = 0;  // a cell that is neither filled nor a bomb, off every line it could complete
    while (f.gp()->blockGrid[static_cast<size_t>(free)]->isFilled) free += 11;
    ASSERT_TRUE(f.Drag(0, free / 10, free % 10)) << move;
  }
  EXPECT_EQ(f.gp()->MoveCount, save::kMaxCount);
  EXPECT_EQ(f.score()->Score, save::kMaxCount);
  EXPECT_EQ(f.prefs().GetInt("countFilledShapes"), save::kMaxCount);
  f.gp()->OnUnableToPlaceShape();
  // `true` counts as a free rescue and `false` as a paid one. Both counts were restored at the
  // top, so each call must leave its own count where it is.
  f.gp()->OnRescueDone(true);
  f.Seconds(1.5f);
  EXPECT_EQ(f.gp()->TotalFreeRescueDone, save::kMaxCount);
  f.gp()->OnRescueDone(false);
  EXPECT_EQ(f.gp()->TotalRescueDone, save::kMaxCount);
  // Puts the text that the game itself wrote through the reader directly, without starting another
  // game. A count saved even one step beyond the top would leave no record here.
  auto read = game::GameProgressManager::ReadDocument(f.prefs().GetString("GameProgressBLAST"), GameMode::BLAST, 60);
  ASSERT_TRUE(read.record) << read.error;
  EXPECT_EQ(read.record->movesCount, save::kMaxCount);
  EXPECT_EQ(read.record->score, save::kMaxCount);
  EXPECT_FALSE(errors.Contains("cannot be used"));
  EXPECT_FALSE(errors.Contains("outside"));
}
