// COM for the process and WMI property reads, as the unpacker's machine check uses them: COM
// set-up in a single-threaded apartment, then one property of every instance of one class in one
// namespace. Results are HRESULT values, so that the caller can tell plain success (S_OK) from
// S_FALSE and from each failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using HResult = int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult kRpcEChangedMode = static_cast<HResult>(0x80010106);
inline constexpr HResult kRpcETooLate = static_cast<HResult>(0x80010119);
inline constexpr HResult kWbemENotFound = static_cast<HResult>(0x80041002);
inline constexpr HResult kWbemEInvalidNamespace = static_cast<HResult>(0x8004100E);
inline constexpr HResult kWbemEInvalidClass = static_cast<HResult>(0x80041010);

// One instance's reading of the wanted property.
struct WmiInstanceProperty {
  // S_OK when the instance has a property of exactly the wanted name (names compared
  // case-sensitively) and its value was read; else the failing call's result (WBEM_E_NOT_FOUND
  // when no property has that exact name).
  HResult result = kSOk;
  bool isText = false;  // the value is a string (VT_BSTR)
  std::u16string text;  // the value when it is a string
};

class Wmi {
 public:
  virtual ~Wmi() = default;

  // CoInitializeEx(COINIT_APARTMENTTHREADED); S_FALSE when COM was already initialised on the thread.
  virtual HResult InitializeComApartment() = 0;
  // CoInitializeSecurity with the default security descriptor, every authentication service,
  // RPC_C_AUTHN_LEVEL_CONNECT, RPC_C_IMP_LEVEL_IMPERSONATE and no capabilities.
  virtual HResult InitializeComSecurity() = 0;
  // CoUninitialize, balancing an InitializeComApartment that succeeded (S_OK or S_FALSE); nothing
  // otherwise.
  virtual void UninitializeCom() = 0;

  // Creates the locator (in-process), connects to `wmiNamespace` (e.g. "\\.\root\cimv2") with no
  // credentials, locale, authority, context or flags, enumerates every instance of `className`
  // and reads `propertyName` of each, one entry per instance in enumeration order. Returns the
  // failing call's result when the locator, the connection or the enumeration fails (no entries).
  virtual HResult QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                        const std::u16string& propertyName,
                                        std::vector<WmiInstanceProperty>& instances) = 0;
};

}  // namespace platform
