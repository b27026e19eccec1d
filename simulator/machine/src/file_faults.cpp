#include "simulator/machine/file_faults.h"

#include <utility>

#include "base/text.h"

namespace simulator::machine {

FileFaults::FileFaults(std::vector<FileFault> faults) {
  faults_.reserve(faults.size());
  for (FileFault& fault : faults) faults_.push_back(Armed{std::move(fault), 0});
}

platform::Win32Error FileFaults::Next(FileOperation operation, std::u16string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  platform::Win32Error result = platform::kErrorSuccess;
  for (Armed& armed : faults_) {
    const FileFault& fault = armed.fault;
    if (fault.operation != operation || !base::EqualsIgnoreCase(fault.path, path)) continue;
    const uint64_t call = armed.calls++;
    const bool fires = call >= fault.after && call - fault.after < fault.count;
    if (fires && result == platform::kErrorSuccess) result = fault.error;
  }
  return result;
}

}  // namespace simulator::machine
