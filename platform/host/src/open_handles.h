// Windows' share modes, kept between the open handles of this process: a file opened without
// sharing writes cannot be opened for writing again (and the other way round) until it closes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::host {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class OpenHandles {
 public:
  // Held across looking a file up, opening it and adding its handle: Compatible, DeletionShared
  // and Add expect it held; Remove takes it itself.
  std::mutex& mutex() { return mutex_; }

  // Whether a new handle with `access` and `share` bits (files.h) may join the open ones.
  bool Compatible(const FileIdentity& file, uint32_t access, uint32_t share) const;
  // Whether every open handle of the file shares deletion.
  bool DeletionShared(const FileIdentity& file) const;

  uint64_t Add(const FileIdentity& file, uint32_t access, uint32_t share);
  void Remove(uint64_t id);

 private:
  struct Handle {
    uint64_t id;
    FileIdentity file;
    uint32_t access;
    uint32_t share;
  };
  std::mutex mutex_;
  std::vector<Handle> handles_;
  uint64_t nextId_ = 1;
};

}  // namespace platform::host
