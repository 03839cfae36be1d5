// The one form in which the player sees a number (scores, best scores, coins, prices,
// counters): digits grouped in threes by the language's group separator, no decimals, a minus
// sign for negative values, "0" for zero ("12,340").
#pragma once

#include <string>
#include <string_view>

namespace game {

std::string FormatNumber(long long value);

// The value of a text FormatNumber wrote (its group separators ignored), or `defaultResult`.
int ParseShownNumber(std::string_view text, int defaultResult);

}  // namespace game
