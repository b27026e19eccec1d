// In-memory FileSystem holding whole files by path; enough for reading modules.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform::host::testing {

class FakeFileSystem final : public FileSystem {
 public:
  std::map<std::u16string, std::vector<uint8_t>> files;

  Win32Error Open(const std::u16string& path, const OpenOptions& options, std::unique_ptr<File>& file) override {
    const auto it = files.find(path);
    if (it == files.end()) return kErrorFileNotFound;
    if (options.access & kAccessWrite) return kErrorAccessDenied;
    file = std::make_unique<ReadOnlyFile>(it->second);
    return kErrorSuccess;
  }
  Win32Error Delete(const std::u16string&) override { return kErrorNotSupported; }
  Win32Error CreateFolder(const std::u16string&) override { return kErrorNotSupported; }
  bool Exists(const std::u16string& path) override { return files.contains(path); }
  Win32Error GrantEveryoneFullAccess(const std::u16string&) override { return kErrorSuccess; }

 private:
  class ReadOnlyFile final : public File {
   public:
    explicit ReadOnlyFile(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    Win32Error Size(uint64_t& size) override {
      size = bytes_.size();
      return kErrorSuccess;
    }
    Win32Error SeekToEnd() override {
      position_ = bytes_.size();
      return kErrorSuccess;
    }
    Win32Error SeekTo(uint64_t offset) override {
      position_ = std::min<uint64_t>(offset, bytes_.size());
      return kErrorSuccess;
    }
    Win32Error Read(std::span<uint8_t> data, uint32_t& done) override {
      const size_t count = std::min<size_t>(data.size(), bytes_.size() - position_);
      std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(position_), count, data.begin());
      position_ += count;
      done = static_cast<uint32_t>(count);
      return kErrorSuccess;
    }
    Win32Error Write(std::span<const uint8_t>, uint32_t& done) override {
      done = 0;
      return kErrorAccessDenied;
    }
    Win32Error Close() override { return kErrorSuccess; }

   private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
  };
};

}  // namespace platform::host::testing
