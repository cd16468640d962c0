// Configuration: file merge, environment and command-line layers, typed reads, broken files and
// secret keys.

#include "platform/config.h"

#include "platform/device.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace md {
namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep the folder apart from those of tests running at the same
    // time in other processes.
    dir = fs::temp_directory_path() /
          (std::string("md_config_") + info->name() + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The journal outlives a single test, so it is emptied here; otherwise Logged could match a
    // message left by an earlier one.
    Log::ClearJournal();
  }
  void TearDown() override {
    // Environment variables belong to the whole process, so one left set would act as an override
    // in later tests.
    for (const auto& name : env_set) unsetenv(name.c_str());
    fs::remove_all(dir);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  void SetEnv(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    env_set.push_back(name);
  }
  // The level must match exactly, while the text need only contain the needle.
  bool Logged(LogLevel level, std::string_view needle) const {
    for (const auto& r : Log::Journal()) {
      if (r.level == level && r.text.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  bool AnyLogContains(std::string_view needle) const {
    for (const auto& r : Log::Journal()) {
      if (r.text.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  fs::path dir;
  std::vector<std::string> env_set;
  ConfigStore config;
};

TEST_F(ConfigTest, FilesMergeInNameOrderIntoDottedKeys) {
  Write("a.json", R"({"privacy": {"urls": {"account1": "https://a.example.com/p",
                                            "account2": "https://a.example.com/q"}},
                      "retries": 3, "debug": false, "ratio": 0.5})");
  // Merging goes key by key: b.json replaces account2, which both files give, and leaves account1
  // from a.json in place.
  Write("b.json", R"({"privacy": {"urls": {"account2": "https://b.example.com/q"}}})");
  Write("notes.txt", "not configuration");
  ASSERT_TRUE(config.Load(dir));
  EXPECT_EQ(config.GetString("privacy.urls.account1"), "https://a.example.com/p");
  EXPECT_EQ(config.GetString("privacy.urls.account2"), "https://b.example.com/q");
  EXPECT_EQ(config.GetInt("retries"), 3);
  EXPECT_EQ(config.GetString("retries"), "3");
  // The default is the opposite of the stored false, so a pass shows that the file's value was
  // read.
  EXPECT_FALSE(config.GetBool("debug", true));
  EXPECT_EQ(config.GetString("ratio"), "0.5");
  EXPECT_FALSE(config.Has("privacy.urls"));  // an object is not a value
  EXPECT_EQ(config.GetString("privacy.urls.account9", "fallback"), "fallback");
}

TEST_F(ConfigTest, EnvironmentBeatsFilesAndCommandLineBeatsBoth) {
  Write("app.json", R"({"time_service": {"url": "http://file"}, "ads": {"ids": {"Network0AppId": "f"}},
                        "only_file": "f"})");
  // A dot becomes two underscores and a dash becomes one, with letters in upper case, so
  // promo.more-apps ends in PROMO__MORE_APPS.
  EXPECT_EQ(ConfigStore::EnvName("time_service.url"), "MD_CONFIG_TIME_SERVICE__URL");
  EXPECT_EQ(ConfigStore::EnvName("ads.ids.Network0AppId"), "MD_CONFIG_ADS__IDS__NETWORK0APPID");
  EXPECT_EQ(ConfigStore::EnvName("promo.more-apps"), "MD_CONFIG_PROMO__MORE_APPS");
  SetEnv("MD_CONFIG_TIME_SERVICE__URL", "http://env");
  SetEnv("MD_CONFIG_ADS__IDS__NETWORK0APPID", "e");
  SetEnv("MD_CONFIG_ONLY_ENV", "e");
  ASSERT_TRUE(config.Load(dir));
  EXPECT_TRUE(config.Override("time_service.url", "http://cli"));
  EXPECT_TRUE(config.OverrideAssignment("only_cli=a=b"));  // the value keeps later "="

  EXPECT_EQ(config.GetString("only_file"), "f");
  // The variable's name has lost the mixed case, yet its value must land on the key as the file
  // spells it. A variable with no such key, like ONLY_ENV, is read back in lower case.
  EXPECT_EQ(config.GetString("ads.ids.Network0AppId"), "e");
  EXPECT_EQ(config.GetString("only_env"), "e");
  EXPECT_EQ(config.GetString("time_service.url"), "http://cli");
  EXPECT_EQ(config.GetString("only_cli"), "a=b");

  // An empty value is a real override: it blanks an address.
  EXPECT_TRUE(config.OverrideAssignment("only_file="));
  EXPECT_TRUE(config.Has("only_file"));
  EXPECT_EQ(config.GetString("only_file", "default"), "");

  // These lack the "=", have no key before it, or have an empty part in the middle, at the start
  // or at the end of a dotted key.
  for (std::string_view bad : {"novalue", "=x", "a..b=1", ".a=1", "a.=1"}) {
    std::string error;
    EXPECT_FALSE(config.OverrideAssignment(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(ConfigTest, BrokenFilesAreLoggedAndLeaveDefaults) {
  Write("good.json", R"({"store": {"web_base": "https://example.com"}})");
  // The doubled comma sits on the second line of the text, which is the line number the logged
  // error must give.
  Write("broken.json", "{\n  \"store\": {\"developer_page\": \"https://x\",,}\n}");
  Write("list.json", R"(["not", "an", "object"])");
  Write("mixed.json", R"({"promo": {"urls": ["a", "b"], "gone": null, "kept": "yes"}})");
  Write("empty.json", "");
  // One bad file is enough to make Load return false, but values from the good files are kept and
  // can be read.
  EXPECT_FALSE(config.Load(dir));
  EXPECT_EQ(config.GetString("store.web_base"), "https://example.com");
  EXPECT_FALSE(config.Has("store.developer_page"));  // nothing of a broken file is used
  EXPECT_EQ(config.GetString("promo.kept"), "yes");  // a refused key skips that key only
  EXPECT_FALSE(config.Has("promo.urls"));
  EXPECT_TRUE(Logged(LogLevel::kError, "broken.json: not valid JSON (line 2"));
  EXPECT_TRUE(Logged(LogLevel::kError, "list.json: the top level must be an object"));
  EXPECT_TRUE(Logged(LogLevel::kError, "\"promo.urls\" is an array"));
  EXPECT_TRUE(Logged(LogLevel::kError, "\"promo.gone\" is null"));
  EXPECT_TRUE(Logged(LogLevel::kError, "empty.json: not valid JSON"));

  ConfigStore missing;
  // A missing folder also fails the load, and the store stays usable: reads give the caller's
  // default, here 4.
  EXPECT_FALSE(missing.Load(dir / "absent"));
  EXPECT_TRUE(Logged(LogLevel::kError, "not found; using defaults"));
  EXPECT_EQ(missing.GetInt("retries", 4), 4);
}

TEST_F(ConfigTest, TypedReadsOfBadValuesGiveTheDefaultAndWarnOnce) {
  struct Case {
    const char* value;
    int as_int;   // with default -1
    int as_bool;  // 1 true, 0 false, -1 the default
  };
  // A number must fill the whole text, so "12x", "3.5" and " 5" are refused. 99999999999 is beyond
  // a 32-bit int and gives the default instead of a wrapped number. Words for true and false are
  // read in any mix of case.
  const std::vector<Case> cases = {
      {"12", 12, -1},  {"-7", -7, -1},        {"1", 1, 1},      {"0", 0, 0},
      {"12x", -1, -1}, {"3.5", -1, -1},       {"", -1, -1},     {" 5", -1, -1},
      {"99999999999", -1, -1},                {"Yes", -1, 1},   {"OFF", -1, 0},
      {"true", -1, 1}, {"maybe", -1, -1},
  };
  for (const auto& c : cases) {
    ConfigStore s;
    s.Override("k", c.value);
    EXPECT_EQ(s.GetInt("k", -1), c.as_int) << c.value;
    // Reading with both defaults tells a real value from a fallback: "OFF" gives false twice,
    // while "maybe" gives true here and false on the next line.
    EXPECT_EQ(s.GetBool("k", true), c.as_bool == -1 ? true : c.as_bool == 1) << c.value;
    EXPECT_EQ(s.GetBool("k", false), c.as_bool == -1 ? false : c.as_bool == 1) << c.value;
  }
  Log::ClearJournal();
  ConfigStore s;
  s.Override("retries", "lots");
  s.GetInt("retries", 3);
  s.GetInt("retries", 3);
  int warnings = 0;
  for (const auto& r : Log::Journal()) {
    // Each matching record adds 1, so the two failed reads above must leave a single record
    // between them.
    warnings += r.text.find("\"retries\" is \"lots\"") != std::string::npos;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(ConfigTest, SecretValuesNeverReachTheLog) {
  const std::string sdk_key(86, 'Q');
  // The value is "abcd" and 82 letters Q, 86 in all. The distinct start shows that the mask
  // reveals exactly the first four characters.
  config.Override("ads.keys.Network1SdkKey", "abcd" + sdk_key.substr(4));
  config.Override("keys.short", "s3cr3t");
  config.Override("ads.keys.empty", "");
  config.Override("services.secrets.token", "tokenvalue-0123456789");
  config.Override("analytics.api_token", "plainvalue");
  // Nothing in this path marks it as secret, unlike keys below a "keys" or "secrets" section, so
  // it has to be named explicitly.
  config.MarkSecret("analytics.api_token");
  config.Override("privacy.urls.account1", "https://example.com/p");
  // Here "keys" is the last part of the path and not a section around the value, so the value is
  // shown in full.
  config.Override("store.keys", "leaf named keys");

  EXPECT_EQ(config.Redacted("ads.keys.Network1SdkKey"), "abcd… (86 chars)");
  EXPECT_EQ(config.Redacted("keys.short"), "… (6 chars)");  // too short to show any of it
  EXPECT_EQ(config.Redacted("ads.keys.empty"), "(empty)");
  EXPECT_EQ(config.Redacted("services.secrets.token"), "toke… (21 chars)");
  // Ten characters are still too few to show a prefix, while the 21 of the token above show four.
  EXPECT_EQ(config.Redacted("analytics.api_token"), "… (10 chars)");
  EXPECT_EQ(config.Redacted("privacy.urls.account1"), "https://example.com/p");
  EXPECT_EQ(config.Redacted("store.keys"), "leaf named keys");
  EXPECT_EQ(config.Redacted("ads.keys.absent"), "(unset)");
  // Secrecy follows from the path alone, so a key with no value counts as secret too.
  EXPECT_TRUE(config.IsSecret("ads.keys.absent"));

  // The store's own warnings and errors use the masked form.
  config.GetInt("ads.keys.Network1SdkKey");
  config.GetBool("keys.short");
  // The text ends inside the string value, so the parse error falls right beside the secret and
  // must not quote it.
  Write("secrets.json", R"({"ads": {"keys": {"Network3AppKey": "leakyleakyleaky)");
  EXPECT_FALSE(config.LoadFile(dir / "secrets.json"));
  // The first needle is twenty letters Q, taken from beyond the four characters that the mask may
  // show.
  for (std::string_view secret : {std::string_view(sdk_key).substr(4, 20), std::string_view("s3cr3t"),
                                  std::string_view("leakyleaky")}) {
    EXPECT_FALSE(AnyLogContains(secret)) << secret;
  }
  EXPECT_TRUE(Logged(LogLevel::kWarning, "\"keys.short\" is \"… (6 chars)\""));
}

TEST_F(ConfigTest, ShippedConfigurationLoadsWithUsableAddresses) {
  ASSERT_TRUE(config.Load(fs::path(MD_CONTENT_DIR) / "config"));
  EXPECT_EQ(config.GetString("app.id"), kDefaultAppId);
  EXPECT_EQ(config.GetString("app.product_name"), "Mission Drive");
  // The default "unset" tells a key that is present with an empty value from one that is absent.
  EXPECT_EQ(config.GetString("privacy.urls.none", "unset"), "");
  std::vector<std::string> addresses = {"store.web_base", "store.developer_page",
                                        "time_service.url"};
  // Adds account1 to account5, so every one of these privacy pages must have an address that
  // passes the check.
  for (int i = 1; i <= 5; ++i) addresses.push_back("privacy.urls.account" + std::to_string(i));
  for (const char* p : {"picture", "native", "fullscreen", "more_apps", "video"}) {
    addresses.push_back(std::string("promo.descriptors.") + p);
  }
  for (const auto& key : addresses) {
    std::string error;
    EXPECT_TRUE(CheckUrl(config.GetString(key), &error)) << key << ": " << error;
  }
  // The prefix is used with the app id joined to it, so the whole address is checked and not the
  // prefix by itself.
  EXPECT_TRUE(CheckUrl(config.GetString("store.app_link_prefix") + config.GetString("app.id")));
}

}  // namespace
}  // namespace md
