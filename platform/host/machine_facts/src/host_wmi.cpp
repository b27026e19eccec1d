#include "platform/host/host_wmi.h"

#include <string_view>

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

namespace platform::host {
namespace {

constexpr std::u16string_view kLocalMachinePrefix = u"\\\\.\\";

// Namespaces are named with or without the local machine ("\\.\root\cimv2" or "root\cimv2").
std::u16string_view WithoutLocalMachine(std::u16string_view name) {
  if (name.starts_with(kLocalMachinePrefix)) name.remove_prefix(kLocalMachinePrefix.size());
  return name;
}

bool ReadOptionalResult(const nlohmann::json& wmi, const char* name, HResult& result, std::string& error) {
  if (!wmi.contains(name)) return true;
  uint32_t code = 0;
  if (!simulator::JsonReader(error).ResultCode(wmi.at(name), std::string("/wmi/") + name, code)) return false;
  result = static_cast<HResult>(code);
  return true;
}

}  // namespace

bool HostWmi::FromProfile(const nlohmann::json& machine, std::unique_ptr<HostWmi>& wmi, std::string& error) {
  std::unique_ptr<HostWmi> made(new HostWmi());
  if (machine.is_object() && machine.contains("wmi")) {
    const nlohmann::json& member = machine.at("wmi");
    if (!member.is_object()) {
      error = "/wmi: expected an object";
      return false;
    }
    if (!ReadOptionalResult(member, "comApartmentResult", made->apartmentResult_, error) ||
        !ReadOptionalResult(member, "comSecurityResult", made->securityResult_, error)) {
      return false;
    }
    if (member.contains("namespaces") && !ParseNamespaces(member.at("namespaces"), *made, error)) return false;
    if (member.contains("queryFaults")) {
      const nlohmann::json& faults = member.at("queryFaults");
      if (!faults.is_object()) {
        error = "/wmi/queryFaults: expected an object of class names and result codes";
        return false;
      }
      for (const auto& [className, result] : faults.items()) {
        uint32_t code = 0;
        if (!simulator::JsonReader(error).ResultCode(result, "/wmi/queryFaults/" + className, code)) return false;
        made->queryFaults_.push_back({base::FromUtf8(className), static_cast<HResult>(code)});
      }
    }
  }
  wmi = std::move(made);
  return true;
}

bool HostWmi::ParseNamespaces(const nlohmann::json& namespaces, HostWmi& wmi, std::string& error) {
  if (!namespaces.is_object()) {
    error = "/wmi/namespaces: expected an object of namespaces";
    return false;
  }
  for (const auto& [namespaceName, classes] : namespaces.items()) {
    const std::string path = "/wmi/namespaces/" + namespaceName;
    if (!classes.is_object()) {
      error = path + ": expected an object of classes";
      return false;
    }
    WmiNamespace parsed{std::u16string(WithoutLocalMachine(base::FromUtf8(namespaceName))), {}};
    for (const auto& [className, instances] : classes.items()) {
      WmiClass wmiClass{base::FromUtf8(className), {}};
      if (!ParseClass(instances, path + "/" + className, wmiClass, error)) return false;
      parsed.classes.push_back(std::move(wmiClass));
    }
    wmi.namespaces_.push_back(std::move(parsed));
  }
  return true;
}

bool HostWmi::ParseClass(const nlohmann::json& instances, const std::string& path, WmiClass& wmiClass,
                         std::string& error) {
  if (!instances.is_array()) {
    error = path + ": expected an array of instances";
    return false;
  }
  for (size_t i = 0; i < instances.size(); ++i) {
    const nlohmann::json& properties = instances[i];
    if (!properties.is_object()) {
      error = path + "/" + std::to_string(i) + ": expected an object of properties";
      return false;
    }
    Instance instance;
    for (const auto& [name, value] : properties.items()) {
      // Only strings are texts (VT_BSTR); numbers, booleans and null stand for other types.
      instance[base::FromUtf8(name)] =
          value.is_string() ? Value{true, base::FromUtf8(value.get<std::string>())} : Value{false, {}};
    }
    wmiClass.instances.push_back(std::move(instance));
  }
  return true;
}

HResult HostWmi::InitializeComApartment() {
  if (apartmentResult_ == kSOk || apartmentResult_ == kSFalse) ++apartments_;
  return apartmentResult_;
}

HResult HostWmi::InitializeComSecurity() { return securityResult_; }

void HostWmi::UninitializeCom() {
  if (apartments_ > 0) --apartments_;
}

const HostWmi::WmiNamespace* HostWmi::FindNamespace(const std::u16string& name) const {
  for (const WmiNamespace& candidate : namespaces_) {
    if (base::EqualsIgnoreCase(candidate.name, WithoutLocalMachine(name))) return &candidate;
  }
  return nullptr;
}

HResult HostWmi::QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                       const std::u16string& propertyName,
                                       std::vector<WmiInstanceProperty>& instances) {
  instances.clear();
  // Without an apartment on the thread, CoCreateInstance of the locator fails.
  if (apartments_ == 0) return static_cast<HResult>(0x800401F0);  // CO_E_NOTINITIALIZED
  for (const QueryFault& fault : queryFaults_) {
    if (base::EqualsIgnoreCase(fault.className, className)) return fault.result;
  }
  const WmiNamespace* found = FindNamespace(wmiNamespace);
  if (found == nullptr) return kWbemEInvalidNamespace;
  for (const WmiClass& wmiClass : found->classes) {
    // Class names ignore case in WMI; the property names a caller compares do not.
    if (!base::EqualsIgnoreCase(wmiClass.name, className)) continue;
    for (const Instance& instance : wmiClass.instances) {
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
