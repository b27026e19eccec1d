// The fwimage command line, callable from tests:
//   fwimage build <description.json> <output>   write the image a description gives
//   fwimage inspect <image>                      show what the program's image readers see in it
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace fwimage {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // bad description, unreadable or damaged image, unwritable output
inline constexpr int kExitUsage = 2;

// `args` excludes the program name. Reports go to `out`, messages to `err`.
int RunFwimage(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace fwimage
