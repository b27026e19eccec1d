// File on a Win32 file handle.
#pragma once

#include "platform/files.h"
#include "win32_api.h"

namespace platform::win32 {

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override;
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  Win32Error Size(uint64_t& size) override;
  Win32Error SeekToEnd() override;
  Win32Error SeekTo(uint64_t offset) override;
  Win32Error Read(std::span<uint8_t> data, uint32_t& done) override;
  Win32Error Write(std::span<const uint8_t> data, uint32_t& done) override;
  Win32Error Close() override;

 private:
  Win32Error Seek(int64_t distance, DWORD method);

  HANDLE handle_;
};

}  // namespace platform::win32
