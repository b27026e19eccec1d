// The maker's firmware-service driver as the simulated machine runs it: discovery facts, the
// session set-up of both driver kinds, message capsules, the misc table, the driver-side registry
// and the misc function packets it hands to the BIOS (the handlers registered in `misc()`).
// Its cryptography is OpenSSL's, independent of the program's own, so that a mistake the program
// makes symmetrically on both ends of a channel still shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/devices.h"

namespace simulator::driver {

// I/O control codes of the driver.
inline constexpr uint32_t kIoctlSession = 0x222000;
inline constexpr uint32_t kIoctlClose = 0x222004;
inline constexpr uint32_t kIoctlCapsule = 0x222008;
inline constexpr uint32_t kIoctlMiscTableHeader = 0x222940;
inline constexpr uint32_t kIoctlMiscFunction = 0x222944;
inline constexpr uint32_t kIoctlRegistryWrite = 0x222948;
inline constexpr uint32_t kIoctlRegistryQuery = 0x22294C;
inline constexpr uint32_t kIoctlMiscTableEntry = 0x222968;
inline constexpr uint32_t kIoctlMiscFunctionPlain = 0x222970;

// {80DCC0C5-BD3E-4BC0-8A06-11EAE4AE7224}: the session driver (kind 1).
inline constexpr base::Guid kSessionDriverClass =
    base::MakeGuid(0x80DCC0C5, 0xBD3E, 0x4BC0, {0x8A, 0x06, 0x11, 0xEA, 0xE4, 0xAE, 0x72, 0x24});
// {9B06DDF6-53D2-43A6-A88D-0DCE8416D39A}: the capsule driver (kind 2).
inline constexpr base::Guid kCapsuleDriverClass =
    base::MakeGuid(0x9B06DDF6, 0x53D2, 0x43A6, {0xA8, 0x8D, 0x0D, 0xCE, 0x84, 0x16, 0xD3, 0x9A});

enum class DriverKind : uint32_t { Session = 1, Capsule = 2 };

// What SetupAPI and the driver's software key show of the driver.
struct DriverDescription {
  bool sessionClassPresent = false;  // kind-1 interface class
  bool capsuleClassPresent = false;  // kind-2 interface class
  std::optional<std::u16string> driverVersion;  // "DriverVersion"; absent when not set
  std::u16string devicePath;                    // device part of the interface paths
  DriverKind kind = DriverKind::Session;        // the protocol the driver speaks
  bool encryption = true;  // false: the probe is answered ERROR_NOT_SUPPORTED, traffic is plain

  bool HasClass(const base::Guid& interfaceClass) const;
  // The interface's device path: `devicePath` followed by "#{class GUID}" in lower case, as
  // Windows builds symbolic links of device interfaces.
  std::u16string InterfacePath(const base::Guid& interfaceClass) const;
};

// A DeviceIoControl outcome: error 0 stands for TRUE; `output` holds the bytes returned (also
// with ERROR_MORE_DATA, when it holds exactly the caller's capacity).
struct ControlResult {
  uint32_t error = 0;
  std::vector<uint8_t> output;
};

// Misc function packet header: [0] low byte / status, [1] group, [2] request length, [4] reply
// length, [6] reserved.
inline constexpr size_t kMiscHeaderSize = 8;
inline constexpr uint8_t kMiscStatusSuccess = 0;
inline constexpr uint8_t kMiscStatusBusy = 4;
inline constexpr uint8_t kMiscStatusUnknownFunction = 0xFF;

// The BIOS's misc functions by number (group << 8 | low byte, without the unscrambled bit 15).
class MiscDispatcher {
 public:
  // `packet` holds max(request length, reply length) bytes: the request, zero-filled behind it.
  // The handler writes the reply in place and the status into byte 0; the caller of the driver
  // receives the first reply-length bytes.
  using Handler = std::function<void(std::span<uint8_t> packet)>;

  void Register(uint16_t function, Handler handler);  // replaces an earlier handler
  bool Has(uint16_t function) const;
  // Runs the handler of the packet's function; an unknown function answers status 0xFF.
  void Dispatch(std::span<uint8_t> packet) const;

  static uint16_t FunctionOf(std::span<const uint8_t> packet);  // bit 15 cleared

