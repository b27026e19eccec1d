// COM of the update program: a multithreaded apartment and process-wide security.
#pragma once

#include "platform/com_runtime.h"

namespace platform::win32 {

class Win32ComRuntime final : public ComRuntime {
 public:
  HResult InitializeMultithreaded() override;
  HResult InitializeSecurity() override;
  void Uninitialize() override;
};

}  // namespace platform::win32
