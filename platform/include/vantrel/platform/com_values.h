#pragma once
// Owners of the automation values COM calls take and hand back: BSTR texts and VARIANTs.

#include <oleauto.h>

#include <new>
#include <string>
#include <string_view>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {

namespace traits {
struct Bstr {
  using Type = BSTR;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type text) noexcept { ::SysFreeString(text); }
};
}  // namespace traits

using UniqueBstr = UniqueResource<traits::Bstr>;

// A new BSTR holding text; throws std::bad_alloc when the system has no memory for it.
inline UniqueBstr MakeBstr(std::wstring_view text) {
  UniqueBstr value(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  if (!value) throw std::bad_alloc();
  return value;
}

// The text of a BSTR (a null BSTR is the empty text).
inline std::wstring BstrText(BSTR text) { return text == nullptr ? std::wstring() : std::wstring(text, ::SysStringLen(text)); }

// A VARIANT cleared when it ends. Neither copied nor moved: COM calls fill it in place.
class UniqueVariant {
 public:
  UniqueVariant() noexcept { ::VariantInit(&value_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;
  ~UniqueVariant() { ::VariantClear(&value_); }

  const VARIANT& get() const noexcept { return value_; }
  // For out-parameters: clears the current value first.
  VARIANT* put() noexcept {
    ::VariantClear(&value_);
    return &value_;
  }

  // Replaces the value by a BSTR holding text, or by a VT_BOOL.
  void SetText(std::wstring_view text) {
    UniqueBstr bstr = MakeBstr(text);
    VARIANT* v = put();
    v->vt = VT_BSTR;
    v->bstrVal = bstr.release();
  }
  void SetBool(bool value) noexcept {
    VARIANT* v = put();
    v->vt = VT_BOOL;
    v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }

 private:
  VARIANT value_;
};

}  // namespace vantrel::platform
