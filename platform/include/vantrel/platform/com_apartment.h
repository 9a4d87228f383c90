#pragma once
// Joins the calling thread to a single-threaded COM apartment while the scope lives.
//
// The thread may already be in one (the dialog layer initialises COM on the main thread): the call
// then answers S_FALSE, which must be balanced like S_OK. A thread already in the multithreaded
// apartment answers RPC_E_CHANGED_MODE: COM is usable there all the same, and nothing is to be
// balanced. Every COM object made under the scope must be released before it ends.

#include <objbase.h>

namespace vantrel::platform {

class ComApartment {
 public:
  ComApartment() noexcept : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }

  // COM can be used on this thread.
  bool Usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

}  // namespace vantrel::platform
