/*
 * Checks NormaliseEntryPath against a table: each archive entry name is either accepted, rewritten
 * with backslash separators and a directory flag, or refused. The table covers both separators,
 * trailing slashes, "." segments, and names that climb out with "..", are absolute, name a drive
 * or stream, or hold control characters.
 */
#include <gtest/gtest.h>

#include "vantrel/archive/entry_path.h"

namespace vantrel::archive {
namespace {

struct PathCase {
  const char* name;
  // A trailing separator in the name sets isDirectory and is dropped from the path.
  const char* expected;  // nullptr: refused
  bool isDirectory = false;
};

const PathCase kCases[] = {
    {"a.txt", "a.txt"},
    {"dir/sub/file.bin", "dir\\sub\\file.bin"},
    {"dir\\sub\\file.bin", "dir\\sub\\file.bin"},
    {"mixed/sep\\x", "mixed\\sep\\x"},
    {"dir/", "dir", true},
    {"dir\\", "dir", true},
    {"./a//b/./c", "a\\b\\c"},
    {"a/..b/c..", "a\\..b\\c.."},
    {"", nullptr},
    {"/", nullptr},
    {"/etc/passwd", nullptr},
    {"\\windows\\x", nullptr},
    {"\\\\server\\share\\x", nullptr},
    {"//server/share/x", nullptr},
    {"C:evil", nullptr},
    {"C:/evil", nullptr},
    {"c:\\evil", nullptr},
    {"a/file.txt:stream", nullptr},
    {"..", nullptr},
    {"../x", nullptr},
    {"..\\x", nullptr},
    {"a/../../x", nullptr},
    {"a/..", nullptr},
    {"a\\..\\b", nullptr},
    {"a/.. /b", nullptr},
    {"a/.../b", nullptr},
    {"a/ /b", nullptr},
    {"./", nullptr},
    {"a\x01" "b", nullptr},
    {"a\tb", nullptr},
};

TEST(NormaliseEntryPath, AcceptsRelativeAndRefusesEscapes) {
  for (const PathCase& c : kCases) {
    auto result = NormaliseEntryPath(c.name);
    if (!c.expected) {
      EXPECT_FALSE(result.has_value()) << "accepted '" << c.name << "' as '" << result->path << "'";
      continue;
    }
    ASSERT_TRUE(result.has_value()) << "refused '" << c.name << "'";
    EXPECT_EQ(result->path, c.expected) << c.name;
    EXPECT_EQ(result->isDirectory, c.isDirectory) << c.name;
  }
}

TEST(NormaliseEntryPath, EmbeddedNulIsRefused) {
  // The length is given so that the zero byte stays inside the view instead of ending it.
  EXPECT_FALSE(NormaliseEntryPath(std::string_view("a\0/../..", 8)).has_value());
}

}  // namespace
}  // namespace vantrel::archive
