// What the puzzle core asks of the rest of the game. The core sits below the screens, sound,
// themes, coins, texts and ads, so it reaches them only through these interfaces; each is
// implemented by the controller named beside it and found like any controller (Port<I>()
// returns nullptr, logged once, when no such controller exists; core tests add fakes).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "save/GameMode.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Singleton.h"
#include "platform/render/Sprite.h"

namespace platform {
struct AudioClip;
}

namespace game {

// AudioManager: one-shot effects through the single effects source, if sound is on.
class ISoundEffects {
 public:
  virtual ~ISoundEffects() = default;
  virtual void PlaySound(const platform::AudioClip* clip, float volume) = 0;
  virtual void PlayButtonClickSound() = 0;
  virtual void PlayGameOverSound() = 0;
};

// VibrationManager: one short vibration, if vibration is on.
class IVibration {
 public:
  virtual ~IVibration() = default;
  virtual void Vibrate() = 0;
};

// ThemeManager: the current theme's picture for a block's sprite tag.
class IBlockSprites {
 public:
  virtual ~IBlockSprites() = default;
  virtual platform::Sprite GetBlockSpriteWithTag(std::string_view tag) = 0;
};

// CurrencyManager: takes coins only when the balance covers them, and gives coins.
class ICoins {
 public:
  virtual ~ICoins() = default;
  virtual bool deductBalance(int amount) = 0;
  virtual void AddCoinBalance(int amount) = 0;
  virtual int GetCoinBalance() const = 0;
  // The price of what the player tried to buy when the coins fell short (0: nothing), for
  // the shop to say how many coins are missing; the shop clears it when it closes.
  virtual void SetWantedPrice(int /*price*/) {}
};

// InputManager: the input gate every button handler asks first.
class IInputGate {
 public:
  virtual ~IInputGate() = default;
  virtual bool canInput(float delay, bool disableOnAvailable) = 0;
  // Closes the gate for `delay` seconds.
  virtual void DisableTouchForDelay(float delay) = 0;
};

// StackManager: the screens the core opens and closes, and the play field's life.
class IScreens {
 public:
  enum class Screen { MainMenu, Pause, Rescue, GameOver, Shop, Alert, Rate, Settings, SelectTheme };
  virtual ~IScreens() = default;
  virtual platform::GameObject* GetScreen(Screen which) = 0;
  virtual void Open(platform::GameObject* screen) = 0;   // opens through the screen stack
  virtual void Close(platform::GameObject* screen) = 0;  // closes through the screen stack
  // Creates "Prefabs/UIScreens/" + name, names it, and opens it.
  virtual platform::GameObject* SpawnUIScreen(std::string_view name) = 0;
  // Drops a screen's name from the stack without closing it (a screen removed directly).
  virtual void Forget(std::string_view /*screenName*/) {}
  virtual void ActivateGamePlay() = 0;
  virtual void DeactivateGamePlay() = 0;
  virtual platform::GameObject* GamePlayScreen() = 0;
};

// Opens the coin shop for a purchase of `price` coins that the balance does not cover.
void OpenShopFor(int price);

// GamePlayUI: the alert banner and the rescue offer over the play field.
class IPlayFieldOverlay {
 public:
  virtual ~IPlayFieldOverlay() = default;
  virtual void EnableAlert(GameOverReason reason) = 0;
  virtual void EnableAlert(std::string_view tag) = 0;
  virtual void ShowRescue(GameOverReason reason) = 0;
  virtual GameOverReason CurrentGameOverReason() const = 0;
  virtual void HideAlertBackground() = 0;  // the alert's dark backdrop
};

// GameOver: shows the final score and keeps the mode's best score.
class IGameOverScreen {
 public:
  virtual ~IGameOverScreen() = default;
  virtual void SetLevelScore(int score, int coinReward) = 0;
  // Whether the last SetLevelScore set a new best score.
  virtual bool IsNewBest() const { return false; }
};

// YandexAds: rewarded videos, interstitials and the in-game ad timer.
class IAds {
 public:
  virtual ~IAds() = default;
  virtual void ShowRewarded(std::function<void()> onReward) = 0;
  virtual void ShowInterstitial(std::function<void()> after) = 0;
  virtual void OnGameEnded() = 0;
  virtual void StartLevelAdCoroutine() = 0;
  virtual void StopLevelAdCoroutine() = 0;
  // A full-screen ad or the announcement before one is on screen: the player cannot use the
  // game's time (the timed countdown holds) and the back key belongs to the ad.
  virtual bool CoversPlay() const { return false; }
  // A full-screen ad itself is on screen (it takes the back key).
  virtual bool FullScreenAdOnScreen() const { return false; }
};

// RateManager: opens the rating prompt when one is due.
class IRatePrompt {
 public:
  virtual ~IRatePrompt() = default;
  virtual void ShowRateScreen() = 0;
};

// AttemptsCounter: counts one more game.
class IAttempts {
 public:
  virtual ~IAttempts() = default;
  virtual void AddAttempt() = 0;
  virtual int GetCount() const = 0;
};

// LocalizationManager: the current string table's text for a tag, raw (no line breaks
// turned), or nothing when the tag is absent.
class ITexts {
 public:
  virtual ~ITexts() = default;
  virtual std::optional<std::string> GetLocalizedTextForTag(std::string_view tag) const = 0;
  // The current language's digit group separator for scores ("12,340", "12 340").
  virtual std::string NumberGroupSeparator() const { return ","; }
};

// CoroutineRunner: a persistent, always-active component that hosts routines which must
// outlive the objects that start them.
class IRoutineHost {
 public:
  virtual ~IRoutineHost() = default;
  virtual platform::Component* Host() = 0;
};

// The controller implementing I (the one controller lookup, platform/Singleton.h).
template <class I>
I* Port() {
  return platform::Lookup<I>::Find();
}

// Text of a tag with "\n" pairs turned into line breaks ("" when absent or no table).
std::string LocalizedTextOf(std::string_view tag);

// Alert: a short message over the current screen, opened for 2.5 s (the appearance).
class IAlertMessage {
 public:
  virtual ~IAlertMessage() = default;
  virtual void ShowMessage(std::string text) = 0;
};

// BoardAutoScaler: the board's cell size divided by the size shapes are drawn at (56).
class IBoardScale {
 public:
  virtual ~IBoardScale() = default;
  virtual float Size() const = 0;
};

}  // namespace game
