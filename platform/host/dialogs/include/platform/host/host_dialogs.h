// The unpacker's license and destination dialogs on the simulated machine: each showing is
// written to the transcript ("[Dialog 102] title", "[Dialog 103] title: entry") and answered from
// the machine profile's "dialogs" member (see this folder's README); a dialog the profile does
// not answer is asked on the terminal, or without one declined or cancelled.
#pragma once

#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dialogs.h"

namespace platform::host {

class HostDialogs final : public Dialogs {
 public:
  // Standard input when it is a terminal, else none.
  static std::istream* InteractiveStdin();

  // Reads the "dialogs" member of the machine document; a machine without one answers every
  // dialog on `terminal` (when given). False with `error` naming the member at fault
  // ("/dialogs/destination/0/button: ...").
  static bool FromProfile(const nlohmann::json& machine, std::unique_ptr<HostDialogs>& dialogs, std::string& error,
                          std::istream* terminal = InteractiveStdin());
  static bool FromProfile(const nlohmann::json& machine, std::unique_ptr<HostDialogs>& dialogs, std::string& error,
                          std::istream* terminal, std::ostream& transcript);

  bool RegisterBrowserHost() override;
  LicenseAnswer ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) override;
  int ShowDestinationDialog(const std::u16string& title, std::u16string& folder) override;

 private:
  struct DestinationAnswer {
    std::optional<std::u16string> entry;  // what the user types over the preset; none keeps it
    int result = 1;                       // 1 OK, 2 Cancel, other results show the dialog again
  };

  HostDialogs(std::istream* terminal, std::ostream& transcript);
  static bool Parse(const nlohmann::json& member, HostDialogs& dialogs, std::string& error);
  static bool ParseDestinationAnswer(const nlohmann::json& answer, const std::string& path, DestinationAnswer& parsed,
                                     std::string& error);
  LicenseAnswer AskLicense();
  int AskDestination(std::u16string& folder);
  static int Finish(const DestinationAnswer& answer, std::u16string& folder);

  std::istream* terminal_;
  std::ostream& transcript_;
  std::optional<LicenseAnswer> license_;
  bool destinationScripted_ = false;
  std::deque<DestinationAnswer> destinations_;
};

}  // namespace platform::host
