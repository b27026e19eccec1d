// Named mutexes of one machine: a name is taken once a handle on it is open; names held by another
// instance are listed up front. Tests see which handles are still open.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/mutexes.h"

namespace romwright::testing_support {

class FakeMutexes : public platform::Mutexes {
 public:
  std::set<std::u16string> heldElsewhere;              // names another instance has created
  platform::Win32Error createError = platform::kErrorSuccess;  // CreateMutexW fails with it
  std::map<std::u16string, int> openHandles;           // by name, closed ones taken off
  int creates = 0;

  platform::Win32Error Create(const std::u16string& name, bool, std::unique_ptr<platform::NamedMutex>& mutex,
                              bool& alreadyExisted) override {
    ++creates;
    if (createError != platform::kErrorSuccess) return createError;
    alreadyExisted = heldElsewhere.contains(name) || openHandles[name] > 0;
    mutex = std::make_unique<Handle>(*this, name);
    return platform::kErrorSuccess;
  }

 private:
  class Handle : public platform::NamedMutex {
   public:
    Handle(FakeMutexes& owner, std::u16string name) : owner_(owner), name_(std::move(name)) { ++owner_.openHandles[name_]; }
    ~Handle() override { --owner_.openHandles[name_]; }
    platform::WaitResult Wait(uint32_t) override { return platform::WaitResult::Signaled; }
    platform::Win32Error Release() override { return platform::kErrorSuccess; }

   private:
    FakeMutexes& owner_;
    std::u16string name_;
  };
};

}  // namespace romwright::testing_support
