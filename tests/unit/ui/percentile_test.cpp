// The score-percentile table: its loading rules, its lookups and the milestone announcer.
#include "unit/ui/UiFixture.h"

#include "economy/PercentRecordController.h"
#include "ui/Alert.h"

namespace uitest {
namespace {

using game::PercentRecordController;
using Rows = std::vector<std::pair<float, float>>;

// The cases share the one table of the running engine and refill it with LoadTable, except the
// start-up test, which reads what the engine loaded by itself.
class PercentileTest : public UiTest {
 protected:
  // Looked up at each call and not kept, because the start-up test drops its engine and starts
  // another halfway through.
  PercentRecordController& Table() { return *PercentRecordController::Instance(); }
};

TEST_F(PercentileTest, LoadingKeepsTheRowsBeforeTheFirstBadOne) {
  Start();
  struct Case {
    const char* name;
    const char* text;
    // Rows hold {score, percent}, the reverse of the text, which gives the percent first:
    // "50%,1000" becomes {1000, 50}.
    Rows rows;
  };
  // A bad row ends the loading and is not just skipped: in "100,0\n50\n10,5000\n" the last row is
  // well formed but is lost with the one before it.
  const Case cases[] = {
      {"trailing line break", "100%,0\n50%,1000\n10%,5000\n", {{0, 100}, {1000, 50}, {5000, 10}}},
      {"no trailing line break", "100%,0\n50%,1000", {{0, 100}, {1000, 50}}},
      {"CR LF", "100%,0\r\n50%,1000\r\n", {{0, 100}, {1000, 50}}},
      {"blanks and a spaced percent sign", " 25.5 % , 2000 \n", {{2000, 25.5f}}},
      {"no percent sign, sign and exponent", "+1e2,0\n5.0E-1,-0\n", {{0, 100}}},  // -0 repeats 0
      {"empty row in the middle", "100,0\n\n50,1000\n", {{0, 100}}},
      {"missing second field", "100,0\n50\n10,5000\n", {{0, 100}}},
      {"not a number", "100,0\n5x,1000\n10,5000\n", {{0, 100}}},
      {"repeated score", "100,0\n50,1000\n40,1000\n10,5000\n", {{0, 100}, {1000, 50}}},
      {"infinity is not a number", "100,0\ninf,1000\n", {{0, 100}}},
      {"empty", "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each load replaces the rows of the case before, so the order of the cases does not matter.
    Table().LoadTable(k.text);
    EXPECT_EQ(Table().percents, k.rows);
  }
}

TEST_F(PercentileTest, LookupTakesTheHighestThresholdStrictlyBelowTheScore) {
  Start();
  Table().LoadTable("100%,0\n50%,1000\n10%,5000\n");
  // A score equal to a threshold still belongs to the row below: 1000 gives 100 and 1001 gives 50.
  // 0 and -5 lie above no threshold and take the first row.
  const std::pair<int, float> cases[] = {{0, 100}, {-5, 100}, {1000, 100}, {1001, 50}, {5000, 50}, {5001, 10}, {100000, 10}};
  for (auto [score, percent] : cases) EXPECT_FLOAT_EQ(Table().GetPercent(score), percent) << score;

  // No score-0 row: the first row answers for low scores; an empty table says 100.
  Table().LoadTable("80,100\n20,900\n");
  EXPECT_FLOAT_EQ(Table().GetPercent(0), 80);
  EXPECT_FLOAT_EQ(Table().GetPercent(101), 80);
  EXPECT_FLOAT_EQ(Table().GetPercent(901), 20);
  Table().LoadTable("");
  EXPECT_FLOAT_EQ(Table().GetPercent(10), 100);
}

TEST_F(PercentileTest, TheShippedTableLoadsAtStartAndAMissingOneIsLogged) {
  Start();
  Frames(1);
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(Table().percents.empty()) << "assets/percentile.txt";
  EXPECT_EQ(Table().percents.front().first, 0.f);
  // Scores must rise strictly, as a repeated one would end the loading; neighbouring percents may
  // be equal but never grow.
  for (size_t i = 1; i < Table().percents.size(); ++i) {
    EXPECT_LT(Table().percents[i - 1].first, Table().percents[i].first);
    EXPECT_GE(Table().percents[i - 1].second, Table().percents[i].second);
  }
  engine.reset();
  // Cleared after the first engine is gone, so that only messages of the second start can satisfy
  // the check below.
  log.clear();
  Start([](Engine& e) { e.GetServices().resources->OverrideText("percentile.txt", std::nullopt); });
  Frames(1);
  EXPECT_TRUE(Table().percents.empty());
  EXPECT_TRUE(Logged("percentile"));
}

TEST_F(PercentileTest, NumbersAreWrittenInTheirShortestForm) {
  // Floats such as 0.3f are not exact (about 0.30000001), and the extra digits must not reach the
  // text.
  const std::pair<float, const char*> cases[] = {{50, "50"}, {2.5f, "2.5"}, {0.05f, "0.05"}, {0.01f, "0.01"},
                                                  {100, "100"}, {12.5f, "12.5"}, {0.3f, "0.3"}};
  for (auto [v, s] : cases) EXPECT_EQ(PercentRecordController::FormatFloat(v), s);
}

TEST_F(PercentileTest, MilestonesAreAnnouncedOnePerCallFromTheLargest) {
  StartAtMenu();
  // 2000 is above 1000, so the percentage is 4, which is within all five milestones from 50 down
  // to 5.
  Table().LoadTable("100,0\n4,1000\n");
  GameObject* window = Stack().alertWindow.Get();
  auto* alert = window->GetComponent<game::Alert>();
  // The result is dropped on purpose: this empties the record, so the later check counts only the
  // sounds of the calls below.
  Sounds();
  std::vector<std::string> texts;
  // Seven calls for five milestones: the last two find nothing left, so they add no sound and
  // leave the text of the fifth standing.
  for (int i = 0; i < 7; ++i) {
    Table().HandleScore(2000);  // percentage 4
    texts.push_back(alert->alertText->GetText());
  }
  EXPECT_EQ(Table().completedPercents, (std::vector<float>{50, 30, 20, 10, 5}));
  EXPECT_EQ(texts[0], "You’re in the top 50% of players!");
  EXPECT_EQ(texts[4], "You’re in the top 5% of players!");
  EXPECT_EQ(texts[6], texts[4]);  // nothing more to announce
  EXPECT_EQ(Sounds(), (std::vector<std::string>(5, "gameOver")));
  // The appearance: shown at once, open 2.5 s, then closed.
  EXPECT_TRUE(window->ActiveSelf());
  EXPECT_EQ(StackNames().back(), "AlertWindow");
  // Covers the 2.5 s open time and the closing animation after it.
  Seconds(2.8);
  EXPECT_FALSE(window->ActiveSelf());
}

}  // namespace
}  // namespace uitest
