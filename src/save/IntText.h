// Reading an integer out of stored text (saved-game fields, preference values).
#pragma once

#include <string_view>

namespace save {

// The value of `s` as a decimal integer (optional sign, surrounding white space allowed),
// or `defaultResult` when `s` is empty or not such an integer (or out of 32-bit range).
int TryParseInt(std::string_view s, int defaultResult);

}  // namespace save
