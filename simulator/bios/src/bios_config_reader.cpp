/*
 * Fills a BiosConfig from the "bios" member of a machine profile, starting from DefaultBiosConfig
 * so that any member left out keeps its default. ParseBiosConfig hands each known member to a
 * reader for its part, and every reader reports problems through the one shared JsonReader under
 * the member's path; the result is reader.ok(). Lists and maps (batteries, EC bytes, USB-PD
 * controllers, variables, statuses, supported masks, upload flags, check bits) are emptied before
 * they are read, so a given list replaces its default whole, while biosSettings adds to or
 * replaces default selectors one by one. The engine's capsule version and SKU follow the installed
 * ones unless the profile gives them.
 */
#include "simulator/bios/bios_config.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "base/guid.h"
#include "base/text.h"
#include "password_config_reader.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator::bios {
namespace {

using nlohmann::json;

// Byte limits on profile texts, and the largest serial number that fits in 24 bits.
constexpr size_t kBiosIdBytes = 16;
constexpr size_t kModelBytes = 20;
constexpr uint32_t kSerialNumberLimit = 0xFFFFFF;

// The limit counts bytes of the UTF-8 text, not characters, and is checked only after the text was
// read.
void ReadBoundedText(JsonReader& reader, const json& value, const std::string& at, size_t limit, std::string& out) {
  if (reader.Text(value, at, out) && out.size() > limit) {
    reader.Fail(at, "longer than " + std::to_string(limit) + " bytes");
  }
}

// "ABCDE12345": five characters and a number below 2^24; "" for a machine without one.
void ReadSerial(JsonReader& reader, const json& value, const std::string& at, BiosIdentity& identity) {
  std::string text;
  if (!reader.Text(value, at, text)) return;
  if (text.empty()) {
    // The 0xFF marker is what SerialText reads as "no serial".
    identity.serialCharacters = "\xFF";
    identity.serialNumber = 0;
    return;
  }
  uint32_t number = 0;
  // The number starts after the fifth byte, or at the end of a shorter text, and from_chars reads
  // it as plain decimal.
  const char* digits = text.data() + std::min<size_t>(5, text.size());
  const auto [end, ec] = std::from_chars(digits, text.data() + text.size(), number);
  // Each case fails: fewer than six bytes ("ABCDE"), no digits after the five characters, anything
  // after the digits ("ABCDE12x"), or a number above 0xFFFFFF. "ABCDE12345" passes with characters
  // "ABCDE" and number 12345.
  if (text.size() < 6 || ec != std::errc() || end != text.data() + text.size() || number > kSerialNumberLimit) {
    reader.Fail(at, "expected 5 characters and a number below 16777216 (\"ABCDE12345\") or \"\"");
    return;
  }
  identity.serialCharacters = text.substr(0, 5);
  identity.serialNumber = number;
}

void ReadIdentity(JsonReader& reader, const json& object, const std::string& where, BiosIdentity& identity) {
  reader.Members(object, where, {"biosId", "version", "build", "sVer", "serial", "model"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "biosId") {
                     ReadBoundedText(reader, value, at, kBiosIdBytes, identity.biosId);
                   } else if (name == "version") {
                     reader.Numbers(value, at, identity.version);
                   } else if (name == "build") {
                     reader.Number(value, at, identity.build);
                   } else if (name == "sVer") {
                     reader.Number(value, at, identity.sVer);
                   } else if (name == "serial") {
                     ReadSerial(reader, value, at, identity);
                   } else {
                     ReadBoundedText(reader, value, at, kModelBytes, identity.model);
                   }
                 });
}

void ReadEc(JsonReader& reader, const json& object, const std::string& where, EmbeddedController& ec) {
  reader.Members(object, where, {"present", "bus", "id", "version", "bytes"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "present") {
                     reader.Flag(value, at, ec.present);
                   } else if (name == "bus") {
                     reader.Number(value, at, ec.bus);
                   } else if (name == "id") {
                     reader.Number(value, at, ec.id);
                   } else if (name == "version") {
                     reader.Numbers(value, at, ec.version);
                   } else if (!value.is_object()) {
                     reader.Fail(at, "expected an object of byte values by EC address");
                   } else {
                     ec.bytes.clear();  // the member names every address it answers
                     for (const auto& [address, byte] : value.items()) {
                       uint8_t parsedAddress = 0;
                       // The address comes from the member's name, so it goes through
                       // reader.Number as a JSON string; only when it reads as a byte address is
                       // the value stored under that address.
                       if (reader.Number(json(address), at + "/" + address, parsedAddress)) {
                         reader.Number(byte, at + "/" + address, ec.bytes[parsedAddress]);
                       }
                     }
                   }
                 });
}

