// Named mutexes, shaped like CreateMutexW, WaitForSingleObject, ReleaseMutex and CloseHandle: the
// single-instance guards of both programs. A name is shared by every process of the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

// WaitForSingleObject's outcomes (WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, WAIT_FAILED).
enum class WaitResult : uint32_t {
  Signaled = 0x0,
  Abandoned = 0x80,
  Timeout = 0x102,
  Failed = 0xFFFFFFFF,
};

// INFINITE.
inline constexpr uint32_t kWaitInfinite = 0xFFFFFFFF;

// One handle on a named mutex. The destructor closes the handle; a mutex still owned through it
// is then abandoned, as Windows does when its owner ends.
class NamedMutex {
 public:
  virtual ~NamedMutex() = default;
  // WaitForSingleObject: Signaled or Abandoned mean the caller now owns the mutex. The mutex is
  // recursive for its owner, as a Windows mutex is for its owning thread.
  virtual WaitResult Wait(uint32_t milliseconds) = 0;
  // ReleaseMutex: ERROR_NOT_OWNER (288) when the caller does not own it.
  virtual Win32Error Release() = 0;
};

class Mutexes {
 public:
  virtual ~Mutexes() = default;
  // CreateMutexW(no security attributes, initiallyOwned, name). On success `alreadyExisted` tells
  // whether GetLastError was ERROR_ALREADY_EXISTS (the mutex was opened, not created; it is then
  // not owned even when asked for).
  virtual Win32Error Create(const std::u16string& name, bool initiallyOwned, std::unique_ptr<NamedMutex>& mutex,
                            bool& alreadyExisted) = 0;
};

inline constexpr Win32Error kErrorNotOwner = 288;

}  // namespace platform
