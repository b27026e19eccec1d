// COM for the update program: a multithreaded apartment and process-wide security, initialised
// once at start and uninitialised at exit. Results are HRESULT values.
#pragma once

#include "platform/wmi.h"

namespace platform {

class ComRuntime {
 public:
  virtual ~ComRuntime() = default;

  // CoInitializeEx(nullptr, COINIT_MULTITHREADED); S_FALSE when COM was already initialised.
  virtual HResult InitializeMultithreaded() = 0;

  // CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
  // RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr); RPC_E_TOO_LATE when security was
  // already set for the process.
  virtual HResult InitializeSecurity() = 0;

  // CoUninitialize, balancing a successful InitializeMultithreaded.
  virtual void Uninitialize() = 0;
};

}  // namespace platform
