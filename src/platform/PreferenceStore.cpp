#include "platform/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Log.h"
#include "platform/SqliteMemory.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Result codes that mean the file itself is damaged; every other failure (I/O, full disk,
// permissions, locks) leaves the file alone.
bool IsDamage(int rc) {
  // Extended result codes carry the primary code in their low byte, so 267 (SQLITE_CORRUPT_VTAB)
  // gives 11, SQLITE_CORRUPT, while 266 (SQLITE_IOERR_READ) gives 10 and is not damage.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
  std::string s = sqlite3_errstr(rc);
  if (db && sqlite3_errcode(db) != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    if (msg != s) s += ": " + msg;
  }
  return s;
}

// A file name as a SQLite URI path ("file:" form): only the characters a URI gives meaning.
std::string UriPath(const std::string& path) {
  std::string out = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      // Four bytes hold the percent sign, two hex digits and the terminator: "a?b" becomes
      // "file:a%3Fb". Left bare, the question mark would start the query part and cut the file
      // name short.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// Statements go first because sqlite3_close refuses a connection that still has unfinalized ones.
// The pointers end up null, so a second call does nothing. There is no destructor, so whoever
// holds a Connection must call this or hand it to Adopt.
void PreferenceStore::Connection::Close() {
  for (sqlite3_stmt** s : {&get, &put, &del}) {
    if (*s) sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db) sqlite3_close(db);
  db = nullptr;
}

PreferenceStore::~PreferenceStore() { Close(); }

bool PreferenceStore::Open(const std::string& path) {
  UseRecyclingSqliteMemory();  // before the first SQLite call: saving then allocates nothing
  read_.clear();
  Close();
  path_ = path;
  quarantined_.clear();
  lastError_.clear();
  pending_.clear();
  failing_ = false;
  if (path != ":memory:") {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  }

  Connection c;
  Outcome o = Connect(Mode::ReadWrite, true, c);
  if (!o.ok && o.damaged) {
    Quarantine(o.why);
    o = Connect(Mode::ReadWrite, true, c);
  }
  if (o.ok) {
    Adopt(c);
    return true;
  }
  // The file is there but cannot be written (or not opened at all): read what it holds and
  // keep every change in memory. A read-only WAL file needs its side files; when they cannot
  // be made either, the file is read as it stands (nothing else writes it then).
  const std::string why = o.why;
  Outcome ro = Connect(Mode::ReadOnly, true, c);
  if (!ro.ok) ro = Connect(Mode::Immutable, true, c);
  if (ro.ok) {
    Adopt(c);
    MarkFailing("the store at " + path_ + " cannot be written (" + why + "); playing from its values");
  } else {
    MarkFailing("the store at " + path_ + " cannot be opened (" + why + "); playing from defaults, file left as it is");
  }
  return false;
}

// Fills out with an open handle and its prepared statements, or leaves it closed and says why in
// the Outcome. It changes no member of the store, so the current connection stays in use until
// Adopt replaces it. Read-only modes prepare just the SELECT.
PreferenceStore::Outcome PreferenceStore::Connect(Mode mode, bool check, Connection& out) const {
  out.Close();
  Outcome o;
  // NOMUTEX turns off SQLite's own serialising of the connection, and the store has no lock
  // either, so calls must not overlap across threads.
  int flags = SQLITE_OPEN_NOMUTEX;
  std::string name = path_;
  switch (mode) {
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::Immutable:
      flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
      name = UriPath(path_) + "?immutable=1";
      break;
  }
  if (mode != Mode::ReadWrite && (path_ == ":memory:" || !fs::exists(path_))) {
    o.why = "no file";
    return o;
  }
  int rc = sqlite3_open_v2(name.c_str(), &out.db, flags, nullptr);
  // Describe reads the message from out.db, so it comes before the Close. SQLite can hand back a
  // handle even when opening fails, and that one is released here too.
  auto fail = [&](int code) {
    o.ok = false;
    o.damaged = IsDamage(code);
    o.why = Describe(out.db, code);
    out.Close();
    return o;
  };
  if (rc != SQLITE_OK) return fail(rc);
  out.readOnly = mode != Mode::ReadWrite;
  // SQLite opens a file it may not write read-only without saying so.
  if (!out.readOnly && sqlite3_db_readonly(out.db, "main") == 1) {
    o.why = "the file is read-only";
    out.Close();
    return o;
  }
  sqlite3_busy_timeout(out.db, 2000);
  if (check) {
    // quick_check reads every page: a file that is not a database, or a cut one, fails here.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(out.db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_extended_errcode(out.db));
    rc = sqlite3_step(st);
    std::string verdict;
    // A sound file yields a single row reading "ok"; otherwise the first row describes a problem.
    // Without a row, the error code of the step decides whether this counts as damage.
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      verdict = t ? reinterpret_cast<const char*>(t) : "";
    } else {
      rc = sqlite3_extended_errcode(out.db);
    }
    sqlite3_finalize(st);
    if (verdict.empty()) return fail(rc == SQLITE_ROW ? SQLITE_CORRUPT : rc);
    if (verdict != "ok") {
      o.damaged = true;
      o.why = "damaged pages: " + Log::Excerpt(verdict, 200);
      out.Close();
      return o;
    }
  }
  if (!out.readOnly) {
    // Can run at every writable open, since the table is created only if missing. The value column
    // has no declared type, so SQLite keeps integers as integers and text as text; Read tells them
    // apart by that.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    rc = sqlite3_exec(out.db, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_extended_errcode(out.db));
  }
  rc = sqlite3_prepare_v2(out.db, "SELECT value FROM prefs WHERE key = ?1", -1, &out.get, nullptr);
  if (rc != SQLITE_OK) {
    // A read-only file that never got its table (an empty file) simply holds no key.
    if (out.readOnly) return o.ok = true, o;
    return fail(sqlite3_extended_errcode(out.db));
  }
  if (!out.readOnly) {
    rc = sqlite3_prepare_v2(out.db,
                            "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &out.put, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(out.db, "DELETE FROM prefs WHERE key = ?1", -1, &out.del, nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_extended_errcode(out.db));
  }
  o.ok = true;
  return o;
}

void PreferenceStore::Adopt(Connection& c) {
  read_.clear();
  Connection old{db_, get_, put_, del_, readOnly_};
  old.Close();
  db_ = c.db;
  get_ = c.get;
  put_ = c.put;
  del_ = c.del;
  readOnly_ = c.readOnly;
  c = Connection{};
}

void PreferenceStore::Close() {
  read_.clear();
  if (batchDepth_ > 0) {  // never ended: nothing of it is kept
    pending_ = std::move(beforeBatch_);
    beforeBatch_.clear();
    batchDepth_ = 0;
  }
  if (!pending_.empty() && db_) Flush();
  Connection c{db_, get_, put_, del_, readOnly_};
  c.Close();
  db_ = nullptr;
  get_ = put_ = del_ = nullptr;
  readOnly_ = false;
}

void PreferenceStore::Quarantine(const std::string& why) {
  read_.clear();
  if (path_ == ":memory:" || path_.empty()) return;
  std::time_t t = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
  std::string target = path_ + ".corrupt-" + stamp;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = path_ + ".corrupt-" + stamp + "-" + std::to_string(n);
  fs::rename(path_, target, ec);
  if (ec) {
    Log::Error("Preference store " + path_ + " is damaged (" + why + ") and could not be moved aside: " + ec.message());
    return;
  }
  for (const char* side : {"-wal", "-shm"}) {
    std::error_code e2;
    if (fs::exists(path_ + side, e2)) fs::rename(path_ + side, target + side, e2);
  }
  quarantined_ = target;
  Log::Error("Preference store " + path_ + " is damaged (" + why + "); moved aside to " + target +
             " and started a fresh store");
}

// lastError_ follows the newest cause, but the log line and the event come once per spell.
// failing_ is set before Raise, so a handler whose own write fails returns early here instead of
// raising the event again.
void PreferenceStore::MarkFailing(std::string why) {
  lastError_ = why;
  if (failing_) return;
  failing_ = true;
  Log::Error("Preference store: progress cannot be saved right now: " + why +
             ". Changes are kept in memory and written at the next save.");
  OnWritesFailing.Raise();
}

void PreferenceStore::Forget(std::string_view key) {
  if (auto it = read_.find(key); it != read_.end()) read_.erase(it);
}

std::optional<PreferenceStore::Value> PreferenceStore::Read(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (!db_ || !get_) return std::nullopt;
  if (auto it = read_.find(key); it != read_.end()) return it->second;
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
    Log::Error("Preference store read of " + Log::Excerpt(key, 100) + " failed: " + Describe(db_, rc));
  }
  sqlite3_reset(get_);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) read_.insert_or_assign(std::string(key), out);
  return out;
}