void ReadEngine(JsonReader& reader, const json& object, const std::string& where, ManagementEngine& me,
                bool& capsuleVersionGiven, bool& capsuleSkuGiven) {
  reader.Members(object, where, {"kind", "version", "sku", "capsuleVersion", "capsuleSku"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   std::string kind;
                   if (name == "kind") {
                     if (!reader.Text(value, at, kind)) return;
                     if (kind == "ME") {
                       me.kind = EngineKind::Me;
                     } else if (kind == "TXE") {
                       me.kind = EngineKind::Txe;
                     } else if (kind == "none") {
                       me.kind = EngineKind::None;
                     } else {
                       reader.Fail(at, "expected \"ME\", \"TXE\" or \"none\"");
                     }
                   } else if (name == "version") {
                     reader.Numbers(value, at, me.version);
                   } else if (name == "sku") {
                     reader.Number(value, at, me.sku);
                   } else if (name == "capsuleVersion") {
                     // The flags record that the profile gave these members, so ParseBiosConfig
                     // leaves them alone instead of copying the installed version and SKU.
                     capsuleVersionGiven = reader.Numbers(value, at, me.capsuleVersion);
                   } else {
                     capsuleSkuGiven = reader.Number(value, at, me.capsuleSku);
                   }
                 });
}

void ReadBatteries(JsonReader& reader, const json& list, const std::string& where, std::vector<Battery>& batteries) {
  batteries.clear();
  reader.Items(list, where, [&](size_t, const json& item, const std::string& at) {
    Battery battery;
    // A battery listed without "present" counts as present.
    battery.present = true;
    reader.Members(item, at, {"present", "version"}, [&](const std::string& name, const json& value, const std::string& a) {
      if (name == "present") {
        reader.Flag(value, a, battery.present);
      } else {
        reader.Numbers(value, a, battery.version);
      }
    });
    batteries.push_back(battery);
  });
}

void ReadBaseEc(JsonReader& reader, const json& object, const std::string& where, BaseEc& baseEc) {
  reader.Members(object, where, {"present", "version", "id"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "present") {
                     reader.Flag(value, at, baseEc.present);
                   } else if (name == "version") {
                     reader.Numbers(value, at, baseEc.version);
                   } else {
                     reader.Number(value, at, baseEc.id);
                   }
                 });
}

void ReadUsbPd(JsonReader& reader, const json& list, const std::string& where,
               std::array<UsbPdController, 2>& controllers) {
  // Both controllers start absent; more than two items fail before any is read, which also keeps
  // each index below two when the items are read.
  controllers = {};
  if (list.is_array() && list.size() > controllers.size()) {
    reader.Fail(where, "at most 2 controllers");
    return;
  }
  reader.Items(list, where, [&](size_t index, const json& item, const std::string& at) {
    UsbPdController& controller = controllers[index];
    // A listed controller without "present" counts as present.
    controller.present = true;
    reader.Members(item, at, {"present", "value", "ready"},
                   [&](const std::string& name, const json& value, const std::string& a) {
                     if (name == "present") {
                       reader.Flag(value, a, controller.present);
                     } else if (name == "value") {
                       reader.Number(value, a, controller.value);
                     } else {
                       reader.Flag(value, a, controller.ready);
                     }
                   });
  });
}

void ReadUpdateInterface(JsonReader& reader, const json& object, const std::string& where, UpdateInterface& ui) {
  reader.Members(object, where, {"major", "minor", "flags", "romSize", "biosSize", "upload", "uploadFlags"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "major") {
                     reader.Number(value, at, ui.major);
                   } else if (name == "minor") {
                     reader.Number(value, at, ui.minor);
                   } else if (name == "flags") {
                     reader.Number(value, at, ui.flags);
                   } else if (name == "romSize") {
                     reader.Number(value, at, ui.romSize);
                   } else if (name == "biosSize") {
                     reader.Number(value, at, ui.biosSize);
                   } else if (name == "upload") {
                     reader.Number(value, at, ui.upload);
                   } else {
                     // Items that do not read as 16-bit flags are left out, and the list read
                     // replaces any earlier upload flags.
                     std::vector<uint16_t> flags;
                     reader.Items(value, at, [&](size_t, const json& item, const std::string& a) {
                       uint16_t flag = 0;
                       if (reader.Number(item, a, flag)) flags.push_back(flag);
                     });
                     ui.uploadFlags = flags;
                   }
                 });
}

