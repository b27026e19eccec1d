// The package reader on any file: FindPackage, then the text area and volumes in the run
// sequence's order. Every read must end (each consumes data or fails) and every line must fit
// its buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "unpacker/package/package_reader.h"
#include "unpacker/package/volume_size.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char16_t* kPath = u"C:\\unpacker.exe";

bool ReadLineChecked(platform::File& file, unpacker::LineBuffer& line) {
  if (!unpacker::ReadLine(file, line)) return false;
  Require(unpacker::LineText(line).size() < unpacker::kLineBufferUnits);
  return true;
}

// Steps 8 to 16 of a run over the package found at `offset`; false at the first failure.
bool ReadPackage(platform::File& file, const unpacker::PackageHeader& header, uint64_t offset, uint64_t size) {
  if (file.SeekTo(offset + unpacker::kPackageHeaderSize) != 0) return false;
  unpacker::LineBuffer line{};
  for (int item = 0; item < 3; ++item) {
    if (!ReadLineChecked(file, line)) return false;
  }
  std::vector<std::u16string> patterns;
  for (auto list : {unpacker::PatternList::kModel, unpacker::PatternList::kDevice}) {
    if (!unpacker::ReadPatternList(file, list, patterns)) return false;
    Require(!patterns.empty() && patterns.size() <= unpacker::kMaxPatternListLines);
  }
  std::u16string license;
  for (int item = 0; item < 3; ++item) {
    if (!unpacker::ReadBlock(file, license)) return false;
    Require(license.size() * 2 <= size);
  }
  std::vector<uint8_t> chunk(1000);
  for (int32_t k = 0; k < header.volumeCount; ++k) {
    if (!ReadLineChecked(file, line)) return false;
    const std::optional<uint32_t> volumeSize = unpacker::ParseVolumeSize(unpacker::LineText(line));
    if (!volumeSize) return false;
    for (uint32_t left = *volumeSize; left > 0;) {
      uint32_t done = 0;
      const uint32_t want = left < chunk.size() ? left : static_cast<uint32_t>(chunk.size());
      if (file.Read(std::span(chunk.data(), want), done) != 0 || done == 0) return false;
      left -= done;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fakes::MemoryFileSystem files;
  files.SetFile(kPath, std::vector<uint8_t>(data, data + size));
  std::unique_ptr<platform::File> file;
  Require(files.Open(kPath, platform::OpenOptions{}, file) == 0);

  unpacker::PackageHeader header;
  uint64_t offset = 0;
  if (unpacker::FindPackage(*file, header, offset)) {
    Require(offset % unpacker::kPackageAlignment == 0 && header.version == unpacker::kPackageVersion);
    Require(header.totalLength <= size - offset);
    ReadPackage(*file, header, offset, size);
  }

  // The readers straight from the start of the data, as if it were a text area.
  Require(file->SeekTo(0) == 0);
  unpacker::LineBuffer line{};
  while (ReadLineChecked(*file, line)) {
  }
  Require(file->SeekTo(0) == 0);
  std::u16string block;
  while (unpacker::ReadBlock(*file, block)) {
  }
  return 0;
}
