// What the profile's "bios" member says about the simulated notebook's firmware (layout and
// defaults in README.md): the firmware it carries now, its update interface, and what it answers
// about a capsule.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace simulator::bios {

// Major, minor, level, suffix (a character or 0), M number.
using VersionBytes = std::array<uint8_t, 5>;
// ME / TXE version (major, minor, hotfix, build) and battery firmware version words.
using VersionWords = std::array<uint16_t, 4>;

struct BiosIdentity {
  std::string biosId;  // at most 16 bytes
  VersionBytes version{};
  uint16_t build = 0;
  uint16_t sVer = 0;
  // Serial number: five characters and a 24-bit number; the characters "\xFF" mean none.
  std::string serialCharacters;
  uint32_t serialNumber = 0;
  std::string model;  // at most 20 bytes
};

// The notebook's own EC. MF021B address 0 gives `bus` (5 or less: LPC, 6 or more: eSPI), address
// 0xF8 gives `id`; other addresses come from `bytes`.
struct EmbeddedController {
  bool present = true;
  uint8_t bus = 3;
  uint8_t id = 0;
  VersionBytes version{};
  std::map<uint8_t, uint8_t> bytes;

  bool IsEspi() const { return bus >= 6; }
};

enum class EngineKind { None, Me, Txe };

struct ManagementEngine {
  EngineKind kind = EngineKind::Me;
  VersionWords version{};
  uint16_t sku = 0;
  // What MF1308 reports of the engine image in a BIOS-with-ME capsule (its layout is not ours to
  // read), and what an update of such a capsule installs.
  VersionWords capsuleVersion{};
  uint16_t capsuleSku = 0;
};

struct Battery {
  bool present = false;
  VersionWords version{};
};

struct BaseEc {
  bool present = false;
  VersionBytes version{};
  uint8_t id = 0;
};

struct UsbPdController {
  bool present = false;
  uint64_t value = 0;  // bits as the USB-PD version format reads them
  // Controller 1 only: MF021E (0xC0, 0xBD, 4, 5) answers reply byte 8 = 0 ("ready").
  bool ready = true;
};

struct UpdateInterface {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t flags = 0;
  uint32_t romSize = 0;
  uint32_t biosSize = 0;
  uint16_t upload = 0;  // the largest MF1301 chunk accepted
  // Upload flags MF1301 accepts; absent: those of the interface generation whose component the
  // machine has (README.md).
  std::optional<std::vector<uint16_t>> uploadFlags;

  // "I/F at least m": a nonzero major, or a minor of m or more.
  bool AtLeast(uint16_t m) const { return major != 0 || minor >= m; }
};

// Check-result types as the BIOS reports them.
enum class ResultType : uint32_t { Bios = 0, Me = 1, Battery = 2, Ec = 3, EspiEc = 4, UsbPd = 5 };

// Bit n of a result is bit (n mod 8) of its byte n / 8: bit n of a little-endian word.
struct CheckResults {
  std::array<uint8_t, 32> bios{};
  uint32_t me = 0;
  uint32_t battery = 0;
  uint32_t ec = 0;  // LPC and base EC
  uint32_t espiEc = 0;
  uint32_t usbPd = 0;
};

// A UEFI variable the BIOS keeps: MF011A reads it.
struct UefiVariable {
  std::u16string name;
  std::array<uint8_t, 16> vendor{};  // GUID, memory layout
  uint32_t attributes = 7;           // NV|BS|RT
  std::vector<uint8_t> data;         // at most 0xFFFF bytes (the packets' size field)

  bool operator==(const UefiVariable&) const = default;
};

// A BIOS setting MF010C answers: the value and the number of its low bits that count.
struct BiosSetting {
  uint32_t value = 0;
  uint8_t bitWidth = 8;

  bool operator==(const BiosSetting&) const = default;
};
inline constexpr uint32_t kHardDiskLockSetting = 2;

// The BIOS's passwords (README.md, "passwords"). A password is kept as the characters typed on
// the notebook's US English keyboard; a legacy BIOS compares the keys' scan codes.
struct PasswordConfig {
  bool legacy = false;         // no MF030B: the older MF0304/MF0305/MF0307/MF0308 scheme only
  bool characterMode = true;   // MF0120 answers status 0
  std::optional<std::string> supervisor;
  std::optional<std::string> user;
  bool supervisorLocked = false;
  bool userLocked = false;
  uint32_t lockAfter = 3;      // wrong attempts that lock the supervisor password; 0 never
  uint8_t lockStatus = 5;      // what a check answers once locked (MF030D also knows 0x81)
  std::array<uint8_t, 16> allowedCharacters{};  // MF030B, bit c of byte c / 8
  std::optional<std::array<uint8_t, 16>> scanCodes;  // MF0308; none: status 1
  uint16_t maximumLength = 12;  // MF0304 [8]
  uint16_t recordSize = 64;     // MF0304 [16], the MF0305 record
};

struct BiosConfig {
  BiosIdentity identity;
  EmbeddedController ec;
  ManagementEngine me;
  std::vector<Battery> batteries;  // by index; MF0248 with an index beyond the list fails
  BaseEc baseEc;
  std::array<UsbPdController, 2> usbPd;
  UpdateInterface updateInterface;
  std::map<uint16_t, uint8_t> statuses;  // function number -> the status it answers
  uint16_t ecFlagWord = 0;               // MF1305 reply flag word
  CheckResults checkResults;
  std::map<uint32_t, uint32_t> supported;  // MF1309 "get supported information" by category
  // The variable store, kept in the running BIOS's state (a set-variable call may change it).
  std::vector<UefiVariable> variables;
  std::map<uint32_t, BiosSetting> biosSettings;  // MF010C by selector
  PasswordConfig passwords;
};

// The defaults of README.md: the default notebook.
BiosConfig DefaultBiosConfig();

// `machine` is the whole profile document; a missing "bios" member gives the defaults, a given one
// changes only what it names. Errors name the member at fault ("/bios/ec/id: out of range").
bool ParseBiosConfig(const nlohmann::json& machine, BiosConfig& config, std::string& error);

// The firmware parts of `config` (identity, EC, ME, batteries, base EC, USB-PD) as a "bios"
// member that ParseBiosConfig reads back.
nlohmann::json FirmwareToJson(const BiosConfig& config);

}  // namespace simulator::bios