 private:
  std::map<uint16_t, Handler> handlers_;
};

// One thing that reached the driver, in order.
struct TraceEntry {
  enum class Kind {
    Probe,          // 0x222000 without input
    SessionPhase,   // Ini1 / Ini2 / Ini3 (`phase` 1..3)
    Close,          // 0x222004 (`sessionId`)
    Direct,         // any other code sent to the device directly (0x222940, unknown codes)
    Inner,          // a request carried in a capsule (`innerCode`, `sequence`, ...)
    MiscFunction,   // a misc function handed to the BIOS (`function`, `status`)
    Fault,          // a fault of the profile fired (`error` or `replyLength`)
  };
  Kind kind = Kind::Direct;
  uint32_t code = 0;          // the I/O control code
  uint32_t handle = 0;        // the opened device it came through
  uint32_t innerCode = 0;     // Inner: the inner code
  uint32_t phase = 0;         // SessionPhase
  uint32_t sessionId = 0;     // Close, Inner: the session id sent
  uint32_t sequence = 0;      // Inner: the message's sequence number
  bool sequenceMismatch = false;  // Inner: not the one the driver expected
  uint16_t function = 0;      // MiscFunction
  uint8_t status = 0;         // MiscFunction: the status the BIOS answered
  bool scrambled = false;     // MiscFunction: came through 0x222944 on a kind-2 driver
  uint32_t error = 0;         // the Win32 error the call was answered with
  std::vector<uint8_t> input;  // Inner: the decoded inner input; MiscFunction: the plain request
};

// Values of the driver-side registry (HKEY_LOCAL_MACHINE only), by key path and value name,
// both compared without case.
struct RegistryValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class RegistryStore {
 public:
  void Set(const std::u16string& path, const std::u16string& name, RegistryValue value);
  const RegistryValue* Find(const std::u16string& path, const std::u16string& name) const;

 private:
  static std::u16string Key(const std::u16string& path, const std::u16string& name);
  std::map<std::u16string, RegistryValue> values_;
};

// Faults of the profile's "driver"."faults" (see README.md).
struct ControlFault {
  uint32_t code = 0;         // outer or inner I/O control code it matches
  uint32_t error = 0;        // the Win32 error to answer with (0: succeed with `replyLength`)
  std::optional<uint32_t> replyLength;  // a reply of this (wrong) length instead
  uint32_t count = 1;        // how many matching calls it affects
  uint32_t after = 0;        // how many matching calls pass first
};

// SetupAPI and CreateFile steps of discovery, for faults.
enum class DiscoveryStep { GetClassDevices, EnumInterface, InterfaceDetail, OpenDevRegKey, QueryValue, CreateFile };

struct DiscoveryFault {
  DiscoveryStep step = DiscoveryStep::GetClassDevices;
  std::optional<base::Guid> interfaceClass;  // only for this class; any class when absent
  uint32_t error = 0;
  uint32_t count = 1;
  uint32_t after = 0;
};

struct MiscFault {
  uint16_t function = 0;
  std::optional<uint8_t> status;  // answer this status (4 = busy) without running the function
  uint32_t error = 0;             // or fail the carrying I/O call with this Win32 error
  uint32_t count = 1;
  uint32_t after = 0;
};

class SimulatedDriver {
 public:
  ~SimulatedDriver();

  // From the profile's "driver" member of `machine` (the whole profile document); a profile
  // without one gets the defaults of README.md. Errors name the member at fault.
  static bool FromProfile(const nlohmann::json& machine, std::unique_ptr<SimulatedDriver>& driver,
                          std::string& error);

  const DriverDescription& description() const;

  // A new handle for an opened device (CreateFileW succeeded); plain traffic counts sequence
  // numbers per handle.
  uint32_t OpenHandle();

  // DeviceIoControl on the opened device. `outputCapacity` is the caller's output buffer size.
  ControlResult Control(uint32_t code, std::span<const uint8_t> input, uint32_t outputCapacity,
                        uint32_t handle = 0);

  // The error a discovery step fails with by the profile's faults, or 0.
  uint32_t DiscoveryFaultFor(DiscoveryStep step, const base::Guid& interfaceClass);

  // Where the BIOS's misc functions are registered (MF0116 is registered by the driver).
  MiscDispatcher& misc();

  // Replaces the misc table the driver serves (the 128-byte header and the entries by id): the
  // simulated BIOS installs the table of the firmware it has written.
  void SetMiscTable(std::span<const uint8_t, 128> header, std::map<uint16_t, std::vector<uint8_t>> entries);

  RegistryStore& registry();
  const std::vector<TraceEntry>& trace() const;
  void ClearTrace();
  // On by default. Off, the trace is emptied after each call: a process that never reads it does
  // not keep a copy of every uploaded chunk.
  void SetTracing(bool on);

  // Faults added at run time behave like those of the profile.
  void AddFault(ControlFault fault);
  void AddFault(MiscFault fault);
  void AddFault(DiscoveryFault fault);

  // The sessions the driver holds, by id.
  std::vector<uint32_t> sessionIds() const;

  struct State;

 private:
  explicit SimulatedDriver(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace simulator::driver
