// The payloadpack command line, callable from tests:
//   payloadpack <input> <output>             pack a file into a payload record
//   payloadpack --expand <record> <output>   check a record (expansion, size, CRC) and expand it
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace payloadpack {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // unreadable input, unwritable output, bad record
inline constexpr int kExitUsage = 2;

// `args` excludes the program name. Messages go to `err`.
int RunPayloadPack(std::span<const std::string> args, std::ostream& err);

}  // namespace payloadpack
