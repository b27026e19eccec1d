// What the BIOS objects to in an uploaded capsule: check-result bits turned into entries of
// (type, bit, value) that the pre-update checks read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace romwright {

class CLog;

// Result types, by the firmware the result is about.
enum class CheckResultType : uint32_t { Bios = 0, Me = 1, Battery = 2, Ec = 3, EspiEc = 4, UsbPd = 5 };

struct CheckResultEntry {
  uint32_t type = 0;
  uint32_t bit = 0;
  uint32_t value = 0;

  bool operator==(const CheckResultEntry&) const = default;
};

// Stands for every set bit this program does not know, once per result.
inline constexpr uint32_t kUnknownCheckResultBit = 0xFFFFFFFF;

// Appends one entry per set bit of `result` (bit n is bit n % 8 of byte n / 8), with the value
// the bit carries. Bits not known for the type are logged one by one and recorded as a single
// (type, kUnknownCheckResultBit, 0). Returns false when there was such a bit.
bool RecordCheckResult(CheckResultType type, std::span<const uint8_t> result, std::vector<CheckResultEntry>& entries,
                       CLog& log);

// " Result=" with the 32 bytes of a BIOS check result in eight dash-separated groups.
void LogBiosCheckResult(CLog& log, std::span<const uint8_t, 32> result);

}  // namespace romwright
