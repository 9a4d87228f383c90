#pragma once
// Owner of one COM interface reference: releases it when the owner ends. Move-only, like the other
// owners here; a second reference is taken explicitly with As (QueryInterface).
//
// mingw's headers lack the interface identifiers of several system COM libraries, so As takes the
// IID from the caller instead of __uuidof.

#include <objbase.h>

#include <utility>

namespace vantrel::platform {

template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  // Adopts a reference the caller owns (no AddRef).
  explicit ComPtr(T* pointer) noexcept : pointer_(pointer) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(other.release()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const noexcept { return pointer_; }
  T* operator->() const noexcept { return pointer_; }
  T& operator*() const noexcept { return *pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  T* release() noexcept { return std::exchange(pointer_, nullptr); }
  void reset(T* pointer = nullptr) noexcept {
    T* old = std::exchange(pointer_, pointer);
    if (old != nullptr) old->Release();
  }
  // For out-parameters: releases the current reference first.
  T** put() noexcept {
    reset();
    return &pointer_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  // The object's interface iid as a new owner; empty when the object has none.
  template <typename U>
  ComPtr<U> As(const IID& iid) const noexcept {
    ComPtr<U> other;
    if (pointer_ != nullptr) pointer_->QueryInterface(iid, other.put_void());
    return other;
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace vantrel::platform
