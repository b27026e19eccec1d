// COM and WMI of the simulated machine: the COM set-up results and the class instances of the
// machine's WMI section (the profile's "wmi" member, see this folder's README).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/wmi.h"
#include "simulator/simulated_machine/wmi_section.h"

namespace platform::host {

class HostWmi final : public Wmi {
 public:
  explicit HostWmi(simulator::WmiSection section) : section_(std::move(section)) {}

  HResult InitializeComApartment() override;
  HResult InitializeComSecurity() override;
  void UninitializeCom() override;
  HResult QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                const std::u16string& propertyName, std::vector<WmiInstanceProperty>& instances) override;

 private:
  const simulator::WmiSection::Namespace* FindNamespace(const std::u16string& name) const;

  simulator::WmiSection section_;
  int apartments_ = 0;
};

}  // namespace platform::host
