#include "win32_dialogs.h"

#include "browser_host.h"
#include "destination_dialog.h"
#include "license_dialog.h"

namespace platform::win32 {

bool Win32Dialogs::RegisterBrowserHost() { return RegisterBrowserHostClass(GetModuleHandleW(nullptr)); }

LicenseAnswer Win32Dialogs::ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) {
  return RunLicenseDialog(GetModuleHandleW(nullptr), title, licenseHtml);
}

int Win32Dialogs::ShowDestinationDialog(const std::u16string& title, std::u16string& folder) {
  return RunDestinationDialog(GetModuleHandleW(nullptr), title, folder);
}

}  // namespace platform::win32
