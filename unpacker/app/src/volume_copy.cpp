#include "unpacker/app/volume_copy.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "unpacker/package/volume_size.h"

namespace unpacker {
namespace {

constexpr size_t kFolderChainUnits = 260;
constexpr size_t kFirstChainBackslash = 4;

}  // namespace

VolumeCopyResult CopyVolumeFile(platform::FileSystem& files, platform::File& package, std::u16string_view sizeLine,
                                const std::u16string& path, uint32_t chunkBytes) {
  platform::OpenOptions options;
  options.access = platform::kAccessWrite;
  options.share = platform::kShareRead;
  options.disposition = platform::Disposition::OpenAlways;
  std::unique_ptr<platform::File> volume;
  if (files.Open(path, options, volume) != platform::kErrorSuccess || volume == nullptr) {
    return VolumeCopyResult::CannotCreate;
  }
  const std::optional<uint32_t> size = ParseVolumeSize(sizeLine);
  if (!size) return VolumeCopyResult::Damaged;

  std::vector<uint8_t> chunk(chunkBytes);
  for (uint32_t left = *size; left > 0;) {
    uint32_t read = 0;
    const std::span<uint8_t> wanted(chunk.data(), std::min(left, chunkBytes));
    if (package.Read(wanted, read) != platform::kErrorSuccess || read == 0) return VolumeCopyResult::Damaged;
    uint32_t written = 0;
    volume->Write(std::span<const uint8_t>(chunk.data(), read), written);
    left -= std::min(read, left);
  }
  volume->Close();
  return VolumeCopyResult::Copied;
}

void CreateFolderChain(platform::FileSystem& files, const std::u16string& folder) {
  const size_t end = std::min(folder.size(), kFolderChainUnits);
  for (size_t i = kFirstChainBackslash; i < end; ++i) {
    if (folder[i] == u'\\') files.CreateFolder(folder.substr(0, i));
  }
  files.CreateFolder(folder);
}

}  // namespace unpacker
