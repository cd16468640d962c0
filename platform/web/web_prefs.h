#pragma once
// The preference store of the browser build: the same in-memory map as every PrefStore, kept in
// the browser's key-value area (localStorage) as ONE entry holding every preference.
//
// - The entry is read once at open; reads never touch the area.
// - Every Set/Delete, and every transaction as a whole, rewrites the entry with one setItem
//   before the call returns. One entry is replaced entirely or not at all, so what a reload
//   finds is always the state after some commit, never part of a transaction. localStorage
//   writes are synchronous: once setItem has returned the browser owns the value, and closing
//   or reloading the tab does not lose it.
// - The entry is "<namespace>/prefs" (the namespace is the data folder's path), so two data
//   folders on one page never mix. It is a JSON object {"version": 1, "prefs": {key: value}}
//   with values "i:<int>", "f:<float>" or "s:<text>".
// - A value this store could not have written is kept as it is (written back unchanged) and its
//   key starts out absent. An entry that is not such a document at all is copied aside to
//   "<namespace>/prefs.damaged" before a fresh store starts; if even that copy fails the store
//   runs from memory, so the damaged entry is never overwritten.
// - When the area refuses a write (storage full, or switched off by the browser) the new values
//   keep serving reads, SaveProblem says why, and the next write that succeeds (or RetrySaving)
//   saves everything. Without an area at all the store runs from memory and says so.

#include "platform/prefs.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace md {

// Where the entry is kept: localStorage in the browser (web_local_storage.cpp), a map in tests.
class KeyValueArea {
 public:
  virtual ~KeyValueArea() = default;
  // False when the area cannot be used at all on this page.
  virtual bool Available() = 0;
  // The entry's text, or nullopt when there is none.
  virtual std::optional<std::string> Get(const std::string& name) = 0;
  // False (with `why`) when the entry was not written; the old text is then still there.
  virtual bool Set(const std::string& name, const std::string& value, std::string* why) = 0;
};

// The page's localStorage (browser build only).
std::unique_ptr<KeyValueArea> OpenLocalStorage();

class WebPrefStore final : public PrefStore {
 public:
  static constexpr int kVersion = 1;

  // Never returns null: without a usable area the values live in memory (see Persistent()).
  static std::unique_ptr<WebPrefStore> Open(std::unique_ptr<KeyValueArea> area, const std::string& name_space);

  ~WebPrefStore() override;

  const std::string& SaveProblem() const override { return problem_; }
  void RetrySaving() override;

  bool Persistent() const { return area_ != nullptr; }
  // True while a change has not reached the area (after a refused write).
  bool Unsaved() const { return unsaved_; }
  // "<namespace>/prefs": the entry that holds the store.
  const std::string& entry() const { return entry_; }

  static std::string Encode(const PrefValue& value);
  // False when `text` is not something Encode could have written.
  static bool Decode(std::string_view text, PrefValue& out);

 protected:
  void Persist(std::string_view key, const PrefValue& value) override;
  void Erase(std::string_view key) override;
  void PersistGroup(const std::vector<PendingWrite>& writes) override;

 private:
  WebPrefStore(std::unique_ptr<KeyValueArea> area, std::string entry)
      : area_(std::move(area)), entry_(std::move(entry)) {}
  // Loads the entry; false when it had to be left alone and the store must not write.
  bool Load();
  // The whole store as the entry's text.
  std::string Document() const;
  void Save();

  std::unique_ptr<KeyValueArea> area_;
  std::string entry_;
  // Values under keys this store could not read, written back as they were found. A key set
  // by the game replaces its unreadable value.
  std::map<std::string, std::string, std::less<>> unreadable_;
  bool unsaved_ = false;
  std::string problem_;
};

}  // namespace md
