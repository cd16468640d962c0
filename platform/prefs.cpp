/*
 * Keeps preferences in memory and decides when a change goes on to the backend. A set or delete
 * first alters the map, then either calls the backend hook at once or, while a transaction is
 * open, only notes the key. The outermost commit looks up the noted keys and hands over their
 * final state as one group. Static callers get the running game's store, with fallbacks when none
 * is bound.
 */
#include "platform/prefs.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <stdexcept>

namespace md {

// PrefType must list its values in the order of the variant's alternatives, since the index is
// cast straight across: a float has index 1, which is kFloat.
PrefType TypeOf(const PrefValue& v) { return static_cast<PrefType>(v.index()); }

std::string_view PrefTypeName(PrefType t) {
  switch (t) {
    case PrefType::kInt: return "int";
    case PrefType::kFloat: return "float";
    case PrefType::kString: return "string";
  }
  return "int";
}

const PrefValue* PrefStore::Find(std::string_view key, PrefType wanted) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (TypeOf(it->second) != wanted) {
    Log::Warn("prefs: key \"{}\" holds a {} but was read as {}; using the default", key,
              PrefTypeName(TypeOf(it->second)), PrefTypeName(wanted));
    return nullptr;
  }
  return &it->second;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t def) const {
  const PrefValue* v = Find(key, PrefType::kInt);
  return v ? std::get<int32_t>(*v) : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
  const PrefValue* v = Find(key, PrefType::kFloat);
  return v ? std::get<float>(*v) : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  const PrefValue* v = Find(key, PrefType::kString);
  return v ? std::get<std::string>(*v) : std::string(def);
}

const std::string& PrefStore::SaveProblem() const {
  static const std::string kNone;
  return kNone;
}

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  if (depth_ > 0) Pend(key);
  else Erase(key);
}

void PrefStore::Put(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  // The value was moved into the map above, so the backend is given the map's entry.
  if (depth_ > 0) Pend(key);
  else Persist(key, it->second);
}

void PrefStore::Pend(std::string_view key) {
  // Groups are a handful of keys: a linear look-up keeps them in the order they were written.
  for (const std::string& k : pending_) {
    if (k == key) return;
  }
  pending_.emplace_back(key);
}

void PrefStore::CommitTransaction() {
  if (depth_ == 0) return;
  if (--depth_ > 0 || pending_.empty()) return;
  std::vector<PendingWrite> writes;
  writes.reserve(pending_.size());
  // Only the final state goes out: setting a to 1, b to 2, then a to 3 gives two writes, a = 3 and
  // b = 2. A key set and then deleted is no longer in the map and goes out as null.
  for (const std::string& key : pending_) {
    auto it = values_.find(key);
    writes.push_back({key, it == values_.end() ? nullptr : &it->second});
  }
  PersistGroup(writes);
  // The writes view the strings in this list, so it is cleared only after the backend has used
  // them.
  pending_.clear();
}

void PrefStore::PersistGroup(const std::vector<PendingWrite>& writes) {
  for (const PendingWrite& w : writes) {
    if (w.value) Persist(w.key, *w.value);
    else Erase(w.key);
  }
}

void Prefs::Bind(Runtime& runtime, PrefStore* store) { runtime.BindService(store); }

PrefStore& Prefs::Store() {
  if (PrefStore* bound = Runtime::CurrentService<PrefStore>()) return *bound;
  // A component running outside a game (a unit test without a store) gets a scratch store
  // rather than a crash: the runtime's, so what one test stores is gone for the next.
  if (MemoryPrefStore* own = Runtime::CurrentModuleState<MemoryPrefStore>()) return *own;
  // With no runtime state to use, callers share this one store until the process ends.
  static MemoryPrefStore scratch;
  return scratch;
}

}  // namespace md
