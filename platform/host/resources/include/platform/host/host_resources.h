// The host backend of platform::Resources. The program's own module is the string tables and
// RT_RCDATA items that the resource generator compiled into the program (resource_registry.h);
// any other module is a PE file read through the FileSystem port and searched like a file that
// Windows loads as data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host/resource_registry.h"
#include "platform/resources.h"

namespace platform::host {

class HostResources final : public Resources {
 public:
  // `language`: the user-interface LANGID whose strings LoadString prefers. The own module is
  // what the program registered.
  HostResources(FileSystem& files, uint16_t language);
  // The same with the own module's tables given (tests).
  HostResources(FileSystem& files, uint16_t language, std::vector<ResourceTables> ownTables);

  // Puts `record` in place of the own module's RT_RCDATA item `id` (added when the program has
  // none): the machine profile's stand-ins for a package's payloads.
  void ReplaceOwnRcData(uint16_t id, std::vector<uint8_t> record);

  // An empty `file` opens the own module. Otherwise the file system's error when the file cannot
  // be read, ERROR_BAD_EXE_FORMAT when it is not a PE image.
  Win32Error OpenModule(const std::u16string& file, std::unique_ptr<ResourceModule>& module) override;
  // The text in the preferred language, else in a language of the same primary language, else
  // in English (1033), else in the lowest language present; empty when the id is missing.
  std::u16string LoadString(uint32_t id) override;

 private:
  std::span<const ResourceTables> OwnTables() const;

  FileSystem& files_;
  uint16_t language_;
  std::optional<std::vector<ResourceTables>> ownTables_;
  std::map<uint16_t, std::vector<uint8_t>> replacedRcData_;
};

}  // namespace platform::host
