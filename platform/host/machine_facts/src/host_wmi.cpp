#include "platform/host/host_wmi.h"

#include <string_view>

#include "base/text.h"

namespace platform::host {
namespace {

constexpr std::u16string_view kLocalMachinePrefix = u"\\\\.\\";

// Namespaces are named with or without the local machine ("\\.\root\cimv2" or "root\cimv2").
std::u16string_view WithoutLocalMachine(std::u16string_view name) {
  if (name.starts_with(kLocalMachinePrefix)) name.remove_prefix(kLocalMachinePrefix.size());
  return name;
}

}  // namespace

HResult HostWmi::InitializeComApartment() {
  const auto result = static_cast<HResult>(section_.comApartmentResult);
  if (result == kSOk || result == kSFalse) ++apartments_;
  return result;
}

HResult HostWmi::InitializeComSecurity() { return static_cast<HResult>(section_.comSecurityResult); }

void HostWmi::UninitializeCom() {
  if (apartments_ > 0) --apartments_;
}

const simulator::WmiSection::Namespace* HostWmi::FindNamespace(const std::u16string& name) const {
  for (const simulator::WmiSection::Namespace& candidate : section_.namespaces) {
    if (base::EqualsIgnoreCase(WithoutLocalMachine(candidate.name), WithoutLocalMachine(name))) return &candidate;
  }
  return nullptr;
}

HResult HostWmi::QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                       const std::u16string& propertyName,
                                       std::vector<WmiInstanceProperty>& instances) {
  instances.clear();
  // Without an apartment on the thread, CoCreateInstance of the locator fails.
  if (apartments_ == 0) return static_cast<HResult>(0x800401F0);  // CO_E_NOTINITIALIZED
  for (const simulator::WmiSection::QueryFault& fault : section_.queryFaults) {
    if (base::EqualsIgnoreCase(fault.className, className)) return static_cast<HResult>(fault.result);
  }
  const simulator::WmiSection::Namespace* found = FindNamespace(wmiNamespace);
  if (found == nullptr) return kWbemEInvalidNamespace;
  for (const simulator::WmiSection::Class& wmiClass : found->classes) {
    // Class names ignore case in WMI; the property names a caller compares do not.
    if (!base::EqualsIgnoreCase(wmiClass.name, className)) continue;
    for (const simulator::WmiSection::Instance& instance : wmiClass.instances) {
      const auto property = instance.find(propertyName);
      if (property == instance.end()) {
        instances.push_back({kWbemENotFound, false, {}});
      } else {
        instances.push_back({kSOk, property->second.isText, property->second.text});
      }
    }
    return kSOk;
  }
  return kWbemEInvalidClass;
}

}  // namespace platform::host
