// COM set-up with chosen results; tests see whether it is still initialised at the end.
#pragma once

#include "platform/com_runtime.h"

namespace romwright::testing_support {

class FakeComRuntime : public platform::ComRuntime {
 public:
  platform::HResult apartmentResult = platform::kSOk;
  platform::HResult securityResult = platform::kSOk;
  int initialized = 0;  // successful InitializeMultithreaded calls not yet balanced
  int securityCalls = 0;

  platform::HResult InitializeMultithreaded() override {
    if (apartmentResult >= 0) ++initialized;
    return apartmentResult;
  }
  platform::HResult InitializeSecurity() override {
    ++securityCalls;
    return securityResult;
  }
  void Uninitialize() override { --initialized; }
};

}  // namespace romwright::testing_support
