/*
 * Tests the owning wrappers of unique_resource.h. UniqueHandle closes its handle at scope end, on
 * reset and when overwritten by move assignment. UniqueFile treats INVALID_HANDLE_VALUE as empty,
 * while UniqueHandle uses nullptr. Key and module owners work through put() or construction. The
 * two device-context owners each free their own kind of DC. ScopeExit runs its callable unless
 * dismissed. Whether a handle is still open is checked through GetHandleInformation, which fails
 * on a closed handle.
 */
#include <gtest/gtest.h>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {
namespace {

bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return ::GetHandleInformation(h, &flags) != FALSE;
}

TEST(UniqueResource, ClosesOnDestructionResetAndMoveAssign) {
  // An unnamed manual-reset event, unsignaled; any kernel handle would do, this one is simply
  // cheap to create.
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
  // The moved-from owner is left empty, so its destructor has nothing to close.
  EXPECT_FALSE(b.valid());
  // reset() without an argument closes the held handle and leaves the owner empty.
  a.reset();
  EXPECT_FALSE(IsOpen(second));
}

TEST(UniqueResource, FileOwnerTreatsInvalidHandleValueAsEmpty) {
  // CreateFileA reports failure with INVALID_HANDLE_VALUE, not nullptr, so UniqueFile's notion of
  // empty has to be that value.
  UniqueFile missing(::CreateFileA("Z:\\no\\such\\file.vantrel", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing.valid());
  UniqueFile empty;
  EXPECT_EQ(empty.get(), INVALID_HANDLE_VALUE);
  UniqueHandle noHandle;
  EXPECT_EQ(noHandle.get(), nullptr);
}

TEST(UniqueResource, KeyAndModuleOwnersWorkThroughPut) {
  UniqueHkey key;
  // put() gives the API the address of the owner's own slot, so the opened key lands directly in
  // the owner and is closed when it goes out of scope.
  ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  EXPECT_TRUE(key.valid());
  // LOAD_LIBRARY_SEARCH_SYSTEM32 limits the search to the system folder.
  UniqueModule module(::LoadLibraryExA("version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  EXPECT_TRUE(module.valid());
  EXPECT_NE(::GetProcAddress(module.get(), "GetFileVersionInfoA"), nullptr);
}

TEST(UniqueResource, DeviceContextOwnersFreeTheirKind) {
  HDC memory = nullptr;
  HDC screen = nullptr;
  {
    // GetDC(nullptr) hands out the screen DC, which must go back through ReleaseDC.
    // CreateCompatibleDC makes a memory DC, which must be freed with DeleteDC. The two owner types
    // carry that difference.
    const UniqueScreenDc screenDc(::GetDC(nullptr));
    ASSERT_TRUE(screenDc.valid());
    screen = screenDc.get();
    const UniqueMemoryDc memoryDc(::CreateCompatibleDC(screenDc.get()));
    ASSERT_TRUE(memoryDc.valid());
    memory = memoryDc.get();
    EXPECT_EQ(::GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_GT(::GetDeviceCaps(screen, BITSPIXEL), 0);
  }
  // GetObjectType returns 0 for a handle that no longer names a GDI object.
  EXPECT_EQ(::GetObjectType(memory), 0u) << "deleted";
  // A screen DC goes back to the system's cache: releasing it again finds nothing to release.
  EXPECT_EQ(::ReleaseDC(nullptr, screen), 0) << "already released";
}

TEST(ScopeExit, RunsUnlessDismissed) {
  int runs = 0;
  {
    ScopeExit guard([&] { ++runs; });
  }
  {
    ScopeExit guard([&] { ++runs; });
    // Dismiss() cancels the call, so only the first guard bumps the counter.
    guard.Dismiss();
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace vantrel::platform
