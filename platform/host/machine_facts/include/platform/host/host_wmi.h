// COM and WMI of the simulated machine: the COM set-up results and the class instances that the
// machine profile's "wmi" member describes (see this folder's README).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/wmi.h"

namespace platform::host {

class HostWmi final : public Wmi {
 public:
  // Reads the "wmi" member of the machine document; a machine without one has COM and no WMI
  // namespaces. False with `error` naming the member at fault ("/wmi/namespaces: ...").
  static bool FromProfile(const nlohmann::json& machine, std::unique_ptr<HostWmi>& wmi, std::string& error);

  HResult InitializeComApartment() override;
  HResult InitializeComSecurity() override;
  void UninitializeCom() override;
  HResult QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                const std::u16string& propertyName, std::vector<WmiInstanceProperty>& instances) override;

 private:
  struct Value {
    bool isText = false;
    std::u16string text;
  };
  using Instance = std::map<std::u16string, Value>;  // property name (exact) -> value
  struct WmiClass {
    std::u16string name;
    std::vector<Instance> instances;
  };
  struct WmiNamespace {
    std::u16string name;  // without the "\\.\" of the local machine
    std::vector<WmiClass> classes;
  };
  struct QueryFault {
    std::u16string className;
    HResult result = kSOk;
  };

  HostWmi() = default;
  static bool ParseNamespaces(const nlohmann::json& namespaces, HostWmi& wmi, std::string& error);
  static bool ParseClass(const nlohmann::json& instances, const std::string& path, WmiClass& wmiClass,
                         std::string& error);
  const WmiNamespace* FindNamespace(const std::u16string& name) const;

  HResult apartmentResult_ = kSOk;
  HResult securityResult_ = kSOk;
  int apartments_ = 0;
  std::vector<WmiNamespace> namespaces_;
  std::vector<QueryFault> queryFaults_;
};

}  // namespace platform::host
