#include "fault_cases.h"

#include <ostream>

namespace standin_tests {
namespace {

using namespace MiscCommon;
using simulator::relay::ControlFaultRequest;
using simulator::relay::MiscFaultRequest;
using simulator::relay::TraceKind;
using simulator::relay::TraceRecord;

constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorMoreData = 234;

constexpr char16_t kCallFailed[] = u"MiscCommon::CMiscCommon::CallMiscFunction: DeviceIoControl failed.";

bool ResultIsZero(RelayLink& link, const std::vector<uint8_t>& request) {
  std::vector<uint8_t> reply;
  return link.Exchange(request, reply) && simulator::relay::DecodeResult(reply) == std::optional<uint32_t>(0);
}

bool Arm(const FaultCase& fault, RelayLink& link) {
  for (const ControlFaultRequest& control : fault.controlFaults) {
    if (!link.Add(control)) return false;
  }
  for (const MiscFaultRequest& misc : fault.miscFaults) {
    if (!link.Add(misc)) return false;
  }
  return true;
}

}  // namespace

bool RelayLink::Add(const ControlFaultRequest& fault) {
  return ResultIsZero(*this, simulator::relay::EncodeRequest(fault));
}

bool RelayLink::Add(const MiscFaultRequest& fault) { return ResultIsZero(*this, simulator::relay::EncodeRequest(fault)); }

bool RelayLink::Script(const simulator::relay::MiscScript& script) {
  return ResultIsZero(*this, simulator::relay::EncodeRequest(script));
}

bool RelayLink::ClearTrace() {
  return ResultIsZero(*this, simulator::relay::EncodeRequest(simulator::relay::MessageType::ClearTrace));
}

bool RelayLink::ReadTrace(std::vector<TraceRecord>& trace) {
  std::vector<uint8_t> reply;
  return Exchange(simulator::relay::EncodeRequest(simulator::relay::MessageType::ReadTrace), reply) &&
         simulator::relay::DecodeReply(reply, trace);
}

bool ScriptBios(RelayLink& link) { return link.Script({kAcStatusFunction, 0, {1}}); }

const std::vector<FaultCase>& FaultCases() {
  static const std::vector<FaultCase> cases = {
      // A busy BIOS is asked twice, 100 ms apart; the second busy answer reaches the caller.
      {"BusyTwice", {}, {{kAcStatusFunction, uint8_t{4}, 0, 2, 0}}, Operation::MiscFunction,
       {.result = MISC_SUCCESS, .status = 4, .attempts = 2, .sequence = 2}},
      {"BusyOnce", {}, {{kAcStatusFunction, uint8_t{4}, 0, 1, 0}}, Operation::MiscFunction,
       {.result = MISC_SUCCESS, .status = 0, .attempts = 2, .sequence = 2}},
      // Any other status is the BIOS's error, for the caller to judge.
      {"BiosError", {}, {{kAcStatusFunction, uint8_t{0x0A}, 0, 1, 0}}, Operation::MiscFunction,
       {.result = MISC_SUCCESS, .status = 0x0A, .attempts = 1, .sequence = 1}},
      // The I/O call carrying the misc function fails: no bytes, so the exchange does not count.
      {"CarrierError", {}, {{kAcStatusFunction, std::nullopt, kErrorGenFailure, 1, 0}}, Operation::MiscFunction,
       {.result = MISC_ERROR_DEVICE_IO, .message = kCallFailed, .lastError = kErrorGenFailure, .attempts = 1}},
      {"CapsuleError", {{kIoctlEncapsulated, kErrorGenFailure, std::nullopt, 1, 0}}, {}, Operation::MiscFunction,
       {.result = MISC_ERROR_DEVICE_IO, .message = kCallFailed, .lastError = kErrorGenFailure}},
      // A reply capsule shorter than its 12-byte header.
      {"ShortCapsule", {{kIoctlEncapsulated, 0, 11u, 1, 0}}, {}, Operation::MiscFunction,
       {.result = MISC_ERROR_DEVICE_IO, .message = kCallFailed, .attempts = 1, .sequence = 1}},
      // An inner reply longer than the packet's reply length: the driver returns what fits with
      // ERROR_MORE_DATA, and those bytes reach the program (the exchange counts).
      {"LongInnerReply", {{kIoctlMiscFunction, 0, 40u, 1, 0}}, {}, Operation::MiscFunction,
       {.result = MISC_ERROR_DEVICE_IO, .message = kCallFailed, .lastError = kErrorMoreData, .attempts = 1,
        .sequence = 1}},
      // An inner reply shorter than the packet's reply length: what came is used.
      {"ShortInnerReply", {{kIoctlMiscFunction, 0, 4u, 1, 0}}, {}, Operation::MiscFunction,
       {.result = MISC_SUCCESS, .status = 0, .attempts = 1, .sequence = 1}},
      // Session set-up: an Ini1 reply of 159 bytes ends it before there is a session to close;
      // a failing Ini2 closes the session Ini1 opened.
      {"ShortIni1", {{kIoctlSessionSetup, 0, 159u, 1, 1}}, {}, Operation::Open,
       {.result = MISC_ERROR_DEVICE_IO, .message = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl failed."}},
      {"FailingIni2", {{kIoctlSessionSetup, kErrorAccessDenied, std::nullopt, 1, 2}}, {}, Operation::Open,
       {.result = MISC_ERROR_DEVICE_IO,
        .message = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl (phase2) failed.",
        .lastError = kErrorAccessDenied,
        .sessionClosed = true}},
      // The misc table header, read directly: a failing call, and a cut reply that still holds
      // the magic.
      {"HeaderError", {{kIoctlMiscTableHeader, kErrorGenFailure, std::nullopt, 1, 0}}, {}, Operation::ModelNumber,
       {.result = MISC_ERROR_DEVICE_IO,
        .message = u"MiscCommon::CMiscCommon::GetModelNumber: DeviceIoControl failed.",
        .lastError = kErrorGenFailure}},
      {"ShortHeader", {{kIoctlMiscTableHeader, 0, 100u, 1, 0}}, {}, Operation::ModelNumber,
       {.result = MISC_SUCCESS}},
  };
  return cases;
}

void PrintTo(const FaultCase& fault, std::ostream* stream) { *stream << fault.name; }

Outcome RunFaultCase(const FaultCase& fault, CMiscCommon& channel, platform::System& system, RelayLink& link) {
  Outcome outcome;
  if (fault.operation != Operation::Open) {
    outcome.result = channel.Open();
    if (outcome.result != MISC_SUCCESS) {
      outcome.message = channel.LastMessage();
      return outcome;
    }
  }
  if (!link.ClearTrace() || !Arm(fault, link)) {
    outcome.message = u"relay link broken";
    return outcome;
  }
  switch (fault.operation) {
    case Operation::Open:
      outcome.result = channel.Open();
      break;
    case Operation::MiscFunction: {
      uint8_t acStatus = 0;
      outcome.result = channel.MF02E3(outcome.status, acStatus);
      break;
    }
    case Operation::ModelNumber: {
      std::vector<uint8_t> biosId(16);
      uint32_t length = static_cast<uint32_t>(biosId.size());
      outcome.result = channel.GetModelNumber(0, biosId, &length);
      break;
    }
  }
  outcome.lastError = system.LastError();
  outcome.message = channel.LastMessage();
  outcome.sequence = channel.sequenceNumber();
  std::vector<TraceRecord> trace;
  if (!link.ReadTrace(trace)) outcome.message = u"relay link broken";
  for (const TraceRecord& record : trace) {
    if (record.kind == TraceKind::MiscFunction && record.function == kAcStatusFunction) ++outcome.attempts;
    if (record.kind == TraceKind::Close) outcome.sessionClosed = true;
  }
  return outcome;
}

}  // namespace standin_tests
