/*
 * Checks that ReadWholeFile returns what WriteFileAtomically wrote, and refuses a link to a
 * device, a file over the size limit, a missing file and a folder.
 */
#include "platform/services/atomic_file.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace md {
namespace {

TEST(ReadWholeFile, ReadsKeptFilesAndRefusesDevicesAndHugeFiles) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteFileAtomically(dir / "kept.json", "{\"a\": 1}"));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(dir / "kept.json", text));
  EXPECT_EQ(text, "{\"a\": 1}");

  // A file in the data folder replaced by a link to an endless device.
  std::filesystem::create_symlink("/dev/zero", dir / "settings.json");
  // A known value shows that a refused read leaves the caller's string alone.
  text = "untouched";
  EXPECT_FALSE(ReadWholeFile(dir / "settings.json", text));
  EXPECT_EQ(text, "untouched");

  // The limit is inclusive: 64 bytes fail at 63 and pass at 64.
  std::filesystem::resize_file(dir / "kept.json", 64);
  EXPECT_FALSE(ReadWholeFile(dir / "kept.json", text, 63));
  EXPECT_TRUE(ReadWholeFile(dir / "kept.json", text, 64));
  EXPECT_EQ(text.size(), 64u);
  EXPECT_FALSE(ReadWholeFile(dir / "missing.json", text));
  EXPECT_FALSE(ReadWholeFile(dir.path(), text));  // a folder
}

}  // namespace
}  // namespace md
