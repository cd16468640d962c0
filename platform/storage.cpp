/*
 * Keeps the folder as per-runtime module state; an absent entry and an empty path are treated
 * alike, and both answer the current folder, ".".
 */
#include "platform/storage.h"

#include "platform/runtime.h"

namespace md {
namespace {

struct StorageFolder {
  std::filesystem::path folder;
};

}  // namespace

void Storage::Bind(Runtime& runtime, std::filesystem::path folder) {
  runtime.ModuleState<StorageFolder>().folder = std::move(folder);
}

std::filesystem::path Storage::PersistentDataPath() {
  const StorageFolder* bound = Runtime::CurrentModuleState<StorageFolder>();
  return bound && !bound->folder.empty() ? bound->folder : std::filesystem::path(".");
}

}  // namespace md
