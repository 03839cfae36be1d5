/*
 * Saves the running game of the current mode as an XML text in the preference store and reads it
 * back at a restore. Saving goes from the scene's source component through a snapshot to the text,
 * written directly for a plain skeleton and through an XML tree for others. Reading checks the
 * text against limits and gives either a record or a reason for refusal; a refused text is moved
 * out of the store. A mark counts restores begun, so RestoreFinished() has to follow a completed
 * one, or the save is in time set aside as unusable.
 */
#include "save/GameProgressManager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "save/DocumentSkeleton.h"
#include "save/GameMode.h"
#include "save/IntText.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"
#include "save/PreviousSessionData.h"
#include "save/SavedGameSnapshot.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// The skeleton used when the resource is missing (the same elements, in the same order).
constexpr std::string_view kFallbackTemplate =
    "<BoardData><ModeName/><BlockData/><ShapeInfo/><Score/><TotalRescueDone/><TotalFreeRescueDone/>"
    "<PlacedBombs/><RemainingTime/><MovesCount/></BoardData>";

// The skeleton from the scene's resources, read into `kept` at the first use.
const std::string& TemplateText(platform::Scene& scene, std::optional<std::string>& kept) {
  // The fallback is kept as well, so a missing resource is looked up and logged once for each
  // `kept`, not at every save.
  if (!kept) {
    std::optional<std::string> t = scene.GetServices().resources->LoadText("BoardTemplate");
    if (t) {
      kept = std::move(*t);
    } else {
      platform::Log::Error("Cannot load resource BoardTemplate; using the built-in skeleton");
      kept = std::string(kFallbackTemplate);
    }
  }
  return *kept;
}

// Collects the saved tree in a string. pugixml may hand the text over in several pieces, so each
// call has to append.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Finds the first element of that name, or adds one at the end of `root`. A skeleton that lacks an
// element therefore still gets its value, placed after the elements it has.
pugi::xml_node Child(pugi::xml_node root, const char* name) {
  pugi::xml_node n = root.child(name);
  if (!n) n = root.append_child(name);
  return n;
}

void SetText(pugi::xml_node root, const char* name, std::string_view value) {
  // The copy gives the C string that set() needs a terminating NUL, which a string_view does not
  // promise.
  Child(root, name).text().set(std::string(value).c_str());
}

// Integer text of an element; `def` (and one error line) when missing or not a number. A
// number outside [lo, hi] is not a state any game reaches: `bad` gets the reason.
int ReadInt(pugi::xml_node root, const char* name, int def, std::int64_t lo, std::int64_t hi, std::string& bad) {
  pugi::xml_node n = root.child(name);
  if (!n) {
    platform::Log::Error(std::string("Saved game has no ") + name + "; using " + std::to_string(def));
    return def;
  }
  std::string_view t = n.text().get();
  // Parsing twice with different fallbacks tells a failure from a real number: "12" gives 12 both
  // times, while "abc" gives 0 and 1. A single call could not tell a stored 0 from a failed parse.
  int a = save::TryParseInt(t, 0), b = save::TryParseInt(t, 1);
  if (a != b) {
    platform::Log::Error(std::string("Saved game ") + name + " " + platform::Log::Excerpt(t, 100) +
                         " is not a number; using " + std::to_string(def));
    return def;
  }
  // Only the first reason is kept, and the value is returned even when out of range, so the caller
  // has to look at `bad` before using what it read. The default returned above is not checked
  // against the range.
  if ((a < lo || a > hi) && bad.empty())
    bad = std::string(name) + " " + std::to_string(a) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi);
  return a;
}

std::string Timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  // UTC, so names made on one device sort by time whatever its time zone does. The milliseconds
  // are padded to three digits for the same reason: 7 ms ends in "-007".
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  char out[48];
  std::snprintf(out, sizeof out, "%s-%03d", buf, static_cast<int>(ms));
  return out;
}

}  // namespace

