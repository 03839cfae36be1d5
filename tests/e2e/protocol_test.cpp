// The automation protocol through the real binary: started with pipes on a fresh data folder,
// driven line by line. Every read and every wait has a deadline, so a binary that hangs or
// dies fails the test instead of stalling it.
#include "e2e/GameProcess.h"

namespace {

using e2e::GameProcess;

class ProtocolTest : public ::testing::Test {
 protected:
  e2e::TempDir dir{"protocol"};
};

TEST_F(ProtocolTest, AnswersEachLineKeepsServingAfterBadOnesAndQuitsWithZero) {
  GameProcess game(dir.path());
  ASSERT_TRUE(game.Started());
  auto state = game.AskLine(R"({"cmd":"state"})");
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["ok"], true);
  EXPECT_EQ((*state)["frame"], 0);

  auto step = game.AskLine(R"({"cmd":"step","frames":30})");
  ASSERT_TRUE(step);
  EXPECT_EQ((*step)["frame"], 30);
  EXPECT_DOUBLE_EQ((*step)["time"].get<double>(), 0.5);

  for (const char* bad : {"not json", "[]", R"({"frames":1})", R"({"cmd":"warp"})", R"({"cmd":"step","frames":"x"})",
                          R"({"cmd":"screenshot","path":"shot.png"})"}) {
    auto a = game.AskLine(bad);
    ASSERT_TRUE(a) << bad;
    EXPECT_EQ((*a)["ok"], false) << bad;
    EXPECT_TRUE((*a)["error"].is_string()) << bad;
  }
  step = game.AskLine(R"({"cmd":"step","frames":1})");
  ASSERT_TRUE(step);
  EXPECT_EQ((*step)["frame"], 31);

  auto quit = game.AskLine(R"({"cmd":"app","state":"quit"})");
  ASSERT_TRUE(quit);
  EXPECT_EQ((*quit)["ok"], true);
  EXPECT_EQ(game.WaitForExit(), std::optional<int>(0));
  EXPECT_TRUE(game.OutputEnded());
}

// Commands that come in one write are answered in their order, and a line still on its way
// does not hold back the answers to the lines before it.
TEST_F(ProtocolTest, CommandsSentTogetherAreAnsweredInOrderAndAPartLineHoldsNothingBack) {
  GameProcess game(dir.path());
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.SendBytes("{\"cmd\":\"step\",\"frames\":1}\n{\"cmd\":\"step\",\"frames\":2}\n{\"cmd\":\"st"));
  for (int frame : {1, 3}) {
    std::optional<nlohmann::json> a = game.NextAnswer();
    ASSERT_TRUE(a) << "the answer for frame " << frame;
    EXPECT_EQ((*a)["frame"], frame);
  }
  ASSERT_TRUE(game.SendBytes("ate\"}\n"));
  std::optional<nlohmann::json> state = game.NextAnswer();
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["ok"], true);
  EXPECT_EQ((*state)["frame"], 3);
  EXPECT_TRUE(state->contains("mode"));
}

TEST_F(ProtocolTest, EndOfInputExitsWithZeroAndPreferencesPersist) {
  {
    GameProcess game(dir.path());
    ASSERT_TRUE(game.Started());
    auto set = game.AskLine(R"({"cmd":"set_pref","key":"e2e-check","int":42})");
    ASSERT_TRUE(set);
    EXPECT_EQ((*set)["ok"], true);
    game.CloseInput();
    EXPECT_EQ(game.WaitForExit(), std::optional<int>(0));
  }
  GameProcess again(dir.path());
  ASSERT_TRUE(again.Started());
  auto prefs = again.AskLine(R"({"cmd":"prefs"})");
  ASSERT_TRUE(prefs);
  EXPECT_EQ((*prefs)["prefs"]["e2e-check"], 42);
  again.CloseInput();
  EXPECT_EQ(again.WaitForExit(), std::optional<int>(0));
}

}  // namespace
