/*
 * Every owner here is UniqueResource over a traits struct that names the handle type, its invalid
 * value and the call that frees it; the aliases pick the trait per kind of resource, and ScopeExit
 * covers clean-up that has no handle of its own.
 */
#pragma once
// Move-only owners for Windows resources. Each owner type knows its invalid value, so a handle that
// uses INVALID_HANDLE_VALUE can never be checked against NULL by mistake.

#include <windows.h>

#include <utility>

namespace vantrel::platform {

// Traits must supply Type, a static Invalid() and a static Close(); validity, release and reset
// all compare against Invalid(), never against a literal.
template <typename Traits>
class UniqueResource {
 public:
  using Type = typename Traits::Type;

  UniqueResource() noexcept = default;
  explicit UniqueResource(Type value) noexcept : value_(value) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  // The source is left holding Invalid(), so its destructor closes nothing.
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    // The self-check keeps a self-move from closing the value it would then go on holding.
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueResource() { reset(); }

  Type get() const noexcept { return value_; }
  bool valid() const noexcept { return value_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return valid(); }

  Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }
  // The new value is stored before the old one is closed, and an invalid old value is never passed
  // to Close.
  void reset(Type value = Traits::Invalid()) noexcept {
    Type old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  // For out-parameters of Win32 calls: releases the current value first.
  Type* put() noexcept {
    // Closing the held value first means a Win32 call that writes through the pointer cannot leak
    // the previous one.
    reset();
    return &value_;
  }

 private:
  Type value_ = Traits::Invalid();
};

namespace traits {
struct Handle {
  using Type = HANDLE;
  // Handles from calls such as CreateEvent or CreateThread report failure as NULL, so NULL is the
  // invalid value here.
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};
struct File {
  using Type = HANDLE;
  // CreateFile reports failure as INVALID_HANDLE_VALUE, not NULL, which is why files need their
  // own trait.
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};
struct Find {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  // Search handles must be closed with FindClose; CloseHandle would not end the search.
  static void Close(Type h) noexcept { ::FindClose(h); }
};
struct Hkey {
  using Type = HKEY;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::RegCloseKey(h); }
};
struct Module {
  using Type = HMODULE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::FreeLibrary(h); }
};
struct Window {
  using Type = HWND;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyWindow(h); }
};
struct GdiObject {
  using Type = HGDIOBJ;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DeleteObject(h); }
};
struct MemoryDc {
  using Type = HDC;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DeleteDC(h); }
};
struct ScreenDc {
  using Type = HDC;
  static Type Invalid() noexcept { return nullptr; }
  // ReleaseDC with a null window matches a DC taken with GetDC(nullptr) only.
  static void Close(Type h) noexcept { ::ReleaseDC(nullptr, h); }
};
struct LocalMemory {
  using Type = HLOCAL;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::LocalFree(h); }
};
}  // namespace traits

using UniqueHandle = UniqueResource<traits::Handle>;      // threads, events, processes, mutexes
using UniqueFile = UniqueResource<traits::File>;          // CreateFile results
using UniqueFindHandle = UniqueResource<traits::Find>;    // FindFirstFile results
using UniqueHkey = UniqueResource<traits::Hkey>;
using UniqueModule = UniqueResource<traits::Module>;
using UniqueWindow = UniqueResource<traits::Window>;
using UniqueGdiObject = UniqueResource<traits::GdiObject>;
using UniqueMemoryDc = UniqueResource<traits::MemoryDc>;  // CreateCompatibleDC results
using UniqueScreenDc = UniqueResource<traits::ScreenDc>;  // GetDC(nullptr) results; a window's DC needs its window
using UniqueLocalMemory = UniqueResource<traits::LocalMemory>;

// Runs a callable when the scope ends, unless dismissed.
template <typename F>
class ScopeExit {
 public:
  // The callable is moved in; it runs once in the destructor unless Dismiss was called before the
  // scope ended.
  explicit ScopeExit(F f) noexcept : f_(std::move(f)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() {
    if (active_) f_();
  }
  void Dismiss() noexcept { active_ = false; }

 private:
  F f_;
  bool active_ = true;
};

}  // namespace vantrel::platform
