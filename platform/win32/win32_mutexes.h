// Named mutexes from kernel32.
#pragma once

#include "platform/mutexes.h"

namespace platform::win32 {

class Win32Mutexes final : public Mutexes {
 public:
  Win32Error Create(const std::u16string& name, bool initiallyOwned, std::unique_ptr<NamedMutex>& mutex,
                    bool& alreadyExisted) override;
};

}  // namespace platform::win32
