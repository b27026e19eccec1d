#include "driver_config.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator::driver {
namespace {

using nlohmann::json;

bool ReadClassName(JsonReader& reader, const json& value, const std::string& where, base::Guid& out) {
  std::string name;
  if (!reader.Text(value, where, name)) return false;
  if (name == "kind1") {
    out = kSessionDriverClass;
  } else if (name == "kind2") {
    out = kCapsuleDriverClass;
  } else {
    reader.Fail(where, "expected \"kind1\" or \"kind2\"");
    return false;
  }
  return true;
}

void ReadHeader(JsonReader& reader, const json& object, const std::string& where, MiscTableHeaderFields& fields) {
  reader.Members(object, where,
                 {"biosId", "version", "serial", "modelNumber", "modelExtension", "extendedModelLength",
                  "directoryAddress", "attribute", "byte91", "byte92"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "biosId") {
                     reader.Text(value, at, fields.biosId);
                   } else if (name == "version") {
                     if (!value.is_array() || value.size() != 5) {
                       reader.Fail(at, "expected 5 numbers: major, minor, level, suffix, M number");
                       return;
                     }
                     for (size_t i = 0; i < 5; ++i) reader.Number(value[i], at, fields.version[i]);
                   } else if (name == "serial") {
                     std::string serial;
                     if (!reader.Text(value, at, serial)) return;
                     uint32_t number = 0;
                     const auto [end, ec] = std::from_chars(serial.data() + std::min<size_t>(5, serial.size()),
                                                            serial.data() + serial.size(), number);
                     if (serial.size() < 6 || ec != std::errc() || end != serial.data() + serial.size() ||
                         number > 0xFFFFFF) {
                       reader.Fail(at, "expected 5 characters and a number (\"ABCDE12345\")");
                       return;
                     }
                     fields.serialCharacters = serial.substr(0, 5);
                     fields.serialNumber = number;
                   } else if (name == "modelNumber") {
                     reader.Text(value, at, fields.modelNumber);
                   } else if (name == "modelExtension") {
                     reader.Text(value, at, fields.modelExtension);
                   } else if (name == "extendedModelLength") {
                     reader.Number(value, at, fields.extendedModelLength);
                   } else if (name == "directoryAddress") {
                     reader.Number(value, at, fields.directoryAddress);
                   } else if (name == "attribute") {
                     reader.Number(value, at, fields.attribute);
                   } else if (name == "byte91") {
                     reader.Number(value, at, fields.byte91);
                   } else {
                     reader.Number(value, at, fields.byte92);
                   }
                 });
}

void ReadMiscTable(JsonReader& reader, const json& object, const std::string& where, MiscTable& table) {
  MiscTableHeaderFields fields;
  std::vector<uint8_t> headerBytes;
  bool haveFields = false;
  reader.Members(object, where, {"header", "headerHex", "entries"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "header") {
                     haveFields = true;
                     ReadHeader(reader, value, at, fields);
                   } else if (name == "headerHex") {
                     if (reader.Hex(value, at, headerBytes) && headerBytes.size() != kMiscTableHeaderSize) {
                       reader.Fail(at, "expected 128 bytes");
                     }
                   }  // "entries" is read below
                 });
  if (!reader.ok()) return;
  if (!headerBytes.empty()) {
    std::copy(headerBytes.begin(), headerBytes.end(), table.header.begin());
  } else if (haveFields) {
    if (fields.extendedModelLength == 0 && !fields.modelExtension.empty()) {
      fields.extendedModelLength = static_cast<uint8_t>(11 + fields.modelExtension.size());
    }
    table.header = BuildMiscTableHeader(fields);
  }
  const auto entries = object.find("entries");
  if (entries == object.end()) return;
  if (!entries->is_object()) {
    reader.Fail(where + "/entries", "expected an object of hex texts by entry id");
    return;
  }
  for (const auto& [id, data] : entries->items()) {
    const std::string at = where + "/entries/" + id;
    uint16_t entryId = 0;
    std::vector<uint8_t> bytes;
    if (reader.Number(json(id), at, entryId) && reader.Hex(data, at, bytes)) table.entries[entryId] = std::move(bytes);
  }
}

