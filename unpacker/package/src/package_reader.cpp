#include "unpacker/package/package_reader.h"

#include <algorithm>
#include <span>

namespace unpacker {

namespace {

// Shorter than this, a package could not hold its header and its trailing magic.
constexpr uint64_t kMinimumPackageLength = kPackageHeaderSize + kPackageMagicSize;
constexpr std::u16string_view kBlockEnd = u"\n###\n";

bool ReadExactly(platform::File& file, std::span<uint8_t> bytes) {
  uint32_t done = 0;
  return file.Read(bytes, done) == platform::kErrorSuccess && done == bytes.size();
}

// A lone last byte is not a code unit: it reads as the end of the data.
bool ReadUnit(platform::File& file, char16_t& unit) {
  std::array<uint8_t, 2> bytes{};
  if (!ReadExactly(file, bytes)) return false;
  unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

enum class Candidate { kFound, kPassOver, kStopScan };

// Steps 3 to 6 of the scan for a magic found at `offset`.
Candidate CheckCandidate(platform::File& file, uint64_t offset, uint64_t fileSize, PackageHeader& header) {
  std::array<uint8_t, kPackageHeaderSize> headerBytes{};
  if (file.SeekTo(offset) != platform::kErrorSuccess || !ReadExactly(file, headerBytes)) {
    return Candidate::kStopScan;
  }
  const std::optional<PackageHeader> decoded = DecodePackageHeader(headerBytes);
  if (!decoded || decoded->version != kPackageVersion) return Candidate::kPassOver;
  const uint64_t total = decoded->totalLength;
  if (offset > fileSize || total > fileSize - offset || total < kMinimumPackageLength) {
    return Candidate::kPassOver;
  }
  std::array<uint8_t, kPackageMagicSize> trailing{};
  if (file.SeekTo(offset + total - kPackageMagicSize) != platform::kErrorSuccess ||
      !ReadExactly(file, trailing)) {
    return Candidate::kStopScan;
  }
  if (!IsPackageMagic(trailing)) return Candidate::kPassOver;
  header = *decoded;
  return Candidate::kFound;
}

}  // namespace

platform::Win32Error OpenProgramFile(platform::FileSystem& files, platform::System& system,
                                     std::unique_ptr<platform::File>& file) {
  std::u16string path;
  if (const platform::Win32Error error = system.ProgramPath(path); error != platform::kErrorSuccess) {
    return error;
  }
  platform::OpenOptions options;
  options.access = platform::kAccessRead;
  options.share = platform::kShareRead;
  options.disposition = platform::Disposition::OpenExisting;
  return files.Open(path, options, file);
}

bool FindPackage(platform::File& file, PackageHeader& header, uint64_t& offset) {
  uint64_t fileSize = 0;
  if (file.Size(fileSize) != platform::kErrorSuccess || file.SeekTo(0) != platform::kErrorSuccess) {
    return false;
  }
  std::array<uint8_t, kPackageMagicSize> block{};
  // Every pass reads 16 bytes further on, so the scan ends at the end of the file.
  for (uint64_t position = 0;; position += kPackageAlignment) {
    if (!ReadExactly(file, block)) return false;
    if (!IsPackageMagic(block)) continue;
    switch (CheckCandidate(file, position, fileSize, header)) {
      case Candidate::kFound:
        offset = position;
        return true;
      case Candidate::kStopScan:
        return false;
      case Candidate::kPassOver:
        if (file.SeekTo(position + kPackageAlignment) != platform::kErrorSuccess) return false;
        break;
    }
  }
}

bool ReadLine(platform::File& file, LineBuffer& buffer) {
  buffer[0] = 0;
  for (size_t stored = 0; stored < kLineBufferUnits;) {
    char16_t unit = 0;
    if (!ReadUnit(file, unit)) return false;
    if (unit == u'\n') {
      buffer[stored] = 0;
      return true;
    }
    buffer[stored++] = unit;
  }
  return false;
}

std::u16string_view LineText(const LineBuffer& buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
  return std::u16string_view(buffer.data(), static_cast<size_t>(end - buffer.begin()));
}

bool ReadBlock(platform::File& file, std::u16string& text) {
  text.clear();
  for (;;) {
    char16_t unit = 0;
    if (!ReadUnit(file, unit)) return false;
    text.push_back(unit);
    if (unit == u'\n' && text.ends_with(kBlockEnd)) {
      text.erase(text.size() - kBlockEnd.size());
      return true;
    }
    // Full with the largest value and its closing line, yet not closed.
    if (text.size() == kMaxBlockUnits + kBlockEnd.size()) return false;
  }
}

bool ClosesModelPatternList(std::u16string_view line) { return line.starts_with(u'#'); }

bool ClosesDevicePatternList(std::u16string_view line) { return line == u"##"; }

bool ReadPatternList(platform::File& file, PatternList list, std::vector<std::u16string>& lines) {
  const auto closes = list == PatternList::kModel ? ClosesModelPatternList : ClosesDevicePatternList;
  lines.clear();
  LineBuffer buffer{};
  while (lines.size() < kMaxPatternListLines) {
    if (!ReadLine(file, buffer)) return false;
    lines.emplace_back(LineText(buffer));
    if (closes(lines.back())) return true;
  }
  return false;
}

}  // namespace unpacker
