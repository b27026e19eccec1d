// One simulated machine for one test: a fresh folder holding the machine profile (the default
// machine with this test's changes merged in) and the sandbox of its drives. The clock is fixed,
// so log lines carry a known timestamp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_run.h"
#include "scoped_folder.h"

namespace e2e {

// The machine's local time, and the log prefix it gives.
inline constexpr char kFixedTime[] = "2024-03-05T07:08:09";
inline constexpr char kFixedTimestamp[] = "2024/03/05 07:08:09 ";

class SimulatedMachine {
 public:
  SimulatedMachine();

  // The profile as it will be written; members left out come from the default machine.
  nlohmann::json& profile() { return profile_; }

  // The `count` calls of `operation` ("open", "write", "delete", ...) on `windowsPath` that
  // follow the first `after` ones fail with `error`.
  void AddFileFault(std::string_view windowsPath, std::string_view operation, uint32_t error, uint32_t count = 1,
                    uint32_t after = 0);

  // Where a full Windows path ("C:\...") lives in the sandbox.
  std::filesystem::path HostPath(std::string_view windowsPath) const;
  bool Exists(std::string_view windowsPath) const;
  const std::filesystem::path& sandbox() const { return sandbox_; }
  // The program's built-in settings file (payload 3000) replaced by these lines after the
  // built-in ones: for the settings the command line may not change.
  void SetSettingsLines(const std::string& lines);

  // Writes the profile and runs `program` on this machine.
  ProgramResult Run(const std::filesystem::path& program, const std::vector<std::string>& arguments);

 private:
  simulator::machine::testing::ScopedFolder folder_;
  std::filesystem::path sandbox_;
  nlohmann::json profile_;
  int runs_ = 0;
};

}  // namespace e2e
