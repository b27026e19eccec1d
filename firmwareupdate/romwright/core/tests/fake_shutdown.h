// ExitWindowsEx and ShellExecuteW recorded instead of done. With the token given, ExitWindowsEx
// fails with ERROR_PRIVILEGE_NOT_HELD unless SeShutdownPrivilege is enabled, as on Windows.
#pragma once

#include <string>
#include <vector>

#include "fake_security.h"
#include "platform/shutdown.h"

namespace romwright::testing_support {

class FakeShutdown : public platform::Shutdown {
 public:
  struct ExitCall {
    uint32_t flags = 0;
    uint32_t reason = 0;
    bool privilegeEnabled = false;  // SeShutdownPrivilege, during the call
  };
  struct ShellCall {
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    int show = 0;
  };

  explicit FakeShutdown(FakeSecurity* token = nullptr) : token_(token) {}

  platform::Win32Error exitError = platform::kErrorSuccess;  // ExitWindowsEx fails with it
  intptr_t shellResult = 42;                                  // ShellExecuteW's value
  std::vector<ExitCall> exits;
  std::vector<ShellCall> shellCalls;

  bool ExitWindows(uint32_t flags, uint32_t reason, platform::Win32Error& error) override {
    const bool enabled = token_ != nullptr && token_->IsEnabled(u"SeShutdownPrivilege");
    exits.push_back({flags, reason, enabled});
    error = exitError != platform::kErrorSuccess ? exitError
            : token_ != nullptr && !enabled      ? platform::kErrorPrivilegeNotHeld
                                                 : platform::kErrorSuccess;
    return error == platform::kErrorSuccess;
  }
  intptr_t ShellExecute(const std::u16string& verb, const std::u16string& file, const std::u16string& parameters,
                        int show) override {
    shellCalls.push_back({verb, file, parameters, show});
    return shellResult;
  }

 private:
  FakeSecurity* token_;
};

}  // namespace romwright::testing_support
