#include "platform/host/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host/win32_error_from_errno.h"
#include "host_file.h"
#include "open_handles.h"

namespace platform::host {
namespace {

using simulator::machine::FileOperation;
using simulator::machine::SandboxEntry;

bool EndsWithSeparator(const std::u16string& path) {
  return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

bool Identify(const std::string& hostPath, FileIdentity& identity) {
  struct stat status {};
  if (stat(hostPath.c_str(), &status) != 0) return false;
  identity = FileIdentity{status.st_dev, status.st_ino};
  return true;
}

int OpenFlags(uint32_t access) {
  const bool read = (access & kAccessRead) != 0;
  const bool write = (access & kAccessWrite) != 0;
  return O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
}

// Whether the disposition replaces the contents of an existing file.
bool Truncates(Disposition disposition) {
  return disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting;
}

bool Creates(Disposition disposition) {
  return disposition == Disposition::CreateNew || disposition == Disposition::CreateAlways ||
         disposition == Disposition::OpenAlways;
}

}  // namespace

HostFileSystem::HostFileSystem(simulator::machine::Sandbox sandbox,
                               std::shared_ptr<simulator::machine::FileFaults> faults)
    : sandbox_(std::move(sandbox)), faults_(std::move(faults)), handles_(std::make_shared<OpenHandles>()) {}

HostFileSystem::~HostFileSystem() = default;

Win32Error HostFileSystem::InjectedFault(FileOperation operation, const std::u16string& path) const {
  if (!faults_) return kErrorSuccess;
  SandboxEntry entry;
  if (sandbox_.Locate(path, entry) != kErrorSuccess) return kErrorSuccess;
  return faults_->Next(operation, entry.windowsPath.Text());
}

Win32Error HostFileSystem::Open(const std::u16string& path, const OpenOptions& options, std::unique_ptr<File>& file) {
  // write-through and random access are hints that change nothing the programs can observe here.
  if (Win32Error fault = InjectedFault(FileOperation::Open, path); fault != kErrorSuccess) return fault;
  SandboxEntry entry;
  if (Win32Error error = sandbox_.Locate(path, entry); error != kErrorSuccess) return error;
  if (!entry.parentIsFolder) return kErrorPathNotFound;
  if (options.disposition < Disposition::CreateNew || options.disposition > Disposition::TruncateExisting) {
    return kErrorInvalidParameter;
  }

  // Held from the share check until the handle is added; released before `file` drops a handle
  // it may already hold, whose closing takes the lock too.
  std::unique_lock<std::mutex> lock(handles_->mutex());
  const std::string hostPath = entry.hostPath.string();
  int flags = OpenFlags(options.access);
  if (entry.exists) {
    if (options.disposition == Disposition::CreateNew) return kErrorFileExists;
    if (entry.isFolder) return kErrorAccessDenied;
    if (EndsWithSeparator(path)) return kErrorInvalidName;
    FileIdentity identity;
    if (!Identify(hostPath, identity)) return Win32ErrorFromErrno(errno);
    if (!handles_->Compatible(identity, options.access, options.share)) return kErrorSharingViolation;
    if (Truncates(options.disposition)) {
      if ((options.access & kAccessWrite) != 0) {
        flags |= O_TRUNC;
      } else if (truncate(hostPath.c_str(), 0) != 0) {
        return Win32ErrorFromErrno(errno);
      }
    }
  } else {
    if (!Creates(options.disposition)) return kErrorFileNotFound;
    if (EndsWithSeparator(path)) return kErrorInvalidName;
    flags |= O_CREAT | O_EXCL;
  }

  const int descriptor = open(hostPath.c_str(), flags, 0666);
  if (descriptor < 0) return Win32ErrorFromErrno(errno);
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    const Win32Error error = Win32ErrorFromErrno(errno);
    close(descriptor);
    return error;
  }
  HostFile::Handle handle;
  handle.descriptor = descriptor;
  handle.access = options.access;
  handle.shareId = handles_->Add(FileIdentity{status.st_dev, status.st_ino}, options.access, options.share);
  handle.handles = handles_;
  handle.faults = faults_;
  handle.windowsPath = entry.windowsPath.Text();
  std::unique_ptr<File> opened = std::make_unique<HostFile>(std::move(handle));
  lock.unlock();
  file = std::move(opened);
  return kErrorSuccess;
}

Win32Error HostFileSystem::Delete(const std::u16string& path) {
  if (Win32Error fault = InjectedFault(FileOperation::Delete, path); fault != kErrorSuccess) return fault;
  SandboxEntry entry;
  if (Win32Error error = sandbox_.Locate(path, entry); error != kErrorSuccess) return error;
  if (!entry.parentIsFolder) return kErrorPathNotFound;
  if (!entry.exists) return kErrorFileNotFound;
  if (entry.isFolder) return kErrorAccessDenied;

  std::lock_guard<std::mutex> lock(handles_->mutex());
  const std::string hostPath = entry.hostPath.string();
  FileIdentity identity;
  if (!Identify(hostPath, identity)) return Win32ErrorFromErrno(errno);
  if (!handles_->DeletionShared(identity)) return kErrorSharingViolation;
  return unlink(hostPath.c_str()) == 0 ? kErrorSuccess : Win32ErrorFromErrno(errno);
}

Win32Error HostFileSystem::CreateFolder(const std::u16string& path) {
  if (Win32Error fault = InjectedFault(FileOperation::CreateFolder, path); fault != kErrorSuccess) return fault;
  SandboxEntry entry;
  if (Win32Error error = sandbox_.Locate(path, entry); error != kErrorSuccess) return error;
  if (entry.exists) return kErrorAlreadyExists;
  if (!entry.parentIsFolder) return kErrorPathNotFound;
  if (mkdir(entry.hostPath.c_str(), 0777) != 0) {
    return errno == EEXIST ? kErrorAlreadyExists : Win32ErrorFromErrno(errno);
  }
  return kErrorSuccess;
}

bool HostFileSystem::Exists(const std::u16string& path) {
  SandboxEntry entry;
  return sandbox_.Locate(path, entry) == kErrorSuccess && entry.exists;
}

Win32Error HostFileSystem::GrantEveryoneFullAccess(const std::u16string& path) {
  // The sandbox has no access lists; the path need not even exist, as the log ignores failures.
  (void)path;
  return kErrorSuccess;
}

}  // namespace platform::host
