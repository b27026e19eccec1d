// Inside the builder a description that cannot be laid out is reported by throwing BuildFailure
// with a message that names the member at fault; BuildImage() turns it into its error text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fwimage::detail {

class BuildFailure : public std::runtime_error {
 public:
  explicit BuildFailure(const std::string& message) : std::runtime_error(message) {}
};

// "0x1A2B": the builder's messages show sizes and offsets in hexadecimal.
std::string Hex(uint64_t value);

}  // namespace fwimage::detail
