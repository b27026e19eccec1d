#include "win32_file.h"

#include <algorithm>
#include <limits>

namespace platform::win32 {
namespace {

// One ReadFile/WriteFile call moves at most a DWORD's worth; callers loop on `done`.
DWORD ClampToDword(size_t size) {
  return static_cast<DWORD>(std::min<size_t>(size, std::numeric_limits<DWORD>::max()));
}

}  // namespace

Win32File::~Win32File() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

Win32Error Win32File::Size(uint64_t& size) {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(handle_, &value)) return GetLastError();
  size = static_cast<uint64_t>(value.QuadPart);
  return kErrorSuccess;
}

Win32Error Win32File::SeekToEnd() { return Seek(0, FILE_END); }

Win32Error Win32File::SeekTo(uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return kErrorInvalidParameter;
  return Seek(static_cast<int64_t>(offset), FILE_BEGIN);
}

Win32Error Win32File::Seek(int64_t distance, DWORD method) {
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  return SetFilePointerEx(handle_, move, nullptr, method) ? kErrorSuccess : GetLastError();
}

Win32Error Win32File::Read(std::span<uint8_t> data, uint32_t& done) {
  DWORD read = 0;
  const BOOL ok = ReadFile(handle_, data.data(), ClampToDword(data.size()), &read, nullptr);
  done = read;
  return ok ? kErrorSuccess : GetLastError();
}

Win32Error Win32File::Write(std::span<const uint8_t> data, uint32_t& done) {
  DWORD written = 0;
  const BOOL ok = WriteFile(handle_, data.data(), ClampToDword(data.size()), &written, nullptr);
  done = written;
  return ok ? kErrorSuccess : GetLastError();
}

Win32Error Win32File::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return kErrorInvalidHandle;
  const HANDLE handle = handle_;
  handle_ = INVALID_HANDLE_VALUE;
  return CloseHandle(handle) ? kErrorSuccess : GetLastError();
}

}  // namespace platform::win32
