// Resources on the module resource calls (FindResourceW, LoadResource, LockResource) and LoadStringW.
#pragma once

#include "platform/resources.h"

namespace platform::win32 {

class Win32Resources final : public Resources {
 public:
  Win32Error OpenModule(const std::u16string& file, std::unique_ptr<ResourceModule>& module) override;
  std::u16string LoadString(uint32_t id) override;
};

}  // namespace platform::win32
