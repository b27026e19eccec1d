// File operations that the machine profile makes fail: the n-th call of an operation on a path
// returns a chosen Win32 error instead of doing its work.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_codes.h"

namespace simulator::machine {

enum class FileOperation { Open, Read, Write, Delete, CreateFolder };

struct FileFault {
  std::u16string path;  // full Windows path ("C:\..."); matched without case
  FileOperation operation = FileOperation::Open;
  platform::Win32Error error = 0;
  uint32_t count = 1;  // how many calls fail
  uint32_t after = 0;  // how many matching calls succeed first
};

// Thread-safe: the calls of every thread count against the same faults.
class FileFaults {
 public:
  explicit FileFaults(std::vector<FileFault> faults);

  // The error this call fails with, or 0 when it goes ahead. `path` is a full Windows path.
  platform::Win32Error Next(FileOperation operation, std::u16string_view path);

 private:
  struct Armed {
    FileFault fault;
    uint64_t calls = 0;
  };
  std::mutex mutex_;
  std::vector<Armed> faults_;
};

}  // namespace simulator::machine