std::string GameProgressManager::CurrentKey() { return save::keys::GameProgress.With(ModeName(CurrentMode())); }

// From here on a pause saves the game. SaveGame() itself does not look at the flag, so a direct
// call writes in any case.
void GameProgressManager::Start() { isSavingEnabled = true; }

void GameProgressManager::OnApplicationPause(bool paused) {
  if (paused && isSavingEnabled) SaveGame();
}

// Adds a new element on every call, even when one of that name exists; the repeated Row elements
// depend on this, where SetText() would overwrite the first.
pugi::xml_node GameProgressManager::CreateXElement(pugi::xml_node parent, const char* elementName, std::string_view value) {
  pugi::xml_node n = parent.append_child(elementName);
  n.text().set(std::string(value).c_str());
  return n;
}

pugi::xml_node GameProgressManager::CreateBombElement(pugi::xml_node parent, int rowID, int columnID, int bombCounter) {
  pugi::xml_node n = parent.append_child("Bomb");
  n.append_attribute("rowID") = rowID;
  n.append_attribute("columnID") = columnID;
  n.append_attribute("bombCounter") = bombCounter;
  return n;
}

PlacedBomb GameProgressManager::ConverToPlacedBombInfo(const pugi::xml_node& element) {
  // The same two-fallback test as in ReadInt(), but a bad attribute becomes 0 and the bomb is
  // kept. A missing attribute reads as empty text and goes through the same test.
  auto attr = [&](const char* name) {
    std::string_view t = element.attribute(name).as_string();
    int a = save::TryParseInt(t, 0), b = save::TryParseInt(t, 1);
    if (a != b) {
      platform::Log::Error(std::string("Saved bomb attribute ") + name + " '" + std::string(t) + "' is not a number; using 0");
      return 0;
    }
    return a;
  };
  int row = attr("rowID"), column = attr("columnID"), counter = attr("bombCounter");
  return PlacedBomb(row, column, counter);
}

