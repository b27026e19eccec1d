// Faults of the simulated driver injected into a kind-1 session, each with the outcome the
// program's channel must show. The same table runs through the host backend (in process) and
// through the real Win32 path under Wine (SetupAPI, CreateFileW, DeviceIoControl, the stand-in
// driver and its relay), so a difference between the two paths fails one of them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "misccommon/misc_common.h"
#include "platform/system.h"
#include "relay_server/relay_protocol.h"

namespace standin_tests {

// Where the relay protocol's requests go: the relay server's service in process, or its TCP
// port from under Wine.
class RelayLink {
 public:
  virtual ~RelayLink() = default;
  // One request body out, its reply body back; false when the link broke.
  virtual bool Exchange(std::span<const uint8_t> request, std::vector<uint8_t>& reply) = 0;

  bool Add(const simulator::relay::ControlFaultRequest& fault);
  bool Add(const simulator::relay::MiscFaultRequest& fault);
  bool Script(const simulator::relay::MiscScript& script);
  bool ClearTrace();
  bool ReadTrace(std::vector<simulator::relay::TraceRecord>& trace);
};

// The BIOS answers the tables' misc function: MF02E3 with status 0 and AC status 1.
inline constexpr uint16_t kAcStatusFunction = 0x02E3;
bool ScriptBios(RelayLink& link);

// What a case runs once the faults are armed: the session set-up itself (faults armed before
// Open), a misc function, or the misc table header read (both after a successful Open).
enum class Operation { Open, MiscFunction, ModelNumber };

struct Outcome {
  uint32_t result = 0;
  uint8_t status = 0;      // MiscFunction: the BIOS status when the result is MISC_SUCCESS
  std::u16string message{};  // the channel's message buffer
  uint32_t lastError = 0;  // the System port's last-error value right after the operation
  uint32_t attempts = 0;   // misc function requests the driver took (answered or failed)
  uint32_t sequence = 0;   // the channel's message sequence number afterwards: it counts the
                           // exchanges that succeeded or returned bytes
  bool sessionClosed = false;  // Open: a close request reached the driver
};

struct FaultCase {
  const char* name;
  std::vector<simulator::relay::ControlFaultRequest> controlFaults;
  std::vector<simulator::relay::MiscFaultRequest> miscFaults;
  Operation operation;
  Outcome expected;
};

// Every case consumes the faults it arms, so the cases can run one after another on one driver.
const std::vector<FaultCase>& FaultCases();
void PrintTo(const FaultCase& fault, std::ostream* stream);  // the case's name in test output

// Runs `fault` on `channel`, a fresh, unopened channel of a kind-1 driver with encryption whose
// BIOS is scripted (ScriptBios). `system` is the channel's System port.
Outcome RunFaultCase(const FaultCase& fault, MiscCommon::CMiscCommon& channel, platform::System& system,
                     RelayLink& link);

}  // namespace standin_tests
