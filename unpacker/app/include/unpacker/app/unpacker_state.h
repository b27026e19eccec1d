// The unpacker's process-wide record: what the command line and the package's text area say.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace unpacker {

// The folder override holds at most this many characters (its buffer has room for 262 units).
inline constexpr size_t kMaxOverrideChars = 259;

struct UnpackerState {
  bool machineCheckEnabled = true;  // off with "-a KVLD_NOCHECK" and "-silent"
  bool silent = false;              // "-silent" and "-batch": no dialogs, no folder window
  bool batch = false;               // "-batch": run "pinstall.bat" after extraction
  std::u16string folderOverride;    // the value of -f:, extended before it replaces the destination
  std::u16string title;
  std::vector<std::u16string> modelPatterns;   // as stored, closing "#" line included
  std::vector<std::u16string> devicePatterns;  // as stored, closing "##" line included
  std::array<std::u16string, 3> licenseTexts;  // English (and others), Japanese, French
  bool licenseAccepted = false;
};

}  // namespace unpacker