template <typename Map>
void ReadNumberMap(JsonReader& reader, const json& object, const std::string& where, const char* what, Map& out) {
  if (!object.is_object()) {
    reader.Fail(where, std::string("expected an object of ") + what);
    return;
  }
  out.clear();
  for (const auto& [key, value] : object.items()) {
    typename Map::key_type parsedKey{};
    if (reader.Number(json(key), where + "/" + key, parsedKey)) {
      reader.Number(value, where + "/" + key, out[parsedKey]);
    }
  }
}

// A list of set bit numbers.
template <size_t Bytes>
void ReadBits(JsonReader& reader, const json& list, const std::string& where, std::array<uint8_t, Bytes>& bits) {
  // Each item is a bit number counted from bit 0 of byte 0: with Bytes 4 the list [0, 9] gives
  // bytes 0x01 and 0x02. Bit numbers of Bytes * 8 or more fail.
  bits = {};
  reader.Items(list, where, [&](size_t, const json& item, const std::string& at) {
    uint32_t bit = 0;
    if (!reader.Number(item, at, bit)) return;
    if (bit >= Bytes * 8) {
      reader.Fail(at, "bit number above " + std::to_string(Bytes * 8 - 1));
      return;
    }
    bits[bit / 8] = static_cast<uint8_t>(bits[bit / 8] | (1u << (bit % 8)));
  });
}

void ReadWordBits(JsonReader& reader, const json& list, const std::string& where, uint32_t& word) {
  std::array<uint8_t, 4> bits{};
  ReadBits(reader, list, where, bits);
  // Byte 0 is the lowest: [0, 9] gives 0x00000201. Byte 3 is widened first because a uint8_t
  // promotes to int, and shifting 0x80 or more by 24 would overflow int.
  word = bits[0] | bits[1] << 8 | bits[2] << 16 | static_cast<uint32_t>(bits[3]) << 24;
}

void ReadCheckResults(JsonReader& reader, const json& object, const std::string& where, CheckResults& results) {
  reader.Members(object, where, {"bios", "me", "battery", "ec", "espiEc", "usbPd"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "bios") {
                     ReadBits(reader, value, at, results.bios);
                   } else {
                     // Every member other than "bios" names a 32-bit word; the last branch takes
                     // usbPd.
                     uint32_t& word = name == "me"        ? results.me
                                      : name == "battery" ? results.battery
                                      : name == "ec"      ? results.ec
                                      : name == "espiEc"  ? results.espiEc
                                                          : results.usbPd;
                     ReadWordBits(reader, value, at, word);
                   }
                 });
}

// {"name", "guid", "attributes", "size" or "data"}: `size` zero bytes, or `data` as hex.
void ReadVariables(JsonReader& reader, const json& list, const std::string& where,
                   std::vector<UefiVariable>& variables) {
  variables.clear();
  reader.Items(list, where, [&](size_t, const json& item, const std::string& at) {
    UefiVariable variable;
    // These track which members an item gave, for the checks after Members and for the size/data
    // exclusion.
    bool named = false, vendorGiven = false, sized = false;
    reader.Members(item, at, {"name", "guid", "attributes", "size", "data"},
                   [&](const std::string& name, const json& value, const std::string& a) {
                     std::string text;
                     if (name == "name") {
                       named = reader.Text(value, a, text) && !text.empty();
                       // A name that is not a string or is empty fails and leaves the variable's
                       // name as it was.
                       if (!named) return reader.Fail(a, "expected a variable name");
                       variable.name = base::FromUtf8(text);
                     } else if (name == "guid") {
                       if (!reader.Text(value, a, text)) return;
                       const std::optional<base::Guid> guid = base::ParseGuid(text);
                       if (!guid) return reader.Fail(a, "expected a GUID (\"EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9\")");
                       variable.vendor = *guid;
                       vendorGiven = true;
                     } else if (name == "attributes") {
                       reader.Number(value, a, variable.attributes);
                     } else if (sized) {
                       reader.Fail(a, "give either \"size\" or \"data\"");
                     } else if (name == "size") {
                       uint16_t size = 0;
                       sized = reader.Number(value, a, size);
                       // The size is read as 16 bits, so a variable holds at most 65535 zero
                       // bytes, the same bound "data" gets.
                       variable.data.assign(size, 0);
                     } else {
                       sized = reader.Hex(value, a, variable.data);
                       if (sized && variable.data.size() > 0xFFFF) reader.Fail(a, "longer than 65535 bytes");
                     }
                   });
    // A variable missing its name or GUID is reported at the item's path.
    if (!named || !vendorGiven) reader.Fail(at, "a variable needs \"name\" and \"guid\"");
    variables.push_back(std::move(variable));
  });
}

