// RT_RCDATA resources of the program's own file or of another program file loaded as data, and
// the string tables that the system's resource loading picks by user-interface language.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

// Which step of finding a resource failed (FindResource, LoadResource, LockResource/SizeofResource).
enum class ResourceStep { Find, Load, Lock };

class ResourceModule {
 public:
  virtual ~ResourceModule() = default;
  // Finds, loads and locks RT_RCDATA resource `id`. The bytes stay valid while the module lives.
  // On failure `failedStep` says which step failed; an empty resource fails at Lock.
  virtual Win32Error FindRcData(uint16_t id, std::span<const uint8_t>& data, ResourceStep& failedStep) = 0;
};

class Resources {
 public:
  virtual ~Resources() = default;
  // The program's own module (empty `file`), or `file` loaded as a data file
  // (LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE), released when the module object goes.
  virtual Win32Error OpenModule(const std::u16string& file, std::unique_ptr<ResourceModule>& module) = 0;
  // LoadStringW of the program's string table in the language the system picks; empty when
  // the string is missing.
  virtual std::u16string LoadString(uint32_t id) = 0;
};

}  // namespace platform
