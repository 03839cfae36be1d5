// Writes, reads and deletes the saved running game of the current mode: one XML document
// (the "BoardTemplate" skeleton filled in) under "GameProgress" + mode name. The document is
// an external interface; its form is fixed (rows of block ids, the shape list, counters,
// bombs only in BLAST, the remaining whole seconds only in TIMED).
//
// A stored text that cannot be used (not well-formed, over 1 MiB, a board outside 3 to 20
// rows or columns or with rows of unequal length, a counter outside the range a game can
// reach) gives no record: it is kept as a file in <data>/corrupt-saves/, the error is logged,
// the key is deleted and the game starts fresh.
//
// A restored game stays stored until a newer state replaces it or the game ends. So that a
// document that crashes the game on every restore cannot lock the player out, a restore is
// marked as in progress ("restoreInProgress_" + mode name, the number of restores begun and
// not finished) from the read until the board is rebuilt. A start that finds two unfinished
// restores sets the document aside as corrupt instead of restoring it again. One is not
// enough: the system may kill the app in the very moment of a restore, and that game must
// come back.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/Singleton.h"
#include "save/Count.h"
#include "save/DocumentSkeleton.h"
#include "save/GameMode.h"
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

  // Reachable ranges of the saved counters: the game's sums on them saturate at the top
  // (save/Count.h), so a document it writes is always one it reads.
  static constexpr std::int32_t kMaxScore = save::kMaxCount;
  static constexpr std::int32_t kMaxMoves = save::kMaxCount;
  static constexpr std::int32_t kMaxRescues = save::kMaxCount;
  // A bomb starts at 9 and only counts down; a rescue lifts a counter of 1 or less by 4. A
  // counter of 0 is the moment between the drop that reached it and the ending it starts.
  static constexpr std::int32_t kMaxBombCounter = 9;
  // Restores begun and not finished after which the document is set aside.
  static constexpr int kMaxUnfinishedRestores = 2;
  // The countdown's maximum when no play field answers it.
  static constexpr int kDefaultMaxRemainingTime = 60;

  // Writes the document of the current mode (whatever isSavingEnabled says). False when the
  // store could not commit it (the store keeps it and writes it at the next save).
  bool SaveGame();
  // The document text SaveGame would store now.
  std::string BuildDocument();
  // The document of a snapshot, filled into the skeleton `templateText` (the built-in one
  // when that is not usable).
  static std::string BuildDocument(const SavedGameSnapshot& snapshot, std::string_view templateText);
  std::shared_ptr<PreviousSessionData> GetPreviousSessionData();
  void ClearProgress();
  // The board of a restored game is rebuilt: the restore-in-progress mark goes.
  void RestoreFinished();

  // The pure reader and writer of the document (no store, no scene). ReadDocument gives the
  // record, or null with `error` set when the text cannot be used; defects it can live with
  // are logged. `mode` decides whether bombs (BLAST) and the remaining time (TIMED) are read
  // or written; `maxRemainingTime` is the countdown's maximum.
  struct ReadResult {
    std::shared_ptr<PreviousSessionData> record;
    std::string error;
  };
  static ReadResult ReadDocument(std::string_view text, GameMode mode, int maxRemainingTime);
  static std::string WriteDocument(const PreviousSessionData& d, GameMode mode, std::string_view templateText);
  // "restoreInProgress_" + the current mode's name.
  static std::string RestoreMarkKey();

  static PlacedBomb ConverToPlacedBombInfo(const pugi::xml_node& element);
  static pugi::xml_node CreateXElement(pugi::xml_node parent, const char* elementName, std::string_view value);
  static pugi::xml_node CreateBombElement(pugi::xml_node parent, int rowID, int columnID, int bombCounter);

  // "GameProgress" + the current mode's name.
  static std::string CurrentKey();

 private:
  // Asks the play field for the running game, into snapshot_: the ISavedGameSource beside
  // this manager on the play field's root (the assembly places them together; a manager never
  // reaches into another play field).
  void FillSnapshot();
  // The document of `snap` in the form the store keeps (the skeleton read once and kept).
  void WriteDocumentInto(const SavedGameSnapshot& snap, std::string& out);

  SavedGameSnapshot snapshot_;  // reused by every save
  std::optional<std::string> templateText_;  // "BoardTemplate" as read from this scene's resources
  std::optional<DocumentSkeleton> skeleton_;
  std::string document_;              // the last saved text; its capacity is reused
  std::string key_;                   // the store key of keyMode_
  std::optional<GameMode> keyMode_;
  void Quarantine(const std::string& key, const std::string& text, const std::string& why);
};

}  // namespace game
