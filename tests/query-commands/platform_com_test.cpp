// The COM owners and code-page texts the query commands use.

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"
#include "vantrel/platform/com_values.h"

namespace vantrel::platform {
namespace {

// An identifier that the test object answers besides IUnknown, so that As can be shown to succeed
// through QueryInterface with an identifier other than the one it casts to.
constexpr IID kOtherInterface = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Counts its references; answers IUnknown and kOtherInterface.
class CountedObject final : public IUnknown {
 public:
  // The constructor writes 1 into the caller's counter, which stands for the reference the creator
  // owns. The counter lives outside the object, so the test can still read it after Release has
  // deleted the object.
  explicit CountedObject(long& references) : references_(references) { references_ = 1; }
  // A match adds one reference, which the caller then owns. Any other identifier gets a null out
  // pointer and E_NOINTERFACE, and the count is left unchanged.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kOtherInterface)) {
      AddRef();
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --references_;
    // At zero the object deletes itself, so the value returned comes from the local and not from
    // the deleted object.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 private:
  long& references_;
};

TEST(ComPtr, ReleasesOnceWhateverPathTheReferenceTakes) {
  long references = 0;
  {
    ComPtr<IUnknown> first(new CountedObject(references));
    EXPECT_EQ(references, 1);
    // Moving hands the one reference over: the source becomes empty and the count stays at 1,
    // which shows that neither AddRef nor Release ran.
    ComPtr<IUnknown> moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(references, 1);

    // As goes through QueryInterface, so a success raises the count from 1 to 2 and the new owner
    // holds the added reference. The failing query for IID_IDispatch below leaves the count at 2.
    ComPtr<IUnknown> other = moved.As<IUnknown>(kOtherInterface);
    ASSERT_TRUE(other);
    EXPECT_EQ(references, 2);
    EXPECT_FALSE(moved.As<IUnknown>(IID_IDispatch));
    EXPECT_EQ(references, 2);

    other = std::move(moved);  // releases the QueryInterface reference
    EXPECT_EQ(references, 1);
    // put() releases what it held before the call writes.
    *other.put() = nullptr;
    EXPECT_EQ(references, 0);
  }
  {
    ComPtr<IUnknown> owner(new CountedObject(references));
    // release gives up ownership without calling Release, so the count stays at 1 until the raw
    // pointer is released by hand.
    IUnknown* raw = owner.release();
    EXPECT_EQ(references, 1);
    raw->Release();
    EXPECT_EQ(references, 0);
  }
  // As on an empty owner yields an empty owner.
  EXPECT_FALSE(ComPtr<IUnknown>().As<IUnknown>(IID_IUnknown));
}

TEST(ComApartment, NestsAndLeavesAMultithreadedThreadAlone) {
  // Each case runs on a new thread, so it starts with COM uninitialised and leaves the test
  // thread's apartment state alone.
  std::thread([] {
    {
      ComApartment outer;
      EXPECT_EQ(outer.Result(), S_OK);
      {
        ComApartment inner;
        EXPECT_EQ(inner.Result(), S_FALSE);
        EXPECT_TRUE(inner.Usable());
      }
      // The inner scope balanced only its own call: COM is still initialised here.
      ComApartment again;
      EXPECT_EQ(again.Result(), S_FALSE);
    }
    // Everything balanced: a fresh call initialises again.
    ComApartment fresh;
    EXPECT_EQ(fresh.Result(), S_OK);
  }).join();

  std::thread([] {
    // The thread joins the multithreaded apartment before any ComApartment exists. The
    // RPC_E_CHANGED_MODE below shows that ComApartment asks for a different concurrency model, yet
    // Usable still holds because COM is already initialised on the thread.
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      ComApartment apartment;
      EXPECT_EQ(apartment.Result(), RPC_E_CHANGED_MODE);
      EXPECT_TRUE(apartment.Usable());
    }
    // The scope did not uninitialise the thread's own initialisation.
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    ::CoUninitialize();
    ::CoUninitialize();
  }).join();
}

TEST(ComValues, BstrAndVariantOwners) {
  // The length is passed explicitly so that the embedded null survives: SysStringLen reports 3,
  // and BstrText returns all three characters instead of stopping at the null.
  UniqueBstr text = MakeBstr(std::wstring_view(L"a\0b", 3));
  EXPECT_EQ(::SysStringLen(text.get()), 3u);
  EXPECT_EQ(BstrText(text.get()), std::wstring(L"a\0b", 3));
  // A null BSTR reads as empty text.
  EXPECT_EQ(BstrText(nullptr), L"");

  // A fresh owner starts as VT_EMPTY, and each setter replaces whatever value was held before.
  UniqueVariant value;
  EXPECT_EQ(value.get().vt, VT_EMPTY);
  value.SetText(L"XPath");
  ASSERT_EQ(value.get().vt, VT_BSTR);
  EXPECT_EQ(BstrText(value.get().bstrVal), L"XPath");
  value.SetBool(true);  // clears the text first
  EXPECT_EQ(value.get().vt, VT_BOOL);
  EXPECT_EQ(value.get().boolVal, VARIANT_TRUE);
}

TEST(AnsiText, RoundTripsTheCodePage) {
  EXPECT_EQ(WideFromAnsi("plain ASCII"), L"plain ASCII");
  EXPECT_EQ(AnsiFromWide(L"plain ASCII"), "plain ASCII");
  EXPECT_EQ(WideFromAnsi(""), L"");
  // With an explicit length, the embedded null also survives the narrowing conversion.
  EXPECT_EQ(AnsiFromWide(std::wstring_view(L"a\0b", 3)), std::string("a\0b", 3));
  std::string everyByte;
  // The loop starts at 1, which keeps the null byte out; that byte is covered by the
  // explicit-length case above.
  for (int c = 1; c < 128; ++c) everyByte += static_cast<char>(c);
  EXPECT_EQ(AnsiFromWide(WideFromAnsi(everyByte)), everyByte);
  // These byte expectations hold only for code page 1252, so they are checked only when it is the
  // active ANSI code page.
  if (::GetACP() == 1252) {
    EXPECT_EQ(AnsiFromWide(L"\u00e9\u20ac"), "\xe9\x80");
    EXPECT_EQ(AnsiFromWide(L"\u4e2d"), "?");  // not in the code page
  }
}

}  // namespace
}  // namespace vantrel::platform
