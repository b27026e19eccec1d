#include "win32_mutexes.h"

#include "win32_api.h"

namespace platform::win32 {
namespace {

WaitResult WaitResultFrom(DWORD result) {
  switch (result) {
    case WAIT_OBJECT_0: return WaitResult::Signaled;
    case WAIT_ABANDONED: return WaitResult::Abandoned;
    case WAIT_TIMEOUT: return WaitResult::Timeout;
    default: return WaitResult::Failed;
  }
}

class Win32NamedMutex final : public NamedMutex {
 public:
  explicit Win32NamedMutex(HANDLE handle) : handle_(handle) {}
  ~Win32NamedMutex() override { CloseHandle(handle_); }
  Win32NamedMutex(const Win32NamedMutex&) = delete;
  Win32NamedMutex& operator=(const Win32NamedMutex&) = delete;

  WaitResult Wait(uint32_t milliseconds) override { return WaitResultFrom(WaitForSingleObject(handle_, milliseconds)); }
  Win32Error Release() override { return ReleaseMutex(handle_) ? kErrorSuccess : GetLastError(); }

 private:
  HANDLE handle_;
};

}  // namespace

Win32Error Win32Mutexes::Create(const std::u16string& name, bool initiallyOwned, std::unique_ptr<NamedMutex>& mutex,
                                bool& alreadyExisted) {
  mutex.reset();
  alreadyExisted = false;
  HANDLE handle = CreateMutexW(nullptr, initiallyOwned ? TRUE : FALSE, name.empty() ? nullptr : Wide(name));
  if (handle == nullptr) return GetLastError();
  alreadyExisted = GetLastError() == ERROR_ALREADY_EXISTS;
  mutex = std::make_unique<Win32NamedMutex>(handle);
  return kErrorSuccess;
}

}  // namespace platform::win32
