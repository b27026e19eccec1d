// Runs a program as a child process with extra environment variables, standard input closed and
// standard error captured, and waits for it.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct ProgramResult {
  bool started = false;
  bool timedOut = false;  // killed after the time limit
  int exitCode = -1;      // valid when it exited by itself
  std::string standardError;
};

struct ProgramLaunch {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  // Set in addition to (or instead of) the variables of this process.
  std::vector<std::pair<std::string, std::string>> environment;
  // Where standard error goes while the child runs.
  std::filesystem::path standardErrorFile;
  int timeLimitSeconds = 60;
};

ProgramResult RunProgram(const ProgramLaunch& launch);

}  // namespace e2e
