/*
 * Holds the current play mode and translates modes and ending reasons to text. One table serves
 * both directions, so a name written by ModeName is read back by ModeFromName as the same mode.
 */
#include "save/GameMode.h"

namespace game {

namespace {
GameMode g_mode = GameMode::CLASSIC;
constexpr std::pair<GameMode, std::string_view> kNames[] = {
    {GameMode::CLASSIC, "CLASSIC"}, {GameMode::TIMED, "TIMED"},   {GameMode::BLAST, "BLAST"},
    {GameMode::ADVANCE, "ADVANCE"}, {GameMode::ROTATE, "ROTATE"}, {GameMode::TUTORIAL, "TUTORIAL"},
};
}  // namespace

std::string_view ModeName(GameMode mode) {
  for (auto& [m, n] : kNames)
    if (m == mode) return n;
  // A value outside the table is named as CLASSIC.
  return "CLASSIC";
}

// The match is exact, including case: "timed" gives no mode.
std::optional<GameMode> ModeFromName(std::string_view name) {
  for (auto& [m, n] : kNames)
    if (n == name) return m;
  return std::nullopt;
}

GameMode CurrentMode() { return g_mode; }
void SetCurrentMode(GameMode mode) { g_mode = mode; }

std::string_view ReasonTag(GameOverReason reason) {
  switch (reason) {
    case GameOverReason::OUT_OF_MOVES: return "txt-out-moves";
    case GameOverReason::BOMB_COUNTER_ZERO: return "txt-bomb-blast";
    case GameOverReason::TIME_OVER: return "txt-time-over";
  }
  return "";
}

}  // namespace game