// Runs one upsert, or a delete when v is nullopt, and keeps the reason in lastError_ on failure.
// SQLITE_STATIC avoids copies: key and value outlive the step, and clearing the bindings leaves no
// pointer to them behind. The caller must have checked put_ and del_.
bool PreferenceStore::WriteOne(const std::string& key, const std::optional<Value>& v) {
  sqlite3_stmt* st = v ? put_ : del_;
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (v) {
    if (const auto* i = std::get_if<std::int32_t>(&*v)) {
      sqlite3_bind_int64(st, 2, *i);
    } else {
      const std::string& s = std::get<std::string>(*v);
      sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
  }
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) return true;
  lastError_ = Describe(db_, sqlite3_extended_errcode(db_));
  return false;
}

// Writes everything kept in memory in one transaction. A store open read-only first tries to
// become writable again (the disk may have room now, the folder may be writable again).
bool PreferenceStore::Flush() {
  if (pending_.empty()) return true;
  if (path_ != ":memory:" && (!db_ || readOnly_)) {
    Connection c;
    Outcome o = Connect(Mode::ReadWrite, false, c);
    if (!o.ok) {
      MarkFailing(o.why);
      return false;
    }
    Adopt(c);
  }
  if (!db_ || !put_ || !del_) {
    MarkFailing("no writable store");
    return false;
  }
  bool ok = true;
  const bool batch = pending_.size() > 1;
  if (batch && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    lastError_ = Describe(db_, sqlite3_extended_errcode(db_));
    ok = false;
  }
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = WriteOne(it->first, it->second);
  if (ok && batch && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    lastError_ = Describe(db_, sqlite3_extended_errcode(db_));
    ok = false;
  }
  if (!ok) {
    if (batch && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    MarkFailing(lastError_);
    return false;
  }
  pending_.clear();
  // In the file, but the layer that writes the file out is refusing: kept there, not saved.
  if (backingFailing_) {
    MarkFailing(backingWhy_);
    return false;
  }
  EndFailing();
  return true;
}

void PreferenceStore::EndFailing() {
  if (!failing_) return;
  failing_ = false;
  lastError_.clear();
  Log::Info("Preference store: writes work again; the changes kept in memory are saved");
}

void PreferenceStore::ReportBackingFailure(std::string why) {
  backingFailing_ = true;
  backingWhy_ = why;
  MarkFailing(std::move(why));
}

void PreferenceStore::ReportBackingGone(std::string why) {
  if (!failing_) Log::Info("Preference store: nothing more is saved from here: " + why);
  backingFailing_ = true;
  backingWhy_ = why;
  lastError_ = std::move(why);
  failing_ = true;
}

void PreferenceStore::ReportBackingWritten() {
  backingFailing_ = false;
  backingWhy_.clear();
  if (pending_.empty() && batchDepth_ == 0) EndFailing();
}

bool PreferenceStore::Write(std::string_view key, std::optional<Value> v) {
  if (auto it = pending_.find(key); it != pending_.end()) it->second = std::move(v);
  else pending_.emplace(std::string(key), std::move(v));
  if (batchDepth_ > 0) return !batchFailed_;  // committed, or not, at the end of the batch
  return Flush();
}

void PreferenceStore::BeginBatch() {
  if (batchDepth_++ > 0) return;
  batchFailed_ = false;
  // Copied, not moved: reads in the batch must still see earlier uncommitted changes, and the
  // flush at its end writes those as well.
  beforeBatch_ = pending_;
}

bool PreferenceStore::EndBatch() {
  if (batchDepth_ == 0) return false;
  if (--batchDepth_ > 0) return !batchFailed_;
  bool ok = !batchFailed_ && Flush();
  // Committed to the file, which the layer below cannot write out yet: the whole batch is
  // kept there and carried out with that layer's next write.
  const bool keptInFile = !ok && !batchFailed_ && pending_.empty() && backingFailing_;
  if (!ok && !keptInFile) {
    pending_ = std::move(beforeBatch_);
    Log::Error("Preference store batch dropped: " + (lastError_.empty() ? std::string("a write was refused") : lastError_));
  }
  beforeBatch_.clear();
  return ok;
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

// A write with nothing else waiting, outside a batch, on a file open for writing and not in a
// failing spell is committed straight from the caller's text: no copy of the key or the value
// is kept (the game saves after every move). Whatever else (or a failure) takes Write's way.
bool PreferenceStore::CanWriteThrough() const {
  // pending_ must be empty because Read looks there first: an older waiting value would hide the
  // one just written to the file.
  return batchDepth_ == 0 && pending_.empty() && !failing_ && db_ && !readOnly_ && put_;
}

// Records no error itself. On false the setters fall through to Write, whose flush tries again and
// sets lastError_ if that fails too.
bool PreferenceStore::WriteThrough(std::string_view key, const std::int32_t* number, std::string_view text) {
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (number) sqlite3_bind_int64(put_, 2, *number);
  else sqlite3_bind_text(put_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(put_);
  sqlite3_reset(put_);
  sqlite3_clear_bindings(put_);
  return rc == SQLITE_DONE;
}

bool PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  Forget(key);
  if (CanWriteThrough() && WriteThrough(key, &value, {})) return true;
  return Write(key, Value(value));
}
bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Forget(key);
  if (value.size() > kMaxValueBytes) {
    if (batchDepth_ > 0) batchFailed_ = true;
    lastError_ = "a value of " + std::to_string(value.size()) + " bytes is over the limit of 1 MiB";
    Log::Error("Preference store refused to write " + Log::Excerpt(key, 100) + ": " + lastError_);
    return false;
  }
  if (CanWriteThrough() && WriteThrough(key, nullptr, value)) return true;
  return Write(key, Value(std::string(value)));
}
bool PreferenceStore::HasKey(std::string_view key) const { return Read(key).has_value(); }
bool PreferenceStore::DeleteKey(std::string_view key) {
  Forget(key);
  return Write(key, std::nullopt);
}

bool PreferenceStore::DeleteAll() {
  read_.clear();
  for (auto& [key, value] : All()) pending_[key] = std::nullopt;
  return Flush();
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::All() const {
  // Rows of the file come first, then pending_ is laid over them: a value replaces the row, a
  // nullopt removes it. Rows whose type or range Read treats as absent are skipped, so both agree
  // on which keys exist.
  std::map<std::string, Value, std::less<>> merged;
  sqlite3_stmt* st = nullptr;
  if (db_ && get_ && sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string k(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      int type = sqlite3_column_type(st, 1);
      if (type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v >= INT32_MIN && v <= INT32_MAX) merged.emplace(std::move(k), static_cast<std::int32_t>(v));
      } else if (type == SQLITE_TEXT) {
        merged.emplace(std::move(k), std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                 static_cast<size_t>(sqlite3_column_bytes(st, 1))));
      }
    }
  }
  if (st) sqlite3_finalize(st);
  for (const auto& [k, v] : pending_) {
    if (v) merged.insert_or_assign(k, *v);
    else merged.erase(k);
  }
  return {merged.begin(), merged.end()};
}

}  // namespace platform
