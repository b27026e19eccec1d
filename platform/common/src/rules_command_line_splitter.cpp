#include "platform/common/rules_command_line_splitter.h"

#include <utility>

#include "platform/common/command_line_rules.h"

namespace platform::common {

RulesCommandLineSplitter::RulesCommandLineSplitter(std::u16string programPath)
    : programPath_(std::move(programPath)) {}

bool RulesCommandLineSplitter::Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) {
  arguments = SplitCommandLineLikeWindows(commandLine, programPath_);
  return true;
}

}  // namespace platform::common
