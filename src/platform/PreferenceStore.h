// The persistent preference store: string keys mapped to 32-bit integers or strings, kept in
// a SQLite file. Every write is its own committed transaction before the call returns, so a
// crash at any moment leaves the last completed write readable, and every write reports its
// outcome.
//
// Damage and unavailability are told apart. Only a file that SQLite reports as damaged (not a
// database, malformed, failing its quick check) is moved aside (renamed with a timestamp,
// never deleted) and a fresh store started. A file that cannot be opened for writing (a full
// disk, an I/O error, a read-only file or folder, a lock held elsewhere) is never moved or
// replaced: the store reads what it can (read-only when need be), keeps later changes in
// memory, answers reads from them, and writes them all again at the next write. The cause is
// logged once per failing spell and OnWritesFailing is raised once, so the game can tell the
// player; the spell ends when everything kept in memory has been written.
//
// Where the file lives in memory and a layer below writes it out later (the browser's page,
// whose storage answers asynchronously), that layer tells the store how its writes fare:
// from a refused write on (ReportBackingFailure) every write reports failure and the failing
// spell runs as above, though the change reached the file; the layer carries the whole file
// at its next write, so the file itself is the memory the change is kept in. A write of the
// layer that lands (ReportBackingWritten) ends the spell.
//
// Reading a key of the other type gives the default. A string value over kMaxValueBytes is
// refused (the write fails and nothing changes).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Event.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PreferenceStore {
 public:
  using Value = std::variant<std::int32_t, std::string>;
  static constexpr std::size_t kMaxValueBytes = 1 << 20;

  PreferenceStore() = default;
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Opens (or creates) the store at `path`; ":memory:" gives a store that lives in memory.
  // Never fails to give a usable store. Returns true when the file can be written; false when
  // the store plays from what it could read (see above; WritesFailing() is then true).
  bool Open(const std::string& path);
  // Writes what is still kept in memory (one last try), then closes the file.
  void Close();
  const std::string& Path() const { return path_; }

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // Each returns true when the change is committed to the file. On false the change still
  // holds for later reads (kept in memory and retried at the next write), except for a value
  // over kMaxValueBytes, which is refused outright.
  bool SetInt(std::string_view key, std::int32_t value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  bool HasKey(std::string_view key) const;

  // Groups the writes made until the matching EndBatch into one transaction, so a crash
  // leaves all of them or none of them (a batch begun inside another joins it). Reads inside
  // the batch see its writes. EndBatch returns false, and nothing of the batch is kept (in the
  // file or in memory), when a write was refused or the commit failed; a batch never ended
  // (Close, or the process died) keeps nothing either.
  void BeginBatch();
  bool EndBatch();

  // Every key with its value, in key order (the automation protocol lists them); changes kept
  // in memory included.
  std::vector<std::pair<std::string, Value>> All() const;

  // True from the first write that could not be committed (or an open that could not give a
  // writable file) until everything kept in memory has been written.
  bool WritesFailing() const { return failing_; }
  // Why the last write (or the open) failed, or "".
  const std::string& LastError() const { return lastError_; }
  // The file is open read-only (or not at all): writes are kept in memory.
  bool ReadOnly() const { return !db_ || readOnly_; }
  // Raised once at the start of each failing spell.
  Event<> OnWritesFailing;

  // The file at the path was damaged: it was moved aside at the open and this is a fresh
  // store (the player's progress starts again; the game tells them once).
  bool StartedAfresh() const { return !quarantined_.empty(); }

  // The layer that writes the file out refused to (see above): starts or continues a failing
  // spell with `why`, and later writes report failure until ReportBackingWritten.
  void ReportBackingFailure(std::string why);
  // The layer wrote the file out: the spell ends unless changes are still kept in memory.
  void ReportBackingWritten();
  // The layer writes nothing more for this store (the data went to another writer): every
  // later write reports failure with `why`; logged once as information, with no failing
  // event (the player is shown why elsewhere).
  void ReportBackingGone(std::string why);

  // Name the moved-aside file got at the last recovery, or "" (tests).
  const std::string& LastQuarantinedPath() const { return quarantined_; }

 private:
  enum class Mode { ReadWrite, ReadOnly, Immutable };
  struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    bool readOnly = false;
    void Close();
  };
  struct Outcome {
    bool ok = false;
    bool damaged = false;  // SQLite says the file is not a (sound) database
    std::string why;
  };

  Outcome Connect(Mode mode, bool check, Connection& out) const;
  void Adopt(Connection& c);
  void Quarantine(const std::string& why);
  std::optional<Value> Read(std::string_view key) const;
  void Forget(std::string_view key);  // what read_ holds for the key
  bool Write(std::string_view key, std::optional<Value> v);
  bool Flush();
  bool WriteOne(const std::string& key, const std::optional<Value>& v);
  bool CanWriteThrough() const;
  // One value (`number`, or else `text`) committed at once; false when the step failed.
  bool WriteThrough(std::string_view key, const std::int32_t* number, std::string_view text);
  void MarkFailing(std::string why);
  void EndFailing();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  bool readOnly_ = false;
  bool failing_ = false;
  bool backingFailing_ = false;  // the layer below the file cannot write it out
  std::string backingWhy_;
  int batchDepth_ = 0;
  bool batchFailed_ = false;
  std::string path_;
  std::string quarantined_;
  std::string lastError_;
  // Changes not yet committed to the file: a value, or nullopt for a deleted key. Reads look
  // here first.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  // What reads found in the file, by key (absent keys too): only this store writes the file
  // (the data folder is locked), so a value read stays right until this store writes that
  // key, opens or closes a file, or deletes everything; each of those forgets what it makes
  // stale. A read of the file is a query with its locks; a read from here is a lookup.
  mutable std::map<std::string, std::optional<Value>, std::less<>> read_;
  // What pending_ held when the open batch began; a batch that fails goes back to it.
  std::map<std::string, std::optional<Value>, std::less<>> beforeBatch_;
};

}  // namespace platform
