// An open file of the sandbox: a POSIX descriptor with the handle's Windows access rights.
#pragma once

#include <memory>
#include <string>

#include "open_handles.h"
#include "platform/files.h"
#include "simulator/machine/file_faults.h"

namespace platform::host {

class HostFile : public File {
 public:
  struct Handle {
    int descriptor = -1;
    uint32_t access = 0;
    uint64_t shareId = 0;                 // the entry in `handles`
    std::shared_ptr<OpenHandles> handles;
    std::shared_ptr<simulator::machine::FileFaults> faults;  // may be null
    std::u16string windowsPath;           // for the faults
  };

  explicit HostFile(Handle handle);
  ~HostFile() override;

  Win32Error Size(uint64_t& size) override;
  Win32Error SeekToEnd() override;
  Win32Error SeekTo(uint64_t offset) override;
  Win32Error Read(std::span<uint8_t> data, uint32_t& done) override;
  Win32Error Write(std::span<const uint8_t> data, uint32_t& done) override;
  Win32Error Close() override;

 private:
  Win32Error InjectedFault(simulator::machine::FileOperation operation) const;

  Handle handle_;
};

}  // namespace platform::host
