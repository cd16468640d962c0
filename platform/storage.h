#pragma once
// The app's private data folder as game code sees it (where the promotion cache lives). The app
// binds the folder of the run (--data-dir or the default of platform/data_dir.h); with nothing
// bound, the current folder answers, so a component in a unit test still has somewhere to look.

#include <filesystem>

namespace md {

class Storage {
 public:
  static void Bind(std::filesystem::path folder);
  static void Unbind();
  static std::filesystem::path PersistentDataPath();
};

}  // namespace md
