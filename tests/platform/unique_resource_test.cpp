#include <gtest/gtest.h>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {
namespace {

bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return ::GetHandleInformation(h, &flags) != FALSE;
}

TEST(UniqueResource, ClosesOnDestructionResetAndMoveAssign) {
  HANDLE raw = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    UniqueHandle owner(raw);
    EXPECT_TRUE(owner.valid());
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  UniqueHandle a(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  UniqueHandle b(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  HANDLE first = a.get();
  HANDLE second = b.get();
  a = std::move(b);  // first is closed, second now owned by a
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  EXPECT_FALSE(b.valid());
  a.reset();
  EXPECT_FALSE(IsOpen(second));
}

TEST(UniqueResource, FileOwnerTreatsInvalidHandleValueAsEmpty) {
  UniqueFile missing(::CreateFileA("Z:\\no\\such\\file.vantrel", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing.valid());
  UniqueFile empty;
  EXPECT_EQ(empty.get(), INVALID_HANDLE_VALUE);
  UniqueHandle noHandle;
  EXPECT_EQ(noHandle.get(), nullptr);
}

TEST(UniqueResource, KeyAndModuleOwnersWorkThroughPut) {
  UniqueHkey key;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  EXPECT_TRUE(key.valid());
  UniqueModule module(::LoadLibraryExA("version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  EXPECT_TRUE(module.valid());
  EXPECT_NE(::GetProcAddress(module.get(), "GetFileVersionInfoA"), nullptr);
}

TEST(ScopeExit, RunsUnlessDismissed) {
  int runs = 0;
  {
    ScopeExit guard([&] { ++runs; });
  }
  {
    ScopeExit guard([&] { ++runs; });
    guard.Dismiss();
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace vantrel::platform
