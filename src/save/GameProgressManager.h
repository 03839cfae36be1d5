// Writes, reads and deletes the saved running game of the current mode: one XML document
// (the "BoardTemplate" skeleton filled in) under "GameProgress" + mode name. The document is
// an external interface; its form is fixed (rows of block ids, the shape list, counters,
// bombs only in BLAST, the remaining whole seconds only in TIMED).
//
// A stored text that cannot be used (not well-formed, over 1 MiB, a board outside 3 to 20
// rows or columns or with rows of unequal length) gives no record: it is kept as a file in
// <data>/corrupt-saves/, the error is logged, the key is deleted and the game starts fresh.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/Singleton.h"
#include "save/PlacedBomb.h"
#include "save/SavedGameSnapshot.h"

namespace game {

struct PreviousSessionData;

class GameProgressManager : public platform::Singleton<GameProgressManager> {
 public:
  static constexpr size_t kMaxDocumentBytes = 1 << 20;
  static constexpr int kMinBoardSide = 3;
  static constexpr int kMaxBoardSide = 20;

  bool isSavingEnabled = true;

  void Start() override;
  void OnApplicationPause(bool paused) override;

  // Writes the document of the current mode (whatever isSavingEnabled says).
  void SaveGame();
  // The document text SaveGame would store now.
  std::string BuildDocument();
  // The document of a snapshot, filled into the skeleton `templateText` (the built-in one
  // when that is not usable).
  static std::string BuildDocument(const SavedGameSnapshot& snapshot, std::string_view templateText);
  std::shared_ptr<PreviousSessionData> GetPreviousSessionData();
  void ClearProgress();

  static PlacedBomb ConverToPlacedBombInfo(const pugi::xml_node& element);
  static pugi::xml_node CreateXElement(pugi::xml_node parent, const char* elementName, std::string_view value);
  static pugi::xml_node CreateBombElement(pugi::xml_node parent, int rowID, int columnID, int bombCounter);

  // "GameProgress" + the current mode's name.
  static std::string CurrentKey();

 private:
  SavedGameSnapshot snapshot_;  // reused by every save
  void Quarantine(const std::string& key, const std::string& text, const std::string& why);
};

}  // namespace game
