// CommandLineSplitter for systems without CommandLineToArgvW: the same rules, portable.
#pragma once

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace platform::common {

class RulesCommandLineSplitter final : public CommandLineSplitter {
 public:
  // `programPath` is what an empty line splits into (GetModuleFileNameW on Windows).
  explicit RulesCommandLineSplitter(std::u16string programPath);

  bool Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) override;

 private:
  std::u16string programPath_;
};

}  // namespace platform::common
