/*
 * Checks Win32Error and its throw helpers. Concepts check at compile time that ThrowIfFalse
 * accepts only BOOL and ThrowIfStatus only LSTATUS. At run time a failing value must throw an
 * error carrying the code and a message that starts with the given context. ThrowIfFalse takes its
 * code from the thread's last error; ThrowIfStatus takes it from the status passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {
namespace {

// The checks take exactly the type their calls answer: a status of another kind does not compile.
template <typename T>
concept FalseCheckTakes = requires { ThrowIfFalse(std::declval<T>(), ""); };
// Each concept holds exactly when the call is well-formed for an argument of type T.
template <typename T>
concept StatusCheckTakes = requires { ThrowIfStatus(std::declval<T>(), ""); };
static_assert(FalseCheckTakes<BOOL>);
// BOOL is int and LSTATUS is LONG: distinct types of the same size on Windows, which is what lets
// the checks tell them apart.
static_assert(!FalseCheckTakes<LSTATUS>);
static_assert(!FalseCheckTakes<HRESULT>);
static_assert(!FalseCheckTakes<DWORD>);
// bool converts to BOOL implicitly, so rejecting it shows the check demands the exact type rather
// than anything convertible.
static_assert(!FalseCheckTakes<bool>);
static_assert(StatusCheckTakes<LSTATUS>);
static_assert(!StatusCheckTakes<BOOL>);
static_assert(!StatusCheckTakes<DWORD>);

TEST(Win32Error, CarriesContextCodeAndSystemText) {
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  try {
    ThrowIfFalse(FALSE, "cannot open C:\\x.txt");
    FAIL() << "no exception";
  } catch (const Win32Error& e) {
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const std::string what = e.what();
    // rfind(..., 0) == 0 is a starts-with test. Only the prefix with the decimal code is compared,
    // since the system text after it varies by language.
    EXPECT_EQ(what.rfind("cannot open C:\\x.txt, error 2", 0), 0u) << what;
  }
  EXPECT_NO_THROW(ThrowIfFalse(TRUE, "unused"));
  try {
    // The status is passed in directly; the last error plays no part here.
    ThrowIfStatus(ERROR_ACCESS_DENIED, "cannot open key HKLM\\X");
    FAIL() << "no exception";
  } catch (const Win32Error& e) {
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_NO_THROW(ThrowIfStatus(ERROR_SUCCESS, "unused"));
}

}  // namespace
}  // namespace vantrel::platform
