// The profile's "dialogs" member: the scripted answers to the unpacker's license and destination
// dialogs. What it leaves out is asked on the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simulator {

struct DialogScriptSection {
  enum class License { Accept, Decline, HostFailed };
  struct Destination {
    std::optional<std::u16string> entry;  // what the user types over the preset; none keeps it
    int button = 1;                       // the dialog result: 1 OK, 2 Cancel, other results show it again
  };

  std::optional<License> license;
  bool destinationScripted = false;  // an empty script still answers: it cancels
  std::vector<Destination> destinations;
};

// A machine without the member scripts nothing. False with `error` naming the JSON path at fault
// ("/dialogs/destination/0/button: ...").
bool ReadDialogScriptSection(const nlohmann::json& machine, DialogScriptSection& section, std::string& error);

}  // namespace simulator
