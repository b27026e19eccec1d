#include "unpacker/package/package_header.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace unpacker {

namespace {
constexpr size_t kReservedSize = 12;
}  // namespace

bool IsPackageMagic(std::span<const uint8_t> bytes) {
  return bytes.size() == kPackageMagicSize && std::equal(bytes.begin(), bytes.end(), kPackageMagic.begin());
}

std::optional<PackageHeader> DecodePackageHeader(std::span<const uint8_t> bytes) {
  base::ByteReader reader(bytes);
  PackageHeader header;
  const std::span<const uint8_t> magic = reader.Bytes(kPackageMagicSize);
  header.version = reader.U32();
  reader.Skip(kReservedSize);
  header.volumeCount = static_cast<int32_t>(reader.U32());
  header.totalLength = reader.U64();
  if (!reader.ok()) return std::nullopt;
  std::copy(magic.begin(), magic.end(), header.magic.begin());
  return header;
}

void EncodePackageHeader(const PackageHeader& header, std::vector<uint8_t>& out) {
  base::ByteWriter writer(out);
  writer.Bytes(header.magic);
  writer.U32(header.version);
  writer.Fill(0, kReservedSize);
  writer.U32(static_cast<uint32_t>(header.volumeCount));
  writer.U64(header.totalLength);
}

}  // namespace unpacker
