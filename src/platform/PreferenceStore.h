// The persistent preference store: string keys mapped to 32-bit integers or strings, kept in
// a SQLite file. Every write is its own committed transaction before the call returns, so a
// crash at any moment leaves the last completed write readable. A file that cannot be opened
// or is not a database is moved aside (renamed with a timestamp, never deleted), the error is
// logged, and a fresh store starts. Reading a key of the other type gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PreferenceStore {
 public:
  using Value = std::variant<std::int32_t, std::string>;

  PreferenceStore() = default;
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Opens (or creates) the store at `path`; ":memory:" gives a store that lives in memory.
  // Never fails: on an unusable file the store starts fresh (see above). Returns false only
  // when even a fresh store could not be made (the store then keeps values in memory).
  bool Open(const std::string& path);
  void Close();
  const std::string& Path() const { return path_; }

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Groups the writes made until the matching EndBatch into one transaction, so a crash
  // leaves all of them or none of them (a batch begun inside another joins it). EndBatch
  // returns false, and nothing of the batch is kept, when a write or the commit failed.
  void BeginBatch();
  bool EndBatch();

  // Every key with its value, in key order (the automation protocol lists them).
  std::vector<std::pair<std::string, Value>> All() const;

  // Name the moved-aside file got at the last recovery, or "" (tests).
  const std::string& LastQuarantinedPath() const { return quarantined_; }

 private:
  bool OpenFile(const std::string& path);
  bool Prepare();
  void Finalize();
  void Quarantine(const std::string& why);
  std::optional<Value> Read(std::string_view key) const;
  void Write(std::string_view key, const Value& v);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  std::string path_;
  std::string quarantined_;
  int batchDepth_ = 0;
  bool batchFailed_ = false;
  // Fallback when no database could be made at all.
  std::vector<std::pair<std::string, Value>> memory_;
};

}  // namespace platform
