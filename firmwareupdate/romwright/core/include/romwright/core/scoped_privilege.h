// One privilege of the process token switched on for a scope: the destructor writes the previous
// state back (only when the adjustment succeeded) and closes the token.
#pragma once

#include <memory>
#include <string>

#include "platform/security.h"

namespace romwright {

class CScopedPrivilege {
 public:
  explicit CScopedPrivilege(platform::Security& security) : security_(security) {}
  ~CScopedPrivilege() { Release(); }
  CScopedPrivilege(const CScopedPrivilege&) = delete;
  CScopedPrivilege& operator=(const CScopedPrivilege&) = delete;

  // Opens the process token, looks the privilege up and enables it as the only entry of the list.
  // True when all three succeed; a privilege the account does not hold still counts as success
  // (the operation that needs it fails on its own).
  bool EnablePrivilege(const std::u16string& name);

  // The error of the step that failed (GetLastError); 0 after success.
  platform::Win32Error lastError() const { return lastError_; }

 private:
  void Release();

  platform::Security& security_;
  std::unique_ptr<platform::ProcessToken> token_;
  platform::PrivilegeState previous_;
  bool adjusted_ = false;
  platform::Win32Error lastError_ = platform::kErrorSuccess;
};

}  // namespace romwright
