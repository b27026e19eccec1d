// Reads a package back the way the unpacker's run sequence does, through the package reader.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "mkpackage/package_writer.h"
#include "unpacker/package/package_reader.h"
#include "unpacker/package/volume_size.h"

namespace mkpackage::testing {

struct ReadBack {
  uint64_t offset = 0;
  PackageContents contents;
};

// False when the reader does not find the package or a read fails.
inline bool ReadPackageBack(const std::vector<uint8_t>& file, ReadBack& out) {
  fakes::MemoryFileSystem files;
  files.SetFile(u"C:\\unpacker.exe", file);
  std::unique_ptr<platform::File> handle;
  if (files.Open(u"C:\\unpacker.exe", platform::OpenOptions{}, handle) != 0) return false;
  unpacker::PackageHeader header;
  if (!unpacker::FindPackage(*handle, header, out.offset)) return false;
  if (handle->SeekTo(out.offset + unpacker::kPackageHeaderSize) != 0) return false;
  PackageContents& c = out.contents;
  unpacker::LineBuffer line{};
  for (std::u16string* item : {&c.volume1Name, &c.destination, &c.title}) {
    if (!unpacker::ReadLine(*handle, line)) return false;
    *item = unpacker::LineText(line);
  }
  if (!unpacker::ReadPatternList(*handle, unpacker::PatternList::kModel, c.modelPatterns) ||
      !unpacker::ReadPatternList(*handle, unpacker::PatternList::kDevice, c.devicePatterns)) {
    return false;
  }
  c.modelPatterns.pop_back();  // the closing lines
  c.devicePatterns.pop_back();
  for (std::u16string& license : c.licenses) {
    if (!unpacker::ReadBlock(*handle, license)) return false;
  }
  for (int32_t k = 0; k < header.volumeCount; ++k) {
    if (!unpacker::ReadLine(*handle, line)) return false;
    const std::optional<uint32_t> size = unpacker::ParseVolumeSize(unpacker::LineText(line));
    if (!size) return false;
    std::vector<uint8_t> volume(*size);
    uint32_t done = 0;
    if (handle->Read(volume, done) != 0 || done != volume.size()) return false;
    c.volumes.push_back(std::move(volume));
  }
  std::array<uint8_t, 16> trailing{};
  uint32_t done = 0;
  return handle->Read(trailing, done) == 0 && unpacker::IsPackageMagic(trailing);
}

inline bool SameContents(const PackageContents& a, const PackageContents& b) {
  return a.volume1Name == b.volume1Name && a.destination == b.destination && a.title == b.title &&
         a.modelPatterns == b.modelPatterns && a.devicePatterns == b.devicePatterns && a.licenses == b.licenses &&
         a.volumes == b.volumes;
}

}  // namespace mkpackage::testing
