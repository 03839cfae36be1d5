// Play modes and ending reasons shared by every part of the game, and the one process-wide
// current mode (read by the play field and every mode-dependent rule; written by the mode
// buttons and the tutorial). The mode's enumerator name forms composite preference keys.
#pragma once

#include <optional>
#include <string_view>

namespace game {

enum class GameMode { CLASSIC = 1, TIMED = 2, BLAST = 3, ADVANCE = 4, ROTATE = 5, TUTORIAL = 6 };

enum class GameOverReason { OUT_OF_MOVES = 0, BOMB_COUNTER_ZERO = 1, TIME_OVER = 2 };

// "CLASSIC", "TIMED", ...
std::string_view ModeName(GameMode mode);
std::optional<GameMode> ModeFromName(std::string_view name);

// The current mode: CLASSIC when the process starts.
GameMode CurrentMode();
void SetCurrentMode(GameMode mode);

// Localization tags of the ending reasons: "txt-out-moves", "txt-bomb-blast", "txt-time-over".
std::string_view ReasonTag(GameOverReason reason);

}  // namespace game
