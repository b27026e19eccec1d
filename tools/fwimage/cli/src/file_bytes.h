// Whole-file reading and writing for the command line; failures come back as a message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fwimage {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& error);
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace fwimage
