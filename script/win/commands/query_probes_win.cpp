// Machine probes of "Get System Settings" that go beyond plain calls: the mainboard through the
// management instrumentation, the hypervisor through the processor, the web server's anonymous
// account through its directory service.

#include <windows.h>
// Kept out by WIN32_LEAN_AND_MEAN; the directory and management interfaces build on it.
#include <ole2.h>
#include <iads.h>
#include <wbemidl.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstring>
#include <string>

#include "query_win_parts.h"
#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"
#include "vantrel/platform/com_values.h"
#include "vantrel/platform/system_library.h"

namespace vantrel::script::query_win {

namespace {

using platform::AnsiFromWide;
using platform::ComApartment;
using platform::ComPtr;
using platform::MakeBstr;
using platform::UniqueVariant;

constexpr CLSID kWbemLocator = {0x4590f811, 0x1d3a, 0x11d0, {0x89, 0x1f, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24}};
constexpr IID kIWbemLocator = {0xdc12a687, 0x737f, 0x11cf, {0x88, 0x4d, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24}};
constexpr IID kIADs = {0xfd8256d0, 0xfd15, 0x11ce, {0xab, 0xc4, 0x02, 0x60, 0x8c, 0x9e, 0x75, 0x53}};

// A management query that gets no answer within this time counts as unanswered.
constexpr long kWmiTimeoutMs = 10000;

std::string TextProperty(IWbemClassObject& row, const wchar_t* name) {
  UniqueVariant value;
  if (FAILED(row.Get(name, 0, value.put(), nullptr, nullptr)) || value.get().vt != VT_BSTR) return {};
  return AnsiFromWide(platform::BstrText(value.get().bstrVal));
}

}  // namespace

std::string QueryBaseBoard() {
  const ComApartment apartment;
  if (!apartment.Usable()) return {};
  ComPtr<IWbemLocator> locator;
  if (FAILED(::CoCreateInstance(kWbemLocator, nullptr, CLSCTX_INPROC_SERVER, kIWbemLocator, locator.put_void()))) {
    return {};
  }
  ComPtr<IWbemServices> services;
  const auto space = MakeBstr(L"root\\CIMV2");
  if (FAILED(locator->ConnectServer(space.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put()))) {
    return {};
  }
  // The caller's identity for the calls on the proxy; without it a remote-capable proxy may refuse.
  ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  ComPtr<IEnumWbemClassObject> rows;
  const auto language = MakeBstr(L"WQL");
  const auto query = MakeBstr(L"SELECT Manufacturer, Product FROM Win32_BaseBoard");
  if (FAILED(services->ExecQuery(language.get(), query.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                 nullptr, rows.put()))) {
    return {};
  }
  ComPtr<IWbemClassObject> row;
  ULONG returned = 0;
  if (rows->Next(kWmiTimeoutMs, 1, row.put(), &returned) != WBEM_S_NO_ERROR || returned != 1 || !row) return {};
  const std::string manufacturer = TextProperty(*row, L"Manufacturer");
  const std::string product = TextProperty(*row, L"Product");
  if (manufacturer.empty() && product.empty()) return {};
  return manufacturer + " " + product;
}

std::string HypervisorVendor() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Leaf 1, ECX bit 31: a hypervisor is present and answers leaf 0x40000000 with its signature.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & (1u << 31)) == 0) return {};
  __cpuid(0x40000000, eax, ebx, ecx, edx);
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &ecx, 4);
  std::memcpy(vendor + 8, &edx, 4);
  return vendor;
#else
  return {};
#endif
}

std::string QueryWebServerAnonymousUser(const std::string& host) {
  using ADsGetObjectFn = HRESULT(WINAPI*)(LPCWSTR, REFIID, void**);
  const platform::UniqueModule library = platform::LoadSystemLibrary("activeds.dll");
  if (!library) return {};
  const auto getObject = platform::GetProc<ADsGetObjectFn>(library.get(), "ADsGetObject");
  if (getObject == nullptr) return {};
  const ComApartment apartment;
  if (!apartment.Usable()) return {};
  ComPtr<IADs> service;
  const std::wstring path = L"IIS://" + platform::WideFromAnsi(host) + L"/W3SVC";
  if (FAILED(getObject(path.c_str(), kIADs, service.put_void())) || !service) return {};
  UniqueVariant value;
  const auto property = MakeBstr(L"AnonymousUserName");
  if (FAILED(service->Get(property.get(), value.put())) || value.get().vt != VT_BSTR) return {};
  return AnsiFromWide(platform::BstrText(value.get().bstrVal));
}

}  // namespace vantrel::script::query_win
