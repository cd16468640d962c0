/*
 * Tests where the program keeps its data: under XDG_DATA_HOME when that is an absolute path,
 * otherwise under .local/share in the home folder. The cases change real environment variables
 * through a scope guard, which restores them for later tests.
 */
#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace md {
namespace {

// Sets or unsets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before Set runs, because setenv may invalidate the pointer that
    // getenv returned. A variable that was not set stays empty here and is unset again at the end.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& v) {
    if (v) {
      setenv(name_, v->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgDataHomeElseHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  const Case cases[] = {
      {"/srv/data", "/srv/data/missiondrive"},
      {std::nullopt, "/home/player/.local/share/missiondrive"},
      {"", "/home/player/.local/share/missiondrive"},
      // The XDG rules say a relative value is invalid and must be ignored.
      {"relative/data", "/home/player/.local/share/missiondrive"},
  };
  ScopedEnv home("HOME", "/home/player");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    // Made anew for each case, so the variable is restored before the next one starts.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DefaultDataDir("missiondrive"), std::filesystem::path(c.expected));
  }
}

TEST(DefaultDataDir, AnAppIdThatIsNoPlainFolderNameStaysInsideTheDataHome) {
  ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  for (const char* id : {"../../etc", "/etc", "a/b", "..", ".", "", "x\ny", "com.game/../.."}) {
    SCOPED_TRACE(id);
    // An id that could leave the folder or is no plain name is replaced whole by the default id,
    // not cleaned up piece by piece.
    EXPECT_EQ(DefaultDataDir(id), std::filesystem::path("/srv/data/com.missiondrive.game"));
  }
  EXPECT_EQ(DefaultDataDir("com.other-game_2"), std::filesystem::path("/srv/data/com.other-game_2"));
}

}  // namespace
}  // namespace md