void ReadRegistryValue(JsonReader& reader, const json& object, const std::string& where, RegistrySeed& seed) {
  bool haveType = false;
  reader.Members(object, where, {"path", "name", "type", "dword", "string", "hex"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   std::string text;
                   if (name == "path" && reader.Text(value, at, text)) {
                     seed.path = base::FromUtf8(text);
                   } else if (name == "name" && reader.Text(value, at, text)) {
                     seed.name = base::FromUtf8(text);
                   } else if (name == "type") {
                     haveType = reader.Number(value, at, seed.value.type);
                   } else if (name == "dword") {
                     uint32_t dword = 0;
                     if (!reader.Number(value, at, dword)) return;
                     seed.value.data = {static_cast<uint8_t>(dword), static_cast<uint8_t>(dword >> 8),
                                        static_cast<uint8_t>(dword >> 16), static_cast<uint8_t>(dword >> 24)};
                     if (!haveType) seed.value.type = 4;  // REG_DWORD
                   } else if (name == "string" && reader.Text(value, at, text)) {
                     seed.value.data.clear();
                     for (char16_t c : base::FromUtf8(text) + u'\0') {
                       seed.value.data.push_back(static_cast<uint8_t>(c));
                       seed.value.data.push_back(static_cast<uint8_t>(c >> 8));
                     }
                     if (!haveType) seed.value.type = 1;  // REG_SZ
                   } else if (name == "hex") {
                     reader.Hex(value, at, seed.value.data);
                     if (!haveType) seed.value.type = 3;  // REG_BINARY
                   }
                 });
  if (reader.ok() && (seed.path.empty() || seed.name.empty())) reader.Fail(where, "needs \"path\" and \"name\"");
}

template <typename Fault>
void ReadRepetition(JsonReader& reader, const std::string& name, const json& value, const std::string& at, Fault& fault) {
  if (name == "count") {
    reader.Number(value, at, fault.count);
  } else if (name == "after") {
    reader.Number(value, at, fault.after);
  } else if (name == "error") {
    reader.Number(value, at, fault.error);
  }
}

void ReadFaults(JsonReader& reader, const json& object, const std::string& where, DriverConfig& config) {
  auto eachItem = [&](const json& list, const std::string& at, auto read) {
    if (!list.is_array()) {
      reader.Fail(at, "expected a list");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) read(list[i], at + "/" + std::to_string(i));
  };
  reader.Members(object, where, {"controls", "misc", "discovery"},
                 [&](const std::string& name, const json& list, const std::string& at) {
                   if (name == "controls") {
                     eachItem(list, at, [&](const json& item, const std::string& itemAt) {
                       ControlFault fault;
                       reader.Members(item, itemAt, {"code", "error", "replyLength", "count", "after"},
                                      [&](const std::string& n, const json& v, const std::string& a) {
                                        if (n == "code") {
                                          reader.Number(v, a, fault.code);
                                        } else if (n == "replyLength") {
                                          uint32_t length = 0;
                                          if (reader.Number(v, a, length)) fault.replyLength = length;
                                        } else {
                                          ReadRepetition(reader, n, v, a, fault);
                                        }
                                      });
                       config.controlFaults.push_back(fault);
                     });
                   } else if (name == "misc") {
                     eachItem(list, at, [&](const json& item, const std::string& itemAt) {
                       MiscFault fault;
                       reader.Members(item, itemAt, {"function", "status", "error", "count", "after"},
                                      [&](const std::string& n, const json& v, const std::string& a) {
                                        if (n == "function") {
                                          reader.Number(v, a, fault.function);
                                          fault.function &= 0x7FFF;
                                        } else if (n == "status") {
                                          uint8_t status = 0;
                                          if (reader.Number(v, a, status)) fault.status = status;
                                        } else {
                                          ReadRepetition(reader, n, v, a, fault);
                                        }
                                      });
                       config.miscFaults.push_back(fault);
                     });
                   } else {
                     eachItem(list, at, [&](const json& item, const std::string& itemAt) {
                       DiscoveryFault fault;
                       reader.Members(item, itemAt, {"step", "class", "error", "count", "after"},
                                      [&](const std::string& n, const json& v, const std::string& a) {
                                        if (n == "step") {
                                          static const std::pair<const char*, DiscoveryStep> kSteps[] = {
                                              {"GetClassDevices", DiscoveryStep::GetClassDevices},
                                              {"EnumInterface", DiscoveryStep::EnumInterface},
                                              {"InterfaceDetail", DiscoveryStep::InterfaceDetail},
                                              {"OpenDevRegKey", DiscoveryStep::OpenDevRegKey},
                                              {"QueryValue", DiscoveryStep::QueryValue},
                                              {"CreateFile", DiscoveryStep::CreateFile}};
                                          std::string step;
                                          if (!reader.Text(v, a, step)) return;
                                          bool found = false;
                                          for (const auto& [text, value] : kSteps) {
                                            if (step == text) {
                                              fault.step = value;
                                              found = true;
                                            }
                                          }
                                          if (!found) reader.Fail(a, "unknown discovery step");
                                        } else if (n == "class") {
                                          base::Guid guid{};
                                          if (ReadClassName(reader, v, a, guid)) fault.interfaceClass = guid;
                                        } else {
                                          ReadRepetition(reader, n, v, a, fault);
                                        }
                                      });
                       config.discoveryFaults.push_back(fault);
                     });
                   }
                 });
}