// {"<selector>": {"value", "bitWidth"}}: a selector named here replaces the default's.
void ReadBiosSettings(JsonReader& reader, const json& object, const std::string& where,
                      std::map<uint32_t, BiosSetting>& settings) {
  // Each key is a selector read into a byte; a key that does not read stops the loop, so later
  // selectors are not read.
  if (!object.is_object()) return reader.Fail(where, "expected an object of settings by selector");
  for (const auto& [key, item] : object.items()) {
    const std::string at = where + "/" + key;
    uint8_t selector = 0;
    if (!reader.Number(json(key), at, selector)) return;
    BiosSetting setting;
    // A setting named here starts from BiosSetting's defaults, not from the default
    // configuration's setting for that selector; a bitWidth outside 1 to 32 fails.
    reader.Members(item, at, {"value", "bitWidth"}, [&](const std::string& name, const json& value, const std::string& a) {
      if (name == "value") {
        reader.Number(value, a, setting.value);
      } else if (reader.Number(value, a, setting.bitWidth) && (setting.bitWidth == 0 || setting.bitWidth > 32)) {
        reader.Fail(a, "expected 1 to 32");
      }
    });
    // Selectors not named keep their defaults, such as the hard disk lock.
    settings[selector] = setting;
  }
}

}  // namespace

bool ParseBiosConfig(const json& machine, BiosConfig& config, std::string& error) {
  error.clear();
  // The defaults come first, so a profile that is not an object or has no "bios" member gets them
  // with an empty error and success.
  config = DefaultBiosConfig();
  const auto member = machine.is_object() ? machine.find("bios") : machine.end();
  if (!machine.is_object() || member == machine.end()) return true;
  JsonReader reader(error);
  bool capsuleVersionGiven = false;
  bool capsuleSkuGiven = false;
  reader.Members(*member, "/bios",
                 {"identity", "ec", "me", "batteries", "baseEc", "usbPd", "updateInterface", "statuses", "ecFlagWord",
                  "checkResults", "supported", "variables", "biosSettings", "passwords"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "identity") {
                     ReadIdentity(reader, value, at, config.identity);
                   } else if (name == "ec") {
                     ReadEc(reader, value, at, config.ec);
                   } else if (name == "me") {
                     ReadEngine(reader, value, at, config.me, capsuleVersionGiven, capsuleSkuGiven);
                   } else if (name == "batteries") {
                     ReadBatteries(reader, value, at, config.batteries);
                   } else if (name == "baseEc") {
                     ReadBaseEc(reader, value, at, config.baseEc);
                   } else if (name == "usbPd") {
                     ReadUsbPd(reader, value, at, config.usbPd);
                   } else if (name == "updateInterface") {
                     ReadUpdateInterface(reader, value, at, config.updateInterface);
                   } else if (name == "statuses") {
                     ReadNumberMap(reader, value, at, "statuses by function number", config.statuses);
                   } else if (name == "ecFlagWord") {
                     reader.Number(value, at, config.ecFlagWord);
                   } else if (name == "checkResults") {
                     ReadCheckResults(reader, value, at, config.checkResults);
                   } else if (name == "passwords") {
                     ReadPasswords(reader, value, at, config.passwords);
                   } else if (name == "supported") {
                     ReadNumberMap(reader, value, at, "masks by category", config.supported);
                   } else if (name == "variables") {
                     ReadVariables(reader, value, at, config.variables);
                   } else {
                     ReadBiosSettings(reader, value, at, config.biosSettings);
                   }
                 });
  // Copied after all members are read, so the installed version and SKU the profile gave are the
  // ones copied, whatever the member order.
  if (!capsuleVersionGiven) config.me.capsuleVersion = config.me.version;
  if (!capsuleSkuGiven) config.me.capsuleSku = config.me.sku;
  // Success only when no reader reported a failure.
  return reader.ok();
}

}  // namespace simulator::bios
