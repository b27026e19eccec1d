// A single-instance guard: a named mutex that a second instance of the program finds already
// there. The handle is kept until the guard is destroyed, also when the mutex already existed.
#pragma once

#include <memory>

#include "platform/mutexes.h"

namespace romwright {

class CMultipleInstancePreventer {
 public:
  // `name` is borrowed and must outlive the guard.
  CMultipleInstancePreventer(platform::Mutexes& mutexes, const char16_t* name) : mutexes_(mutexes), name_(name) {}
  virtual ~CMultipleInstancePreventer() = default;
  CMultipleInstancePreventer(const CMultipleInstancePreventer&) = delete;
  CMultipleInstancePreventer& operator=(const CMultipleInstancePreventer&) = delete;

  // False for a null or empty name, when the mutex cannot be created, and when it already existed
  // (another instance holds the name).
  bool Acquire();

 private:
  platform::Mutexes& mutexes_;
  const char16_t* name_;
  std::unique_ptr<platform::NamedMutex> mutex_;
};

}  // namespace romwright
