#include "platform/host/host_windowing.h"

#include <algorithm>

#include "base/text.h"

namespace platform::host {

bool HostWindowing::IsRegistered(const std::u16string& className) const {
  return std::any_of(classes_.begin(), classes_.end(),
                     [&](const std::u16string& known) { return base::EqualsIgnoreCase(known, className); });
}

bool HostWindowing::RegisterOwnerWindowClass(const std::u16string& className) {
  if (faults_.registerWindowClass != 0) {
    lastError_ = faults_.registerWindowClass;
    return false;
  }
  if (IsRegistered(className)) {
    lastError_ = kErrorClassAlreadyExists;
    return false;
  }
  classes_.push_back(className);
  return true;
}

WindowHandle HostWindowing::CreateHiddenOwnerWindow(const std::u16string& className, const std::u16string&) {
  if (faults_.createWindow != 0) {
    lastError_ = faults_.createWindow;
    return 0;
  }
  if (!IsRegistered(className)) {
    lastError_ = kErrorCannotFindWndClass;
    return 0;
  }
  const WindowHandle window = nextWindow_;
  nextWindow_ += 0x10;
  windows_.push_back(window);
  return window;
}

void HostWindowing::DestroyOwnerWindow(WindowHandle window) { std::erase(windows_, window); }

}  // namespace platform::host
