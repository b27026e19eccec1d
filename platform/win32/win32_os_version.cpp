#include "win32_os_version.h"

#include "win32_api.h"

#include <vector>

namespace platform::win32 {
namespace {

using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);

}  // namespace

bool Win32OsVersion::NativeProcessorArchitecture(uint16_t& architecture) {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return false;
  // Absent before Windows XP; the cast goes through void* since the prototypes differ.
  const auto getNativeSystemInfo = reinterpret_cast<GetNativeSystemInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel32, "GetNativeSystemInfo")));
  if (getNativeSystemInfo == nullptr) return false;
  SYSTEM_INFO info{};
  getNativeSystemInfo(&info);
  architecture = info.wProcessorArchitecture;
  return true;
}

bool Win32OsVersion::VersionEx(bool extended, OsVersionRecord& record) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEXW) : sizeof(OSVERSIONINFOW);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return false;
  record.major = info.dwMajorVersion;
  record.minor = info.dwMinorVersion;
  record.build = info.dwBuildNumber;
  record.platformId = info.dwPlatformId;
  record.servicePackMajor = extended ? info.wServicePackMajor : 0;
  return true;
}

Win32Error Win32OsVersion::SystemFolder(std::u16string& path) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const UINT size = static_cast<UINT>(buffer.size());
    const UINT length = GetSystemDirectoryW(buffer.data(), size);
    if (length == 0) return GetLastError();
    if (length < size) {
      path = FromWide(buffer.data(), length);
      return kErrorSuccess;
    }
    buffer.resize(length);  // the size needed, terminator included
  }
}

}  // namespace platform::win32
