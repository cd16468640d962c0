#pragma once
// The preference store of the browser build: the same in-memory map as every PrefStore, kept in
// a key-value area of the browser (localStorage) with one entry per preference.
//
// - Every entry is loaded at open; reads never touch the area.
// - Every Set/Delete is one write of one entry before the call returns. localStorage writes are
//   synchronous: once setItem has returned the browser owns the value, and closing the tab (or
//   reloading it) does not lose it. There is no partial state between entries, so a change is
//   either all there or not at all.
// - Entries live under "<namespace>/prefs/<key>" (the namespace is the data folder's path), so
//   two data folders on one page never mix. Values are "i:<int>", "f:<float>" or "s:<text>".
// - An entry this store could not have written is left where it is (nothing is deleted), logged
//   once, and its key starts out absent.
// - When the area refuses a write (storage full, or switched off by the browser) the value keeps
//   serving reads, the error is logged once per key, and the key is written again after the next
//   write that succeeds. Without an area at all the store runs from memory and says so.

#include "platform/prefs.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace md {

// Where the entries are kept: localStorage in the browser (web_local_storage.cpp), a map in tests.
class KeyValueArea {
 public:
  virtual ~KeyValueArea() = default;
  // False when the area cannot be used at all on this page.
  virtual bool Available() = 0;
  // Every entry whose name starts with `prefix`, in any order.
  virtual std::vector<std::pair<std::string, std::string>> Load(const std::string& prefix) = 0;
  // False (with `why`) when the entry was not written.
  virtual bool Set(const std::string& name, const std::string& value, std::string* why) = 0;
  virtual bool Remove(const std::string& name, std::string* why) = 0;
};

// The page's localStorage (browser build only).
std::unique_ptr<KeyValueArea> OpenLocalStorage();

class WebPrefStore final : public PrefStore {
 public:
  // Never returns null: without a usable area the values live in memory (see Persistent()).
  static std::unique_ptr<WebPrefStore> Open(std::unique_ptr<KeyValueArea> area, const std::string& name_space);

  ~WebPrefStore() override;

  bool Persistent() const { return area_ != nullptr; }
  const std::set<std::string, std::less<>>& Unsaved() const { return unsaved_; }
  // "<namespace>/prefs/": what every entry of this store starts with.
  const std::string& prefix() const { return prefix_; }

  static std::string Encode(const PrefValue& value);
  // False when `text` is not something Encode could have written.
  static bool Decode(std::string_view text, PrefValue& out);

 protected:
  void Persist(std::string_view key, const PrefValue& value) override;
  void Erase(std::string_view key) override;

 private:
  WebPrefStore(std::unique_ptr<KeyValueArea> area, std::string prefix)
      : area_(std::move(area)), prefix_(std::move(prefix)) {}
  bool Write(std::string_view key, const PrefValue* value, std::string* why);
  void Changed(std::string_view key, const PrefValue* value);
  void RetryUnsaved();

  std::unique_ptr<KeyValueArea> area_;
  std::string prefix_;
  std::set<std::string, std::less<>> unsaved_;
};

}  // namespace md
