#include "platform/sqlite/sqlite_prefs.h"

#include "platform/log.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

namespace md {
namespace {

// Bump together with a migration in TryOpen; a file stamped with another version is not ours to
// reinterpret, so it is kept aside like a damaged one.
constexpr int kSchemaVersion = 1;
// Long enough to ride out a checkpoint of another process, short enough not to freeze a frame
// for long when another copy of the game holds the file.
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreateSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";

// SQLite keeps these beside the database; a copy moved aside takes them along, under the names
// SQLite itself would look for, so the copy still opens with its journal.
constexpr std::array<std::string_view, 3> kSideFiles = {"-wal", "-shm", "-journal"};

// What the player is told when progress cannot be saved.
std::string Reason(int rc, int sys_errno) {
  switch (rc & 0xff) {
    case SQLITE_FULL: return "device is full";
    case SQLITE_READONLY:
    case SQLITE_PERM: return "data folder is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "save file in use";
    default: break;
  }
  switch (sys_errno) {
    case ENOSPC:
    case EDQUOT: return "device is full";
    case EROFS:
    case EACCES:
    case EPERM: return "data folder is read-only";
    default: return "cannot write the save file";
  }
}

// SQLite's file: addresses take the path with '%', '?' and '#' escaped.
std::string FileUri(const std::filesystem::path& path, std::string_view query) {
  std::string uri = "file:";
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else uri += c;
  }
  uri += query;
  return uri;
}

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

// Decodes one row; false when the row does not hold a value this store could have written.
bool DecodeRow(sqlite3_stmt* row, PrefValue& out) {
  if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_TEXT) {
    return false;
  }
  const std::string_view type = ColumnText(row, 1);
  const int storage = sqlite3_column_type(row, 2);
  if (type == PrefTypeName(PrefType::kInt) && storage == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(row, 2);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  if (type == PrefTypeName(PrefType::kFloat)) {
    // SQLite has no NaN: it stores one as NULL, so NULL under "float" reads back as NaN.
    if (storage == SQLITE_NULL) {
      out = std::numeric_limits<float>::quiet_NaN();
      return true;
    }
    if (storage != SQLITE_FLOAT) return false;
    out = static_cast<float>(sqlite3_column_double(row, 2));
    return true;
  }
  if (type == PrefTypeName(PrefType::kString) && storage == SQLITE_TEXT) {
    out = std::string(ColumnText(row, 2));
    return true;
  }
  return false;
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Renames path and its side files to path.corrupt-<stamp>[-n]; never overwrites an earlier copy.
bool MoveAside(const std::filesystem::path& path, std::filesystem::path& moved_to,
               std::string& error) {
  const std::string stamp = UtcStamp();
  std::string base;
  for (int n = 1;; ++n) {
    base = n > 1 ? fmt::format("{}.corrupt-{}-{}", path.string(), stamp, n)
                 : fmt::format("{}.corrupt-{}", path.string(), stamp);
    bool taken = Exists(base);
    for (std::string_view side : kSideFiles) taken = taken || Exists(base + std::string(side));
    if (!taken) break;
    if (n == 1000) {
      error = "no free name beside it";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(path, base, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  moved_to = base;
  for (std::string_view side : kSideFiles) {
    const std::filesystem::path from = path.string() + std::string(side);
    if (!Exists(from)) continue;
    std::filesystem::rename(from, base + std::string(side), ec);
    if (ec) {
      // A stale journal beside a fresh database would be replayed into it: do not go on.
      error = fmt::format("{}: {}", from.string(), ec.message());
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const std::filesystem::path& data_dir) {
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(data_dir / kFileName));
  const std::string where = store->path_.string();

  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    Log::Error("prefs: cannot create the data folder {}: {}; preferences will not be saved this "
               "run",
               data_dir.string(), ec.message());
    store->problem_ = Reason(SQLITE_CANTOPEN, ec.value());
    return store;
  }

  std::string reason;
  OpenResult result = store->TryOpen(reason);
  if (result == OpenResult::kDamaged) {
    std::filesystem::path moved_to;
    std::string move_error;
    if (!MoveAside(store->path_, moved_to, move_error)) {
      Log::Error("prefs: {} is damaged ({}) and could not be moved aside ({}); preferences will "
                 "not be saved this run",
                 where, reason, move_error);
      store->problem_ = Reason(SQLITE_CANTOPEN, 0);
      return store;
    }
    Log::Error("prefs: {} was damaged ({}); kept it as {} and started fresh preferences", where,
               reason, moved_to.string());
    result = store->TryOpen(reason);
  }
  if (result != OpenResult::kOk) {
    // Progress the player made before stays theirs to play with, even if nothing new is kept.
    const bool read = Exists(store->path_) && store->LoadReadOnly();
    Log::Error("prefs: cannot use {}: {}; {}preferences will not be saved this run", where, reason,
               read ? fmt::format("read {} keys from it, but ", store->Entries().size()) : "");
    // SQLite keeps the system's last answer, which may be about a side file it then looked for:
    // ask the folder itself first.
    int sys_errno = store->open_errno_;
    if (::access(data_dir.c_str(), W_OK) != 0) sys_errno = errno;
    store->problem_ = Reason(store->open_rc_, sys_errno);
    return store;
  }
  if (sqlite3_db_readonly(store->db_, "main") == 1) {
    store->problem_ = Reason(SQLITE_READONLY, 0);
    Log::Error("prefs: {} is read-only; preferences will not be saved this run", where);
  }
  Log::Info("prefs: opened {} ({} keys)", where, store->Entries().size());
  return store;
}

SqlitePrefStore::OpenResult SqlitePrefStore::TryOpen(std::string& reason) {
  auto fail = [&](int rc, std::string_view step) {
    reason = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    open_rc_ = rc;
    open_errno_ = db_ ? sqlite3_system_errno(db_) : 0;
    Close();
    MutableValues().clear();
    return IsDamage(rc) ? OpenResult::kDamaged : OpenResult::kUnavailable;
  };
  auto damaged = [&](std::string why) {
    reason = std::move(why);
    Close();
    MutableValues().clear();
    return OpenResult::kDamaged;
  };

  // SQLite throws away a journal that sits beside an empty database; keep both instead.
  const std::filesystem::path wal_path = path_.string() + "-wal";
  std::error_code ec;
  if (std::filesystem::file_size(path_, ec) == 0 && !ec &&
      std::filesystem::file_size(wal_path, ec) > 0 && !ec) {
    return damaged("empty database beside a non-empty journal");
  }

  int rc = sqlite3_open_v2(path_.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file has passed its checks, closing must not delete its write-ahead log: for a
  // damaged database that log may be all that is left of the player's progress.
  int persist_wal = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);

  // Runs a statement to its end, handing each row to on_row.
  auto query = [&](const char* sql, auto&& on_row) {
    sqlite3_stmt* stmt = nullptr;
    int r = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    while (r == SQLITE_OK && (r = sqlite3_step(stmt)) == SQLITE_ROW) {
      on_row(stmt);
      r = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return r == SQLITE_DONE ? SQLITE_OK : r;
  };

  // Check before anything is written, so a damaged file is kept exactly as it was found.
  std::vector<std::string> problems;
  rc = query("PRAGMA integrity_check(5)",
             [&](sqlite3_stmt* row) { problems.emplace_back(ColumnText(row, 0)); });
  if (rc != SQLITE_OK) return fail(rc, "integrity check");
  if (problems.empty() || problems.front() != "ok") {
    std::string why = "integrity check:";
    for (const std::string& p : problems) why += fmt::format(" {};", p);
    return damaged(why);
  }

  std::vector<std::string> tables;
  int version = 0;
  rc = query("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
             [&](sqlite3_stmt* row) { tables.emplace_back(ColumnText(row, 0)); });
  if (rc == SQLITE_OK) {
    rc = query("PRAGMA user_version",
               [&](sqlite3_stmt* row) { version = sqlite3_column_int(row, 0); });
  }
  if (rc != SQLITE_OK) return fail(rc, "reading the schema");

  if (tables.empty() && version == 0) {
    rc = sqlite3_exec(db_, kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(rc, "creating the table");
    }
  } else {
    std::vector<std::string> columns;
    int key_pk = 0;
    rc = query("PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
      columns.emplace_back(ColumnText(row, 1));
      if (columns.back() == "key") key_pk = sqlite3_column_int(row, 5);
    });
    if (rc != SQLITE_OK) return fail(rc, "reading the schema");
    if (columns != std::vector<std::string>{"key", "type", "value"} || key_pk != 1) {
      return damaged("not a preference table");
    }
    if (version != kSchemaVersion) return damaged(fmt::format("schema version {}", version));
  }

  persist_wal = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
  std::string mode;
  rc = query("PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
  if (rc != SQLITE_OK) return fail(rc, "switching to WAL");
  if (mode != "wal") Log::Warn("prefs: {} runs in {} journal mode, not WAL", path_.string(), mode);
  rc = sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "setting synchronous");

  auto& values = MutableValues();
  values.clear();
  rc = query("SELECT key, type, value FROM prefs", [&](sqlite3_stmt* row) {
    PrefValue value;
    if (!DecodeRow(row, value)) {
      // One bad row costs that key only; it stays in the file untouched until rewritten.
      Log::Error("prefs: {}: ignoring the unreadable entry \"{}\"", path_.string(),
                 ColumnText(row, 0));
      return;
    }
    values.insert_or_assign(std::string(ColumnText(row, 0)), std::move(value));
  });
  if (rc != SQLITE_OK) return fail(rc, "loading");

  rc = sqlite3_prepare_v3(db_, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_, kDeleteSql, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr);
  }
  if (rc != SQLITE_OK) return fail(rc, "preparing statements");
  return OpenResult::kOk;
}

void SqlitePrefStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  upsert_ = delete_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

SqlitePrefStore::~SqlitePrefStore() {
  if (stopped_) {
    Close();
    return;
  }
  if (db_ && !unsaved_.empty()) RetryUnsaved();
  if (!unsaved_.empty()) {
    std::string keys;
    for (const std::string& k : unsaved_) {
      keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", k);
    }
    Log::Error("prefs: closing {} with {} unsaved changes: {}", path_.string(), unsaved_.size(),
               keys);
  }
  Close();
}

bool SqlitePrefStore::LoadReadOnly() {
  const std::filesystem::path wal = path_.string() + "-wal";
  std::error_code ec;
  const bool journal = std::filesystem::file_size(wal, ec) > 0 && !ec;
  // mode=ro still needs the journal's index beside the file; immutable reads the file alone,
  // without what a journal left behind may still hold.
  for (const std::string_view query : {"?mode=ro", "?immutable=1"}) {
    sqlite3* db = nullptr;
    const std::string uri = FileUri(path_, query);
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    std::map<std::string, PrefValue, std::less<>> read;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      PrefValue value;
      if (DecodeRow(stmt, value)) read.insert_or_assign(std::string(ColumnText(stmt, 0)), std::move(value));
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) continue;
    if (query == "?immutable=1" && journal) {
      Log::Warn("prefs: read {} without its journal; the last changes before it became read-only "
                "may be missing",
                path_.string());
    }
    MutableValues() = std::move(read);
    return true;
  }
  return false;
}

void SqlitePrefStore::Failed() { problem_ = Reason(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)); }

bool SqlitePrefStore::Writable() const { return db_ && sqlite3_db_readonly(db_, "main") == 0; }

void SqlitePrefStore::RetrySaving() {
  if (stopped_) return;
  if (!Writable() && !Reopen()) return;
  if (!unsaved_.empty()) RetryUnsaved();
}

bool SqlitePrefStore::Reopen() {
  // Cheap checks first: this runs every few seconds while the folder stays read-only.
  const std::filesystem::path dir = path_.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || ::access(dir.c_str(), W_OK) != 0 || (Exists(path_) && ::access(path_.c_str(), W_OK) != 0)) return false;
  // What this run holds in memory is the truth: the file gets the keys changed since it was
  // read, and the rest of it stays as it is.
  auto kept = Entries();
  Close();
  std::string reason;
  OpenResult result = TryOpen(reason);
  if (result == OpenResult::kDamaged) {
    // At start the damaged file could not be moved aside (the folder was read-only); now it can.
    std::filesystem::path moved_to;
    std::string move_error;
    if (MoveAside(path_, moved_to, move_error)) {
      Log::Error("prefs: {} was damaged ({}); kept it as {} and started a fresh file", path_.string(), reason,
                 moved_to.string());
      result = TryOpen(reason);
    }
  }
  if (result == OpenResult::kOk && !Writable()) result = OpenResult::kUnavailable;
  if (result != OpenResult::kOk) {
    Close();
    MutableValues() = std::move(kept);
    if (!reopen_failed_) Log::Warn("prefs: {} still cannot be opened for writing: {}", path_.string(), reason);
    reopen_failed_ = true;
    return false;
  }
  // The file as it is now, with this run's changes over it (RetryUnsaved writes them).
  auto& values = MutableValues();
  for (const std::string& key : unsaved_) {
    if (auto found = kept.find(key); found != kept.end()) values.insert_or_assign(key, std::move(found->second));
    else if (auto there = values.find(key); there != values.end()) values.erase(there);
  }
  reopen_failed_ = false;
  Log::Info("prefs: {} can be written again", path_.string());
  if (unsaved_.empty()) problem_.clear();
  return true;
}

bool SqlitePrefStore::Step(std::string_view what) {
  if (stopped_) return false;
  if (write_hook_ && !write_hook_(what)) {
    stopped_ = true;
    // A dead process holds no lock and leaves no half transaction behind.
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool SqlitePrefStore::Write(std::string_view key, const PrefValue* value) {
  if (!Step(fmt::format("{} {}", value ? "write" : "delete", key))) return false;
  sqlite3_stmt* stmt = value ? upsert_ : delete_;
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) {
    const std::string_view type = PrefTypeName(TypeOf(*value));
    sqlite3_bind_text(stmt, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(value)) {
      sqlite3_bind_int(stmt, 3, *i);
    } else if (const auto* f = std::get_if<float>(value)) {
      if (std::isnan(*f)) {
        sqlite3_bind_null(stmt, 3);
      } else {
        sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
      }
    } else {
      const std::string& s = std::get<std::string>(*value);
      sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

void SqlitePrefStore::Changed(std::string_view key, const PrefValue* value) {
  if (stopped_) return;
  if (!Writable()) {
    // Kept for the file once it can be written again (RetrySaving).
    unsaved_.emplace(key);
    return;
  }
  if (Write(key, value)) {
    if (!unsaved_.empty()) {
      if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
      RetryUnsaved();
    }
    if (unsaved_.empty()) problem_.clear();
    return;
  }
  if (stopped_) return;
  Failed();
  // One line per key, not per write: a screen that keeps writing into a full disk must not flood
  // the log.
  if (unsaved_.emplace(key).second) {
    Log::Error("prefs: could not save \"{}\" to {}: {}; the new value holds for this run", key,
               path_.string(), sqlite3_errmsg(db_));
  }
}

bool SqlitePrefStore::WriteGroup(const std::vector<PendingWrite>& writes) {
  if (writes.size() == 1) return Write(writes.front().key, writes.front().value);
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (const PendingWrite& w : writes) {
    ok = Write(w.key, w.value);
    if (!ok) break;
  }
  if (ok && Step("commit")) {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  }
  if (db_ && !sqlite3_get_autocommit(db_)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return false;
}

void SqlitePrefStore::PersistGroup(const std::vector<PendingWrite>& writes) {
  if (stopped_ || writes.empty()) return;
  if (!Writable()) {
    for (const PendingWrite& w : writes) unsaved_.emplace(w.key);
    return;
  }
  if (WriteGroup(writes)) {
    if (!unsaved_.empty()) {
      for (const PendingWrite& w : writes) {
        if (auto it = unsaved_.find(w.key); it != unsaved_.end()) unsaved_.erase(it);
      }
      RetryUnsaved();
    }
    if (unsaved_.empty()) problem_.clear();
    return;
  }
  if (stopped_) return;
  // The whole group stays unsaved together, so a retry writes it whole again.
  const std::string error = sqlite3_errmsg(db_);
  Failed();
  bool fresh = false;
  for (const PendingWrite& w : writes) fresh = unsaved_.emplace(w.key).second || fresh;
  if (fresh) {
    Log::Error("prefs: could not save {} changes together to {}: {}; the new values hold for "
               "this run",
               writes.size(), path_.string(), error);
  }
}

void SqlitePrefStore::RetryUnsaved() {
  if (stopped_ || unsaved_.empty()) return;
  // Unsaved keys may belong to one group: they go back to the file in one transaction too.
  const auto& values = Entries();
  std::vector<PendingWrite> writes;
  for (const std::string& key : unsaved_) {
    auto found = values.find(key);
    writes.push_back({key, found == values.end() ? nullptr : &found->second});
  }
  if (!WriteGroup(writes)) {
    Failed();
    return;
  }
  unsaved_.clear();
  problem_.clear();
  Log::Info("prefs: {} is writable again; earlier unsaved changes are saved", path_.string());
}

void SqlitePrefStore::Persist(std::string_view key, const PrefValue& value) {
  Changed(key, &value);
}

void SqlitePrefStore::Erase(std::string_view key) { Changed(key, nullptr); }

void SqlitePrefStore::Flush() {
  if (!db_ || stopped_) return;
  if (!unsaved_.empty()) RetryUnsaved();
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Log::Warn("prefs: flushing {} did not complete: {}", path_.string(), sqlite3_errmsg(db_));
  }
}

}  // namespace md
