// Which host program stands in for a Windows program of the simulated machine. The machine
// profile's "programs" member maps a program name (without folder and ".exe", any case) to a host
// executable, e.g. {"programs": {"extrac32": "/usr/local/bin/my-extrac32"}}; a relative path is
// taken relative to the profile's folder. Entries the profile leaves out come from the defaults:
// "extrac32" and "cmd" (our stand-ins beside this folder).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace simulator::standins {

struct ProgramTable {
  std::map<std::u16string, std::filesystem::path> programs;  // keys in lower case

  // The host program for `name` ("EXTRAC32.EXE", "cmd"), or an empty path.
  std::filesystem::path Find(std::u16string_view name) const;
};

// The stand-ins of this build.
ProgramTable DefaultProgramTable();

// The defaults with the profile's "programs" laid over them. On failure `error` names the member.
bool ReadProgramTable(const nlohmann::json& document, const std::filesystem::path& profileFolder, ProgramTable& table,
                      std::string& error);

}  // namespace simulator::standins
