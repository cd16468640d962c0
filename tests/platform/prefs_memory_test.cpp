/*
 * Pins down the in-memory preference store: a value comes back only under the type it was stored
 * with, an absent or differently typed key gives the default, and a deleted key is gone.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>

namespace md {
namespace {

TEST(MemoryPrefStore, TypedReadsAndDefaults) {
  MemoryPrefStore s;
  EXPECT_EQ(s.GetInt("absent"), 0);
  EXPECT_EQ(s.GetInt("absent", 7), 7);
  s.SetInt("Vehicle1", 1);
  s.SetFloat("Sound", -20.0f);
  s.SetString("R", "Single");
  EXPECT_EQ(s.GetInt("Vehicle1"), 1);
  EXPECT_FLOAT_EQ(s.GetFloat("Sound"), -20.0f);
  EXPECT_EQ(s.GetString("R"), "Single");
  // Read under another type: the default, not a reinterpretation.
  EXPECT_EQ(s.GetInt("Sound", 5), 5);
  EXPECT_EQ(s.GetString("Vehicle1", "x"), "x");
  EXPECT_TRUE(s.HasKey("R"));
  s.DeleteKey("R");
  EXPECT_FALSE(s.HasKey("R"));
}

}  // namespace
}  // namespace md