namespace {

// Fills the skeleton `templateText` (the built-in one when that is not usable) with one saved
// game named as `named`; `mode` decides whether bombs and the remaining time are written;
// `writeRows` appends the board's Row elements. The tree is only built for a skeleton that is
// not plain (DocumentSkeleton writes the others directly, with the same text).
template <class WriteRows>
std::string Compose(std::string_view templateText, GameMode named, GameMode mode, WriteRows&& writeRows, std::string_view shapeInfo,
                    std::int32_t score, std::int32_t totalRescueDone, std::int32_t totalFreeRescueDone,
                    const std::vector<PlacedBomb>& bombs, std::int32_t remainingTime, std::int32_t movesCount) {
  // Elements that are not filled for this mode keep whatever the skeleton holds: outside BLAST
  // nothing is added to PlacedBombs, and outside TIMED the RemainingTime element is left as it
  // was.
  pugi::xml_document doc;
  if (!doc.load_buffer(templateText.data(), templateText.size()) || !doc.document_element())
    doc.load_buffer(kFallbackTemplate.data(), kFallbackTemplate.size());
  pugi::xml_node root = doc.document_element();
  SetText(root, "ModeName", ModeName(named));
  writeRows(Child(root, "BlockData"));
  SetText(root, "ShapeInfo", shapeInfo);
  SetText(root, "Score", std::to_string(score));
  SetText(root, "TotalRescueDone", std::to_string(totalRescueDone));
  SetText(root, "TotalFreeRescueDone", std::to_string(totalFreeRescueDone));
  if (mode == GameMode::BLAST) {
    pugi::xml_node placed = Child(root, "PlacedBombs");
    for (const PlacedBomb& b : bombs) GameProgressManager::CreateBombElement(placed, b.rowID, b.columnID, b.bombCounter);
  }
  if (mode == GameMode::TIMED) SetText(root, "RemainingTime", std::to_string(remainingTime));
  SetText(root, "MovesCount", std::to_string(movesCount));

  StringWriter w;
  w.out.reserve(2048);
  doc.save(w, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  // `out` is a member of the local writer, so without the move the return would copy the whole
  // text.
  return std::move(w.out);
}

// The rows of a snapshot: block ids joined by commas (-1 past the end of the ids).
class SnapshotRows final : public DocumentSkeleton::Rows {
 public:
  // Keeps a reference only, so the snapshot has to outlive this object.
  explicit SnapshotRows(const SavedGameSnapshot& s) : s_(s) {}
  int Count() const override { return s_.hasBoard ? std::max(s_.rows, 0) : 0; }
  void Append(std::string& out, int r) const override {
    for (int c = 0; c < s_.columns; ++c) {
      // The ids are stored row by row: with 8 columns, row 2 and column 3 are at index 2 * 8 + 3 =
      // 19. With only 19 ids stored, that cell is written as -1 and the row keeps its full length.
      const size_t i = static_cast<size_t>(r * s_.columns + c);
      if (c > 0) out += ',';
      DocumentSkeleton::AppendInt(out, i < s_.blockIds.size() ? s_.blockIds[i] : -1);
    }
  }

 private:
  const SavedGameSnapshot& s_;
};

class TextRows final : public DocumentSkeleton::Rows {
 public:
  explicit TextRows(const std::vector<std::string>& rows) : rows_(rows) {}
  int Count() const override { return static_cast<int>(rows_.size()); }
  // These rows are free text from a record and need escaping, unlike the digits, commas and minus
  // signs of a snapshot's rows.
  void Append(std::string& out, int r) const override { DocumentSkeleton::AppendEscaped(out, rows_[static_cast<size_t>(r)]); }

 private:
  const std::vector<std::string>& rows_;
};

// Copies the numbers but only points at the rows, the shape text and the bombs. Both arguments
// have to stay alive and unchanged until the document is written.
DocumentSkeleton::Values ValuesOf(const SavedGameSnapshot& snap, const DocumentSkeleton::Rows& rows) {
  DocumentSkeleton::Values v;
  v.named = v.mode = snap.mode;
  v.rows = &rows;
  v.shapeInfo = snap.shapeInfo;
  v.score = snap.score;
  v.totalRescueDone = snap.totalRescueDone;
  v.totalFreeRescueDone = snap.totalFreeRescueDone;
  v.bombs = &snap.placedBombs;
  v.remainingTime = snap.remainingTime;
  v.movesCount = snap.movesCount;
  return v;
}

// The tree path for a snapshot. It takes its row text from SnapshotRows too, so both ways of
// writing give a board the same cells.
std::string ComposeSnapshot(const SavedGameSnapshot& snap, std::string_view templateText) {
  auto rows = [&snap](pugi::xml_node blockData) {
    if (!snap.hasBoard) return;
    std::string row;
    for (int r = 0; r < snap.rows; ++r) {
      row.clear();
      SnapshotRows(snap).Append(row, r);
      GameProgressManager::CreateXElement(blockData, "Row", row);
    }
  };
  return Compose(templateText, snap.mode, snap.mode, rows, snap.shapeInfo, snap.score, snap.totalRescueDone, snap.totalFreeRescueDone,
                 snap.placedBombs, snap.remainingTime, snap.movesCount);
}

}  // namespace

void GameProgressManager::WriteDocumentInto(const SavedGameSnapshot& snap, std::string& out) {
  const std::string& templateText = TemplateText(GetScene(), templateText_);
  // The skeleton is parsed again only when the template text differs from the one it came from;
  // otherwise each save reuses it.
  if (!skeleton_ || skeleton_->Source() != templateText) skeleton_.emplace(templateText, kFallbackTemplate);
  if (!skeleton_->Plain()) {
    out = ComposeSnapshot(snap, templateText);
    return;
  }
  const SnapshotRows rows(snap);
  skeleton_->Write(out, ValuesOf(snap, rows));
}

// Refills the kept snapshot in place. It is not cleared before the source gets it, so a field the
// source does not write keeps its value from the save before. The mode is set first, so the source
// can already read it there.
void GameProgressManager::FillSnapshot() {
  ISavedGameSource* source = gameObject()->GetComponent<ISavedGameSource>();
  snapshot_.mode = CurrentMode();
  if (source) {
    source->FillSnapshot(snapshot_);
  } else {
    // Without a source the snapshot is reset, or the last board filled in would be written again.
    snapshot_ = SavedGameSnapshot{};
    snapshot_.mode = CurrentMode();
  }
}

std::string GameProgressManager::BuildDocument() {
  FillSnapshot();
  std::string out;
  WriteDocumentInto(snapshot_, out);
  return out;
}

// Works without a component or scene: it parses the skeleton for this one call and leaves the kept
// one alone.
std::string GameProgressManager::BuildDocument(const SavedGameSnapshot& snap, std::string_view templateText) {
  const DocumentSkeleton skeleton(templateText, kFallbackTemplate);
  if (!skeleton.Plain()) return ComposeSnapshot(snap, templateText);
  const SnapshotRows rows(snap);
  std::string out;
  out.reserve(2048);
  skeleton.Write(out, ValuesOf(snap, rows));
  return out;
}

// Writes a record back as a document. The name written comes from the record, while `mode` decides
// about bombs and time, so the two may differ just as ReadDocument() allows.
std::string GameProgressManager::WriteDocument(const PreviousSessionData& d, GameMode mode, std::string_view templateText) {
  const DocumentSkeleton skeleton(templateText, kFallbackTemplate);
  if (!skeleton.Plain()) {
    auto rows = [&d](pugi::xml_node blockData) {
      for (const std::string& row : d.blockGridInfo) CreateXElement(blockData, "Row", row);
    };
    return Compose(templateText, d.currentMode, mode, rows, d.shapeInfo, d.score, d.totalRescueDone, d.totalFreeRescueDone,
                   d.placedBombInfo, d.remainingTime, d.movesCount);
  }
  const TextRows rows(d.blockGridInfo);
  DocumentSkeleton::Values v;
  v.named = d.currentMode;
  v.mode = mode;
  v.rows = &rows;
  v.shapeInfo = d.shapeInfo;
  v.score = d.score;
  v.totalRescueDone = d.totalRescueDone;
  v.totalFreeRescueDone = d.totalFreeRescueDone;
  v.bombs = &d.placedBombInfo;
  v.remainingTime = d.remainingTime;
  v.movesCount = d.movesCount;
  std::string out;
  skeleton.Write(out, v);
  return out;
}

bool GameProgressManager::SaveGame() {
  // The key, the snapshot and the text are kept from save to save (their capacity reused):
  // a save after every move allocates nothing once the first has been written.
  const GameMode mode = CurrentMode();
  // The key is rebuilt only when the mode has changed since the last save; a stale key would store
  // this game under another mode's name.
  if (!keyMode_ || *keyMode_ != mode) {
    key_ = save::keys::GameProgress.With(ModeName(mode));
    keyMode_ = mode;
  }
  FillSnapshot();
  WriteDocumentInto(snapshot_, document_);
  return GetScene().GetServices().prefs->SetString(key_, document_);
}

void GameProgressManager::ClearProgress() {
  GetScene().GetServices().prefs->DeleteKey(CurrentKey());
  // The count of unfinished restores goes with the save it was about. Left behind, it would count
  // against the next game saved in this mode.
  RestoreFinished();
}

std::string GameProgressManager::RestoreMarkKey() { return save::keys::RestoreInProgress.With(ModeName(CurrentMode())); }

void GameProgressManager::RestoreFinished() {
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  if (prefs.HasKey(RestoreMarkKey())) prefs.DeleteKey(RestoreMarkKey());
}

// Takes an unusable save out of the store, keeping its text as a file where possible. The key is
// deleted either way, so when no file can be made only the excerpt in the log remains. The mark
// removed is the current mode's, so `key` has to belong to that mode.
void GameProgressManager::Quarantine(const std::string& key, const std::string& text, const std::string& why) {
  platform::Services& sv = GetScene().GetServices();
  std::string where;
  if (!sv.app->DataDir().empty()) {
    std::error_code ec;
    fs::path dir = fs::path(sv.app->DataDir()) / "corrupt-saves";
    // With an error code this does not throw; a folder that could not be made shows up below as a
    // file that does not open.
    fs::create_directories(dir, ec);
    fs::path file = dir / (key + "-" + Timestamp() + ".xml");
    // Two files for one key within the same millisecond would share a name; the counter adds "-1",
    // "-2" and so on instead of overwriting the first.
    for (int n = 1; fs::exists(file, ec); ++n) file = dir / (key + "-" + Timestamp() + "-" + std::to_string(n) + ".xml");
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) where = file.string();
  }
  if (where.empty()) {
    platform::Log::Error("Saved game " + key + " cannot be used (" + why + ") and could not be kept as a file; its text begins " +
                         platform::Log::Excerpt(text, 300));
  } else {
    platform::Log::Error("Saved game " + key + " cannot be used (" + why + "); kept as " + where + "; starting fresh");
  }
  sv.prefs->DeleteKey(key);
  sv.prefs->DeleteKey(RestoreMarkKey());
}

