/*
 * Turns a check result bit field from the BIOS into check result entries and formats a 32-byte
 * BIOS result as one log line. Each set bit is looked up in a fixed table of (type, bit) pairs. A
 * known bit becomes an entry carrying the table's value. Unknown bits are logged one by one and
 * then summed up by a single trailing entry.
 */
#include "romwright/update/check_results.h"

#include <utility>

#include "romwright/core/log.h"

namespace romwright {
namespace {

// One (type, bit) pair that RecordCheckResult accepts, with the value copied into its entry.
struct KnownBit {
  CheckResultType type;
  uint32_t bit;
  uint32_t value;
};

constexpr KnownBit kKnownBits[] = {
    {CheckResultType::Bios, 0, 0},    {CheckResultType::Bios, 128, 1},  {CheckResultType::Bios, 129, 1},
    {CheckResultType::Bios, 130, 1},  {CheckResultType::Bios, 144, 1},  {CheckResultType::Bios, 145, 1},
    {CheckResultType::Bios, 146, 1},  {CheckResultType::Bios, 160, 1},  {CheckResultType::Me, 0, 1},
    {CheckResultType::Me, 1, 1},      {CheckResultType::Battery, 0, 0}, {CheckResultType::Battery, 1, 0},
    {CheckResultType::Battery, 2, 0}, {CheckResultType::Battery, 3, 0}, {CheckResultType::Battery, 4, 0},
    {CheckResultType::Ec, 0, 0},      {CheckResultType::Ec, 1, 0},      {CheckResultType::Ec, 2, 0},
    {CheckResultType::EspiEc, 0, 0},  {CheckResultType::EspiEc, 1, 0},  {CheckResultType::UsbPd, 0, 0},
    {CheckResultType::UsbPd, 1, 0},   {CheckResultType::UsbPd, 2, 0},
};

// Linear search of the table; gives the first matching pair, or nullptr when the pair is not
// listed.
const KnownBit* FindKnownBit(CheckResultType type, uint32_t bit) {
  for (const KnownBit& known : kKnownBits) {
    if (known.type == type && known.bit == bit) return &known;
  }
  return nullptr;
}

// Expands r[0] through r[31] into the variadic format arguments, giving eight dash-separated
// groups of four bytes in index order.
template <size_t... I>
void LogResultBytes(CLog& log, std::span<const uint8_t, 32> r, std::index_sequence<I...>) {
  log.LogDetail(
      u" Result=%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X-"
      u"%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X",
      r[I]...);
}

}  // namespace

// Bits are numbered from bit 0 of byte 0 upwards, and entries are appended to whatever is already
// in the vector. An all-zero or empty result adds nothing and returns true. Known entries come in
// bit order, and the unknown marker, if any, comes last.
bool RecordCheckResult(CheckResultType type, std::span<const uint8_t> result, std::vector<CheckResultEntry>& entries,
                       CLog& log) {
  const uint32_t typeNumber = static_cast<uint32_t>(type);
  bool unknownSeen = false;
  for (size_t byteIndex = 0; byteIndex < result.size(); ++byteIndex) {
    for (uint32_t bitInByte = 0; bitInByte < 8; ++bitInByte) {
      if ((result[byteIndex] & (1u << bitInByte)) == 0) continue;
      // For example, byte 18 with 0x04 set gives bit 18*8 + 2 = 146.
      const uint32_t bit = static_cast<uint32_t>(byteIndex * 8) + bitInByte;
      if (const KnownBit* known = FindKnownBit(type, bit)) {
        entries.push_back({typeNumber, bit, known->value});
      } else {
        log.LogDetail(u"Unknown error bit is set, Type=%d, Bit=%d", typeNumber, bit);
        unknownSeen = true;
      }
    }
  }
  // Only one marker is appended, however many unknown bits were set.
  if (unknownSeen) entries.push_back({typeNumber, kUnknownCheckResultBit, 0});
  return !unknownSeen;
}

void LogBiosCheckResult(CLog& log, std::span<const uint8_t, 32> result) {
  LogResultBytes(log, result, std::make_index_sequence<32>());
}

}  // namespace romwright
