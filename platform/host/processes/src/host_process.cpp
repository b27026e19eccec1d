#include "host_process.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace platform::host {
namespace {

// What Windows reports for a process ended by Ctrl+C; the host uses it for any killing signal.
constexpr uint32_t kStatusControlCExit = 0xC000013A;

}  // namespace

// Closing a handle does not end the process on Windows; the child goes on, reaped if it is done.
HostProcess::~HostProcess() {
  if (!ended_) Reap(false);
}

bool HostProcess::Reap(bool block) {
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return false;
  if (result == pid_) {
    ended_ = true;
    exitCode_ = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : kStatusControlCExit;
  }
  return true;
}

WaitResult HostProcess::Wait(uint32_t milliseconds) {
  if (ended_) return WaitResult::Signaled;
  if (milliseconds == kWaitInfinite) return Reap(true) && ended_ ? WaitResult::Signaled : WaitResult::Failed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (!Reap(false)) return WaitResult::Failed;
    if (ended_) return WaitResult::Signaled;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return WaitResult::Timeout;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(2), deadline - now));
  }
}

Win32Error HostProcess::ExitCode(uint32_t& code) {
  if (!ended_ && !Reap(false)) return kErrorInvalidHandle;
  code = exitCode_;
  return kErrorSuccess;
}

}  // namespace platform::host
