// Dialogs on the program's own dialog resources 102 and 103, with our own control host for the
// license dialog's web browser (MinGW has no ATL). COM must be initialised on the calling thread
// (single-threaded apartment).
#pragma once

#include "platform/dialogs.h"

namespace platform::win32 {

class Win32Dialogs final : public Dialogs {
 public:
  bool RegisterBrowserHost() override;
  LicenseAnswer ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) override;
  int ShowDestinationDialog(const std::u16string& title, std::u16string& folder) override;
};

}  // namespace platform::win32
