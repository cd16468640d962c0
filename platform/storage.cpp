#include "platform/storage.h"

#include <optional>

namespace md {
namespace {
std::optional<std::filesystem::path>& Folder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}
}  // namespace

void Storage::Bind(std::filesystem::path folder) { Folder() = std::move(folder); }
void Storage::Unbind() { Folder().reset(); }
std::filesystem::path Storage::PersistentDataPath() {
  return Folder() ? *Folder() : std::filesystem::path(".");
}

}  // namespace md