GameProgressManager::ReadResult GameProgressManager::ReadDocument(std::string_view text, GameMode mode, int maxRemainingTime) {
  ReadResult out;
  // Checked before parsing, so an oversized text costs neither the time nor the memory of a tree.
  if (text.size() > kMaxDocumentBytes) {
    out.error = "larger than 1 MiB";
    return out;
  }
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
  pugi::xml_node root = doc.document_element();
  if (!res || !root) {
    out.error = std::string("not well-formed XML: ") + (res ? "no root element" : res.description());
    return out;
  }

  auto d = std::make_shared<PreviousSessionData>();
  // The caller's mode stands unless the document names a known one. Below, `mode` and not the name
  // read decides whether bombs and time are read.
  d->currentMode = mode;
  if (pugi::xml_node m = root.child("ModeName")) {
    if (auto named = ModeFromName(m.text().get())) d->currentMode = *named;
    else platform::Log::Error("Saved game ModeName " + platform::Log::Excerpt(m.text().get(), 100) + " is not a mode; ignored");
  } else {
    platform::Log::Error("Saved game has no ModeName");
  }
  if (pugi::xml_node bd = root.child("BlockData"))
    for (pugi::xml_node row : bd.children("Row")) {
      // Stops once 21 rows are held, one more than allowed: enough for the check below to refuse
      // the board without collecting the rest.
      if (d->blockGridInfo.size() > static_cast<size_t>(kMaxBoardSide)) break;  // too many: refused below
      d->blockGridInfo.emplace_back(row.text().get());
    }
  // No rows at all is accepted and gives a record without a board.
  if (!d->blockGridInfo.empty()) {
    // Counts commas plus one, so "1,2,,4" has 4 fields and an empty row has 1. What the fields
    // contain is not looked at here.
    auto fields = [](const std::string& s) {
      size_t n = 1;
      for (char c : s) n += c == ',';
      return n;
    };
    const size_t rows = d->blockGridInfo.size(), cols = fields(d->blockGridInfo.front());
    bool equal = true;
    for (const std::string& r : d->blockGridInfo) equal = equal && fields(r) == cols;
    if (rows < kMinBoardSide || rows > kMaxBoardSide || cols < kMinBoardSide || cols > kMaxBoardSide || !equal) {
      // Too many rows are reported without a number, since reading stopped early and the true
      // count is unknown. A board of 2 rows by 8 is reported as 2 x 8.
      out.error = !equal ? std::string("rows of unequal length")
                         : rows > kMaxBoardSide ? std::string("a board of more than 20 rows")
                                                : "a board of " + std::to_string(rows) + " x " + std::to_string(cols) +
                                                      " is outside 3 to 20";
      return out;
    }
  }
  if (pugi::xml_node s = root.child("ShapeInfo")) d->shapeInfo = s.text().get();
  else platform::Log::Error("Saved game has no ShapeInfo");
  std::string bad;
  d->score = ReadInt(root, "Score", 0, 0, kMaxScore, bad);
  d->totalRescueDone = ReadInt(root, "TotalRescueDone", 0, 0, kMaxRescues, bad);
  d->totalFreeRescueDone = ReadInt(root, "TotalFreeRescueDone", 0, 0, kMaxRescues, bad);
  if (mode == GameMode::BLAST)
    if (pugi::xml_node bombs = root.child("PlacedBombs"))
      for (pugi::xml_node b : bombs.children("Bomb")) {
        PlacedBomb bomb = ConverToPlacedBombInfo(b);
        if ((bomb.bombCounter < 0 || bomb.bombCounter > kMaxBombCounter) && bad.empty())
          bad = "a bomb counter of " + std::to_string(bomb.bombCounter) + " is outside 0 to " + std::to_string(kMaxBombCounter);
        // With sides of at most 20 a board has 400 cells, so the 401st bomb is refused and the
        // list cannot grow past that.
        if (d->placedBombInfo.size() >= static_cast<size_t>(kMaxBoardSide * kMaxBoardSide) && bad.empty())
          bad = "more bombs than a board has cells";
        // Leaves at the first reason, including one already found in the numbers above, as the
        // record will be refused anyway.
        if (!bad.empty()) break;
        d->placedBombInfo.push_back(bomb);
      }
  if (mode == GameMode::TIMED) d->remainingTime = ReadInt(root, "RemainingTime", 60, 0, maxRemainingTime, bad);
  d->movesCount = ReadInt(root, "MovesCount", 0, 0, kMaxMoves, bad);
  // The numbers are judged together here, after all have been read; the record is handed out only
  // when none gave a reason.
  if (!bad.empty()) {
    out.error = bad;
    return out;
  }
  out.record = std::move(d);
  return out;
}

