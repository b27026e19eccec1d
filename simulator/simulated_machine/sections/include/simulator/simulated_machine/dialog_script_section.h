// The profile's "dialogs" member: the scripted answers to the unpacker's license and destination
// dialogs and to the update program's confirmation and password dialogs. What it leaves out is
// asked on the terminal.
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

  // One try in a password dialog.
  struct PasswordAttempt {
    std::optional<bool> showPassword;  // "Show password" set so first (dialog 802)
    std::string typed;                 // what the user types, key by key, into the emptied field
    int button = 1;                    // 1 OK, 2 Cancel
    std::optional<int> warning;        // the answer to a box over the dialog; none: the message box script
  };

  std::optional<License> license;
  bool destinationScripted = false;  // an empty script still answers: it cancels
  std::vector<Destination> destinations;
  std::optional<int> confirmUpdate;  // dialog 800's result
  bool passwordScripted = false;     // an empty list still answers: it cancels
  std::vector<PasswordAttempt> passwordAttempts;
};

// A machine without the member scripts nothing. False with `error` naming the JSON path at fault
// ("/dialogs/destination/0/button: ...").
bool ReadDialogScriptSection(const nlohmann::json& machine, DialogScriptSection& section, std::string& error);

}  // namespace simulator
