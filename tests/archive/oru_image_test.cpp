// The built oru.lib ends exactly where its last section ends: the launcher appends its message file
// there and reads whatever follows the image, so symbols or debug data must not trail it.

#include <windows.h>

#include <gtest/gtest.h>

#include "oru_test_support.h"
#include "zip_test_support.h"
#include "vantrel/script/pe_overlay.h"

namespace vantrel::archive {
namespace {

TEST(OruImage, NothingFollowsTheLastSection) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe);
  path.resize(path.find_last_of('\\') + 1);
  path += "oru.lib";
  const auto bytes = testing::ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 4096u) << path;
  const auto end = script::PeImageEnd(bytes);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, bytes.size());
  // No COFF symbol table either (a stripped image).
  const uint32_t pe = testing::Read32(bytes, 0x3C);
  EXPECT_EQ(testing::Read32(bytes, pe + 12), 0u);
  EXPECT_EQ(testing::Read32(bytes, pe + 16), 0u);
}

}  // namespace
}  // namespace vantrel::archive
