#pragma once
// The preference store of the real game: <data dir>/prefs.db, an SQLite database in WAL mode
// behind the in-memory map of PrefStore.
//
// - Every row is loaded at open; reads never touch the database.
// - Every Set/Delete is one committed transaction before the call returns. With WAL and
//   synchronous=NORMAL a committed write survives a killed process; Flush() checkpoints the
//   journal into the main file and syncs it, which also covers a power cut.
// - A damaged file (not a database, failed integrity check, foreign schema) is renamed to
//   prefs.db.corrupt-<UTC time> beside it, with its -wal/-shm, and a fresh store starts. An error
//   is logged; nothing is deleted.
// - When the folder or the file cannot be written (read-only, no permission, no space), what the
//   file holds is still read (read-only), the store runs from memory, and SaveProblem says why.
//   A failed write is logged once per key, its value keeps serving reads, and it is written again
//   after the next write that succeeds or at RetrySaving. RetrySaving also opens the file for
//   writing once the folder can be written, and the keys changed meanwhile go into it.

#include "platform/prefs.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace md {

class SqlitePrefStore final : public PrefStore {
 public:
  static constexpr std::string_view kFileName = "prefs.db";

  // Creates data_dir when needed. Never returns null: on failure the store keeps its values in
  // memory only (see Persistent()).
  static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& data_dir);

  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  void Flush() override;
  const std::string& SaveProblem() const override { return problem_; }
  void RetrySaving() override;

  const std::filesystem::path& Path() const { return path_; }
  // False when this run's values live in memory only.
  bool Persistent() const { return db_ != nullptr; }
  // True when changes reach the file.
  bool Writable() const;
  // Keys whose last change has not reached the file yet (after a failed write).
  const std::set<std::string, std::less<>>& Unsaved() const { return unsaved_; }

  // Fault injection for tests: called before each statement that would change the file, with
  // "write <key>", "delete <key>" or "commit". Returning false stops the store the way a killed
  // process stops: that statement and everything after it never reach the file (an open
  // transaction is rolled back), while reads keep being served from memory.
  using WriteHook = std::function<bool(std::string_view step)>;
  void SetWriteHook(WriteHook hook) { write_hook_ = std::move(hook); }
  bool Stopped() const { return stopped_; }

 protected:
  void Persist(std::string_view key, const PrefValue& value) override;
  void Erase(std::string_view key) override;
  void PersistGroup(const std::vector<PendingWrite>& writes) override;

 private:
  enum class OpenResult { kOk, kDamaged, kUnavailable };

  explicit SqlitePrefStore(std::filesystem::path path) : path_(std::move(path)) {}

  OpenResult TryOpen(std::string& reason);
  bool LoadRows(std::string& reason);
  void Close();
  bool Write(std::string_view key, const PrefValue* value);  // null value = delete
  void Changed(std::string_view key, const PrefValue* value);
  void RetryUnsaved();
  bool LoadReadOnly();  // the values of a file that cannot be opened for writing
  bool Reopen();        // opens the file for writing after a start without it
  void Failed();        // notes why the last statement failed, for SaveProblem
  bool Step(std::string_view what);  // false when the write hook stops the store here
  bool WriteGroup(const std::vector<PendingWrite>& writes);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::set<std::string, std::less<>> unsaved_;
  std::string problem_;
  int open_rc_ = 0;     // the failure of the last open attempt
  int open_errno_ = 0;  // and the system's error under it
  WriteHook write_hook_;
  bool stopped_ = false;
  bool reopen_failed_ = false;  // said once in the log
};

}  // namespace md
