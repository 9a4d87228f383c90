#include <gtest/gtest.h>

#include <string>

#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {
namespace {

TEST(Win32Error, CarriesContextCodeAndSystemText) {
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  try {
    ThrowIfFalse(FALSE, "cannot open C:\\x.txt");
    FAIL() << "no exception";
  } catch (const Win32Error& e) {
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("cannot open C:\\x.txt, error 2", 0), 0u) << what;
  }
  EXPECT_NO_THROW(ThrowIfFalse(TRUE, "unused"));
  EXPECT_THROW(ThrowIfStatus(ERROR_ACCESS_DENIED, "cannot open key HKLM\\X"), Win32Error);
  EXPECT_NO_THROW(ThrowIfStatus(ERROR_SUCCESS, "unused"));
}

}  // namespace
}  // namespace vantrel::platform
