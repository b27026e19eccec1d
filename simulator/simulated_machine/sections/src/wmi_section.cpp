/*
 * Reads the "wmi" member: two COM result codes, then namespaces holding classes holding arrays of
 * property objects, then query faults that map class names to result codes. Names are kept exactly
 * as spelled and converted from UTF-8 to UTF-16. For a property value, only a string keeps its
 * text; any other JSON value is recorded as non-text with an empty text. ReadWmiSection empties
 * the section and passes each allowed member to a helper; its result is reader.ok().
 */
#include "simulator/simulated_machine/wmi_section.h"

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator {
namespace {

void ReadClass(JsonReader& reader, const nlohmann::json& instances, const std::string& at, WmiSection::Class& read) {
  reader.Items(instances, at, [&](size_t, const nlohmann::json& properties, const std::string& itemAt) {
    // An item that is not an object fails at "<class path>/<index>"; an empty object is still an
    // instance, just one with no properties.
    if (!properties.is_object()) return reader.Fail(itemAt, "expected an object of properties");
    WmiSection::Instance instance;
    for (const auto& [name, value] : properties.items()) {
      // Nested objects and arrays also fall into the non-text case, since only is_string() keeps
      // text.
      instance[base::FromUtf8(name)] = value.is_string() ? WmiSection::Value{true, base::FromUtf8(value.get<std::string>())}
                                                         : WmiSection::Value{false, {}};
    }
    read.instances.push_back(std::move(instance));
  });
}

// Stops at the first bad namespace or class. A namespace is appended only after all of its classes
// have been read, so a failed namespace never reaches the section.
void ReadNamespaces(JsonReader& reader, const nlohmann::json& namespaces, const std::string& at, WmiSection& section) {
  if (!namespaces.is_object()) return reader.Fail(at, "expected an object of namespaces");
  for (const auto& [namespaceName, classes] : namespaces.items()) {
    const std::string namespaceAt = at + "/" + namespaceName;
    if (!classes.is_object()) return reader.Fail(namespaceAt, "expected an object of classes");
    WmiSection::Namespace read{base::FromUtf8(namespaceName), {}};
    for (const auto& [className, instances] : classes.items()) {
      WmiSection::Class wmiClass{base::FromUtf8(className), {}};
      ReadClass(reader, instances, namespaceAt + "/" + className, wmiClass);
      // This check stops the loop at the first bad class instead of reading the remaining classes
      // after a fault.
      if (!reader.ok()) return;
      read.classes.push_back(std::move(wmiClass));
    }
    section.namespaces.push_back(std::move(read));
  }
}

// Each value must pass ResultCode; the tests accept a hex string and reject a boolean. The first
// failure returns without appending that fault or any later one.
void ReadQueryFaults(JsonReader& reader, const nlohmann::json& faults, const std::string& at, WmiSection& section) {
  if (!faults.is_object()) return reader.Fail(at, "expected an object of class names and result codes");
  for (const auto& [className, result] : faults.items()) {
    WmiSection::QueryFault fault{base::FromUtf8(className), 0};
    if (!reader.ResultCode(result, at + "/" + className, fault.result)) return;
    section.queryFaults.push_back(std::move(fault));
  }
}

}  // namespace

bool ReadWmiSection(const nlohmann::json& machine, WmiSection& section, std::string& error) {
  section = {};
  if (!machine.is_object() || !machine.contains("wmi")) return true;
  JsonReader reader(error);
  reader.Members(machine.at("wmi"), "/wmi",
                 {"comApartmentResult", "comSecurityResult", "namespaces", "queryFaults"},
                 [&](const std::string& name, const nlohmann::json& value, const std::string& at) {
                   if (name == "comApartmentResult") {
                     reader.ResultCode(value, at, section.comApartmentResult);
                   } else if (name == "comSecurityResult") {
                     reader.ResultCode(value, at, section.comSecurityResult);
                   } else if (name == "namespaces") {
                     ReadNamespaces(reader, value, at, section);
                   } else {
                     ReadQueryFaults(reader, value, at, section);
                   }
                 });
  return reader.ok();
}

}  // namespace simulator
