#pragma once
// The app's private data folder as game code sees it (where the promotion cache lives). The app
// binds the folder of the run (--data-dir or the default of platform/data_dir.h) to its runtime;
// with nothing bound, the current folder answers, so a component in a unit test still has
// somewhere to look.

#include <filesystem>

namespace md {

class Runtime;

class Storage {
 public:
  // The folder of the game `runtime` runs; it goes with the runtime. Empty unbinds.
  static void Bind(Runtime& runtime, std::filesystem::path folder);
  static std::filesystem::path PersistentDataPath();
};

}  // namespace md
