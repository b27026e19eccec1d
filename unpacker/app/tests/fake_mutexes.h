// Named mutexes of one process: owned on a wait unless another instance is said to hold the
// name; the test sees whether the run still owns its mutex at the end.
#pragma once

#include <memory>
#include <string>

#include "platform/mutexes.h"

namespace unpacker::testing {

class FakeMutexes : public platform::Mutexes {
 public:
  bool heldElsewhere = false;  // waits time out
  int owned = 0;               // waits won and not yet released

  platform::Win32Error Create(const std::u16string&, bool, std::unique_ptr<platform::NamedMutex>& mutex,
                              bool& alreadyExisted) override {
    alreadyExisted = heldElsewhere;
    mutex = std::make_unique<Mutex>(*this);
    return platform::kErrorSuccess;
  }

 private:
  class Mutex : public platform::NamedMutex {
   public:
    explicit Mutex(FakeMutexes& owner) : owner_(owner) {}
    platform::WaitResult Wait(uint32_t) override {
      if (owner_.heldElsewhere) return platform::WaitResult::Timeout;
      ++owner_.owned;
      return platform::WaitResult::Signaled;
    }
    platform::Win32Error Release() override {
      if (owner_.owned == 0) return platform::kErrorNotOwner;
      --owner_.owned;
      return platform::kErrorSuccess;
    }

   private:
    FakeMutexes& owner_;
  };
};

}  // namespace unpacker::testing
