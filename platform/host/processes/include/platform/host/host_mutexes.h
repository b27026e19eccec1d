// Named mutexes of the simulated machine: one lock file per name under the sandbox, locked with
// flock, so that every host process on the same sandbox sees the same mutex.
//
// Differences from Windows that the programs do not rely on: ownership belongs to the handle (a
// second handle of the same process is another owner, as another thread would be); an owner that
// ends without releasing frees the mutex silently (never WaitResult::Abandoned); a timed wait
// polls, so it may return a few milliseconds late.
#pragma once

#include <filesystem>

#include "platform/mutexes.h"

namespace platform::host {

class HostMutexes final : public Mutexes {
 public:
  // `sandboxRoot` is the machine's sandbox folder; the lock files live in its ".mutexes" folder.
  explicit HostMutexes(std::filesystem::path sandboxRoot);

  Win32Error Create(const std::u16string& name, bool initiallyOwned, std::unique_ptr<NamedMutex>& mutex,
                    bool& alreadyExisted) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace platform::host
