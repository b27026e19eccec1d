// An owning COM interface pointer, so that every path releases what it took (MinGW has no WRL).
#pragma once

#include "../win32_api.h"

#include <unknwn.h>

namespace platform::win32 {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already owns.
  explicit ComPtr(T* owned) : pointer_(owned) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(other.Detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.Detach();
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // For out-parameters: releases what is held and hands out the slot.
  T** Put() {
    Reset();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  void Reset() {
    if (pointer_) {
      T* held = pointer_;
      pointer_ = nullptr;
      held->Release();
    }
  }
  T* Detach() {
    T* held = pointer_;
    pointer_ = nullptr;
    return held;
  }
  // Shares `other` (adds a reference).
  void Share(T* other) {
    if (other) other->AddRef();
    Reset();
    pointer_ = other;
  }

  template <typename U>
  HRESULT As(REFIID iid, ComPtr<U>& out) const {
    if (!pointer_) return E_POINTER;
    return pointer_->QueryInterface(iid, out.PutVoid());
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace platform::win32
