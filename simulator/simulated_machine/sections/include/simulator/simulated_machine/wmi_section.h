// The profile's "wmi" member: the COM set-up results and the WMI class instances of the machine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simulator {

struct WmiSection {
  struct Value {
    bool isText = false;  // only strings are texts (VT_BSTR); numbers, booleans and null are other types
    std::u16string text;
  };
  using Instance = std::map<std::u16string, Value>;  // property name (exact) -> value
  struct Class {
    std::u16string name;
    std::vector<Instance> instances;
  };
  struct Namespace {
    std::u16string name;  // as the profile spells it, "\\.\root\wmi" or "root\wmi"
    std::vector<Class> classes;
  };
  struct QueryFault {
    std::u16string className;
    uint32_t result = 0;
  };

  uint32_t comApartmentResult = 0;
  uint32_t comSecurityResult = 0;
  std::vector<Namespace> namespaces;
  std::vector<QueryFault> queryFaults;
};

// Reads the "wmi" member of the machine document; a machine without one has COM and no namespaces.
// False with `error` naming the JSON path at fault ("/wmi/namespaces: ...").
bool ReadWmiSection(const nlohmann::json& machine, WmiSection& section, std::string& error);

}  // namespace simulator
