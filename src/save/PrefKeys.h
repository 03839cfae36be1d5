// Every key the game keeps in the preference store, with its type and the default a reader
// takes when the key is absent. This is the one place to check that no two features use one
// key for different things and that stored values keep their form between versions.
// Composite keys are a literal prefix followed directly by a name (a mode's enumerator name
// such as CLASSIC, or a theme name), without a separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class PreferenceStore;
}

namespace save {

struct IntKey {
  std::string_view name;
  std::int32_t defaultValue;
};
struct StringKey {
  std::string_view name;
  std::string_view defaultValue;
};
struct KeyPrefix {
  std::string_view prefix;
  std::string With(std::string_view suffix) const { return std::string(prefix) + std::string(suffix); }
};

namespace keys {
// Saved running game of a mode: an XML document; "" or absent = no saved game.
inline constexpr KeyPrefix GameProgress{"GameProgress"};
// Restores of a mode's saved game begun and not finished (counted up at the read, deleted
// once the board is rebuilt); two found at a start mark the document as one that crashes its
// restore.
inline constexpr KeyPrefix RestoreInProgress{"restoreInProgress_"};
// Best score of a mode (int). Readers pass the current score as the default.
inline constexpr KeyPrefix BestScore{"BestScore_"};
// Shapes placed over all games; passing 9 opens the hints help once.
inline constexpr IntKey CountFilledShapes{"countFilledShapes", 0};
// 1 once the tutorial has started; it is never offered again.
inline constexpr IntKey IsTutorCompleted{"IsTutorCompleted", 0};
// 1 once the help pop-up of TIMED, BLAST, ADVANCE or ROTATE has been shown.
inline constexpr KeyPrefix IsHelpShown{"isHelpShown_"};
// 1 once the hand demonstration has been dismissed.
inline constexpr IntKey IsBasicHelpShown{"isBasicHelpShown", 0};
// Coin balance; default is the initial balance of the coin manager (15).
inline constexpr IntKey CoinBalance{"coinBalance", 15};
// Games started over all launches.
inline constexpr IntKey Attempts{"attempts", 0};
// Whole seconds spent in the app over all launches (written when the app quits).
inline constexpr IntKey TimeInApp{"timeInApp", 0};
// Play time in seconds at which the next rating prompt becomes due (900, then 3600).
inline constexpr IntKey CurrRateInterval{"currRateInterval", 900};
// 1 when the rating schedule has ended.
inline constexpr IntKey IsRated{"isRated", 0};
// 1 when a rating prompt is due and not yet shown.
inline constexpr IntKey IsRateScreenReady{"isRateScreenReady", 0};
// Name of the current theme (string); read only when present.
inline constexpr StringKey CurrentThemeName{"currentThemeName", ""};
// 1 = theme unlocked; the key's presence alone makes a press select rather than buy.
inline constexpr KeyPrefix ThemeUnlockStatus{"ThemeUnlockStatus_"};
// 1 once the theme-button hint has been shown.
inline constexpr IntKey ThemeButtonAnimated{"themeButtonAnimated", 0};
// Language the player last picked (string); wins over the device language at start.
inline constexpr StringKey CurrentLangCode{"currentLangCode", ""};
// Stored inverted: 1 = sound effects OFF, 0 or absent = on.
inline constexpr IntKey IsSoundEnabled{"isSoundEnabled", 0};
// Stored inverted: 1 = music OFF, 0 or absent = on.
inline constexpr IntKey IsMusicEnabled{"isMusicEnabled", 0};
// 1 = vibration on, 0 = off.
inline constexpr IntKey IsVibroEnabled{"isVibroEnabled", 1};
// 1 after the first finished game: interstitials may be shown.
inline constexpr IntKey AllowInters{"AllowInters", 0};
// Banner and interstitial permissions of the ad manager (by attempt count).
inline constexpr IntKey IsBannerAllowed{"isBannerAllowed", 0};
inline constexpr IntKey IsInterAllowed{"isInterAllowed", 0};
// 1 = ads removed (never written by the game).
inline constexpr IntKey NoAds{"noAds", 0};
// Unix time in whole seconds, decimal, written when the app is paused.
inline constexpr StringKey PausedTime{"pausedTime", "0"};
}  // namespace keys

// Typed access: a key is read with its own default and written with its own type.
std::int32_t Read(const platform::PreferenceStore& store, IntKey key);
std::string Read(const platform::PreferenceStore& store, StringKey key);
void Write(platform::PreferenceStore& store, IntKey key, std::int32_t value);
void Write(platform::PreferenceStore& store, StringKey key, std::string_view value);

}  // namespace save
