// Whether the program runs with the rights of the local Administrators group.
#pragma once

#include "platform/security.h"

namespace romwright {

class CAuthority {
 public:
  explicit CAuthority(platform::Security& security) : security_(security) {}
  virtual ~CAuthority() = default;

  // Membership of BUILTIN\Administrators of the current thread's token; a failing check counts as
  // not a member.
  bool IsAdministrator() { return security_.IsAdministratorsMember(); }

 private:
  platform::Security& security_;
};

}  // namespace romwright
