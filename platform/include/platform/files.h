// Files and folders, shaped like the Win32 calls the system relies on: CreateFileW with its
// dispositions and share modes (and so ERROR_SHARING_VIOLATION), sizes, appending, deleting.
// Paths are Windows paths in UTF-16; the host backend maps them onto its sandbox.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

enum class Disposition : uint32_t {
  CreateNew = 1,
  CreateAlways = 2,
  OpenExisting = 3,
  OpenAlways = 4,
  TruncateExisting = 5,
};

// Access and share bits (subsets of GENERIC_READ/WRITE and FILE_SHARE_*).
enum AccessBits : uint32_t { kAccessRead = 1, kAccessWrite = 2 };
enum ShareBits : uint32_t { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };

struct OpenOptions {
  uint32_t access = kAccessRead;
  uint32_t share = kShareRead;
  Disposition disposition = Disposition::OpenExisting;
  bool writeThrough = false;  // FILE_FLAG_WRITE_THROUGH
  bool randomAccess = false;  // FILE_FLAG_RANDOM_ACCESS
};

// An open file. Closing happens in the destructor too; Close() reports its error.
class File {
 public:
  virtual ~File() = default;
  virtual Win32Error Size(uint64_t& size) = 0;
  virtual Win32Error SeekToEnd() = 0;
  virtual Win32Error SeekTo(uint64_t offset) = 0;
  // Reads up to data.size() bytes; `done` is what was read (0 at the end).
  virtual Win32Error Read(std::span<uint8_t> data, uint32_t& done) = 0;
  virtual Win32Error Write(std::span<const uint8_t> data, uint32_t& done) = 0;
  virtual Win32Error Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Win32Error Open(const std::u16string& path, const OpenOptions& options,
                          std::unique_ptr<File>& file) = 0;
  virtual Win32Error Delete(const std::u16string& path) = 0;
  // CreateDirectoryW: ERROR_ALREADY_EXISTS when it is there.
  virtual Win32Error CreateFolder(const std::u16string& path) = 0;
  // GetFileAttributesW != INVALID_FILE_ATTRIBUTES.
  virtual bool Exists(const std::u16string& path) = 0;
  // Sets the object's access list to one entry: Everyone (S-1-1-0) gets all file access
  // (0x1F01FF), inherited by files and subfolders. The host has no access lists and succeeds.
  virtual Win32Error GrantEveryoneFullAccess(const std::u16string& path) = 0;
};

}  // namespace platform
