// The exitcodes command line, callable from tests:
//   exitcodes <strings.json>                       prints the exit-code table
//   exitcodes <strings.json> --check <README.md>   fails when the README's marked block differs from it
//   exitcodes <strings.json> --write <README.md>   rewrites the README's marked block with it
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace exitcodes {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // unreadable input, missing markers, stale block, unwritable README
inline constexpr int kExitUsage = 2;

// `args` excludes the program name. The table goes to `out`, messages to `err`.
int RunExitCodes(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace exitcodes
