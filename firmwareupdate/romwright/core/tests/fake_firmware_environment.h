// Firmware-variable reads that a test answers: both entry points resolved, every read failing
// with `error`. When given the token, a read without SeSystemEnvironmentPrivilege enabled fails
// with ERROR_PRIVILEGE_NOT_HELD, as on Windows. Each read is recorded.
#pragma once

#include <string>
#include <vector>

#include "fake_security.h"
#include "platform/firmware_environment.h"

namespace romwright::testing_support {

class FakeFirmwareEnvironment : public platform::FirmwareEnvironment {
 public:
  struct Read {
    std::u16string name;
    std::u16string guid;
    size_t bufferSize = 0;
    bool ex = false;
    bool privilegeEnabled = false;  // SeSystemEnvironmentPrivilege, during the read
  };

  explicit FakeFirmwareEnvironment(FakeSecurity* token = nullptr) : token_(token) {}

  bool hasGetVariable = true;
  bool hasGetVariableEx = true;
  platform::Win32Error error = platform::kErrorInvalidFunction;  // a legacy machine
  std::vector<Read> reads;

  bool HasGetVariable() override { return hasGetVariable; }
  bool HasGetVariableEx() override { return hasGetVariableEx; }
  uint32_t GetVariable(const std::u16string& name, const std::u16string& guid, std::span<uint8_t> buffer,
                       uint32_t* attributes, platform::Win32Error& result) override {
    const bool enabled = token_ != nullptr && token_->IsEnabled(u"SeSystemEnvironmentPrivilege");
    reads.push_back({name, guid, buffer.size(), attributes != nullptr, enabled});
    result = token_ != nullptr && !enabled ? platform::kErrorPrivilegeNotHeld : error;
    if (result != platform::kErrorSuccess) return 0;
    if (!buffer.empty()) buffer[0] = 1;
    return buffer.empty() ? 0 : 1;
  }

 private:
  FakeSecurity* token_;
};

}  // namespace romwright::testing_support
