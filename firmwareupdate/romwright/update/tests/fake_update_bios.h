// The BIOS side of the capsule upload and update request, as misc function handlers on the
// simulated driver: it answers MF1300 to MF130A from the fields below and records what it was
// sent, so that tests check the flag words and chunks where the BIOS receives them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "simulator/driver/simulated_driver.h"

namespace romwright::update_test {

struct UploadedChunk {
  uint16_t flag = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
  bool operator==(const UploadedChunk&) const = default;
};

struct FakeUpdateBios {
  // MF1300 reply.
  uint16_t major = 0;
  uint16_t minor = 6;
  uint32_t flags = 0x1;
  uint32_t romSize = 0x1000000;
  uint32_t biosSize = 0x800000;
  uint16_t upload = 0x8000;

  // Status answered by every call of a function (0 when not listed).
  std::map<uint16_t, uint8_t> statuses;
  // Upload flags whose empty MF1301 (the reset probe) is refused with status 1.
  std::set<uint16_t> refusedResets;
  // The data chunk (counted from 0) that MF1301 refuses with status 1.
  std::optional<size_t> refusedChunk;

  // Replies as whole packets (header bytes are ignored); zero-filled when not set.
  std::vector<uint8_t> mf1302Reply = std::vector<uint8_t>(128);
  std::vector<uint8_t> mf1305Reply = std::vector<uint8_t>(22);
  // MF1308 by (sub-function, index); status by sub-function.
  std::map<std::pair<uint16_t, uint16_t>, std::vector<uint8_t>> imageInformation;
  std::map<uint16_t, uint8_t> imageInformationStatus;
  // MF1309 get supported information by category; categories answered with status 1.
  std::map<uint32_t, uint32_t> supported;
  std::set<uint32_t> refusedCategories;
  // MF1309 set update configuration answered with status 1 for these configuration types.
  std::set<uint32_t> refusedConfigs;

  // What reached the BIOS.
  std::vector<uint16_t> calls;                                  // every function, in order
  std::vector<UploadedChunk> chunks;                            // MF1301 with data
  std::vector<uint16_t> resetProbes;                            // MF1301 without data: the flags
  std::vector<uint8_t> capsule;                                 // the chunks at their offsets
  std::vector<uint32_t> supportQueries;                         // MF1309 get: the categories
  std::vector<std::pair<uint32_t, uint32_t>> configurations;    // MF1309 set: (type, value)
  std::vector<std::pair<uint16_t, uint32_t>> flagRequests;      // MF1303/MF1304/MF1306: (function, flags)

  void Register(simulator::driver::MiscDispatcher& misc);
  size_t CountOf(uint16_t function) const;
};

// Reply builders for MF1308 and MF1302, at the offsets the BIOS fills.
std::vector<uint8_t> BiosImageReply(const std::array<uint8_t, 16>& biosId, const std::array<uint8_t, 5>& version,
                                    uint16_t build, uint16_t sver, const std::array<uint8_t, 32>& result);
std::vector<uint8_t> MeImageReply(const std::array<uint16_t, 4>& version, uint16_t sku, uint32_t result);
std::vector<uint8_t> BatteryImageReply(uint16_t target, const std::array<uint16_t, 4>& version, uint32_t result);
std::vector<uint8_t> EcImageReply(uint8_t ecId, const std::array<uint8_t, 5>& version, uint32_t result);
std::vector<uint8_t> UsbPdImageReply(uint64_t value, uint32_t result);
std::vector<uint8_t> LegacyBiosReply(const std::array<uint8_t, 16>& capsuleBiosId,
                                     const std::array<uint8_t, 5>& capsuleVersion, uint16_t capsuleBuild,
                                     const std::array<uint8_t, 32>& result);
std::vector<uint8_t> LegacyEcReply(uint8_t currentId, const std::array<uint8_t, 5>& currentVersion, uint16_t flagWord,
                                   uint8_t capsuleId, const std::array<uint8_t, 5>& capsuleVersion);

std::array<uint8_t, 16> BiosIdBytes(const char* text);

}  // namespace romwright::update_test
