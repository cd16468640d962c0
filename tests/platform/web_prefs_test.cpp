/*
 * Checks how game preferences are kept in the browser's key-value storage, with an in-memory map
 * in its place. A store writes its values as one JSON entry named after the namespace, and a
 * second store opened on the same map stands for a reloaded page: it sees just what was written.
 * The tests follow values through reopening, transactions, refused writes, damaged entries and the
 * text form of single values. The map must outlive the stores, as they reach it by reference.
 */
#include "platform/web/web_prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace md {
namespace {

// The browser's key-value area as a map shared with the test, which can make it refuse writes
// (a full storage) and count them.
struct Area {
  std::map<std::string, std::string> entries;
  bool full = false;
  int sets = 0;
};

class FakeArea final : public KeyValueArea {
 public:
  explicit FakeArea(Area& a) : a_(a) {}
  bool Available() override { return true; }
  std::optional<std::string> Get(const std::string& name) override {
    auto it = a_.entries.find(name);
    if (it == a_.entries.end()) return std::nullopt;
    return it->second;
  }
  bool Set(const std::string& name, const std::string& value, std::string* why) override {
    if (a_.full) {
      *why = "QuotaExceededError: the quota has been exceeded";
      return false;
    }
    ++a_.sets;
    a_.entries[name] = value;
    return true;
  }

