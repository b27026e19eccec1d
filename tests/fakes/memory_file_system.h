// An in-memory FileSystem with the Win32 behaviour that callers rely on: dispositions, share
// modes between open handles (ERROR_SHARING_VIOLATION), missing folders (ERROR_PATH_NOT_FOUND),
// and errors injected for the next opens of a path.
//
// Paths compare without case; '/' and '\' are the same. A path without a folder, and a drive
// ("C:"), always exist as folders; other folders exist once created (SetFile creates a file's).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace fakes {

class MemoryFileSystem : public platform::FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Puts a file (and its folders) in place, replacing one that is there.
  void SetFile(const std::u16string& path, std::vector<uint8_t> bytes);
  void SetFile(const std::u16string& path, std::string_view bytes);
  void AddFolder(const std::u16string& path);
  // The file's bytes, or nullopt when there is no such file.
  std::optional<std::vector<uint8_t>> FileBytes(const std::u16string& path) const;
  // The next `count` opens of `path` fail with `error` before anything else is checked.
  void FailNextOpens(const std::u16string& path, platform::Win32Error error, int count = 1);
  // Handles open on the path now.
  size_t OpenHandles(const std::u16string& path) const;

  platform::Win32Error Open(const std::u16string& path, const platform::OpenOptions& options,
                            std::unique_ptr<platform::File>& file) override;
  platform::Win32Error Delete(const std::u16string& path) override;
  platform::Win32Error CreateFolder(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  platform::Win32Error GrantEveryoneFullAccess(const std::u16string& path) override;

  // For tests: `path` is a drive or a folder of this file system.
  bool IsFolder(const std::u16string& path);

  struct Node;

 private:
  struct Injection {
    platform::Win32Error error = 0;
    int remaining = 0;
  };

  void AddFolders(const std::u16string& key);
  bool ParentExists(const std::u16string& key) const;
  std::shared_ptr<Node> Find(const std::u16string& key) const;

  std::map<std::u16string, std::shared_ptr<Node>> nodes_;  // by normalized path
  std::map<std::u16string, Injection> injections_;
};

}  // namespace fakes
