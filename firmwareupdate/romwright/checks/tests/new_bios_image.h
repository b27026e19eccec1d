// New BIOS images for the checks that decode one, written by the image builder from a few facts:
// a 256 KiB ROM in a BIOS Guard container with its misc table and NVRAM store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romwright {

// The NVRAM hash (entry 30) of the default machine's BIOS and of the embedded image.
inline constexpr const char* kDefaultNvramHash = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF";

struct NewBios {
  std::optional<std::string> nvramHash = kDefaultNvramHash;  // 64 hex digits; nullopt: no entry 30
  uint16_t extendedAttribute = 0;
  bool nvramStore = true;
  // "StdDefaults" in the store: the data sizes of its "Setup" (the last of `setupSizes`, the ones
  // before it earlier versions) and "AMITSESetup", and the attributes of "Setup".
  std::vector<uint32_t> setupSizes = {1024};
  uint32_t amiTseSetupSize = 86;
  std::string setupAttributes = "NV|BS|RT";
};

// Fails the calling test (and returns no bytes) when the builder refuses the description.
std::vector<uint8_t> BuildNewBios(const NewBios& facts);

// The embedded image (payload 3003) as its description builds it.
std::vector<uint8_t> BuildEmbeddedImage();

}  // namespace romwright
