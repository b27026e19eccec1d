#include "win32_com_runtime.h"

#include "win32_api.h"

#include <objbase.h>

namespace platform::win32 {

HResult Win32ComRuntime::InitializeMultithreaded() { return CoInitializeEx(nullptr, COINIT_MULTITHREADED); }

HResult Win32ComRuntime::InitializeSecurity() {
  return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                              nullptr, EOAC_NONE, nullptr);
}

void Win32ComRuntime::Uninitialize() { CoUninitialize(); }

}  // namespace platform::win32