 private:
  Area& a_;
};

// Each call wraps the same area anew, so stores opened side by side share entries but no memory.
// The entry's name is the namespace followed by /prefs.
std::unique_ptr<WebPrefStore> Open(Area& a, const std::string& ns = "/data") {
  return WebPrefStore::Open(std::make_unique<FakeArea>(a), ns);
}

TEST(WebPrefStore, ValuesSurviveAReopenAndNamespacesStayApart) {
  Area area;
  {
    auto s = Open(area);
    s->SetInt("TotalEarning", 1250);
    s->SetFloat("Sound", -20.5f);
    // A JSON number cannot hold NaN, so it survives only in a text form. Reading it back with 1.0
    // as the default tells a stored NaN from a missing key.
    s->SetFloat("Odd", std::nanf(""));
    s->SetString("Name", "a:b \"quoted\" \xc3\xa9");
    s->SetInt("Gone", 1);
    s->DeleteKey("Gone");
    Open(area, "/data/other")->SetInt("TotalEarning", 7);
  }
  auto s = Open(area);
  EXPECT_TRUE(s->Persistent());
  EXPECT_EQ(s->GetInt("TotalEarning"), 1250);
  EXPECT_FLOAT_EQ(s->GetFloat("Sound"), -20.5f);
  EXPECT_TRUE(std::isnan(s->GetFloat("Odd", 1.0f)));
  EXPECT_EQ(s->GetString("Name"), "a:b \"quoted\" \xc3\xa9");
  EXPECT_FALSE(s->HasKey("Gone"));
  EXPECT_EQ(Open(area, "/data/other")->GetInt("TotalEarning"), 7);
}

TEST(WebPrefStore, ATransactionIsOneWriteAndAReloadSeesAllOrNothingOfIt) {
  Area area;
  auto s = Open(area);
  s->SetInt("TotalEarning", 1000);
  const int before = area.sets;
  {
    // The writes are held back until tx leaves its scope; the two sets and the delete of an absent
    // key then cost a single write.
    PrefTransaction tx(*s);
    s->SetInt("TotalEarning", 400);
    s->SetInt("Vehicle3", 1);
    s->DeleteKey("Missing");
    // Nothing of the purchase is in the area until it is committed: a tab closed here keeps
    // the old balance and no vehicle.
    EXPECT_EQ(area.sets, before);
    EXPECT_EQ(Open(area, "/data")->GetInt("TotalEarning"), 1000);
    EXPECT_FALSE(Open(area, "/data")->HasKey("Vehicle3"));
  }
  EXPECT_EQ(area.sets, before + 1);
  auto again = Open(area);
  EXPECT_EQ(again->GetInt("TotalEarning"), 400);
  EXPECT_EQ(again->GetInt("Vehicle3"), 1);
}

TEST(WebPrefStore, AFullStorageKeepsTheLastCommitAndSavesEverythingOnceItTakesWritesAgain) {
  Area area;
  auto s = Open(area);
  s->SetInt("TotalEarning", 1000);
  area.full = true;
  {
    PrefTransaction tx(*s);
    s->SetInt("TotalEarning", 400);
    s->SetInt("Vehicle3", 1);
  }
  EXPECT_EQ(s->GetInt("TotalEarning"), 400);  // this run goes on with the new values
  EXPECT_TRUE(s->Unsaved());
  EXPECT_EQ(s->SaveProblem(), "browser storage is full");
  auto reloaded = Open(area);
  EXPECT_EQ(reloaded->GetInt("TotalEarning"), 1000);
  EXPECT_FALSE(reloaded->HasKey("Vehicle3"));

  s->RetrySaving();
  EXPECT_TRUE(s->Unsaved());
  area.full = false;
  s->RetrySaving();
  EXPECT_FALSE(s->Unsaved());
  EXPECT_EQ(s->SaveProblem(), "");
  auto saved = Open(area);
  EXPECT_EQ(saved->GetInt("TotalEarning"), 400);
  EXPECT_EQ(saved->GetInt("Vehicle3"), 1);
}

TEST(WebPrefStore, ForeignEntriesAreKeptAndNeverWrittenOver) {
  struct Case {
    const char* name;
    const char* stored;
  };
  // Not a store at all, another version, a store whose map is not a map.
  for (const Case& c : {Case{"not json", "{oops"}, Case{"other version", R"({"version": 9, "prefs": {}})"},
                        Case{"no map", R"({"version": 1, "prefs": [1]})"}}) {
    SCOPED_TRACE(c.name);
    Area area;
    area.entries["/data/prefs"] = c.stored;
    auto s = Open(area);
    EXPECT_TRUE(s->Persistent());
    // The foreign text is copied aside before the main entry is reused, and later saves leave the
    // copy alone.
    EXPECT_EQ(area.entries["/data/prefs.damaged"], c.stored);
    s->SetInt("TotalEarning", 5);
    EXPECT_EQ(Open(area)->GetInt("TotalEarning"), 5);
    EXPECT_EQ(area.entries["/data/prefs.damaged"], c.stored);
  }
  {
    // The copy aside cannot be written: the damaged entry stays and this run lives in memory.
    Area area;
    area.entries["/data/prefs"] = "{oops";
    area.full = true;
    auto s = Open(area);
    // Without a copy aside, a save would destroy the only text there is. The store therefore stays
    // off the area, even after space returns and a retry is asked for.
    EXPECT_FALSE(s->Persistent());
    EXPECT_FALSE(s->SaveProblem().empty());
    area.full = false;
    s->SetInt("TotalEarning", 5);
    s->RetrySaving();
    EXPECT_EQ(area.entries["/data/prefs"], "{oops");
  }
  {
    // Single unreadable values: absent for the game, written back as they were.
    Area area;
    area.entries["/data/prefs"] = R"({"version": 1, "prefs": {"A": "i:12x", "B": 3, "C": "i:4"}})";
    auto s = Open(area);
    EXPECT_FALSE(s->HasKey("A"));
    EXPECT_FALSE(s->HasKey("B"));
    EXPECT_EQ(s->GetInt("C"), 4);
    s->SetInt("C", 5);
    s->SetInt("A", 1);  // the game's own value replaces the unreadable one
    // The raw document is read here since B is hidden from the game: it must still be the number 3
    // after two saves.
    const auto doc = nlohmann::json::parse(area.entries["/data/prefs"]);
    EXPECT_EQ(doc["prefs"]["A"], "i:1");
    EXPECT_EQ(doc["prefs"]["B"], 3);
    EXPECT_EQ(doc["prefs"]["C"], "i:5");
  }
}

TEST(WebPrefStore, DecodeTakesOnlyWhatEncodeWrites) {
  // The edges of each type: the lowest int32, spelled as a difference because 2147483648 does not
  // fit an int; a fraction with no exact binary form; a denormal; and a string that looks like
  // encoded text.
  for (const PrefValue& v : {PrefValue(int32_t{-2147483647 - 1}), PrefValue(0.1f), PrefValue(1e-45f),
                             PrefValue(std::string()), PrefValue(std::string("s:x"))}) {
    PrefValue back;
    ASSERT_TRUE(WebPrefStore::Decode(WebPrefStore::Encode(v), back)) << WebPrefStore::Encode(v);
    EXPECT_EQ(back, v);
  }
  // Covers a missing tag or number, a fraction or an overflow for an int, a blank, trailing
  // characters and an unknown tag.
  for (const char* bad : {"", "i", "i:", "i:1.5", "i:99999999999", "f:", "f: 1", "f:1x", "x:1", "s"}) {
    PrefValue out;
    EXPECT_FALSE(WebPrefStore::Decode(bad, out)) << bad;
  }
}

TEST(WebPrefStore, WithoutStorageTheRunLivesInMemoryAndSaysSo) {
  auto s = WebPrefStore::Open(nullptr, "/data");
  EXPECT_FALSE(s->Persistent());
  s->SetInt("TotalEarning", 3);
  EXPECT_EQ(s->GetInt("TotalEarning"), 3);
  EXPECT_FALSE(s->SaveProblem().empty());
}

}  // namespace
}  // namespace md
