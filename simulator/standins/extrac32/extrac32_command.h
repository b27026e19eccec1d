// The command line of the system's extrac32 as the stand-in understands it:
//   extrac32 [/Y] [/A] [/D | /E] [/L <folder>] <cabinet> [<file name> ...]
// /Y overwrites without asking, /A processes every cabinet of the set from the first, /E extracts
// every file, /D lists instead of extracting, /L names the destination (else the current folder).
// Options are matched without case and may stand anywhere (the unpacker puts /L after the
// cabinet); the first other argument is the cabinet, the rest are file names.
#pragma once

#include <string>
#include <vector>

namespace simulator::extrac32 {

struct Extrac32Command {
  bool overwrite = false;
  bool allCabinets = false;
  bool extractAll = false;
  bool listOnly = false;
  std::string destination;  // Windows path; empty: the current folder
  std::string cabinet;      // Windows path
  std::vector<std::string> fileNames;
};

// False (with `error`) for an unknown option, /L without a folder, or no cabinet.
bool ParseExtrac32Command(const std::vector<std::string>& arguments, Extrac32Command& command, std::string& error);

}  // namespace simulator::extrac32
