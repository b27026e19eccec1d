// Error reporting: every failure ends as one code that is logged, shown (unless the run is silent
// or the code needs no box) and remembered for the exit code.
#pragma once

#include <cstdint>

#include "platform/resources.h"
#include "romwright/core/log.h"
#include "romwright/core/message_box.h"
#include "romwright/core/policy_settings.h"

namespace romwright {

class CErrorReporter {
 public:
  // MB_ICONERROR | MB_TOPMOST, OK button only.
  static constexpr uint32_t kErrorBoxType = 0x40010;

  CErrorReporter(CLog& log, CPolicySettings& settings, platform::Resources& resources, CMessageBox& messageBox)
      : log_(log), settings_(settings), resources_(resources), messageBox_(messageBox) {}

  // Code 0 does nothing.
  void ReportError(uint32_t code);
  // The last error code when SetExitCode asks for it, else 0; logged.
  uint32_t ExitCode();

  uint32_t lastErrorCode() const { return lastErrorCode_; }

 private:
  bool ShowsBox(uint32_t code);

  CLog& log_;
  CPolicySettings& settings_;
  platform::Resources& resources_;
  CMessageBox& messageBox_;
  uint32_t lastErrorCode_ = 0;
};

}  // namespace romwright
