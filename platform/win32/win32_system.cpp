#include "win32_system.h"

#include "win32_api.h"

#include <shlobj.h>

#include <vector>

namespace platform::win32 {
namespace {

// The calls that report "the size you need" when the buffer is short (GetTempPathW,
// GetSystemDirectoryW, GetCurrentDirectoryW, ExpandEnvironmentStringsW): grow until it fits.
// `call` returns what the API returns; `countsTerminator` says whether a result that fits counts
// the terminator (ExpandEnvironmentStringsW) or not (the others).
template <typename Call>
Win32Error QueryGrowing(Call call, bool countsTerminator, std::u16string& text) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD result = call(buffer.data(), size);
    if (result == 0) return GetLastError();
    const bool fits = countsTerminator ? result <= size : result < size;
    if (fits) {
      text = FromWide(buffer.data(), countsTerminator ? result - 1 : result);
      return kErrorSuccess;
    }
    buffer.resize(result);
  }
}

// HRESULTs of the shell carry Win32 codes in FACILITY_WIN32; other failures mean "no such folder".
Win32Error FromHresult(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return HRESULT_CODE(result);
  if (result == E_INVALIDARG) return kErrorInvalidParameter;
  if (result == E_OUTOFMEMORY) return kErrorNotEnoughMemory;
  return kErrorPathNotFound;
}

}  // namespace

Win32Error Win32System::TempFolder(std::u16string& path) {
  return QueryGrowing([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); }, false, path);
}

Win32Error Win32System::CommonAppDataFolder(std::u16string& path) {
  wchar_t buffer[MAX_PATH] = {};
  const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
  if (result != S_OK) return FromHresult(result);
  path = FromWide(buffer);
  return kErrorSuccess;
}

Win32Error Win32System::CurrentFolder(std::u16string& path) {
  return QueryGrowing([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }, false,
                      path);
}

Win32Error Win32System::ExpandEnvironment(const std::u16string& text, std::u16string& expanded) {
  return QueryGrowing(
      [&text](wchar_t* buffer, DWORD size) { return ExpandEnvironmentStringsW(Wide(text), buffer, size); }, true,
      expanded);
}

Win32Error Win32System::ProgramPath(std::u16string& path) {
  // A result that fills the buffer may be cut (XP reports no error then): grow and ask again.
  constexpr size_t kLongestPath = 32768;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return GetLastError();
    if (length < size) {
      path = FromWide(buffer.data(), length);
      return kErrorSuccess;
    }
    if (buffer.size() >= kLongestPath) return kErrorInsufficientBuffer;
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string Win32System::CommandLine() { return FromWide(GetCommandLineW()); }

LocalTime Win32System::Now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  return LocalTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                   time.wMilliseconds};
}

LocalTime Win32System::NowUtc(uint16_t& dayOfWeek) {
  SYSTEMTIME time{};
  GetSystemTime(&time);
  dayOfWeek = time.wDayOfWeek;
  return LocalTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                   time.wMilliseconds};
}

Win32Error Win32System::PerformanceCounter(uint64_t& counter) {
  LARGE_INTEGER value{};
  if (!QueryPerformanceCounter(&value)) return GetLastError();
  counter = static_cast<uint64_t>(value.QuadPart);
  return 0;
}

void Win32System::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

std::u16string Win32System::MessageText(Win32Error code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message = length != 0 && text ? FromWide(text, length) : std::u16string();
  if (text) LocalFree(text);
  return message;
}

Win32Error Win32System::LastError() { return GetLastError(); }

void Win32System::SetLastError(Win32Error code) { ::SetLastError(code); }

}  // namespace platform::win32
