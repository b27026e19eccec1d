#include "fake_resources.h"

namespace fakes {

class FakeResources::Module : public platform::ResourceModule {
 public:
  Module(FakeResources& owner, const ModuleData& data) : owner_(owner), data_(data) { ++owner_.openModules; }
  ~Module() override { --owner_.openModules; }

  platform::Win32Error FindRcData(uint16_t id, std::span<const uint8_t>& data,
                                  platform::ResourceStep& failedStep) override {
    const auto failure = owner_.failures_.find(id);
    if (failure != owner_.failures_.end()) {
      failedStep = failure->second.step;
      return failure->second.error;
    }
    const auto found = data_.rcData.find(id);
    if (found == data_.rcData.end()) {
      failedStep = platform::ResourceStep::Find;
      return data_.rcData.empty() ? platform::kErrorResourceTypeNotFound : platform::kErrorResourceNameNotFound;
    }
    if (found->second.empty()) {
      failedStep = platform::ResourceStep::Lock;
      return platform::kErrorResourceDataNotFound;
    }
    data = found->second;
    return platform::kErrorSuccess;
  }

 private:
  FakeResources& owner_;
  const ModuleData& data_;
};

void FakeResources::AddRcData(uint16_t id, std::vector<uint8_t> bytes, const std::u16string& module) {
  modules_[module].rcData[id] = std::move(bytes);
}

void FakeResources::FailStep(uint16_t id, platform::ResourceStep step, platform::Win32Error error) {
  failures_[id] = {step, error};
}

platform::Win32Error FakeResources::OpenModule(const std::u16string& file,
                                               std::unique_ptr<platform::ResourceModule>& module) {
  const auto found = modules_.find(file);
  if (found == modules_.end()) {
    if (!file.empty()) return platform::kErrorModNotFound;
    module = std::make_unique<Module>(*this, modules_[file]);
    return platform::kErrorSuccess;
  }
  module = std::make_unique<Module>(*this, found->second);
  return platform::kErrorSuccess;
}

std::u16string FakeResources::LoadString(uint32_t id) {
  const auto found = strings_.find(id);
  return found == strings_.end() ? std::u16string() : found->second;
}

}  // namespace fakes
