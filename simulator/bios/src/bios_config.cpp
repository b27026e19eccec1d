/*
 * Builds the simulated machine's default BIOS configuration and turns the firmware part of a
 * configuration into JSON. DefaultBiosConfig fills every part a profile may override: identity,
 * EC, engine, batteries, update interface, supported masks, setup variables, settings and the
 * password character table. FirmwareToJson writes only the identity, EC, engine, batteries, base
 * EC and USB-PD controllers, with the serial rebuilt as one text.
 */
#include "simulator/bios/bios_config.h"

#include <cstdio>
#include <span>

#include <nlohmann/json.hpp>

#include "base/guid.h"

namespace simulator::bios {
namespace {

using nlohmann::json;

// Both overloads widen into a vector of uint32_t, so byte and word lists come out as the same kind
// of JSON number array.
json NumberList(std::span<const uint8_t> bytes) { return json(std::vector<uint32_t>(bytes.begin(), bytes.end())); }
json NumberList(std::span<const uint16_t> words) { return json(std::vector<uint32_t>(words.begin(), words.end())); }

std::string SerialText(const BiosIdentity& identity) {
  // A first character of 0xFF is the marker ReadSerial stores for a profile's "" serial, so both
  // it and an empty string give "". Otherwise five characters and the number padded to five digits
  // follow each other: "KVLSN" and 42 give "KVLSN00042". A number above 99999 simply prints more
  // digits; 16 bytes hold the eight digits of the largest number.
  if (identity.serialCharacters.empty() || static_cast<uint8_t>(identity.serialCharacters[0]) == 0xFF) return "";
  char number[16];
  std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(identity.serialNumber));
  return identity.serialCharacters.substr(0, 5) + number;
}

constexpr base::Guid kSetupVendor =
    base::MakeGuid(0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9});
constexpr base::Guid kAmiTseSetupVendor =
    base::MakeGuid(0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34});

}  // namespace

BiosConfig DefaultBiosConfig() {
  BiosConfig config;
  BiosIdentity& identity = config.identity;
  identity.biosId = "KVLU14A1";
  identity.version = {1, 0x00, 0x10, 0, 0};
  identity.build = 0;
  identity.sVer = 0x0001;
  identity.serialCharacters = "KVLSN";
  identity.serialNumber = 42;
  identity.model = "KV1401";

  config.ec.present = true;
  config.ec.bus = 3;
  config.ec.id = 0x21;
  config.ec.version = {1, 0x50, 0x18, 0x20, 0};
  config.ec.bytes = {{0x08, 0x03}};  // AC adaptor and the first battery present

  config.me.kind = EngineKind::Me;
  config.me.version = {16, 1, 25, 1932};
  config.me.sku = 1;
  // The capsule's engine version and SKU start equal to the installed ones, the same rule
  // ParseBiosConfig applies when a profile leaves them out.
  config.me.capsuleVersion = config.me.version;
  config.me.capsuleSku = config.me.sku;

  // Two battery slots: the first present with a version, the second absent with an all-zero
  // version.
  config.batteries = {Battery{true, {0x0001, 0x0002, 0x0003, 0x0004}}, Battery{false, {}}};

  UpdateInterface& ui = config.updateInterface;
  ui.major = 0;
  ui.minor = 7;
  ui.flags = 0;
  ui.romSize = 0x2000000;
  ui.biosSize = 0x1000000;
  ui.upload = 0x8000;

  // Every option bit of each category.
  config.supported = {{0, 0x37F}, {1, 0xFFF}, {3, 0x7}, {4, 0xF7F}, {5, 0x7}};

  // The setup variables at the sizes the embedded image's defaults have, so that the NVRAM
  // compatibility check passes by size as well as by hash.
  config.variables = {
      UefiVariable{u"Setup", kSetupVendor, 7, std::vector<uint8_t>(1024)},
      UefiVariable{u"AMITSESetup", kAmiTseSetupVendor, 7, std::vector<uint8_t>(86)},
  };
  config.biosSettings = {{kHardDiskLockSetting, BiosSetting{0, 1}}};  // unlocked
  // No password; every printable ASCII character may make one.
  for (unsigned code = 0x20; code <= 0x7E; ++code) {
    // Bit code % 8 of byte code / 8 stands for one character: 'A' (0x41, 65) sets bit 1 of byte 8.
    // The loop sets the 95 codes from space to '~'.
    config.passwords.allowedCharacters[code / 8] |= static_cast<uint8_t>(1u << (code % 8));
  }
  return config;
}

json FirmwareToJson(const BiosConfig& config) {
  const BiosIdentity& identity = config.identity;
  json batteries = json::array();
  for (const Battery& battery : config.batteries) {
    batteries.push_back({{"present", battery.present}, {"version", NumberList(battery.version)}});
  }
  json usbPd = json::array();
  for (const UsbPdController& controller : config.usbPd) {
    usbPd.push_back({{"present", controller.present}, {"value", controller.value}, {"ready", controller.ready}});
  }
  // Any engine kind other than Me and Txe is written as "none".
  const char* engineKind = config.me.kind == EngineKind::Me ? "ME" : config.me.kind == EngineKind::Txe ? "TXE" : "none";
  return {
      {"identity",
       {{"biosId", identity.biosId},
        {"version", NumberList(identity.version)},
        {"build", identity.build},
        {"sVer", identity.sVer},
        {"serial", SerialText(identity)},
        {"model", identity.model}}},
      {"ec", {{"present", config.ec.present}, {"id", config.ec.id}, {"version", NumberList(config.ec.version)}}},
      {"me",
       {{"kind", engineKind},
        {"version", NumberList(config.me.version)},
        {"sku", config.me.sku},
        {"capsuleVersion", NumberList(config.me.capsuleVersion)},
        {"capsuleSku", config.me.capsuleSku}}},
      {"batteries", batteries},
      {"baseEc", {{"present", config.baseEc.present}, {"version", NumberList(config.baseEc.version)}, {"id", config.baseEc.id}}},
      {"usbPd", usbPd},
  };
}

}  // namespace simulator::bios
