#include "platform/prefs.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <stdexcept>

namespace md {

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

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Erase(key);
}

void PrefStore::Put(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  Persist(key, it->second);
}

PrefStore& Prefs::Store() {
  if (store_) return *store_;
  // A component running outside a game (a unit test without a store) gets a scratch store
  // rather than a crash: the runtime's, so what one test stores is gone for the next.
  if (MemoryPrefStore* own = Runtime::CurrentModuleState<MemoryPrefStore>()) return *own;
  static MemoryPrefStore scratch;
  return scratch;
}

}  // namespace md
