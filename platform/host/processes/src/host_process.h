// A started host child: Process over a pid, reaped once.
#pragma once

#include <sys/types.h>

#include "platform/processes.h"

namespace platform::host {

class HostProcess final : public Process {
 public:
  explicit HostProcess(pid_t pid) : pid_(pid) {}
  ~HostProcess() override;
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  WaitResult Wait(uint32_t milliseconds) override;
  Win32Error ExitCode(uint32_t& code) override;

 private:
  // waitpid with or without blocking; false on an error other than "still running".
  bool Reap(bool block);

  pid_t pid_;
  bool ended_ = false;
  uint32_t exitCode_ = kStillActive;
};

}  // namespace platform::host
