#include "misc_table.h"

#include <algorithm>
#include <span>

#include "base/byte_reader.h"

namespace simulator::driver {
namespace {

void PutText(MiscTableHeader& header, size_t offset, size_t width, const std::string& text) {
  std::copy_n(text.begin(), std::min(width, text.size()), header.begin() + static_cast<ptrdiff_t>(offset));
}

void PutLe(MiscTableHeader& header, size_t offset, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) header[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU32At(std::span<uint8_t> packet, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4 && offset + i < packet.size(); ++i) packet[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

MiscTableHeader BuildMiscTableHeader(const MiscTableHeaderFields& fields) {
  MiscTableHeader header{};
  PutText(header, 0, 4, "VOR_");
  PutText(header, 4, 16, fields.biosId);
  std::copy(fields.version.begin(), fields.version.end(), header.begin() + 27);
  PutText(header, 32, 5, fields.serialCharacters);
  PutLe(header, 37, fields.serialNumber, 3);
  PutText(header, 40, 12, fields.modelNumber);
  PutLe(header, 52, fields.directoryAddress, 4);
  PutLe(header, 80, fields.attribute, 2);
  header[91] = fields.byte91;
  header[92] = fields.byte92;
  header[95] = fields.extendedModelLength;
  PutText(header, 96, 8, fields.modelExtension);
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < header.size(); ++i) sum = static_cast<uint8_t>(sum + header[i]);
  header[127] = static_cast<uint8_t>(0x100 - sum);
  return header;
}

void AnswerMiscTableRead(const MiscTable& table, std::span<uint8_t> packet) {
  const uint32_t index = base::ReadU32At(packet, 8).value_or(0);
  const uint32_t wanted = base::ReadU32At(packet, 12).value_or(0);
  const auto entry = table.entries.find(static_cast<uint16_t>(index & 0xFFFF));
  if ((index & 0x80000000u) == 0 || (index & 0x7FFF0000u) != 0 || entry == table.entries.end()) {
    packet[0] = kMiscStatusNoSuchEntry;
    return;
  }
  constexpr size_t kDataOffset = 20;
  const size_t room = packet.size() > kDataOffset ? packet.size() - kDataOffset : 0;
  const size_t length = std::min({entry->second.size(), static_cast<size_t>(wanted), room});
  PutU32At(packet, 12, static_cast<uint32_t>(length));
  std::copy_n(entry->second.begin(), length, packet.begin() + kDataOffset);
  packet[0] = 0;
}

}  // namespace simulator::driver
