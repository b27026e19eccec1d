#include "platform/common/emulated_ini_profile.h"

#include <limits>
#include <utility>

#include "platform/common/ini_engine.h"

namespace platform::common {
namespace {

// The profile calls read files of up to a DWORD's size; anything larger is treated as unreadable.
constexpr uint64_t kLargestFile = std::numeric_limits<int32_t>::max();

bool IsBareName(const std::u16string& file) {
  const bool hasFolder = file.find_first_of(u"\\/") != std::u16string::npos;
  const bool hasDrive = file.size() >= 2 && file[1] == u':';
  return !hasFolder && !hasDrive;
}

}  // namespace

EmulatedIniProfile::EmulatedIniProfile(FileSystem& files, std::u16string windowsFolder)
    : files_(files), windowsFolder_(std::move(windowsFolder)) {}

std::u16string EmulatedIniProfile::ResolvePath(const std::u16string& file) const {
  if (!IsBareName(file)) return file;
  std::u16string path = windowsFolder_;
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path + file;
}

uint32_t EmulatedIniProfile::GetInt(const std::u16string& section, const std::u16string& key, int32_t defaultValue,
                                    const std::u16string& file) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(ResolvePath(file), bytes) == FileState::Unreadable) return static_cast<uint32_t>(defaultValue);
  return ReadProfileInt(bytes, section, key, defaultValue);
}

uint32_t EmulatedIniProfile::GetString(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& defaultValue, uint32_t bufferSize, std::u16string& value,
                                       const std::u16string& file) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(ResolvePath(file), bytes);  // an unreadable file reads like an empty one: the default
  return ReadProfileString(bytes, section, key, defaultValue, bufferSize, value);
}

bool EmulatedIniProfile::WriteString(const std::u16string& section, const std::u16string& key,
                                     const std::u16string& value, const std::u16string& file) {
  const std::u16string path = ResolvePath(file);
  std::vector<uint8_t> bytes;
  if (file.empty() || ReadWholeFile(path, bytes) == FileState::Unreadable) return false;
  if (WriteProfileString(bytes, section, key, value) == ProfileEdit::Unchanged) return true;
  return WriteWholeFile(path, bytes);
}

EmulatedIniProfile::FileState EmulatedIniProfile::ReadWholeFile(const std::u16string& path,
                                                                std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (path.empty()) return FileState::Unreadable;
  std::unique_ptr<File> handle;
  const OpenOptions options{kAccessRead, kShareRead | kShareWrite | kShareDelete, Disposition::OpenExisting};
  const Win32Error opened = files_.Open(path, options, handle);
  if (opened == kErrorFileNotFound) return FileState::Missing;
  if (opened != kErrorSuccess) return FileState::Unreadable;
  uint64_t size = 0;
  if (handle->Size(size) != kErrorSuccess || size > kLargestFile) return FileState::Unreadable;
  bytes.resize(static_cast<size_t>(size));
  size_t filled = 0;
  while (filled < bytes.size()) {
    uint32_t done = 0;
    if (handle->Read(std::span<uint8_t>(bytes).subspan(filled), done) != kErrorSuccess) {
      bytes.clear();
      return FileState::Unreadable;
    }
    if (done == 0) break;
    filled += done;
  }
  bytes.resize(filled);
  return FileState::Read;
}

bool EmulatedIniProfile::WriteWholeFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<File> handle;
  const OpenOptions options{kAccessWrite, kShareRead | kShareWrite, Disposition::CreateAlways};
  if (files_.Open(path, options, handle) != kErrorSuccess) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    uint32_t done = 0;
    if (handle->Write(std::span<const uint8_t>(bytes).subspan(written), done) != kErrorSuccess || done == 0) {
      return false;
    }
    written += done;
  }
  return handle->Close() == kErrorSuccess;
}

}  // namespace platform::common
