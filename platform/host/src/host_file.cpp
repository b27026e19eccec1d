#include "host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/host/win32_error_from_errno.h"

namespace platform::host {
namespace {

Win32Error LastErrno() { return Win32ErrorFromErrno(errno); }

}  // namespace

HostFile::HostFile(Handle handle) : handle_(std::move(handle)) {}

HostFile::~HostFile() { Close(); }

Win32Error HostFile::InjectedFault(simulator::machine::FileOperation operation) const {
  return handle_.faults ? handle_.faults->Next(operation, handle_.windowsPath) : kErrorSuccess;
}

Win32Error HostFile::Size(uint64_t& size) {
  if (handle_.descriptor < 0) return kErrorInvalidHandle;
  struct stat status {};
  if (fstat(handle_.descriptor, &status) != 0) return LastErrno();
  size = static_cast<uint64_t>(status.st_size);
  return kErrorSuccess;
}

Win32Error HostFile::SeekToEnd() {
  if (handle_.descriptor < 0) return kErrorInvalidHandle;
  return lseek(handle_.descriptor, 0, SEEK_END) < 0 ? LastErrno() : kErrorSuccess;
}

Win32Error HostFile::SeekTo(uint64_t offset) {
  if (handle_.descriptor < 0) return kErrorInvalidHandle;
  if (offset > static_cast<uint64_t>(INT64_MAX)) return kErrorInvalidParameter;
  return lseek(handle_.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0 ? LastErrno() : kErrorSuccess;
}

Win32Error HostFile::Read(std::span<uint8_t> data, uint32_t& done) {
  done = 0;
  if (handle_.descriptor < 0) return kErrorInvalidHandle;
  if ((handle_.access & kAccessRead) == 0) return kErrorAccessDenied;
  if (data.size() > UINT32_MAX) return kErrorInvalidParameter;
  if (Win32Error fault = InjectedFault(simulator::machine::FileOperation::Read); fault != kErrorSuccess) return fault;
  // ReadFile on a disk file returns everything asked for up to the end of the file.
  while (done < data.size()) {
    const ssize_t got = read(handle_.descriptor, data.data() + done, data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastErrno();
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return kErrorSuccess;
}

Win32Error HostFile::Write(std::span<const uint8_t> data, uint32_t& done) {
  done = 0;
  if (handle_.descriptor < 0) return kErrorInvalidHandle;
  if ((handle_.access & kAccessWrite) == 0) return kErrorAccessDenied;
  if (data.size() > UINT32_MAX) return kErrorInvalidParameter;
  if (Win32Error fault = InjectedFault(simulator::machine::FileOperation::Write); fault != kErrorSuccess) return fault;
  while (done < data.size()) {
    const ssize_t put = write(handle_.descriptor, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return LastErrno();
    done += static_cast<uint32_t>(put);
  }
  return kErrorSuccess;
}

Win32Error HostFile::Close() {
  if (handle_.descriptor < 0) return kErrorInvalidHandle;
  const int result = close(handle_.descriptor);
  const int closeErrno = errno;
  handle_.descriptor = -1;
  handle_.handles->Remove(handle_.shareId);
  return result == 0 ? kErrorSuccess : Win32ErrorFromErrno(closeErrno);
}

}  // namespace platform::host
