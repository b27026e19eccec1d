// One run of the update program in this process, on a simulated machine of the test's own: the
// default machine with the test's profile changes, in a scratch sandbox, through the host's ports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "romwright/app/companion_checks.h"
#include "scoped_folder.h"

namespace romwright::testing_support {

inline constexpr char kDefaultLogPath[] = "C/ProgramData/Korvelant/Romwright/Romwright.log";

struct MachineRunResult {
  bool machineBuilt = false;
  std::string machineError;
  uint32_t exitCode = 0;
  std::vector<std::u16string> log;  // the log's lines without their timestamps
};

class MachineRun {
 public:
  MachineRun();

  // Merged over the default machine before the run.
  nlohmann::json& profile() { return profile_; }
  // The built-in settings file with these lines added (the settings the command line may not set).
  void SetSettingsLines(const std::string& lines);
  const std::filesystem::path& sandbox() const { return sandbox_; }

  MachineRunResult Run(const std::vector<std::u16string>& arguments, CompanionChecks* companions = nullptr);

 private:
  simulator::machine::testing::ScopedFolder folder_;
  std::filesystem::path sandbox_;
  nlohmann::json profile_;
};

// Every line of `expected` occurs in `lines` in this order (others may come between).
::testing::AssertionResult HasLinesInOrder(const std::vector<std::u16string>& lines,
                                           const std::vector<std::u16string>& expected);

}  // namespace romwright::testing_support
