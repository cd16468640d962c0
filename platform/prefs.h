#pragma once
// The persistent key-value preference store: everything the game remembers between scenes and
// between runs. Values are int32, float or string by case-sensitive key. Reads are served from
// memory; the real backend (platform/sqlite) commits every write before the call returns, or,
// inside a PrefTransaction, every write of the transaction together when it ends.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace md {

class Runtime;

using PrefValue = std::variant<int32_t, float, std::string>;

enum class PrefType { kInt, kFloat, kString };
PrefType TypeOf(const PrefValue& v);
std::string_view PrefTypeName(PrefType t);  // "int", "float", "string"

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  // A read of an absent key gives the default. A read under another type than the key was
  // written with also gives the default, and logs a warning naming the key and both types.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  void SetInt(std::string_view key, int32_t value) { Put(key, PrefValue(value)); }
  void SetFloat(std::string_view key, float value) { Put(key, PrefValue(value)); }
  void SetString(std::string_view key, std::string_view value) {
    Put(key, PrefValue(std::string(value)));
  }

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Explicit flush to the device. Every write is already durable against a killed process;
  // a flush additionally checkpoints the journal.
  virtual void Flush() {}
  // Why changes cannot reach the device now, in words for the player ("device is full"), or
  // empty while saving works.
  virtual const std::string& SaveProblem() const;
  // Tries again to save what could not be saved; the game calls it now and then while
  // SaveProblem is set.
  virtual void RetrySaving() {}

  // Every entry, in key order (the automation report prints them).
  const std::map<std::string, PrefValue, std::less<>>& Entries() const { return values_; }

  // Groups writes: between Begin and the matching Commit every Set/Delete takes effect for reads
  // at once but reaches the backend only at the outermost Commit, all in one piece. Nested pairs
  // join the outer one. Use PrefTransaction rather than calling these directly.
  void BeginTransaction() { ++depth_; }
  void CommitTransaction();
  bool InTransaction() const { return depth_ > 0; }

  // One write of a group: the key and its new value, or null when the key was deleted.
  struct PendingWrite {
    std::string_view key;
    const PrefValue* value;
  };

 protected:
  // Backends persist here; they are called after the in-memory map has been updated.
  virtual void Persist(std::string_view key, const PrefValue& value) = 0;
  virtual void Erase(std::string_view key) = 0;
  // A committed group. Backends that can write several keys atomically override this; the
  // default writes them one by one.
  virtual void PersistGroup(const std::vector<PendingWrite>& writes);
  // Backends fill the map when they open their file.
  std::map<std::string, PrefValue, std::less<>>& MutableValues() { return values_; }

 private:
  void Put(std::string_view key, PrefValue value);
  const PrefValue* Find(std::string_view key, PrefType wanted) const;
  void Pend(std::string_view key);

  std::map<std::string, PrefValue, std::less<>> values_;
  int depth_ = 0;
  std::vector<std::string> pending_;  // keys changed in the open transaction, first change first
};

// Keeps values in memory only: tests and throwaway runs.
class MemoryPrefStore final : public PrefStore {
 protected:
  void Persist(std::string_view, const PrefValue&) override {}
  void Erase(std::string_view) override {}
};

// The game reaches the store of the running game through this facade: the store bound to the
// current runtime.
class Prefs {
 public:
  static void Bind(Runtime& runtime, PrefStore* store);
  static PrefStore& Store();

  static int32_t GetInt(std::string_view key, int32_t def = 0) { return Store().GetInt(key, def); }
  static float GetFloat(std::string_view key, float def = 0.0f) {
    return Store().GetFloat(key, def);
  }
  static std::string GetString(std::string_view key, std::string_view def = {}) {
    return Store().GetString(key, def);
  }
  static void SetInt(std::string_view key, int32_t v) { Store().SetInt(key, v); }
  static void SetFloat(std::string_view key, float v) { Store().SetFloat(key, v); }
  static void SetString(std::string_view key, std::string_view v) { Store().SetString(key, v); }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void Flush() { Store().Flush(); }
};

// Several writes that land as one: a killed process keeps all of them or none. Every Set/Delete
// on the store while the transaction lives is committed together when it ends (or at Commit()).
//
//   { PrefTransaction tx; keys::kTotalEarning.Set(balance - price); keys::kVehicleOwned.Set(n, 1); }
class PrefTransaction {
 public:
  PrefTransaction() : PrefTransaction(Prefs::Store()) {}
  explicit PrefTransaction(PrefStore& store) : store_(&store) { store.BeginTransaction(); }
  ~PrefTransaction() { Commit(); }
  PrefTransaction(const PrefTransaction&) = delete;
  PrefTransaction& operator=(const PrefTransaction&) = delete;

  void Commit() {
    if (store_) std::exchange(store_, nullptr)->CommitTransaction();
  }

 private:
  PrefStore* store_;
};

}  // namespace md