std::shared_ptr<PreviousSessionData> GameProgressManager::GetPreviousSessionData() {
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  const std::string key = CurrentKey();
  std::string text = prefs.GetString(key, "");
  if (text.empty()) {
    // With no save there is nothing a leftover mark could refer to, so it is cleared before it can
    // count against a later one.
    RestoreFinished();
    return nullptr;
  }
  const int unfinished = prefs.GetInt(RestoreMarkKey(), 0);
  if (unfinished >= kMaxUnfinishedRestores) {
    Quarantine(key, text, "its last " + std::to_string(unfinished) + " restores did not finish");
    return nullptr;
  }
  // Counted before the text is parsed, so a crash while parsing or rebuilding the board leaves the
  // mark raised for the next launch. A successful return leaves it raised too, until
  // RestoreFinished() or ClearProgress() runs. A negative stored value counts as 0, so -5 becomes
  // 1.
  prefs.SetInt(RestoreMarkKey(), std::max(unfinished, 0) + 1);
  ISavedGameSource* source = gameObject()->GetComponent<ISavedGameSource>();
  // The longest time allowed depends on the game in the scene; the default stands in when no
  // source is attached.
  const int maxTime = source ? source->MaxRemainingTime() : kDefaultMaxRemainingTime;
  ReadResult r = ReadDocument(text, CurrentMode(), maxTime);
  if (!r.record) {
    Quarantine(key, text, r.error);
    return nullptr;
  }
  return r.record;
}

}  // namespace game
