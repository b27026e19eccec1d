// What an updater operation (interface query, upload, update request) reports to the run
// sequence, which turns it into an error code. The numbers are fixed: the run sequence's mapping
// and the log both use them.
#pragma once

#include <cstdint>

namespace romwright {

enum class UpdaterStatus : uint32_t {
  Done = 0,
  BiosError = 3,               // a nonzero BIOS status without a meaning of its own
  UploadFailed = 5,            // an MF1301 chunk failed, MF1302 status 2, MF1305 status 6
  BiosNotReady = 8,            // MF1300 status 7, BIOS code 0xE0
  CapsuleRefused = 9,          // BIOS code 0xE1, 0xE2 or 0xEF
  LpcEcNotAllowed = 10,
  EcFlagsRefused = 11,         // MF1305 flag word with bit 0 or 1 set
  UnsupportedCapsule = 12,     // unknown type, no upload flag, 0xE3/0xE4 on other than BIOS with ME
  BiosWithMeNotAllowed = 13,   // also 0xE3/0xE4 on a BIOS-with-ME capsule
  MigrationFlagsFailed = 14,   // MF1303
  BiosCodeF0 = 15,
  BatteryNotAllowed = 16,      // also a battery target index above 1
  BaseEcNotAllowed = 17,
  EspiEcNotAllowed = 18,
  UsbPdNotAllowed = 19,
  UnknownCheckResult = 20,     // the BIOS set a check-result bit this program does not know
  CallFailed = 21,             // a misc function failed, an MF1309 query failed, an unexpected status
};

constexpr uint32_t ToNumber(UpdaterStatus status) { return static_cast<uint32_t>(status); }

}  // namespace romwright
