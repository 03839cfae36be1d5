// The saved-game reader: any stored text either gives no record (with a reason) or a record
// whose counters lie within what a game can reach, and that record written back and read
// again is the same record, written the same way (the writer's form is a fixed point).
// The first byte picks the mode, since bombs and the remaining time are read by mode.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "save/GameMode.h"
#include "platform/Log.h"
#include "save/GameProgressManager.h"
#include "save/PreviousSessionData.h"

using game::GameMode;
using game::GameProgressManager;

namespace {
constexpr std::string_view kTemplate =
    "<BoardData><ModeName/><BlockData/><ShapeInfo/><Score/><TotalRescueDone/><TotalFreeRescueDone/>"
    "<PlacedBombs/><RemainingTime/><MovesCount/></BoardData>";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Log::SetEchoToStderr(false);
  if (size < 1) return 0;
  const GameMode mode = static_cast<GameMode>(1 + data[0] % 6);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  GameProgressManager::ReadResult r = GameProgressManager::ReadDocument(text, mode, 60);
  if (!r.record) {
    FUZZ_CHECK(!r.error.empty(), "a refused document has a reason");
    return 0;
  }
  const game::PreviousSessionData& d = *r.record;
  FUZZ_CHECK(d.score >= 0 && d.score <= GameProgressManager::kMaxScore, "score in range");
  FUZZ_CHECK(d.movesCount >= 0 && d.movesCount <= GameProgressManager::kMaxMoves, "moves in range");
  FUZZ_CHECK(d.totalRescueDone >= 0 && d.totalRescueDone <= GameProgressManager::kMaxRescues && d.totalFreeRescueDone >= 0 &&
                 d.totalFreeRescueDone <= GameProgressManager::kMaxRescues,
             "rescues in range");
  FUZZ_CHECK(d.blockGridInfo.empty() || (d.blockGridInfo.size() >= 3 && d.blockGridInfo.size() <= 20), "rows in range");
  for (const auto& b : d.placedBombInfo)
    FUZZ_CHECK(b.bombCounter >= 0 && b.bombCounter <= GameProgressManager::kMaxBombCounter, "bomb counter in range");
  if (mode == GameMode::TIMED) FUZZ_CHECK(d.remainingTime >= 0 && d.remainingTime <= 60, "time in range");

  const std::string written = GameProgressManager::WriteDocument(d, mode, kTemplate);
  GameProgressManager::ReadResult again = GameProgressManager::ReadDocument(written, mode, 60);
  FUZZ_CHECK(again.record != nullptr, "a written document is accepted");
  FUZZ_CHECK(*again.record == d, "the written document reads back as the same record");
  FUZZ_CHECK(GameProgressManager::WriteDocument(*again.record, mode, kTemplate) == written, "writing again gives the same text");
  return 0;
}
