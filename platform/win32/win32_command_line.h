// CommandLineSplitter on CommandLineToArgvW.
#pragma once

#include "platform/command_line.h"

namespace platform::win32 {

class Win32CommandLineSplitter final : public CommandLineSplitter {
 public:
  bool Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) override;
};

}  // namespace platform::win32
