// A real play field built headless through the engine (no rendering, in-memory store, fixed
// seed), with one fake component standing in for the controllers the core reaches through
// its ports (overlay, screens, coins, game-over screen, ads, sound, vibration).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GameBoardGenerator.h"
#include "save/GameMode.h"
#include "core/GamePlay.h"
#include "core/Ports.h"
#include "core/ScoreManager.h"
#include "core/ShapeInfo.h"
#include "platform/Engine.h"

namespace testing_game {

struct Fakes : platform::Component,
               game::IPlayFieldOverlay,
               game::IScreens,
               game::ICoins,
               game::IGameOverScreen,
               game::IAds,
               game::ISoundEffects,
               game::IVibration {
  std::vector<std::string> log;
  game::GameOverReason reason = game::GameOverReason::OUT_OF_MOVES;
  int coins = 100;
  int sounds = 0, vibrations = 0;
  const platform::AudioClip* lastClip = nullptr;
  std::function<void()> pendingReward;

  // Overlay: the alert and the rescue offer (the offer stops saving and deletes the save).
  void EnableAlert(game::GameOverReason r) override { log.push_back("alert:" + std::to_string(static_cast<int>(r))); }
  void EnableAlert(std::string_view tag) override { log.push_back("alert:" + std::string(tag)); }
  void ShowRescue(game::GameOverReason r) override;
  game::GameOverReason CurrentGameOverReason() const override { return reason; }
  void HideAlertBackground() override { log.push_back("hide-alert-bg"); }
  // Screens.
  platform::GameObject* GetScreen(Screen which) override;
  void Open(platform::GameObject* s) override { log.push_back("open:" + (s ? s->Name() : std::string("?"))); }
  void Close(platform::GameObject* s) override { log.push_back("close:" + (s ? s->Name() : std::string("?"))); }
  platform::GameObject* SpawnUIScreen(std::string_view name) override {
    log.push_back("spawn:" + std::string(name));
    return spawned;
  }
  // What SpawnUIScreen answers: null, as when the screen's prefab is missing.
  platform::GameObject* spawned = nullptr;
  void ActivateGamePlay() override {}
  void DeactivateGamePlay() override {}
  platform::GameObject* GamePlayScreen() override { return nullptr; }
  // Coins.
  bool deductBalance(int amount) override {
    if (coins < amount) return false;
    coins -= amount;
    return true;
  }
  int GetCoinBalance() const override { return coins; }
  void AddCoinBalance(int amount) override { coins += amount; }
  // Game over, ads, sound, vibration.
  void SetLevelScore(int score, int coinReward) override {
    log.push_back("score:" + std::to_string(score) + "/" + std::to_string(coinReward));
  }
  void ShowRewarded(std::function<void()> onReward) override { pendingReward = std::move(onReward); }
  void ShowInterstitial(std::function<void()> after) override {
    if (after) after();
  }
  void OnGameEnded() override { log.push_back("ads:game-ended"); }
  // A full-screen ad or its announcement on screen.
  bool coversPlay = false;
  bool CoversPlay() const override { return coversPlay; }
  void StartLevelAdCoroutine() override {}
  void StopLevelAdCoroutine() override {}
  void PlaySound(const platform::AudioClip* clip, float) override {
    ++sounds;
    lastClip = clip;
  }
  void PlayButtonClickSound() override {}
  void PlayGameOverSound() override { log.push_back("sound:game-over"); }
  void Vibrate() override { ++vibrations; }

  bool Logged(const std::string& entry) const;
  int Count(const std::string& entry) const;

 private:
  std::vector<platform::GameObject*> screens_;
};

struct FieldOptions {
  game::GameMode mode = game::GameMode::CLASSIC;
  platform::Vec2 size{720, 1280};
  std::uint64_t seed = 42;
  bool withFakes = true;
  bool settle = true;  // run the first second (board built, first shapes in place)
  // Runs on the fresh store before the play field is created (saved games, counters).
  std::function<void(platform::PreferenceStore&)> prefs = {};
  // Changes the play field's layout data before it wakes (board size, rescue limit, ...).
  std::function<void(platform::GameObject* root)> configure = {};
};

class Field {
 public:
  explicit Field(FieldOptions options = {});
  ~Field();

  platform::Engine& engine() { return *engine_; }
  platform::Scene& scene() { return engine_->GetScene(); }
  platform::PreferenceStore& prefs() { return *scene().GetServices().prefs; }
  game::GamePlay* gp() { return game::GamePlay::Instance(); }
  game::BlockShapeSpawner* spawner() { return game::BlockShapeSpawner::Instance(); }
  game::ScoreManager* score() { return game::ScoreManager::Instance(); }
  Fakes* fakes() { return fakes_; }
  game::Block* cell(int r, int c) { return gp()->CellAt(r, c); }

  void Frames(int n);
  void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
  // Fills cells with a block of template `id` (default: the one-block shape).
  void FillCells(std::initializer_list<std::pair<int, int>> cells, int id = 0);
  void FillRow(int r, std::initializer_list<int> except = {}, int id = 0);
  void FillColumn(int c, std::initializer_list<int> except = {}, int id = 0);
  // Replaces the offered shapes by these ids (-1: empty) and lets them settle.
  void SetShapes(std::initializer_list<int> ids);
  std::vector<int> Shapes();
  // A move through pointer events; true when the shape was placed. Lets the move finish
  // (check, clears, refill, fit check) unless `settle` is false.
  bool Drag(int container, int row, int column, bool settle = true);
  nlohmann::json State();
  std::vector<std::vector<int>> Cells();

 private:
  std::unique_ptr<platform::Engine> engine_;
  Fakes* fakes_ = nullptr;
};

// Log lines at error level written while an object of this type lives.
class ErrorLog {
 public:
  ErrorLog();
  ~ErrorLog();
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(std::string_view part) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace testing_game
