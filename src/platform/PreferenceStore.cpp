#include "platform/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Log.h"

namespace platform {

namespace fs = std::filesystem;

PreferenceStore::~PreferenceStore() { Close(); }

bool PreferenceStore::Open(const std::string& path) {
  Close();
  path_ = path;
  quarantined_.clear();
  if (OpenFile(path)) return true;
  const char* why = db_ ? sqlite3_errmsg(db_) : "cannot open";
  Quarantine(why);
  if (OpenFile(path)) return true;
  Log::Error("Preference store: no database could be created at " + path + "; values are kept in memory only");
  Close();
  return false;
}

bool PreferenceStore::OpenFile(const std::string& path) {
  Finalize();
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  if (path != ":memory:") {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 2000);
  // quick_check reads every page header: a file that is not a database fails here.
  bool ok = true;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
    ok = false;
  } else {
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) ok = false;
    else {
      const unsigned char* txt = sqlite3_column_text(st, 0);
      ok = txt && std::string_view(reinterpret_cast<const char*>(txt)) == "ok";
    }
  }
  sqlite3_finalize(st);
  if (!ok) return false;
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  return Prepare();
}

bool PreferenceStore::Prepare() {
  return sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &put_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) == SQLITE_OK;
}

void PreferenceStore::Finalize() {
  for (sqlite3_stmt** s : {&get_, &put_, &del_}) {
    if (*s) sqlite3_finalize(*s);
    *s = nullptr;
  }
}

void PreferenceStore::Close() {
  batchDepth_ = 0;  // an open batch is rolled back with the connection
  Finalize();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void PreferenceStore::Quarantine(const std::string& why) {
  std::string reason = why;
  Close();
  if (path_ == ":memory:" || path_.empty()) return;
  std::time_t t = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
  std::string target = path_ + ".corrupt-" + stamp;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = path_ + ".corrupt-" + stamp + "-" + std::to_string(n);
  fs::rename(path_, target, ec);
  if (ec) {
    Log::Error("Preference store " + path_ + " is unusable (" + reason + ") and could not be moved aside: " + ec.message());
    return;
  }
  for (const char* side : {"-wal", "-shm"}) {
    std::error_code e2;
    if (fs::exists(path_ + side, e2)) fs::rename(path_ + side, target + side, e2);
  }
  quarantined_ = target;
  Log::Error("Preference store " + path_ + " is unusable (" + reason + "); moved aside to " + target +
             " and started a fresh store");
}

std::optional<PreferenceStore::Value> PreferenceStore::Read(std::string_view key) const {
  if (!db_) {
    for (auto& [k, v] : memory_)
      if (k == key) return v;
    return std::nullopt;
  }
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<Value> out;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_type(get_, 0)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(get_, 0);
        if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<std::int32_t>(v);
        break;
      }
      case SQLITE_TEXT: {
        const unsigned char* t = sqlite3_column_text(get_, 0);
        int n = sqlite3_column_bytes(get_, 0);
        out = std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
        break;
      }
      default:
        break;  // NULL, REAL or BLOB: not a value this store writes; reads as absent
    }
  } else if (rc != SQLITE_DONE) {
    Log::Error(std::string("Preference store read failed: ") + sqlite3_errmsg(db_));
  }
  sqlite3_reset(get_);
  return out;
}

void PreferenceStore::Write(std::string_view key, const Value& v) {
  if (!db_) {
    auto it = std::find_if(memory_.begin(), memory_.end(), [&](auto& p) { return p.first == key; });
    if (it != memory_.end()) it->second = v;
    else memory_.emplace_back(std::string(key), v);
    return;
  }
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (const auto* i = std::get_if<std::int32_t>(&v)) {
    sqlite3_bind_int64(put_, 2, *i);
  } else {
    const std::string& s = std::get<std::string>(v);
    sqlite3_bind_text(put_, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(put_) != SQLITE_DONE) {
    Log::Error("Preference store write of " + std::string(key) + " failed: " + sqlite3_errmsg(db_));
    batchFailed_ = true;
  }
  sqlite3_reset(put_);
}

void PreferenceStore::BeginBatch() {
  if (batchDepth_++ > 0 || !db_) return;
  batchFailed_ = false;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(std::string("Preference store could not begin a batch: ") + sqlite3_errmsg(db_));
    batchFailed_ = true;
  }
}

bool PreferenceStore::EndBatch() {
  if (batchDepth_ == 0) return false;
  if (--batchDepth_ > 0 || !db_) return true;
  if (sqlite3_get_autocommit(db_)) return !batchFailed_;  // BEGIN failed: writes went one by one
  if (!batchFailed_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Log::Error(std::string("Preference store batch rolled back: ") + sqlite3_errmsg(db_));
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto v = Read(key);
  if (v)
    if (const auto* i = std::get_if<std::int32_t>(&*v)) return *i;
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto v = Read(key);
  if (v)
    if (const auto* s = std::get_if<std::string>(&*v)) return *s;
  return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Write(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Write(key, std::string(value)); }
bool PreferenceStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

void PreferenceStore::DeleteKey(std::string_view key) {
  if (!db_) {
    std::erase_if(memory_, [&](auto& p) { return p.first == key; });
    return;
  }
  sqlite3_reset(del_);
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(del_) != SQLITE_DONE)
    Log::Error("Preference store delete of " + std::string(key) + " failed: " + sqlite3_errmsg(db_));
  sqlite3_reset(del_);
}

void PreferenceStore::DeleteAll() {
  if (!db_) {
    memory_.clear();
    return;
  }
  sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::All() const {
  std::vector<std::pair<std::string, Value>> out;
  if (!db_) {
    out = memory_;
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string k(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    int type = sqlite3_column_type(st, 1);
    if (type == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(st, 1);
      if (v >= INT32_MIN && v <= INT32_MAX) out.emplace_back(std::move(k), static_cast<std::int32_t>(v));
    } else if (type == SQLITE_TEXT) {
      out.emplace_back(std::move(k), std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                 static_cast<size_t>(sqlite3_column_bytes(st, 1))));
    }
  }
  sqlite3_finalize(st);
  return out;
}

}  // namespace platform