MiscTableHeaderFields DefaultHeaderFields() {
  MiscTableHeaderFields fields;
  fields.biosId = "KVLNB0100000000A";
  fields.version = {1, 0x00, 0x10, 0, 0};
  fields.serialCharacters = "KVLAB";
  fields.serialNumber = 12345;
  fields.modelNumber = "KVL-NB01-ENA";
  return fields;
}

}  // namespace

bool ParseDriverConfig(const json& machine, DriverConfig& config, std::string& error) {
  error.clear();
  config = DriverConfig{};
  config.description.driverVersion = u"1.0.8.0";
  config.description.devicePath = u"\\\\?\\ACPI#KVL0A01#0";
  config.miscTable.header = BuildMiscTableHeader(DefaultHeaderFields());
  const auto member = machine.is_object() ? machine.find("driver") : machine.end();
  bool classesGiven = false;
  JsonReader reader(error);
  if (machine.is_object() && member != machine.end()) {
    reader.Members(*member, "/driver",
                   {"kind", "interfaceClasses", "DriverVersion", "devicePath", "encryption", "miscTable", "registry",
                    "faults"},
                   [&](const std::string& name, const json& value, const std::string& at) {
                     std::string text;
                     if (name == "kind") {
                       uint32_t kind = 0;
                       if (!reader.Number(value, at, kind)) return;
                       if (kind != 1 && kind != 2) reader.Fail(at, "expected 1 or 2");
                       config.description.kind = static_cast<DriverKind>(kind);
                     } else if (name == "interfaceClasses") {
                       classesGiven = true;
                       if (!value.is_array()) {
                         reader.Fail(at, "expected a list of \"kind1\" / \"kind2\"");
                         return;
                       }
                       for (const json& item : value) {
                         base::Guid guid{};
                         if (!ReadClassName(reader, item, at, guid)) return;
                         (guid == kSessionDriverClass ? config.description.sessionClassPresent
                                                      : config.description.capsuleClassPresent) = true;
                       }
                     } else if (name == "DriverVersion") {
                       if (value.is_null()) {
                         config.description.driverVersion.reset();
                       } else if (reader.Text(value, at, text)) {
                         config.description.driverVersion = base::FromUtf8(text);
                       }
                     } else if (name == "devicePath" && reader.Text(value, at, text)) {
                       config.description.devicePath = base::FromUtf8(text);
                     } else if (name == "encryption") {
                       reader.Flag(value, at, config.description.encryption);
                     } else if (name == "miscTable") {
                       ReadMiscTable(reader, value, at, config.miscTable);
                     } else if (name == "registry") {
                       if (!value.is_array()) {
                         reader.Fail(at, "expected a list");
                         return;
                       }
                       for (size_t i = 0; i < value.size(); ++i) {
                         RegistrySeed seed;
                         ReadRegistryValue(reader, value[i], at + "/" + std::to_string(i), seed);
                         config.registry.push_back(std::move(seed));
                       }
                     } else if (name == "faults") {
                       ReadFaults(reader, value, at, config);
                     }
                   });
  }
  if (!classesGiven) {
    (config.description.kind == DriverKind::Capsule ? config.description.capsuleClassPresent
                                                    : config.description.sessionClassPresent) = true;
  }
  return reader.ok();
}

}  // namespace simulator::driver
