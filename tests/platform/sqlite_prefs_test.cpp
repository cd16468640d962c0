/*
 * Checks the preference store against real files: values go in through one store, and a second
 * store on the same folder, raw SQL or a byte comparison shows what reached the disk. The free
 * helpers build broken or foreign databases and inspect results without going through the store.
 * Tests also read the shared log journal, which the fixture empties before each test, so a check
 * that an error is absent clears it again after its own damage has been logged. Store lifetimes
 * steer many tests: a brace, a reset or the end of a statement closes a store before its files are
 * changed or reopened.
 */
#include "platform/sqlite/sqlite_prefs.h"

#include "platform/log.h"
#include "tests/platform/small_fs.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>

namespace md {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, just like an empty file, so the damage test
// checks existence separately.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any earlier content. The stream closes when the function returns, so a store opened
// next sees the bytes.
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same size and seed give the same bytes in every run, so a failure can be reproduced. Each
// character keeps the low eight bits of one generator output.
std::string Garbage(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Runs SQL on a file directly, bypassing the store (to build fixtures and to inspect results).
void Sql(const fs::path& db_path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on, already marked as failed.
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // One call may carry several statements separated by semicolons, as the fixtures do; it stops at
  // the first that fails. The message stays null on success, hence the check before printing it.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  // SQLite allocated the message, so it has to be freed by SQLite; null is accepted.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Gives "ok" for a sound database and "cannot open" when no report row arrives. With several
// problem rows the callback overwrites the string, so the last one remains.
std::string IntegrityCheck(const fs::path& db_path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  // Opening read-only makes a missing file an error. A plain open would create an empty database,
  // and that would pass the check.
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** cols, char**) {
          *static_cast<std::string*>(out) = cols[0] ? cols[0] : "";
          // Any other return value would abort the query.
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

// An empty needle is found in any text, so passing "" asks whether there is any record of that
// level at all.
bool JournalHas(LogLevel level, std::string_view needle) {
  for (const LogRecord& r : Log::Journal()) {
    if (r.level == level && r.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

// Equal in type and value; floats bit for bit, so -0, infinities and NaN count too.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  // Must come first: once the indexes match, b holds a float whenever a does, and std::get below
  // cannot throw.
  if (a.index() != b.index()) return false;
  if (const auto* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// "prefs.db.corrupt-" YYYYMMDD "T" HHMMSS "Z", then "-n" when that second was taken already.
bool IsMovedAsideName(std::string_view name) {
  // Accepts "prefs.db.corrupt-20260102T030405Z" and the same name with "-2" added, but not with
  // "-wal" added, because the tail may hold only digits. Journal files moved along with a database
  // are therefore not counted as copies of their own.
  constexpr std::string_view kPrefix = "prefs.db.corrupt-";
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  // Here 'd' stands for any digit, and other characters must match exactly.
  const std::string_view shape = "ddddddddTddddddZ";
  // Keeps name[i] in range in the loop and the later remove_prefix within the name.
  if (name.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast matters because isdigit is undefined for negative char values, which non-ASCII file
    // names can produce.
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0
                                    : name[i] == shape[i];
    if (!ok) return false;
  }
  name.remove_prefix(shape.size());
  if (name.empty()) return true;
  // A lone "-" is refused here; without the size check, all_of over an empty range would accept
  // it.
  if (name.size() < 2 || name.front() != '-') return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Lists only the main database copies; callers append "-wal" or "-shm" to reach the files beside
// them. Sorting gives a fixed order, which directory iteration does not promise.
std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (IsMovedAsideName(entry.path().filename().string())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class SqlitePrefStoreTest : public ::testing::Test {
 protected:
  // The journal outlives a single test, so records from an earlier one could otherwise satisfy or
  // break the checks here.
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Log::ClearJournal();
  }
  void TearDown() override { Log::SetConsoleEnabled(true); }

  fs::path DbPath() const { return dir_ / "prefs.db"; }

  // GoogleTest builds a new fixture object per test, so each starts with its own folder. As a
  // member it also outlives the stores local to the test body.
  testing::TempDir dir_;
};

TEST_F(SqlitePrefStoreTest, ValuesSurviveReopenWithTheirTypes) {
  const std::map<std::string, PrefValue> written = {
      {"TotalEarning", int32_t{12345}},
      {"LevelStar0", int32_t{-1}},
      {"int min", std::numeric_limits<int32_t>::min()},
      {"int max", std::numeric_limits<int32_t>::max()},
      {"Sound", -20.0f},
      {"Senstivity", 0.5f},
      {"float denormal", std::numeric_limits<float>::denorm_min()},
      {"float max", std::numeric_limits<float>::max()},
      {"float -inf", -std::numeric_limits<float>::infinity()},
      {"float -0", -0.0f},
      {"float nan", std::numeric_limits<float>::quiet_NaN()},
      {"R", std::string("Single")},
      {"empty string", std::string()},
      {"utf-8", std::string("J\xc3\xbcrgen \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac")},
      {"embedded nul", std::string("a\0b", 3)},
      {"long string", std::string(20000, 'x')},
      {"sound", int32_t{1}},  // keys are case-sensitive: not "Sound"
      {std::string("key\0nul", 7), int32_t{7}},
  };
  {
    auto store = SqlitePrefStore::Open(dir_.path());
    ASSERT_TRUE(store->Persistent());
    for (const auto& [name, value] : written) {
      const std::string& key = name;  // clang 14 lambdas cannot capture a structured binding
      // The variant's held type selects the setter. With if constexpr the other two calls are
      // discarded, so a string is never compiled against SetInt.
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>) store->SetInt(key, v);
            if constexpr (std::is_same_v<T, float>) store->SetFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) store->SetString(key, v);
          },
          value);
    }
    // A key may change type and may be deleted; the file must follow both.
    store->SetInt("retyped", 3);
    store->SetString("retyped", "three");
    store->SetInt("deleted", 1);
    store->DeleteKey("deleted");
  }

  auto store = SqlitePrefStore::Open(dir_.path());
  std::map<std::string, PrefValue> expected = written;
  expected.emplace("retyped", std::string("three"));
  // 18 written keys plus "retyped" make 19. With equal counts, finding each expected key below
  // also proves that nothing extra was loaded, "deleted" included.
  ASSERT_EQ(store->Entries().size(), expected.size());
  for (const auto& [key, value] : expected) {
    auto it = store->Entries().find(key);
    ASSERT_NE(it, store->Entries().end()) << key;
    EXPECT_TRUE(SameValue(it->second, value)) << key;
  }
  EXPECT_FALSE(store->HasKey("deleted"));
  EXPECT_TRUE(std::isnan(store->GetFloat("float nan")));
  EXPECT_EQ(IntegrityCheck(DbPath()), "ok");
}

TEST_F(SqlitePrefStoreTest, ReadUnderAnotherTypeGivesTheDefaultAndWarns) {
  // The temporary store is destroyed at the semicolon, so the value below is read back from the
  // file and not from this store's memory.
  SqlitePrefStore::Open(dir_.path())->SetFloat("Sound", -20.0f);
  auto store = SqlitePrefStore::Open(dir_.path());
  EXPECT_EQ(store->GetInt("Sound", 7), 7);
  EXPECT_EQ(store->GetString("Sound", "x"), "x");
  EXPECT_TRUE(JournalHas(LogLevel::kWarning, "\"Sound\" holds a float but was read as int"));
  // The mistyped read must not have touched the stored value.
  EXPECT_FLOAT_EQ(store->GetFloat("Sound"), -20.0f);
}

TEST_F(SqlitePrefStoreTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
  // One way to spoil a data folder. make runs on an empty folder before the store under test opens
  // it.
  struct Damage {
    const char* name;
    std::function<void(const fs::path& dir)> make;
  };
  const std::vector<Damage> damages = {
      {"garbage bytes with journal files",
       [](const fs::path& dir) {
         // Different sizes and seeds keep the three files distinct, so mixing them up while moving
         // would show in the byte comparison.
         WriteBytes(dir / "prefs.db", Garbage(8192, 1));
         WriteBytes(dir / "prefs.db-wal", Garbage(5000, 2));
         WriteBytes(dir / "prefs.db-shm", Garbage(32768, 3));
       }},
      {"empty file beside a log",
       [](const fs::path& dir) {
         // SQLite takes a zero-byte file for a new, empty database, so the log beside it is the
         // only sign that something was there.
         WriteBytes(dir / "prefs.db", "");
         WriteBytes(dir / "prefs.db-wal", Garbage(4096, 5));
       }},
      {"truncated file",
       [](const fs::path& dir) {
         {
           // The inner scope closes the store before the file is cut. 300 values of 200 bytes are
           // 60,000 bytes of text, so halving the file leaves its header but loses data.
           auto store = SqlitePrefStore::Open(dir);
           for (int i = 0; i < 300; ++i) {
             store->SetString("key" + std::to_string(i), std::string(200, 'v'));
           }
         }
         fs::resize_file(dir / "prefs.db", fs::file_size(dir / "prefs.db") / 2);
       }},
      {"another program's database",
       [](const fs::path& dir) {
         // A sound SQLite file, so only its schema shows that it does not belong to the store.
         Sql(dir / "prefs.db", "CREATE TABLE scores(name TEXT, points INTEGER); "
                               "INSERT INTO scores VALUES('a', 1);");
       }},
      {"prefs table with other columns",
       [](const fs::path& dir) {
         // The table name is the expected one here, so looking for a table called prefs is not
         // enough to accept the file.
         Sql(dir / "prefs.db", "CREATE TABLE prefs(name TEXT PRIMARY KEY, data BLOB); "
                               "PRAGMA user_version = 1;");
       }},
      {"newer schema version",
       [](const fs::path& dir) {
         // The content is a genuine store; only the version number makes it unacceptable.
         SqlitePrefStore::Open(dir)->SetInt("TotalEarning", 10);
         Sql(dir / "prefs.db", "PRAGMA user_version = 2;");
       }},
  };

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    testing::TempDir dir;
    Log::ClearJournal();
    damage.make(dir.path());
    // Taken before Open, which moves the files. Only files that exist are recorded, so cases
    // without a log do not demand one later.
    std::map<std::string, std::string> before;  // suffix -> bytes
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const fs::path p = dir.path() / (std::string("prefs.db") + suffix);
      if (fs::exists(p)) before[suffix] = ReadBytes(p);
    }

    {
      auto store = SqlitePrefStore::Open(dir.path());
      EXPECT_TRUE(store->Persistent());
      EXPECT_TRUE(store->Entries().empty());
      EXPECT_TRUE(JournalHas(LogLevel::kError, "was damaged"));
      store->SetInt("TotalEarning", 600);
    }

    // Nothing lost: the damaged file and its log sit beside, byte for byte. The -shm is only an
    // index SQLite rebuilds from the log, so it must move along but may change.
    const std::vector<fs::path> aside = MovedAside(dir.path());
    // Fatal on purpose, because aside[0] is used below.
    ASSERT_EQ(aside.size(), 1u);
    for (const auto& [suffix, bytes] : before) {
      // A moved journal file must carry the new name of its database plus the old suffix, since
      // SQLite finds a log by that name.
      ASSERT_TRUE(fs::exists(aside[0].string() + suffix)) << "prefs.db" << suffix;
      if (suffix == "-shm") continue;
      const std::string kept = ReadBytes(aside[0].string() + suffix);
      EXPECT_TRUE(kept == bytes) << "prefs.db" << suffix << ": " << kept.size() << " bytes kept of "
                                 << bytes.size();
    }

    // The fresh store is a working one.
    Log::ClearJournal();
    auto reopened = SqlitePrefStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("TotalEarning"), 600);
    // The journal was cleared just before reopening, so the empty needle demands that no error was
    // logged at all.
    EXPECT_FALSE(JournalHas(LogLevel::kError, ""));
    // Closes the store before its file is overwritten with garbage.
    reopened.reset();

    // A second damage within the same second must not overwrite the first copy.
    WriteBytes(dir.path() / "prefs.db", Garbage(4096, 4));
    SqlitePrefStore::Open(dir.path())->SetInt("TotalEarning", 700);
    const std::vector<fs::path> both = MovedAside(dir.path());
    ASSERT_EQ(both.size(), 2u);
    // The path remembered from the first round must still hold the first bytes; the second copy
    // has to take another name, such as one ending in "-n".
    EXPECT_TRUE(ReadBytes(aside[0]) == before[""]);
    EXPECT_EQ(SqlitePrefStore::Open(dir.path())->GetInt("TotalEarning"), 700);
  }
}

TEST_F(SqlitePrefStoreTest, UnreadableEntryIsSkippedAndTheRestLoads) {
  // Creates the prefs table that the raw INSERT needs, and one good row that must survive its bad
  // neighbours.
  SqlitePrefStore::Open(dir_.path())->SetInt("TotalEarning", 900);
  // Each row breaks a different rule: text where a number belongs, a type name the store does not
  // know, and 1099511627776, which is 2^40 and far above the int32 maximum of 2147483647.
  Sql(DbPath(), "INSERT INTO prefs VALUES('text as int', 'int', 'abc'), "
                "('unknown type', 'bool', 1), ('too big', 'int', 1099511627776), "
                "('text as float', 'float', 'x');");

  auto store = SqlitePrefStore::Open(dir_.path());
  EXPECT_EQ(store->GetInt("TotalEarning"), 900);
  EXPECT_EQ(store->Entries().size(), 1u);
  EXPECT_TRUE(JournalHas(LogLevel::kError, "\"unknown type\""));
  EXPECT_TRUE(MovedAside(dir_.path()).empty());
  // A rewrite of the key repairs the entry.
  store->SetInt("too big", 5);
  // Read through a second store, so the value comes from the file and not from the memory of the
  // first.
  EXPECT_EQ(SqlitePrefStore::Open(dir_.path())->GetInt("too big"), 5);
}

TEST_F(SqlitePrefStoreTest, FailedWriteKeepsServingAndIsSavedWhenWritesWorkAgain) {
  auto store = SqlitePrefStore::Open(dir_.path());
  store->SetInt("Stars", 1);

  // Another connection holding the write lock makes every write of the store fail.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything. A plain BEGIN would
  // wait for the first write and block nobody.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("TotalEarning", 500);
  store->DeleteKey("Stars");
  EXPECT_EQ(store->GetInt("TotalEarning"), 500);
  EXPECT_FALSE(store->HasKey("Stars"));
  EXPECT_TRUE(JournalHas(LogLevel::kError, "could not save \"TotalEarning\""));
  // The pending delete counts as well as the pending value; forgetting it would bring "Stars" back
  // at the next start.
  EXPECT_EQ(store->Unsaved().size(), 2u);
  // Nothing was written in this transaction, so the commit only releases the lock.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // No explicit retry: one successful write of an unrelated key has to carry both pending changes
  // with it.
  store->SetString("R", "Single");
  EXPECT_TRUE(store->Unsaved().empty());
  store.reset();
  auto reopened = SqlitePrefStore::Open(dir_.path());
  EXPECT_EQ(reopened->GetInt("TotalEarning"), 500);
  EXPECT_FALSE(reopened->HasKey("Stars"));
  EXPECT_EQ(reopened->GetString("R"), "Single");
}

TEST_F(SqlitePrefStoreTest, ATransactionReachesTheFileWholeOrNotAtAll) {
  // Stopped at each statement of a three-key group in turn, the file keeps either the old
  // values or all the new ones.
  for (int stop_at = 0; stop_at <= 4; ++stop_at) {
    SCOPED_TRACE(stop_at);
    testing::TempDir dir;
    {
      auto store = SqlitePrefStore::Open(dir.path());
      // These old values are written before the hook is set, so they do not count as steps.
      store->SetInt("TotalEarning", 900);
      store->SetInt("Vehicle3", 0);
      store->SetString("Gone", "x");
      int steps = 0;
      std::vector<std::string> seen;
      // The hook is asked before each step, and false stops the store there. With stop_at 2 both
      // writes pass and "delete Gone" is refused; with 3 only the commit is refused; with 4
      // everything passes.
      store->SetWriteHook([&](std::string_view step) {
        seen.emplace_back(step);
        return steps++ < stop_at;
      });
      {
        // The commit happens when tx is destroyed at the closing brace, so the checks inside the
        // block see the state before it.
        PrefTransaction tx(*store);
        store->SetInt("TotalEarning", 400);
        {
          PrefTransaction inner(*store);  // joins the outer one
          store->SetInt("Vehicle3", 1);
        }
        // The inner transaction has ended by now, and that must not have committed or closed the
        // outer one.
        EXPECT_TRUE(store->InTransaction());
        store->DeleteKey("Gone");
        EXPECT_EQ(store->GetInt("TotalEarning"), 400);  // reads see the group at once
        EXPECT_TRUE(seen.empty());                      // nothing written before the commit
      }
      EXPECT_EQ(store->Stopped(), stop_at < 4);
      if (stop_at == 4) {
        // Checked only for the full run, since earlier stops cut the list short. A single "commit"
        // at the end shows that the inner transaction added none of its own.
        EXPECT_EQ(seen, (std::vector<std::string>{"write TotalEarning", "write Vehicle3",
                                                  "delete Gone", "commit"}));
      }
    }
    auto reopened = SqlitePrefStore::Open(dir.path());
    // At stop_at 3 all three changes were issued but not committed, so the file must still give
    // 900, 0 and "Gone" present.
    const bool done = stop_at == 4;
    EXPECT_EQ(reopened->GetInt("TotalEarning"), done ? 400 : 900);
    EXPECT_EQ(reopened->GetInt("Vehicle3"), done ? 1 : 0);
    EXPECT_EQ(reopened->HasKey("Gone"), !done);
  }
}

TEST_F(SqlitePrefStoreTest, AFailedTransactionStaysUnsavedAndIsRetriedWhole) {
  auto store = SqlitePrefStore::Open(dir_.path());
  store->SetInt("TotalEarning", 900);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    // The commit at the end of this block meets the lock held by the other connection and fails as
    // a whole.
    PrefTransaction tx(*store);
    store->SetInt("TotalEarning", 400);
    store->SetInt("Vehicle3", 1);
  }
  EXPECT_EQ(store->Unsaved().size(), 2u);
  EXPECT_TRUE(JournalHas(LogLevel::kError, "could not save 2 changes together"));
  // A separate store reads the file while the lock is still held: readers are not blocked, and
  // neither change of the group has reached it.
  EXPECT_EQ(SqlitePrefStore::Open(dir_.path())->GetInt("TotalEarning"), 900);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  store->SetInt("Stars", 2);  // the next write that succeeds brings the group along
  EXPECT_TRUE(store->Unsaved().empty());
  auto reopened = SqlitePrefStore::Open(dir_.path());
  EXPECT_EQ(reopened->GetInt("TotalEarning"), 400);
  EXPECT_EQ(reopened->GetInt("Vehicle3"), 1);
}

// Counts matching records, where JournalHas stops at the first. The journal is held in one local
// object because begin and end must belong to the same container.
int JournalCount(LogLevel level, std::string_view needle) {
  const auto journal = Log::Journal();
  return static_cast<int>(std::count_if(journal.begin(), journal.end(), [&](const LogRecord& r) {
    return r.level == level && r.text.find(needle) != std::string::npos;
  }));
}

TEST_F(SqlitePrefStoreTest, AReadOnlyFolderIsStillReadAndSaysWhyNothingIsSaved) {
  // The variable hides the namespace alias of the same name, except before "::", where lookup
  // ignores variables; fs::remove in the next test relies on that.
  testing::SmallFs fs(1 << 20);
  if (!fs.Unavailable().empty()) GTEST_SKIP() << fs.Unavailable();
  {
    auto store = SqlitePrefStore::Open(fs.path());
    store->SetInt("TotalEarning", 4321);
    store->SetInt("UnLockLevel", 7);
    EXPECT_TRUE(store->SaveProblem().empty());
  }
  ASSERT_TRUE(fs.SetReadOnly(true));
  auto store = SqlitePrefStore::Open(fs.path());
  EXPECT_EQ(store->GetInt("TotalEarning"), 4321);  // the player's progress, not a new install
  EXPECT_EQ(store->GetInt("UnLockLevel"), 7);
  EXPECT_EQ(store->SaveProblem(), "data folder is read-only");
  // The last value is 5000 + 999 = 5999. Memory must follow each call, while the log may mention
  // the key at most once instead of 1000 times.
  for (int i = 0; i < 1000; ++i) store->SetInt("TotalEarning", 5000 + i);  // a screen every frame
  EXPECT_EQ(store->GetInt("TotalEarning"), 5999);
  EXPECT_LE(JournalCount(LogLevel::kError, "TotalEarning"), 1);
  // A retry while the cause persists must keep the reason and not clear it.
  store->RetrySaving();
  EXPECT_EQ(store->SaveProblem(), "data folder is read-only");
  store.reset();
  ASSERT_TRUE(fs.SetReadOnly(false));
  // The value from before the folder became read-only: none of the 1000 later ones may have
  // reached the file.
  EXPECT_EQ(SqlitePrefStore::Open(fs.path())->GetInt("TotalEarning"), 4321);
}

TEST_F(SqlitePrefStoreTest, AFullDiskKeepsServingAndSavesOnceSpaceReturns) {
  testing::SmallFs fs(256 << 10);
  if (!fs.Unavailable().empty()) GTEST_SKIP() << fs.Unavailable();
  auto store = SqlitePrefStore::Open(fs.path() / "data");
  store->SetInt("TotalEarning", 100);
  // Comes after the first save, so the database already exists and only its growth can fail.
  testing::SmallFs::Fill(fs.path() / "filler");
  const std::string big(64 << 10, 'b');  // needs new pages the disk no longer has
  {
    // Both changes share one commit. The small new amount would fit by itself, but it must not be
    // saved without the large string it belongs with.
    PrefTransaction purchase(*store);
    store->SetInt("TotalEarning", 40);
    store->SetString("Garage", big);
  }
  EXPECT_EQ(store->SaveProblem(), "device is full");
  for (int i = 0; i < 1000; ++i) store->SetString("Garage", big + std::to_string(i));
  EXPECT_EQ(store->GetString("Garage"), big + "999");
  EXPECT_LE(JournalCount(LogLevel::kError, "Garage"), 2);  // the group once, the key once
  store->RetrySaving();
  EXPECT_EQ(store->SaveProblem(), "device is full");

  fs::remove(fs.path() / "filler");
  // Has to write the newest value for each key, not the ones that failed first: 40, and the big
  // string ending in "999".
  store->RetrySaving();
  EXPECT_TRUE(store->SaveProblem().empty());
  EXPECT_TRUE(store->Unsaved().empty());
  store.reset();
  auto reopened = SqlitePrefStore::Open(fs.path() / "data");
  EXPECT_EQ(reopened->GetInt("TotalEarning"), 40);
  EXPECT_EQ(reopened->GetString("Garage"), big + "999");
}

TEST_F(SqlitePrefStoreTest, UnusableLocationKeepsValuesInMemoryAndTouchesNothing) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // returns the data dir to open
  };
  const std::vector<Case> cases = {
      {"data folder is a file",
       [](const fs::path& dir) {
         // A folder cannot be created below a regular file, so the data folder itself is
         // impossible.
         WriteBytes(dir / "blocker", "not a folder");
         return dir / "blocker" / "game";
       }},
      {"prefs.db is a folder",
       [](const fs::path& dir) {
         // The folder holding the database name must stay where it is, not be moved aside like a
         // damaged file.
         fs::create_directory(dir / "prefs.db");
         return dir;
       }},
  };
  // Every entry under dir with its kind and bytes.
  auto listing = [](const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      entries[e.path().string()] = e.is_directory() ? "(folder)" : ReadBytes(e.path());
    }
    return entries;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    Log::ClearJournal();
    const fs::path data_dir = c.make(dir.path());
    // Taken after make, so the obstacle itself belongs to the expected state.
    const auto before = listing(dir.path());
    auto store = SqlitePrefStore::Open(data_dir);
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(JournalHas(LogLevel::kError, "will not be saved this run"));
    store->SetInt("TotalEarning", 100);
    EXPECT_EQ(store->GetInt("TotalEarning"), 100);
    // With no file behind the store, flushing and closing must neither fail nor create anything.
    store->Flush();
    store.reset();
    // Paths and bytes both have to match, which rules out new files, renamed ones and an altered
    // blocker.
    EXPECT_TRUE(listing(dir.path()) == before);
  }
}

TEST_F(SqlitePrefStoreTest, FlushPutsEveryWriteIntoTheMainFile) {
  auto store = SqlitePrefStore::Open(dir_.path());
  store->SetInt("TotalEarning", 42);
  store->SetString("GameOver", "LevelCompleted");
  store->Flush();

  // The main file alone, without its journal, must now hold everything.
  testing::TempDir copy;
  // The store is still open here on purpose: closing the last connection also moves the log into
  // the main file, and would hide a Flush that did nothing.
  fs::copy_file(DbPath(), copy / "prefs.db");
  auto from_copy = SqlitePrefStore::Open(copy.path());
  EXPECT_EQ(from_copy->GetInt("TotalEarning"), 42);
  EXPECT_EQ(from_copy->GetString("GameOver"), "LevelCompleted");
}

}  // namespace
}  // namespace md
