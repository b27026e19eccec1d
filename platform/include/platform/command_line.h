// Splitting a command line into arguments with the rules of CommandLineToArgvW.
#pragma once

#include <string>
#include <vector>

namespace platform {

class CommandLineSplitter {
 public:
  virtual ~CommandLineSplitter() = default;
  // False when the system call fails (the caller then does nothing with the line).
  virtual bool Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) = 0;
};

}  // namespace platform
