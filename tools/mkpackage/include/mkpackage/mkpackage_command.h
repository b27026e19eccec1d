// The mkpackage command line, callable from tests:
//   mkpackage <manifest.json> <unpacker program> <output>
// writes a copy of the program with the manifest's package appended at a 16-byte boundary.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace mkpackage {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // bad manifest, unreadable input, gcab failed, unwritable output
inline constexpr int kExitUsage = 2;

// `args` excludes the program name. Messages go to `err`.
int RunMkPackage(std::span<const std::string> args, std::ostream& err);

}  // namespace mkpackage
