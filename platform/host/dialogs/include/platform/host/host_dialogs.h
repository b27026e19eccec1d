// The unpacker's license and destination dialogs on the simulated machine: each showing is
// written to the transcript ("[Dialog 102] title", "[Dialog 103] title: entry") and answered from
// the machine's dialog script (the profile's "dialogs" member, see this folder's README); a dialog the profile does
// not answer is asked on the terminal, or without one declined or cancelled.
#pragma once

#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "simulator/simulated_machine/dialog_script_section.h"

namespace platform::host {

class HostDialogs final : public Dialogs {
 public:
  // Standard input when it is a terminal, else none.
  static std::istream* InteractiveStdin();

  // Answers from `script`; what it leaves out is asked on `terminal` (when given). Showings go
  // to `transcript` (standard error by default).
  explicit HostDialogs(const simulator::DialogScriptSection& script, std::istream* terminal = InteractiveStdin());
  HostDialogs(const simulator::DialogScriptSection& script, std::istream* terminal, std::ostream& transcript);

  bool RegisterBrowserHost() override;
  LicenseAnswer ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) override;
  int ShowDestinationDialog(const std::u16string& title, std::u16string& folder) override;

 private:
  struct DestinationAnswer {
    std::optional<std::u16string> entry;  // what the user types over the preset; none keeps it
    int result = 1;                       // 1 OK, 2 Cancel, other results show the dialog again
  };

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
