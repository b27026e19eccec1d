#include "platform/host/host_mutexes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "base/text.h"
#include "platform/host/win32_error_from_errno.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kPollInterval{5};

// Mutex names are case-sensitive and may hold a backslash ("Global\..."): every byte of the UTF-8
// name other than a letter or digit is written as %XX, so that distinct names stay distinct.
std::string FileNameFor(const std::u16string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : base::ToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      file.push_back(static_cast<char>(c));
    } else {
      file += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return file;
}

int OpenLockFile(const fs::path& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }

int FlockRetryingSignals(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Two lock files per name: "<name>.owner" is held exclusively by the owner; "<name>.handles" is held
// shared by every open handle, so that an exclusive try tells whether any handle is open.
class HostNamedMutex final : public NamedMutex {
 public:
  HostNamedMutex(int ownerFd, int handlesFd) : ownerFd_(ownerFd), handlesFd_(handlesFd) {}
  ~HostNamedMutex() override {
    ::close(ownerFd_);
    ::close(handlesFd_);
  }
  HostNamedMutex(const HostNamedMutex&) = delete;
  HostNamedMutex& operator=(const HostNamedMutex&) = delete;

  bool TryOwn() {
    if (ownCount_ > 0 || FlockRetryingSignals(ownerFd_, LOCK_EX | LOCK_NB) == 0) {
      ++ownCount_;
      return true;
    }
    return false;
  }

  WaitResult Wait(uint32_t milliseconds) override {
    if (ownCount_ > 0) {
      ++ownCount_;
      return WaitResult::Signaled;
    }
    if (milliseconds == kWaitInfinite) {
      if (FlockRetryingSignals(ownerFd_, LOCK_EX) != 0) return WaitResult::Failed;
      ++ownCount_;
      return WaitResult::Signaled;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (TryOwn()) return WaitResult::Signaled;
      if (errno != EWOULDBLOCK) return WaitResult::Failed;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return WaitResult::Timeout;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
  }

  Win32Error Release() override {
    if (ownCount_ == 0) return kErrorNotOwner;
    if (--ownCount_ == 0) ::flock(ownerFd_, LOCK_UN);
    return kErrorSuccess;
  }

 private:
  int ownerFd_;
  int handlesFd_;
  uint32_t ownCount_ = 0;
};

// Opens the handle lock of `base` and tells whether another handle was open. The guard file makes
// the test-then-share step atomic against other processes doing the same.
Win32Error OpenHandle(const fs::path& base, int& handlesFd, bool& alreadyExisted) {
  const int guardFd = OpenLockFile(base.string() + ".guard");
  if (guardFd < 0) return Win32ErrorFromErrno(errno);
  FlockRetryingSignals(guardFd, LOCK_EX);
  handlesFd = OpenLockFile(base.string() + ".handles");
  Win32Error error = kErrorSuccess;
  if (handlesFd < 0) {
    error = Win32ErrorFromErrno(errno);
  } else {
    alreadyExisted = FlockRetryingSignals(handlesFd, LOCK_EX | LOCK_NB) != 0;
    FlockRetryingSignals(handlesFd, LOCK_SH);
  }
  ::close(guardFd);
  return error;
}

}  // namespace

HostMutexes::HostMutexes(std::filesystem::path sandboxRoot) : folder_(std::move(sandboxRoot) / ".mutexes") {}

Win32Error HostMutexes::Create(const std::u16string& name, bool initiallyOwned, std::unique_ptr<NamedMutex>& mutex,
                               bool& alreadyExisted) {
  mutex.reset();
  alreadyExisted = false;
  if (name.empty()) return kErrorInvalidParameter;  // unnamed mutexes: nothing in the programs uses them
  std::error_code ignored;
  fs::create_directories(folder_, ignored);
  const fs::path base = folder_ / FileNameFor(name);
  int handlesFd = -1;
  if (Win32Error error = OpenHandle(base, handlesFd, alreadyExisted); error != kErrorSuccess) return error;
  const int ownerFd = OpenLockFile(base.string() + ".owner");
  if (ownerFd < 0) {
    const Win32Error error = Win32ErrorFromErrno(errno);
    ::close(handlesFd);
    return error;
  }
  auto created = std::make_unique<HostNamedMutex>(ownerFd, handlesFd);
  if (initiallyOwned && !alreadyExisted) created->TryOwn();
  mutex = std::move(created);
  return kErrorSuccess;
}

}  // namespace platform::host
