// Small image descriptions for the tests, as JSON objects that a test changes before building.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fwimage::testing {

using Json = nlohmann::json;

// The NVRAM hash of the shared product facts: the bytes 0xA0 .. 0xBF.
inline constexpr const char* kProductHash = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF";

// A 1 MiB plain ROM: misc table (KVLU14A1, V1.00L11, entries 20 rev 4 updatable, 30, 31), an FFS2
// volume with the NVRAM store (StdDefaults holding Setup of 32 bytes and AMITSESetup of 16, both
// NV|BS|RT), a code volume, and the end-of-ROM volume.
Json SmallBios();

// Builds the description; fails the test (and returns nothing) when the builder refuses it.
std::vector<uint8_t> Build(const Json& description);

// The builder's error for a description that must be refused (empty when it was accepted).
std::string BuildError(const std::string& descriptionText);

}  // namespace fwimage::testing
