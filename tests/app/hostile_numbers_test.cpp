// A number beyond double range is valid JSON grammar but no double: every reader of JSON the
// game takes from outside turns it into a clear error and goes on.

#include "app/game.h"
#include "app/options.h"
#include "platform/config.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/services/remote_settings.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace md {
namespace {

// The largest double is about 1.8e308, so 1e400 is well-formed JSON that no double can hold. It
// stays text because the tests splice it into documents.
constexpr const char* kHuge = "1e400";

TEST(HostileNumbers, EveryJsonReaderRefusesANumberBeyondDoubleRange) {
  const std::string doc = std::string(R"({"AdsAmount": )") + kHuge + "}";

  RemoteSettingsStore remote;
  std::string error;
  EXPECT_FALSE(remote.Apply(doc, &error));
  EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
  // Getting the fallback 5 back shows that the refused document left no value behind.
  EXPECT_EQ(remote.GetInt("AdsAmount", 5), 5);

  testing::TempDir dir;
  std::ofstream(dir / "game.json") << doc;
  ConfigStore config;
  // Lines logged earlier could also name game.json, so the journal is emptied before the load
  // under test.
  Log::ClearJournal();
  EXPECT_FALSE(config.LoadFile(dir / "game.json"));
  bool named = false;
  for (const LogRecord& r : Log::Journal()) named = named || r.text.find("game.json") != std::string::npos;
  EXPECT_TRUE(named) << "the error names the file";

  MemoryPrefStore prefs;
  error.clear();
  EXPECT_FALSE(Game::SeedPrefs(prefs, std::string(R"({"float": {"Sound": )") + kHuge + "}}", &error));
  EXPECT_NE(error.find("bad preferences"), std::string::npos) << error;
  EXPECT_FALSE(prefs.HasKey("Sound"));
}

TEST(HostileNumbers, OptionsRefuseNumbersThatAreNoFrameStep) {
  // "nan" fails every ordered comparison, so a bare "step <= 0" test would let it through; "1e300"
  // is finite, so a test for infinity alone would miss it.
  for (const char* step : {"nan", "inf", "-inf", "1e300", "0"}) {
    SCOPED_TRACE(step);
    // argv points into these strings, so args must stay alive and unchanged until ParseOptions
    // returns.
    std::vector<std::string> args = {"missiondrive", "--frame-step", step};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    AppOptions options;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const auto exit_code = ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
    ::testing::internal::GetCapturedStdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Reading an empty optional is undefined, so this must be an ASSERT; both captures have ended
    // by now, since it may leave the test.
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_NE(*exit_code, 0);
    EXPECT_NE(said.find("--frame-step"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace md
