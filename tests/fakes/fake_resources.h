// Resources held in memory: RT_RCDATA per module file (empty name: the program's own file) and
// one string table; failures of each lookup step can be injected per id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace fakes {

class FakeResources : public platform::Resources {
 public:
  void AddRcData(uint16_t id, std::vector<uint8_t> bytes, const std::u16string& module = u"");
  void AddString(uint32_t id, std::u16string text) { strings_[id] = std::move(text); }
  // The next lookups of `id` fail at `step` with `error`.
  void FailStep(uint16_t id, platform::ResourceStep step, platform::Win32Error error);

  platform::Win32Error OpenModule(const std::u16string& file, std::unique_ptr<platform::ResourceModule>& module) override;
  std::u16string LoadString(uint32_t id) override;

  int openModules = 0;  // modules currently open

 private:
  struct Failure {
    platform::ResourceStep step;
    platform::Win32Error error;
  };
  struct ModuleData {
    std::map<uint16_t, std::vector<uint8_t>> rcData;
  };
  class Module;

  std::map<std::u16string, ModuleData> modules_;
  std::map<uint16_t, Failure> failures_;
  std::map<uint32_t, std::u16string> strings_;
};

}  // namespace fakes
