#include "open_handles.h"

#include <algorithm>

#include "platform/files.h"

namespace platform::host {
namespace {

// Both sides must allow each other's access: the new handle's access must be shared by every
// open handle, and every open handle's access must be shared by the new one.
bool Allows(uint32_t share, uint32_t access) {
  return ((access & kAccessRead) == 0 || (share & kShareRead) != 0) &&
         ((access & kAccessWrite) == 0 || (share & kShareWrite) != 0);
}

}  // namespace

bool OpenHandles::Compatible(const FileIdentity& file, uint32_t access, uint32_t share) const {
  return std::all_of(handles_.begin(), handles_.end(), [&](const Handle& open) {
    return !(open.file == file) || (Allows(open.share, access) && Allows(share, open.access));
  });
}

bool OpenHandles::DeletionShared(const FileIdentity& file) const {
  return std::all_of(handles_.begin(), handles_.end(),
                     [&](const Handle& open) { return !(open.file == file) || (open.share & kShareDelete) != 0; });
}

uint64_t OpenHandles::Add(const FileIdentity& file, uint32_t access, uint32_t share) {
  const uint64_t id = nextId_++;
  handles_.push_back(Handle{id, file, access, share});
  return id;
}

void OpenHandles::Remove(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(handles_, [id](const Handle& open) { return open.id == id; });
}

}  // namespace platform::host
