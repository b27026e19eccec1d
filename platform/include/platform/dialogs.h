// The unpacker's two modal dialogs from the program's resources, without an owner window: the
// license dialog (id 102) with the license text shown in a hosted web-browser control, and the
// destination dialog (id 103) with one edit field. What the dialogs decide stays with the
// caller (which text, whether an entry is valid); the backends show them and report the answer.
#pragma once

#include <string>

namespace platform {

enum class LicenseAnswer {
  Accepted,     // Yes
  Declined,     // No, Escape or the close box
  HostFailed,   // the browser host or the browser could not be created: the dialog ended at once
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Registers the control-hosting window class "AtlAxWin140" (done once at start-up). False when
  // the class cannot be registered.
  virtual bool RegisterBrowserHost() = 0;
  // Dialog 102 with `title` as caption and `licenseHtml` loaded into the browser.
  virtual LicenseAnswer ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) = 0;
  // Dialog 103 with `title` as caption; `folder` holds the preset on entry and the entry after OK
  // (at most 259 code units). Returns the dialog's result: 1 OK, 2 Cancel, anything else to be
  // shown again.
  virtual int ShowDestinationDialog(const std::u16string& title, std::u16string& folder) = 0;
};

}  // namespace platform
