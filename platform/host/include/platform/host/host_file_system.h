// Files of the simulated machine: CreateFileW-shaped calls on the sandbox's folders, with the
// share modes of Windows kept between this process's open handles and the file faults of the
// machine profile.
#pragma once

#include <memory>

#include "platform/files.h"
#include "simulator/machine/file_faults.h"
#include "simulator/machine/sandbox.h"

namespace platform::host {

class OpenHandles;

class HostFileSystem : public FileSystem {
 public:
  // `faults` may be null (no faults).
  HostFileSystem(simulator::machine::Sandbox sandbox, std::shared_ptr<simulator::machine::FileFaults> faults);
  ~HostFileSystem() override;

  Win32Error Open(const std::u16string& path, const OpenOptions& options, std::unique_ptr<File>& file) override;
  Win32Error Delete(const std::u16string& path) override;
  Win32Error CreateFolder(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  Win32Error GrantEveryoneFullAccess(const std::u16string& path) override;

 private:
  Win32Error InjectedFault(simulator::machine::FileOperation operation, const std::u16string& path) const;

  simulator::machine::Sandbox sandbox_;
  std::shared_ptr<simulator::machine::FileFaults> faults_;
  std::shared_ptr<OpenHandles> handles_;  // shared with the open files, which may outlive this object
};

}  // namespace platform::host
