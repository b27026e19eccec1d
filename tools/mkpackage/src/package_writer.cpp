#include "mkpackage/package_writer.h"

#include <limits>

#include "base/byte_reader.h"
#include "base/format.h"
#include "unpacker/package/package_header.h"
#include "unpacker/package/package_reader.h"

namespace mkpackage {

namespace {

constexpr std::u16string_view kVolumeSuffix = u"1.cab";
constexpr std::u16string_view kBlockEnd = u"\n###\n";
constexpr size_t kMaxLineUnits = unpacker::kLineBufferUnits - 1;
constexpr size_t kMaxPatterns = unpacker::kMaxPatternListLines - 1;

// Lines end at their line feed, and the reader hands them on up to their first zero.
std::string CheckLine(std::string_view what, std::u16string_view line) {
  if (line.size() > kMaxLineUnits) {
    return std::string(what) + " is longer than " + std::to_string(kMaxLineUnits) + " code units";
  }
  if (line.find_first_of(std::u16string_view(u"\n\0", 2)) != std::u16string_view::npos) {
    return std::string(what) + " holds a line feed or a zero";
  }
  return {};
}

std::string CheckPatterns(std::string_view what, const std::vector<std::u16string>& patterns,
                          bool (*closes)(std::u16string_view)) {
  if (patterns.size() > kMaxPatterns) {
    return std::string(what) + " has more than " + std::to_string(kMaxPatterns) + " patterns";
  }
  for (const std::u16string& pattern : patterns) {
    if (std::string problem = CheckLine(what, pattern); !problem.empty()) return problem;
    if (closes(pattern)) return std::string(what) + " has a pattern that would close the list";
  }
  return {};
}

std::string CheckVolume(size_t index, std::span<const uint8_t> volume) {
  const std::string what = "volume " + std::to_string(index + 1);
  if (volume.size() > std::numeric_limits<uint32_t>::max()) return what + " is larger than 4 GiB";
  if (volume.size() < 4 || volume[0] != 'M' || volume[1] != 'S' || volume[2] != 'C' || volume[3] != 'F') {
    return what + " is not a cabinet file (no \"MSCF\")";
  }
  return {};
}

std::string CheckTextArea(const PackageContents& c) {
  if (std::string p = CheckLine("the volume-1 name", c.volume1Name); !p.empty()) return p;
  if (!c.volume1Name.ends_with(kVolumeSuffix)) return "the volume-1 name does not end in \"1.cab\"";
  if (std::string p = CheckLine("the destination", c.destination); !p.empty()) return p;
  if (std::string p = CheckLine("the title", c.title); !p.empty()) return p;
  if (std::string p = CheckPatterns("the model pattern list", c.modelPatterns, unpacker::ClosesModelPatternList);
      !p.empty()) {
    return p;
  }
  if (std::string p = CheckPatterns("the device pattern list", c.devicePatterns, unpacker::ClosesDevicePatternList);
      !p.empty()) {
    return p;
  }
  for (size_t i = 0; i < c.licenses.size(); ++i) {
    // The reader stops at the first line feed, "###", line feed of the stored block.
    if ((c.licenses[i] + std::u16string(kBlockEnd)).find(kBlockEnd) != c.licenses[i].size()) {
      return "license text " + std::to_string(i + 1) + " holds a \"###\" line that would end it early";
    }
  }
  return {};
}

void WriteText(base::ByteWriter& writer, std::u16string_view text) {
  for (char16_t unit : text) writer.U16(unit);
}

void WriteLine(base::ByteWriter& writer, std::u16string_view line) {
  WriteText(writer, line);
  writer.U16(u'\n');
}

}  // namespace

std::string CheckContents(const PackageContents& contents) {
  if (std::string problem = CheckTextArea(contents); !problem.empty()) return problem;
  if (contents.volumes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return "too many volumes";
  }
  for (size_t i = 0; i < contents.volumes.size(); ++i) {
    if (std::string problem = CheckVolume(i, contents.volumes[i]); !problem.empty()) return problem;
  }
  return {};
}

std::vector<uint8_t> BuildPackage(const PackageContents& contents) {
  std::vector<uint8_t> out;
  unpacker::PackageHeader header;
  header.volumeCount = static_cast<int32_t>(contents.volumes.size());
  unpacker::EncodePackageHeader(header, out);
  base::ByteWriter writer(out);
  WriteLine(writer, contents.volume1Name);
  WriteLine(writer, contents.destination);
  WriteLine(writer, contents.title);
  for (const std::u16string& pattern : contents.modelPatterns) WriteLine(writer, pattern);
  WriteLine(writer, u"#");
  for (const std::u16string& pattern : contents.devicePatterns) WriteLine(writer, pattern);
  WriteLine(writer, u"##");
  for (const std::u16string& license : contents.licenses) {
    WriteText(writer, license);
    WriteText(writer, kBlockEnd);
  }
  for (const std::vector<uint8_t>& volume : contents.volumes) {
    WriteLine(writer, base::Format(u"%u", static_cast<uint32_t>(volume.size())));
    writer.Bytes(volume);
  }
  writer.Bytes(unpacker::kPackageMagic);
  // The total length is 64-bit; ByteWriter patches only 32-bit fields.
  const uint64_t total = out.size();
  constexpr size_t kTotalLengthOffset = 36;
  writer.PatchU32(kTotalLengthOffset, static_cast<uint32_t>(total));
  writer.PatchU32(kTotalLengthOffset + 4, static_cast<uint32_t>(total >> 32));
  return out;
}

uint64_t AppendPackage(std::vector<uint8_t>& program, std::span<const uint8_t> package) {
  const uint64_t alignment = unpacker::kPackageAlignment;
  const uint64_t offset = (program.size() + alignment - 1) / alignment * alignment;
  program.resize(offset, 0);
  program.insert(program.end(), package.begin(), package.end());
  return offset;
}

std::u16string VolumeName(std::u16string_view volume1Name, int k) {
  std::u16string_view stem = volume1Name.substr(0, volume1Name.size() - std::min(volume1Name.size(), kVolumeSuffix.size()));
  return std::u16string(stem) + base::Format(u"%d.cab", k);
}

}  // namespace mkpackage
